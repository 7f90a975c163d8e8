#include "screen/line_editor.h"

#include <string>
#include <utility>

#include "screen/field_input.h"
#include "screen/text_screen.h"

namespace zeb {

namespace {

/// Cursor shapes (first and last scan line) of the two adapters.
struct CursorShapes {
  int normal_first, normal_last, insert_first, insert_last;
};
constexpr CursorShapes kColourShapes{6, 7, 0, 7};
constexpr CursorShapes kMonoShapes{12, 13, 0, 13};

/// The working state of one call. Field positions are 1-based: position p
/// of the field is work[p - 1] and shows in column col + p - 1.
struct LineEdit {
  LineEdit(ProgramState& state, std::string text, int max, int field_row, int field_col)
      : s(state), given(std::move(text)), max_length(max), row(field_row), col(field_col) {}
  ProgramState& s;
  const std::string given;  // the text as the editor was called with it
  const int max_length;
  const int row, col;       // the field's first cell
  std::string work;
  int length = 0;
  int pos = 1;
  bool insert = false;
  bool colour = true;
};

/// What the editor does after a key: go on reading keys, start again from
/// the given text (Alt-R), start again from the restart step (Alt-C), or end.
enum class Next { kGoOn, kStart, kRestart, kEnd };

Next EndWith(LineEdit& e, int result) {
  e.s.StageResult = result;
  return Next::kEnd;
}

char At(const LineEdit& e, int p) { return e.work[static_cast<size_t>(p - 1)]; }
void Store(LineEdit& e, int p, char c) { e.work[static_cast<size_t>(p - 1)] = c; }

void PlaceCursor(LineEdit& e) { Locate(e.s.pf.console, e.row, e.col + e.pos - 1); }

/// Writes field positions from..to at their columns.
void ShowPart(LineEdit& e, int from, int to) {
  if (to < from) return;
  Locate(e.s.pf.console, e.row, e.col + from - 1);
  Print(e.s.pf.console, e.work.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
}

/// Insert mode on or off, with its cursor shape.
void SetInsert(LineEdit& e, bool on) {
  e.insert = on;
  const CursorShapes& shapes = e.colour ? kColourShapes : kMonoShapes;
  if (on) {
    e.s.pf.console.SetCursorShape(shapes.insert_first, shapes.insert_last);
  } else {
    e.s.pf.console.SetCursorShape(shapes.normal_first, shapes.normal_last);
  }
}

void DeleteAtCursor(LineEdit& e) {
  if (e.pos > e.length) return;
  for (int i = e.pos; i < e.length; ++i) Store(e, i, At(e, i + 1));
  Store(e, e.length, ' ');
  ShowPart(e, e.pos, e.length);
  --e.length;
}

void PreviousWord(LineEdit& e) {
  while (e.pos > 1 && At(e, e.pos - 1) == ' ') --e.pos;
  while (e.pos > 1 && At(e, e.pos - 1) != ' ') --e.pos;
}

void NextWord(LineEdit& e) {
  int i = e.pos;
  while (i <= e.length && At(e, i) != ' ') ++i;
  while (i <= e.length && At(e, i) == ' ') ++i;
  if (i <= e.length) e.pos = i;
}

void EraseToEnd(LineEdit& e) {
  if (e.pos > e.length) return;
  for (int i = e.pos; i <= e.length; ++i) Store(e, i, ' ');
  ShowPart(e, e.pos, e.length);
  e.length = e.pos - 1;
}

void ToggleInsert(LineEdit& e) {
  if (e.insert) {
    SetInsert(e, false);
  } else if (e.pos <= e.length && e.length < e.max_length) {
    SetInsert(e, true);
  }
}

Next TypeCharacter(LineEdit& e, char c) {
  PlaceCursor(e);
  Print(e.s.pf.console, std::string(1, c));
  ++e.pos;
  if (!e.insert) {
    Store(e, e.pos - 1, c);
    if (e.pos - 1 > e.length) e.length = e.pos - 1;
    if (e.length == e.max_length && e.pos > e.length) return EndWith(e, 0);
    return Next::kGoOn;
  }
  ++e.length;
  for (int i = e.length; i >= e.pos; --i) Store(e, i, At(e, i - 1));  // old pos..end move right
  Store(e, e.pos - 1, c);
  ShowPart(e, e.pos, e.length);
  if (e.length == e.max_length) return EndWith(e, 0);
  return Next::kGoOn;
}

Next ExtendedKey(LineEdit& e, KeyCode key) {
  switch (key) {
    case kKeyShiftTab:
    case kKeyUp:
      return EndWith(e, 1);
    case kKeyDown:
      return EndWith(e, 0);
    case kKeyLeft:
      if (e.pos == 1) return EndWith(e, 1);
      --e.pos;
      break;
    case kKeyRight:
      ++e.pos;
      break;
    case kKeyHome:
      e.pos = 1;
      break;
    case kKeyEnd:
      e.pos = e.length + 1;
      break;
    case kKeyIns:
      ToggleInsert(e);
      break;
    case kKeyDel:
      DeleteAtCursor(e);
      break;
    case kKeyCtrlLeft:
      PreviousWord(e);
      break;
    case kKeyCtrlRight:
      NextWord(e);
      break;
    case kKeyCtrlEnd:
      EraseToEnd(e);
      break;
    case kKeyAltC:
      e.work.clear();
      SetInsert(e, false);
      return Next::kRestart;
    case kKeyAltR:
      return Next::kStart;
    default:
      break;
  }
  return Next::kGoOn;
}

Next OrdinaryKey(LineEdit& e, KeyCode key) {
  switch (key) {
    case kKeyBackspace:
      if (e.pos > 1) {
        --e.pos;
        DeleteAtCursor(e);
      }
      return Next::kGoOn;
    case kKeyTab:
    case kKeyEnter:
      return EndWith(e, 0);
    case kKeyEsc:
      return EndWith(e, 2);
    default:
      if (key < 32) return Next::kGoOn;
      return TypeCharacter(e, static_cast<char>(key));
  }
}

/// The main loop: keys until the entry ends or starts again.
Next EditKeys(LineEdit& e) {
  for (;;) {
    if (e.insert && e.pos > e.length) SetInsert(e, false);
    if (e.pos > e.max_length) return EndWith(e, 0);
    const KeyCode key = ReadFieldKey(e.s, e.row, e.col + e.pos - 1);
    const Next next = key >= kExtended ? ExtendedKey(e, key) : OrdinaryKey(e, key);
    PlaceCursor(e);
    if (next != Next::kGoOn) return next;
  }
}

}  // namespace

void EditLine(ProgramState& s, std::string& text, int max_length) {
  Console& console = s.pf.console;
  LineEdit e{s, text, max_length, console.CursorRow(), console.CursorCol()};
  Next next = Next::kStart;
  do {
    if (next == Next::kStart) {
      e.colour = (console.EquipmentByte() & kEquipmentMonochrome) != kEquipmentMonochrome;
      KeepColoursVisible(s);
      UseScreenColours(s);
      e.work = e.given;
    }
    s.StageResult = 0;
    e.insert = false;
    e.pos = 1;
    e.length = static_cast<int>(e.work.size());
    if (e.length > max_length) return;  // too long for the field: given back as it is
    e.work.resize(static_cast<size_t>(max_length), ' ');
    ShowPart(e, 1, max_length);
    PlaceCursor(e);
    console.ShowCursor(true);
    SetInsert(e, false);
    next = EditKeys(e);
  } while (next != Next::kEnd);
  SetInsert(e, false);
  text = e.work.substr(0, static_cast<size_t>(e.length));
  EndFieldEntry(s);
}

}  // namespace zeb
