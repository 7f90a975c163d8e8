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

/// The working state of one number entry. Field positions are 1-based:
/// position p is field[p - 1] and shows in column col + p - 1.
struct NumberEdit {
  NumberEdit(ProgramState& state, int field_width, int field_row, int field_col)
      : s(state), width(field_width), row(field_row), col(field_col) {}
  ProgramState& s;
  const int width;
  const int row, col;  // the field's first cell
  std::string field;
  int pos = 1;
  bool fresh = false;
};

char At(const NumberEdit& e, int p) { return e.field[static_cast<size_t>(p - 1)]; }
void Store(NumberEdit& e, int p, char c) { e.field[static_cast<size_t>(p - 1)] = c; }
void PlaceCursor(NumberEdit& e) { Locate(e.s.pf.console, e.row, e.col + e.pos - 1); }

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

/// Start (also after Alt-C): the value right-aligned in the field.
void StartNumber(NumberEdit& e, double value) {
  int digit_count = 0;
  const std::string digits = NumberDigits(value, digit_count);
  e.field = std::string(static_cast<size_t>(e.width), ' ') + digits;
  e.field.erase(0, e.field.size() - static_cast<size_t>(e.width));
  UseScreenColours(e.s);
  e.s.StageResult = 0;
  e.fresh = !(std::fabs(value) >= 1);
  e.pos = e.fresh ? e.width : std::max(1, e.width - digit_count + 1);
  Show(e.s.pf.console, e.row, e.col, e.field);
  PlaceCursor(e);
  e.s.pf.console.ShowCursor(true);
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
  Console& console = e.s.pf.console;
  PlaceCursor(e);
  Print(console, std::string(1, c));
  if (!e.fresh) {
    Store(e, e.pos, c);
    ++e.pos;
    return;
  }
  // Calculator style: the field moves one place left, c comes in at the right.
  e.field.erase(0, 1);
  e.field += c;
  Show(console, e.row, e.col, e.field.substr(0, static_cast<size_t>(e.width - 1)));
  if (At(e, 1) == ' ') {
    e.pos = e.width;
  } else {
    e.fresh = false;
    e.pos = e.width + 1;
  }
}

bool BlankBeforeCursor(const NumberEdit& e) { return e.pos > 1 && At(e, e.pos - 1) == ' '; }

/// Acts on one key; false when the key ends the entry (StageResult set).
bool NumberKey(NumberEdit& e, KeyCode key) {
  switch (key) {
    case '-':
      if (e.pos == 1 || (e.field.find('-') == std::string::npos && BlankBeforeCursor(e)))
        TypeNumberCharacter(e, '-');
      return true;
    case ' ':
    case kKeyDel:
      if (e.pos == 1 || BlankBeforeCursor(e)) {
        Store(e, e.pos, ' ');
        PlaceCursor(e);
        Print(e.s.pf.console, " ");
        ++e.pos;
      }
      return true;
    case kKeyLeft:
    case kKeyBackspace:
      e.fresh = false;
      if (At(e, e.pos) != ' ' && e.pos > 1) --e.pos;
      return true;
    case kKeyRight:
      e.fresh = false;
      ++e.pos;
      return true;
    case kKeyEnter:
    case kKeyTab:
    case kKeyDown:
      e.s.StageResult = 0;
      return false;
    case kKeyUp:
    case kKeyShiftTab:
      e.s.StageResult = 1;
      return false;
    case kKeyEsc:
      e.s.StageResult = 2;
      return false;
    case kKeyAltC:
      StartNumber(e, 0);
      return true;
    default:
      if (key >= '0' && key <= '9') TypeNumberCharacter(e, static_cast<char>(key));
      return true;
  }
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
  KeepColoursVisible(s);
  NumberEdit e{s, std::max(1, width), console.CursorRow(), console.CursorCol()};
  StartNumber(e, value);
  for (;;) {
    if (e.pos > e.width) break;
    const KeyCode key = ReadFieldKey(s, e.row, e.col + e.pos - 1);
    const bool go_on = NumberKey(e, key);
    PlaceCursor(e);
    if (!go_on) break;
  }
  value = FieldValue(e.field);
  EndFieldEntry(s);
}

}  // namespace zeb
