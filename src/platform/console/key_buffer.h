#pragma once
// The keyboard buffer as DOS keeps it, and the function-key traps.

#include <array>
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

}  // namespace zeb
