/*
 * Text output on a console whose cells are written in place. Print stores each byte with the
 * console's current attribute at the cursor and steps on; past column 80 that step becomes
 * EndLine, which scrolls rows 1 to 24 once the cursor has reached row 24. Show, ShowLine, Blanks
 * and DrawBox all write through Print, so they share its cursor and colour, while ClearScreen and
 * ScrollWindow change the cells directly.
 */
#include "screen/text_screen.h"

#include <algorithm>
#include <string>

#include "state/program_state.h"

namespace zeb {

namespace {

ScreenCell& CellAt(Console& console, int row, int col) {
  // Rows and columns count from 1, the cells from 0, row by row: row 2, column 1 is cell 80.
  // Nothing checks the range here.
  return console.Cells()[(row - 1) * kScreenCols + (col - 1)];
}

// The attribute is the high byte and the character the low one: attribute 0x07 gives 0x0720.
ScreenCell Blank(uint8_t attribute) { return static_cast<ScreenCell>(attribute << 8 | ' '); }

void CursorForward(Console& console) {
  if (console.CursorCol() < kScreenCols) {
    console.MoveCursor(console.CursorRow(), console.CursorCol() + 1);
  } else {
    EndLine(console);
  }
}

void CursorBack(Console& console) {
  const int row = console.CursorRow();
  const int col = console.CursorCol();
  if (col > 1) {
    console.MoveCursor(row, col - 1);
  } else if (row > 1) {
    console.MoveCursor(row - 1, kScreenCols);
  }
}

}  // namespace

void SetColour(Console& console, int fg, int bg) { console.SetAttribute(ColourAttribute(fg, bg)); }

void SetForeground(Console& console, int fg) {
  // 0x70 keeps the background only, because blinking belongs to the foreground: fg 20 over
  // attribute 0x17 gives 0x10 | 0x84 = 0x94.
  console.SetAttribute(static_cast<uint8_t>((console.Attribute() & 0x70) | ColourAttribute(fg, 0)));
}

void SetBackground(Console& console, int bg) {
  console.SetAttribute(static_cast<uint8_t>((console.Attribute() & 0x8F) | ((bg & 7) << 4)));
}

bool Locate(Console& console, int row, int col) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return false;
  console.MoveCursor(row, col);
  return true;
}

void Print(Console& console, std::string_view text) {
  for (const char c : text) {
    // Unsigned, so that a byte above 127, such as a frame character, cannot spill sign bits into
    // the attribute.
    const auto byte = static_cast<uint8_t>(c);
    if (byte == 28) {
      CursorForward(console);
    } else if (byte == 29) {
      CursorBack(console);
    } else {
      CellAt(console, console.CursorRow(), console.CursorCol()) =
          static_cast<ScreenCell>(console.Attribute() << 8 | byte);
      CursorForward(console);
    }
  }
}

void EndLine(Console& console) {
  const int row = console.CursorRow();
  if (row >= kScreenRows - 1) {
    ScrollWindow(console, 1, 1, kScreenRows - 1, kScreenCols, 1, ScrollDirection::kUp,
                 console.Attribute());
    console.MoveCursor(kScreenRows - 1, 1);
  } else {
    console.MoveCursor(row + 1, 1);
  }
}

void Blanks(Console& console, int n) {
  if (n > 0) Print(console, std::string(static_cast<size_t>(n), ' '));
}

void BlanksTo(Console& console, int col) {
  // EndLine puts the cursor in column 1, so the count below must be taken afterwards: from column
  // 30 to column 10 it is a new line and 9 blanks.
  if (console.CursorCol() >= col) EndLine(console);
  Blanks(console, col - console.CursorCol());
}

void ClearScreen(Console& console) {
  console.Cells().fill(Blank(console.Attribute()));
  console.MoveCursor(1, 1);
}

void Show(Console& console, int row, int col, std::string_view text) {
  Locate(console, row, col);
  Print(console, text);
}

void ShowLine(Console& console, int row, int col, std::string_view text) {
  Show(console, row, col, text);
  EndLine(console);
}

void ScrollWindow(Console& console, int top, int left, int bottom, int right, int lines,
                  ScrollDirection direction, uint8_t attribute) {
  const int height = bottom - top + 1;
  // With lines equal to the height neither copy loop runs and every row is blanked.
  if (lines <= 0 || lines > height) lines = height;
  // The rows' cells taken once: a scroll of the whole screen moves 1,920 cells.
  ScreenCell* cells = &CellAt(console, 1, 1);
  const auto at = [&](int row, int col) { return cells + (row - 1) * kScreenCols + (col - 1); };
  const auto copy_row = [&](int to, int from) { std::copy(at(from, left), at(from, right) + 1, at(to, left)); };
  const auto blank_row = [&](int row) { std::fill(at(row, left), at(row, right) + 1, Blank(attribute)); };
  if (direction == ScrollDirection::kUp) {
    // Upwards the rows are copied from the top, downwards from the bottom, so that each row is
    // read before it is overwritten.
    for (int row = top; row <= bottom - lines; ++row) copy_row(row, row + lines);
    for (int row = std::max(top, bottom - lines + 1); row <= bottom; ++row) blank_row(row);
  } else {
    for (int row = bottom; row >= top + lines; --row) copy_row(row, row - lines);
    for (int row = top; row <= std::min(bottom, top + lines - 1); ++row) blank_row(row);
  }
}

void DrawBox(ProgramState& s, int top, int left, int height, int width) {
  Console& console = s.pf.console;
  const std::string bar(static_cast<size_t>(std::max(0, width - 2)), '\xCD');
  Show(console, top, left, "\xC9" + bar + "\xBB");
  for (int row = top + 1; row <= top + height - 2; ++row) {
    Show(console, row, left, "\xBA");
    Show(console, row, left + width - 1, "\xBA");
  }
  Show(console, top + height - 1, left, "\xC8" + bar + "\xBC");
  // Stored from the frame's measures, since Print has already moved the cursor past the corner.
  s.PromptRow = top + height - 1;
  s.PromptCol = left + width - 1;
}

}  // namespace zeb
