#include "platform/console/headless/headless_keyboard.h"

#include <utility>

#include "platform/platform.h"

namespace zeb {

HeadlessKeyboard::HeadlessKeyboard(std::vector<ScriptStep> steps, std::function<void()> dump_screen,
                                   std::function<void(KeyCode)> typist)
    : steps_(std::move(steps)), dump_screen_(std::move(dump_screen)), typist_(std::move(typist)) {}

void HeadlessKeyboard::Arrive(KeyCode key) {
  ++next_;
  empty_reads_ = 0;
  if (typist_) {
    typist_(key);
  } else {
    Press(key);
  }
}

void HeadlessKeyboard::Press(KeyCode key) {
  const int n = FunctionKeyNumber(key);
  if (n > 0 && trapped_[n]) {
    pressed_[n] = true;
  } else {
    buffer_.push_back(key);
  }
}

KeyCode HeadlessKeyboard::ReadKey() {
  // A <dump> before a busy key belongs to the next wait, not to this read:
  // it must not hold the key back. The key arrives, the dump stays due.
  size_t key_step = next_;
  while (key_step < steps_.size() && steps_[key_step].kind == ScriptStep::Kind::kDump) ++key_step;
  if (buffer_.empty() && key_step < steps_.size() && steps_[key_step].busy_reads >= 0) {
    ++empty_reads_;
    if (empty_reads_ > steps_[key_step].busy_reads) {
      dumps_due_ += static_cast<int>(key_step - next_);
      next_ = key_step;
      Arrive(steps_[key_step].key);
    }
  }
  if (buffer_.empty()) return kNoKey;
  const KeyCode key = buffer_.front();
  buffer_.pop_front();
  return key;
}

void HeadlessKeyboard::TakeDumps() {
  for (; dumps_due_ > 0; --dumps_due_)
    if (dump_screen_) dump_screen_();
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
