#include "screen/line_editor.h"

#include <algorithm>
#include <string>
#include <utility>

#include "screen/field_input.h"
#include "screen/text_screen.h"

namespace zeb {

namespace {

// The key handling works on the editing state alone; EditLine shows its
// changes on the screen after each key.

/// The editing state of one call. Field positions are 1-based: position p
/// is work[p - 1].
struct LineEdit {
  LineEdit(std::string text, int max) : given(std::move(text)), max_length(max) {}
  const std::string given;  // the text as the editor was called with it
  const int max_length;
  std::string work;
  int length = 0;
  int pos = 1;
  bool insert = false;
  int result = 0;
  /// The positions whose characters changed since they were last shown
  /// (none while changed_from > changed_to).
  int changed_from = 1;
  int changed_to = 0;
};

/// What the editor does after a key: go on reading keys, start again from
/// the given text (Alt-R), start again from the restart step (Alt-C), or end.
enum class Next { kGoOn, kStart, kRestart, kEnd };

Next EndWith(LineEdit& e, int result) {
  e.result = result;
  return Next::kEnd;
}

char At(const LineEdit& e, int p) { return e.work[static_cast<size_t>(p - 1)]; }

void Store(LineEdit& e, int p, char c) {
  e.work[static_cast<size_t>(p - 1)] = c;
  if (e.changed_from > e.changed_to) {
    e.changed_from = e.changed_to = p;
  } else {
    e.changed_from = std::min(e.changed_from, p);
    e.changed_to = std::max(e.changed_to, p);
  }
}

void DeleteAtCursor(LineEdit& e) {
  if (e.pos > e.length) return;
  for (int i = e.pos; i < e.length; ++i) Store(e, i, At(e, i + 1));
  Store(e, e.length, ' ');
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
  e.length = e.pos - 1;
}

void ToggleInsert(LineEdit& e) {
  if (e.insert) {
    e.insert = false;
  } else if (e.pos <= e.length && e.length < e.max_length) {
    e.insert = true;
  }
}

Next TypeCharacter(LineEdit& e, char c) {
  ++e.pos;
  if (!e.insert) {
    Store(e, e.pos - 1, c);
    if (e.pos - 1 > e.length) e.length = e.pos - 1;
    if (e.length == e.max_length && e.pos > e.length) return EndWith(e, 0);
    return Next::kGoOn;
  }
  // Insert mode is on only while the cursor stands inside a text shorter
  // than the field, so the text has room for one more.
  ++e.length;
  for (int i = e.length; i >= e.pos; --i) Store(e, i, At(e, i - 1));
  Store(e, e.pos - 1, c);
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
      ++e.pos;  // no stop: past the field the entry ends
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
      e.insert = false;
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

Next EditKey(LineEdit& e, KeyCode key) {
  return key >= kExtended ? ExtendedKey(e, key) : OrdinaryKey(e, key);
}

/// Cursor shapes (first and last scan line) of the two kinds of adapter.
struct CursorShapes {
  int normal_first, normal_last, insert_first, insert_last;
};
constexpr CursorShapes kColourShapes{6, 7, 0, 7};
constexpr CursorShapes kMonoShapes{12, 13, 0, 13};

/// The field on the screen: its first cell and the adapter's cursor shapes.
struct LineField {
  ProgramState& s;
  const int row, col;
  CursorShapes shapes = kColourShapes;
};

void ShowChanges(LineField& f, LineEdit& e) {
  if (e.changed_from <= e.changed_to) {
    Locate(f.s.pf.console, f.row, f.col + e.changed_from - 1);
    Print(f.s.pf.console, e.work.substr(static_cast<size_t>(e.changed_from - 1),
                                        static_cast<size_t>(e.changed_to - e.changed_from + 1)));
  }
  e.changed_from = 1;
  e.changed_to = 0;
}

void ShowCursorShape(LineField& f, bool insert) {
  if (insert) {
    f.s.pf.console.SetCursorShape(f.shapes.insert_first, f.shapes.insert_last);
  } else {
    f.s.pf.console.SetCursorShape(f.shapes.normal_first, f.shapes.normal_last);
  }
}

void PlaceCursor(LineField& f, const LineEdit& e) { Locate(f.s.pf.console, f.row, f.col + e.pos - 1); }

/// The main loop: keys until the entry ends or starts again.
Next EditKeys(LineField& f, LineEdit& e) {
  for (;;) {
    if (e.insert && e.pos > e.length) {
      e.insert = false;
      ShowCursorShape(f, false);
    }
    if (e.pos > e.max_length) return EndWith(e, 0);
    const bool was_insert = e.insert;
    const Next next = EditKey(e, ReadFieldKey(f.s, f.row, f.col + e.pos - 1));
    ShowChanges(f, e);
    if (e.insert != was_insert) ShowCursorShape(f, e.insert);
    PlaceCursor(f, e);
    if (next != Next::kGoOn) return next;
  }
}

}  // namespace

void EditLine(ProgramState& s, std::string& text, int max_length) {
  Console& console = s.pf.console;
  LineField f{s, console.CursorRow(), console.CursorCol()};
  LineEdit e(text, max_length);
  Next next = Next::kStart;
  do {
    if (next == Next::kStart) {
      const bool colour = (console.EquipmentByte() & kEquipmentMonochrome) != kEquipmentMonochrome;
      f.shapes = colour ? kColourShapes : kMonoShapes;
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
    e.changed_from = 1;
    e.changed_to = max_length;
    ShowChanges(f, e);
    PlaceCursor(f, e);
    console.ShowCursor(true);
    ShowCursorShape(f, false);
    next = EditKeys(f, e);
  } while (next != Next::kEnd);
  ShowCursorShape(f, false);
  s.StageResult = e.result;
  text = e.work.substr(0, static_cast<size_t>(e.length));
  EndFieldEntry(s);
}

}  // namespace zeb
