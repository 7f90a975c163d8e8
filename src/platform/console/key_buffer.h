#pragma once
// The keyboard buffer as DOS keeps it, the function-key traps, and the
// keyboard of a live screen that the terminal and the window share.

#include <array>
#include <chrono>
#include <deque>

#include "platform/keyboard.h"

namespace zeb {

/// The keys pressed and not yet read, and the trapped function keys pressed
/// and not yet taken: what every keyboard keeps, wherever its keys come from.
class KeyBuffer {
 public:
  /// A key pressed: a trapped function key is noted, any other key goes to
  /// the buffer.
  void Press(KeyCode key);
  /// Takes the next key from the buffer; kNoKey when none.
  KeyCode Take();
  bool Empty() const { return keys_.empty(); }
  void Clear() { keys_.clear(); }

  /// Traps or releases function key n (1-10); other numbers are ignored.
  void SetTrap(int n, bool trapped);
  /// True when a trapped function key waits to be taken.
  bool TrapPressed() const;
  /// The lowest-numbered trapped function key pressed, or 0; taking it
  /// clears it.
  int TakeTrappedKey();

 private:
  std::deque<KeyCode> keys_;
  std::array<bool, 11> trapped_{};
  std::array<bool, 11> pressed_{};
};

/// The keyboard of a person at a live screen (the terminal, the window):
/// keys come into a KeyBuffer when the backend polls its input, and the
/// screen is kept drawn while the program runs without waiting. What differs
/// between backends is only how they poll and how they wait.
class ScreenKeyboard : public Keyboard {
 public:
  KeyCode ReadKey() override;
  bool KeyWaiting() override;
  void DiscardKeys() override;
  /// Keys come by themselves: the busy program (the closing flicker) goes
  /// on, its own pauses taking the time. On a virtual clock they take none:
  /// then this waits like WaitForInput, so that the program does not spin.
  void WaitForInputWhileBusy() override;
  /// The program's pauses take no real time (--clock=virtual).
  void SetVirtualClock(bool virtual_clock) { virtual_clock_ = virtual_clock; }
  void SetTrap(int n, bool trapped) override { buffer_.SetTrap(n, trapped); }
  /// Asked between any two steps of the program, so the screen stays live
  /// while it runs without reading a key.
  int TakeTrappedKey() override;

 protected:
  /// While the program is busy (it reads keys without waiting, or serves
  /// the function keys between two steps), the screen is still drawn this
  /// often.
  static constexpr auto kBusyFrameAge = std::chrono::milliseconds(40);

  /// Takes what the input has brought so far into the buffer, without waiting.
  virtual void Poll() = 0;
  /// Draws the screen when its last frame is older than kBusyFrameAge.
  virtual void KeepScreenLive() = 0;

  KeyBuffer buffer_;

 private:
  bool virtual_clock_ = false;
};

}  // namespace zeb
