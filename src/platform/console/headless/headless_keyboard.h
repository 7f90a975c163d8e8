#pragma once
// Keys from a key script, arriving when the program waits for them.

#include <functional>
#include <string>
#include <vector>

#include "platform/console/headless/key_script.h"
#include "platform/console/key_buffer.h"
#include "platform/keyboard.h"

namespace zeb {

/// The keyboard of a headless run. The next key of the script arrives each
/// time the program would wait; a key after <busy N> arrives already at the
/// (N+1)-th read that finds the buffer empty. <dump> asks for a snapshot at
/// the next wait. When the program waits and the script is used up, the run
/// ends with status 3 and a message that counts the keys typed.
///
/// A keyboard with a typist hands each key that arrives to it instead: the
/// typist presses it on a real keyboard (a window's) and gives back what
/// that keyboard made of it through Press.
class HeadlessKeyboard : public Keyboard {
 public:
  HeadlessKeyboard(std::vector<ScriptStep> steps, std::function<void()> dump_screen,
                   std::function<void(KeyCode)> typist = {});

  /// A key pressed: a trapped function key is noted, any other key goes to
  /// the buffer.
  void Press(KeyCode key);

  KeyCode ReadKey() override;
  bool KeyWaiting() override { return !buffer_.Empty(); }
  void DiscardKeys() override { buffer_.Clear(); }
  void WaitForInput() override;
  void SetTrap(int n, bool trapped) override { buffer_.SetTrap(n, trapped); }
  int TakeTrappedKey() override { return buffer_.TakeTrappedKey(); }

  /// Keys of the script not yet delivered.
  size_t KeysLeft() const;

 private:
  void Arrive(KeyCode key);
  void TakeDumps();
  /// "12 keys": the keys of the script delivered so far.
  std::string KeysTyped() const;

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  int empty_reads_ = 0;
  /// Snapshots asked for by <dump> directives that a busy key has passed.
  int dumps_due_ = 0;
  KeyBuffer buffer_;
  std::function<void()> dump_screen_;
  std::function<void(KeyCode)> typist_;
};

}  // namespace zeb
