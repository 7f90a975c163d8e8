#pragma once
// Text output on the 80 x 25 screen: colours, writing, lines, boxes, scrolling.

#include <cstdint>
#include <string_view>

#include "platform/console.h"

namespace zeb {

struct ProgramState;

/// The attribute of foreground fg (0-31; 16 and up blink) on background bg
/// (0-15; 8-15 count as 0-7).
constexpr uint8_t ColourAttribute(int fg, int bg) {
  return static_cast<uint8_t>((fg & 15) + (fg >= 16 ? 128 : 0) + 16 * (bg & 7));
}

/// Sets the current colour; repaints nothing.
void SetColour(Console& console, int fg, int bg);
/// Sets only the foreground (keeping the background), or only the background.
void SetForeground(Console& console, int fg);
void SetBackground(Console& console, int bg);

/// Moves the cursor; false (and no move) outside the screen.
bool Locate(Console& console, int row, int col);

/// Writes the bytes at the cursor in the current attribute. Byte 28 moves
/// the cursor right and 29 left instead of being shown; after column 80 the
/// cursor goes on at column 1 of the next row.
void Print(Console& console, std::string_view text);
/// Cursor to column 1 of the next row; on rows 24 and 25 rows 1-24 scroll
/// up one and the cursor stays on row 24. Row 25 never scrolls.
void EndLine(Console& console);
/// Writes n blanks.
void Blanks(Console& console, int n);
/// Blanks from the cursor up to (not including) column col; a new line
/// first when the cursor already stands at or beyond it.
void BlanksTo(Console& console, int col);
/// All rows blank in the current attribute; cursor to row 1, column 1.
void ClearScreen(Console& console);

/// Locate, then Print; ShowLine ends the line as well.
void Show(Console& console, int row, int col, std::string_view text);
void ShowLine(Console& console, int row, int col, std::string_view text);

enum class ScrollDirection { kUp, kDown };

/// Scrolls a rectangle (1-based, inclusive) by lines rows; the rows that
/// come in are blank in attribute. 0 lines, or as many as the rectangle
/// has, blank it whole. Cursor and colour stay.
void ScrollWindow(Console& console, int top, int left, int bottom, int right, int lines,
                  ScrollDirection direction, uint8_t attribute);

/// A double-line frame in the current colour over rows top..top+height-1 and
/// columns left..left+width-1; the inside stays as it was. Its last drawing
/// position, the bottom right corner, becomes PromptRow and PromptCol.
void DrawBox(ProgramState& s, int top, int left, int height, int width);

}  // namespace zeb
