/*
 * Plays a script of keys and screen dumps as keyboard input, with next_ marking the first step not
 * yet played. A key arrives when the program waits, or after enough empty reads; a wait first
 * takes the dumps that are due. A wait with no step left throws ProgramEnd with status 3.
 */
#include "platform/headless/headless_keyboard.h"

#include <utility>

#include "platform/platform.h"

namespace zeb {

HeadlessKeyboard::HeadlessKeyboard(std::vector<ScriptStep> steps, std::function<void()> dump_screen)
    : steps_(std::move(steps)), dump_screen_(std::move(dump_screen)) {}

void HeadlessKeyboard::Arrive(KeyCode key) {
  ++next_;
  empty_reads_ = 0;
  const int n = FunctionKeyNumber(key);
  // Ordinary keys give n = 0 and go to the buffer.
  if (n > 0 && trapped_[n]) {
    pressed_[n] = true;
  } else {
    buffer_.push_back(key);
  }
}

KeyCode HeadlessKeyboard::ReadKey() {
  if (buffer_.empty() && next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::kKey &&
      steps_[next_].busy_reads >= 0) {
    ++empty_reads_;
    // With busy_reads 2, two empty reads return kNoKey and the third delivers the key; a negative
    // count leaves it to WaitForInput.
    if (empty_reads_ > steps_[next_].busy_reads) Arrive(steps_[next_].key);
  }
  if (buffer_.empty()) return kNoKey;
  const KeyCode key = buffer_.front();
  buffer_.pop_front();
  return key;
}

void HeadlessKeyboard::TakeDumps() {
  while (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::kDump) {
    ++next_;
    if (dump_screen_) dump_screen_();
  }
}

void HeadlessKeyboard::WaitForInput() {
  TakeDumps();
  if (next_ >= steps_.size()) throw ProgramEnd{3, {}};
  Arrive(steps_[next_].key);
}

void HeadlessKeyboard::SetTrap(int n, bool trapped) {
  if (n < 1 || n > 10) return;
  trapped_[n] = trapped;
}

int HeadlessKeyboard::TakeTrappedKey() {
  for (int n = 1; n <= 10; ++n) {
    if (pressed_[n]) {
      pressed_[n] = false;
      return n;
    }
  }
  return 0;
}

size_t HeadlessKeyboard::KeysLeft() const {
  size_t keys = 0;
  for (size_t i = next_; i < steps_.size(); ++i) keys += steps_[i].kind == ScriptStep::Kind::kKey;
  return keys;
}

}  // namespace zeb
