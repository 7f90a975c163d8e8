/*
 * Plays a key script to the program along two paths: WaitForInput delivers the next key when the
 * program waits, and ReadKey delivers a busy key after enough empty reads. Both go through Arrive,
 * and next_ only moves forward. Snapshots are written only at a wait, so ReadKey just counts the
 * dumps it passes.
 */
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

void HeadlessKeyboard::Press(KeyCode key) { buffer_.Press(key); }

KeyCode HeadlessKeyboard::ReadKey() {
  // A <dump> before a busy key belongs to the next wait, not to this read:
  // it must not hold the key back. The key arrives, the dump stays due.
  size_t key_step = next_;
  while (key_step < steps_.size() && steps_[key_step].kind == ScriptStep::Kind::kDump) ++key_step;
  if (buffer_.Empty() && key_step < steps_.size() && steps_[key_step].busy_reads >= 0) {
    // With <busy 2>, empty reads 1 and 2 bring nothing and the third delivers the key.
    ++empty_reads_;
    if (empty_reads_ > steps_[key_step].busy_reads) {
      dumps_due_ += static_cast<int>(key_step - next_);
      next_ = key_step;
      Arrive(steps_[key_step].key);
    }
  }
  return buffer_.Take();
}

void HeadlessKeyboard::TakeDumps() {
  // Dumps passed by a busy key stood earlier in the script, so they are written first.
  for (; dumps_due_ > 0; --dumps_due_)
    if (dump_screen_) dump_screen_();
  while (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::kDump) {
    ++next_;
    if (dump_screen_) dump_screen_();
  }
}

void HeadlessKeyboard::WaitForInput() {
  TakeDumps();
  // Tested after TakeDumps, so a <dump> that ends the script is still written before the run ends.
  if (next_ >= steps_.size())
    throw ProgramEnd{kKeyScriptRanOut, "the key script ran out after " + KeysTyped()};
  Arrive(steps_[next_].key);
}

std::string HeadlessKeyboard::KeysTyped() const {
  size_t keys = 0;
  for (size_t i = 0; i < next_; ++i) keys += steps_[i].kind == ScriptStep::Kind::kKey;
  return std::to_string(keys) + (keys == 1 ? " key" : " keys");
}

size_t HeadlessKeyboard::KeysLeft() const {
  size_t keys = 0;
  for (size_t i = next_; i < steps_.size(); ++i) keys += steps_[i].kind == ScriptStep::Kind::kKey;
  return keys;
}

}  // namespace zeb
