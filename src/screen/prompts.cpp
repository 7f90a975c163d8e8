#include "screen/prompts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "screen/field_input.h"
#include "screen/text_screen.h"

namespace zeb {

namespace {

/// The cell left of the cursor (on the row above when in column 1).
void CellLeftOfCursor(const Console& console, int& row, int& col) {
  row = console.CursorRow();
  col = console.CursorCol();
  if (col > 1) {
    --col;
  } else if (row > 1) {
    --row;
    col = kScreenCols;
  }
}

/// How a key ends the yes/no prompt: its result, or -1 when it is ignored.
int YesNoResult(KeyCode key) {
  switch (key) {
    case kKeyEnter:
    case kKeyTab:
    case kKeyDown:
    case kKeyRight:
      return 0;
    case kKeyUp:
    case kKeyLeft:
    case kKeyShiftTab:
      return 1;
    case kKeyEsc:
      return 2;
    default:
      return -1;
  }
}

// The number's key handling works on the field alone; EditNumber shows its
// changes on the screen after each key.

/// The working state of one number entry. Field positions are 1-based:
/// position p is field[p - 1].
struct NumberEdit {
  explicit NumberEdit(int field_width) : width(field_width) {}
  const int width;
  std::string field;
  int pos = 1;
  bool fresh = false;
  int result = 0;
  /// The positions changed since they were last shown (none while from > to).
  int changed_from = 1;
  int changed_to = 0;
};

/// What the number prompt does after a key.
enum class NumberNext { kGoOn, kRestart, kEnd };

char At(const NumberEdit& e, int p) { return e.field[static_cast<size_t>(p - 1)]; }

void Changed(NumberEdit& e, int from, int to) {
  if (e.changed_from > e.changed_to) {
    e.changed_from = from;
    e.changed_to = to;
  } else {
    e.changed_from = std::min(e.changed_from, from);
    e.changed_to = std::max(e.changed_to, to);
  }
}

void Store(NumberEdit& e, int p, char c) {
  e.field[static_cast<size_t>(p - 1)] = c;
  Changed(e, p, p);
}

/// The digits of the whole part of |value| ("" for 0), with a minus sign in
/// front when the value is negative.
std::string NumberDigits(double value, int& digit_count) {
  std::string digits;
  if (std::isfinite(value) && std::fabs(value) >= 1) {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", std::trunc(std::fabs(value)));
    digits = text;
  }
  digit_count = static_cast<int>(digits.size());
  return value < 0 ? "-" + digits : digits;
}

/// Start (also after Alt-C): the value right-aligned in the field; a field
/// that holds no digit starts in fresh mode on its last place.
void StartNumber(NumberEdit& e, double value) {
  int digit_count = 0;
  e.field = std::string(static_cast<size_t>(e.width), ' ') + NumberDigits(value, digit_count);
  e.field.erase(0, e.field.size() - static_cast<size_t>(e.width));
  e.result = 0;
  e.fresh = !(std::fabs(value) >= 1);
  e.pos = e.fresh ? e.width : std::max(1, e.width - digit_count + 1);
  Changed(e, 1, e.width);
}

/// Leading blanks skipped, an optional minus, then digits up to the first
/// other character; a blank field or a lone minus reads as 0.
double FieldValue(const std::string& field) {
  size_t i = field.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  const bool negative = field[i] == '-';
  if (negative) ++i;
  double value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
  return negative && value != 0 ? -value : value;
}

void TypeNumberCharacter(NumberEdit& e, char c) {
  if (!e.fresh) {
    Store(e, e.pos, c);
    ++e.pos;
    return;
  }
  // Calculator style: the field moves one place left, c comes in at the right.
  e.field.erase(0, 1);
  e.field += c;
  Changed(e, 1, e.width);
  if (At(e, 1) == ' ') {
    e.pos = e.width;
  } else {
    e.fresh = false;
    e.pos = e.width + 1;  // the field is full: the entry ends
  }
}

bool BlankBeforeCursor(const NumberEdit& e) { return e.pos > 1 && At(e, e.pos - 1) == ' '; }

NumberNext EndNumberWith(NumberEdit& e, int result) {
  e.result = result;
  return NumberNext::kEnd;
}

NumberNext NumberKey(NumberEdit& e, KeyCode key) {
  switch (key) {
    case '-':
      if (e.pos == 1 || (e.field.find('-') == std::string::npos && BlankBeforeCursor(e)))
        TypeNumberCharacter(e, '-');
      break;
    case ' ':
    case kKeyDel:
      if (e.pos == 1 || BlankBeforeCursor(e)) {
        Store(e, e.pos, ' ');
        ++e.pos;
      }
      break;
    case kKeyLeft:
    case kKeyBackspace:
      e.fresh = false;
      if (At(e, e.pos) != ' ' && e.pos > 1) --e.pos;
      break;
    case kKeyRight:
      e.fresh = false;
      ++e.pos;
      break;
    case kKeyEnter:
    case kKeyTab:
    case kKeyDown:
      return EndNumberWith(e, 0);
    case kKeyUp:
    case kKeyShiftTab:
      return EndNumberWith(e, 1);
    case kKeyEsc:
      return EndNumberWith(e, 2);
    case kKeyAltC:
      return NumberNext::kRestart;
    default:
      if (key >= '0' && key <= '9') TypeNumberCharacter(e, static_cast<char>(key));
      break;
  }
  return NumberNext::kGoOn;
}

/// Shows the changed places of the field (at row, col) and puts the cursor
/// on position pos.
void ShowNumber(ProgramState& s, int row, int col, NumberEdit& e) {
  if (e.changed_from <= e.changed_to) {
    Show(s.pf.console, row, col + e.changed_from - 1,
         e.field.substr(static_cast<size_t>(e.changed_from - 1),
                        static_cast<size_t>(e.changed_to - e.changed_from + 1)));
  }
  e.changed_from = 1;
  e.changed_to = 0;
  Locate(s.pf.console, row, col + e.pos - 1);
}

}  // namespace

void AskYesNo(ProgramState& s, std::string& answer) {
  Console& console = s.pf.console;
  KeepColoursVisible(s);
  UseScreenColours(s);
  s.StageResult = 0;
  Print(console, answer.empty() ? std::string(" ") : answer);
  int row = 0, col = 0;
  CellLeftOfCursor(console, row, col);
  Locate(console, row, col);
  console.ShowCursor(true);
  for (;;) {
    const KeyCode key = ReadFieldKey(s, row, col);
    if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
      answer = (key == 'Y' || key == 'y') ? "Y" : "N";
      Print(console, answer);
      s.StageResult = 0;
      break;
    }
    if (const int result = YesNoResult(key); result >= 0) {
      s.StageResult = result;
      break;
    }
  }
  EndFieldEntry(s);
}

void EditNumber(ProgramState& s, double& value, int width) {
  Console& console = s.pf.console;
  const int row = console.CursorRow();
  const int col = console.CursorCol();
  KeepColoursVisible(s);
  NumberEdit e(std::max(1, width));
  double start_value = value;
  NumberNext next = NumberNext::kRestart;
  while (next != NumberNext::kEnd) {
    if (next == NumberNext::kRestart) {  // the start, and Alt-C with the value 0
      StartNumber(e, start_value);
      start_value = 0;
      UseScreenColours(s);
      s.StageResult = 0;
      ShowNumber(s, row, col, e);
      console.ShowCursor(true);
    }
    if (e.pos > e.width) break;
    next = NumberKey(e, ReadFieldKey(s, row, col + e.pos - 1));
    ShowNumber(s, row, col, e);
  }
  s.StageResult = e.result;
  value = FieldValue(e.field);
  EndFieldEntry(s);
}

}  // namespace zeb
