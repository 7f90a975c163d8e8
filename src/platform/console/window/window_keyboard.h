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
class WindowKeyboard : public ScreenKeyboard {
 public:
  WindowKeyboard(WindowDevice& device, WindowConsole& console);

  void WaitForInput() override;

 protected:
  void Poll() override { Pump(0); }
  void KeepScreenLive() override { console_.RefreshIfOlder(kBusyFrameAge); }

 private:
  /// Takes the window's events, waiting up to timeout_ms for the first.
  void Pump(int timeout_ms);

  WindowDevice& device_;
  WindowConsole& console_;
  std::vector<KeyCode> pressed_keys_;
};

/// What the window says when it has been closed: the end of the program.
ProgramEnd WindowClosed();

}  // namespace zeb
