/*
 * Queues pressed keys in order and keeps presses of trapped function keys apart as flags, so
 * repeated presses of one count once until taken. The live-screen keyboard polls its backend
 * before it answers from this buffer.
 */
#include "platform/console/key_buffer.h"

#include <algorithm>

namespace zeb {

void KeyBuffer::Press(KeyCode key) {
  const int n = FunctionKeyNumber(key);
  if (n > 0 && trapped_[n]) {
    pressed_[n] = true;
  } else {
    keys_.push_back(key);
  }
}

KeyCode KeyBuffer::Take() {
  if (keys_.empty()) return kNoKey;
  const KeyCode key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyBuffer::SetTrap(int n, bool trapped) {
  if (n < 1 || n > 10) return;
  // Releasing a trap keeps a press already noted.
  trapped_[n] = trapped;
}

bool KeyBuffer::TrapPressed() const {
  return std::any_of(pressed_.begin(), pressed_.end(), [](bool pressed) { return pressed; });
}

int KeyBuffer::TakeTrappedKey() {
  // Slot 0 is unused, which leaves 0 free to mean none.
  for (int n = 1; n <= 10; ++n) {
    if (pressed_[n]) {
      pressed_[n] = false;
      return n;
    }
  }
  return 0;
}

KeyCode ScreenKeyboard::ReadKey() {
  KeepScreenLive();
  Poll();
  return buffer_.Take();
}

bool ScreenKeyboard::KeyWaiting() {
  KeepScreenLive();
  Poll();
  return !buffer_.Empty();
}

void ScreenKeyboard::DiscardKeys() {
  // Polls first so that keys already typed but not yet fetched are dropped too; noted trap presses
  // stay.
  Poll();
  buffer_.Clear();
}

void ScreenKeyboard::WaitForInputWhileBusy() {
  if (virtual_clock_) {
    WaitForInput();
  } else {
    Poll();
  }
}

int ScreenKeyboard::TakeTrappedKey() {
  KeepScreenLive();
  Poll();
  return buffer_.TakeTrappedKey();
}

}  // namespace zeb
