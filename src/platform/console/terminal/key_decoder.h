#pragma once
// Turns the bytes a terminal sends for key presses into DOS key codes.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keyboard.h"

namespace zeb {

/// One byte string that a terminal sends for a key, and the key it means.
struct KeySequence {
  std::string bytes;
  KeyCode key = kNoKey;
};

/// The byte strings of the keys as xterm and its kin, rxvt, tmux, screen and
/// the Linux console send them, with the xterm modifier forms (ESC [1;5D is
/// Ctrl-Left, ESC [3;5~ Ctrl-Del).
std::vector<KeySequence> StandardKeySequences();

/// A table-driven decoder. Pure: bytes go in, keys come out, and time is an
/// input: a byte string that may still grow into a longer sequence (a lone
/// Esc, ESC [1;) is held until more bytes come or until the caller reports
/// that the wait is over. Partial sequences survive across reads.
///
/// Besides the table: ESC or an 8-bit meta byte before a letter is that
/// Alt-letter; CR and LF are Enter, 127 is Backspace; UTF-8 characters
/// become their code page 437 byte, and one code page 437 lacks is dropped,
/// as is any escape sequence the table does not know.
class KeyDecoder {
 public:
  /// wait_ms: how long a possible sequence start is held (ESCDELAY).
  explicit KeyDecoder(double wait_ms, std::vector<KeySequence> sequences = StandardKeySequences());

  /// Adds or replaces one byte string (terminfo's keys are merged this way).
  void Add(const std::string& bytes, KeyCode key);

  /// Takes bytes read from the terminal; appends the keys they complete.
  void Feed(std::string_view bytes, std::vector<KeyCode>& keys);
  /// Tells that elapsed_ms passed without new bytes; once the wait is over,
  /// whatever is held is decoded as it stands (a lone Esc is the Esc key).
  void Timeout(double elapsed_ms, std::vector<KeyCode>& keys);

  /// True while bytes are held waiting for more.
  bool Holding() const { return !pending_.empty(); }
  /// How much longer the held bytes are waited for.
  double WaitLeftMs() const;

 private:
  /// Decodes one key at the start of pending_: returns the bytes used, 0
  /// when more bytes are needed (never when flushing).
  size_t Step(bool flushing, KeyCode& key) const;
  size_t StepEscape(bool flushing, KeyCode& key) const;
  size_t StepHighByte(bool flushing, KeyCode& key) const;
  void Decode(bool flushing, std::vector<KeyCode>& keys);
  bool Extendable(std::string_view bytes) const;

  std::map<std::string, KeyCode, std::less<>> table_;
  size_t longest_ = 0;
  std::string pending_;
  double wait_ms_;
  double waited_ms_ = 0;
};

/// The DOS key of Alt and a letter (Alt-C is kExtended + 46), or kNoKey.
KeyCode AltLetterKey(char letter);

/// The wait for a lone Esc: ESCDELAY in milliseconds when it is set and
/// sensible, else the default.
double EscapeWaitMs(const char* escdelay);

}  // namespace zeb
