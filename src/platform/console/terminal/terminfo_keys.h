#pragma once
// What the terminal description (terminfo) tells about the terminal's keys.

#include <string>
#include <vector>

#include "platform/console/terminal/key_decoder.h"

namespace zeb {

/// The key strings that the terminfo entry of TERM lists (kf1..kf10, khome,
/// kend, kich1, kdch1, kcbt, the cursor keys and the Ctrl forms kLFT5 ...),
/// as sequences for the key decoder. Empty when there is no entry. Only
/// strings that start with ESC are taken, so that no entry can swallow a
/// typed character.
std::vector<KeySequence> TerminfoKeySequences();

/// The capability names and the DOS keys they stand for.
struct TerminfoKey {
  const char* name;
  KeyCode key;
};
const std::vector<TerminfoKey>& TerminfoKeyNames();

}  // namespace zeb
