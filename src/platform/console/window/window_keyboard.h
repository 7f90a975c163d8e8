#pragma once
// The keyboard of a person at the window.

#include <vector>

#include "platform/console/key_buffer.h"
#include "platform/console/window/window_console.h"
#include "platform/console/window/window_device.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace zeb {

/// Keys pressed in the window, from its key events, into a buffer as DOS
/// keeps it; trapped function keys go to their trap flags instead. Every
/// call takes what the window has to say without waiting; WaitForInput
/// sleeps until a key comes or a blink is due, so a waiting program uses
/// no CPU. Closing the window ends the program at once (status 0, no
/// closing sequence), the way a signal ends it in a terminal.
class WindowKeyboard : public Keyboard {
 public:
  WindowKeyboard(WindowDevice& device, WindowConsole& console);

  KeyCode ReadKey() override;
  bool KeyWaiting() override;
  void DiscardKeys() override;
  void WaitForInput() override;
  /// Keys come by themselves: the busy program (the closing flicker) goes on;
  /// with the virtual clock its pauses take no time, so this waits like
  /// WaitForInput, so that the program does not spin.
  void WaitForInputWhileBusy() override;
  /// The program's pauses take no real time (--clock=virtual).
  void SetVirtualClock(bool virtual_clock) { virtual_clock_ = virtual_clock; }
  void SetTrap(int n, bool trapped) override;
  int TakeTrappedKey() override;

 private:
  /// Takes the window's events, waiting up to timeout_ms for the first.
  void Pump(int timeout_ms);

  WindowDevice& device_;
  WindowConsole& console_;
  KeyBuffer buffer_;
  std::vector<KeyCode> pressed_keys_;
  bool virtual_clock_ = false;
};

/// What the window says when it has been closed: the end of the program.
ProgramEnd WindowClosed();

}  // namespace zeb
