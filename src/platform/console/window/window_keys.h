#pragma once
// The keys of a window's key events as DOS delivers them: pure, and free of
// the toolkit's types.

#include "platform/keyboard.h"

namespace zeb {

/// The keys that are not characters, F1-F12 in a row.
enum class NamedKey {
  kNone,
  kEnter,
  kEscape,
  kTab,
  kBackspace,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF12 = kF1 + 11,
};

/// One key pressed: a named key, or the letter or digit of a character key
/// (what matters of it with Ctrl or Alt), and the modifiers held.
struct KeyPress {
  NamedKey named = NamedKey::kNone;
  char letter = 0;  ///< 'a'-'z' or '0'-'9'; 0 for other character keys
  bool shift = false, ctrl = false, alt = false;
  bool operator==(const KeyPress&) const = default;
};

/// The DOS key of a press, with the scan codes of the enhanced keyboard
/// (Ctrl-Left 115, Alt-C 46, Shift-F1 84). kNoKey for a character key
/// pressed alone or with Shift: the character comes as text.
KeyCode DosKeyOfPress(const KeyPress& press);

/// The press that gives a DOS key, for typing it into a window; false for
/// a key that comes as text (printable characters) or that no press gives.
bool PressOfDosKey(KeyCode key, KeyPress& press);

}  // namespace zeb
