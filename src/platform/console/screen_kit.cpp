/*
 * Paints, saves, restores and shifts rectangles of text cells in the array the console hands out.
 * A cell holds its attribute in the high byte and its character in the low byte, so either can
 * change alone. Saving and restoring walk the rectangle in the same order, so a buffer fits back
 * cell for cell.
 */
#include "platform/console/screen_kit.h"

namespace zeb {

namespace {

// The cells are fetched once per routine: the console hands them out
// through a virtual call.
ScreenCell& CellAt(ScreenCells& cells, int row, int col) {
  // Row 2, column 3 is index kScreenCols + 2.
  return cells[(row - 1) * kScreenCols + (col - 1)];
}

void BlankCharacter(ScreenCell& cell) { cell = static_cast<ScreenCell>((cell & 0xFF00) | ' '); }

}  // namespace

void PaintBox(Console& console, int top, int left, int bottom, int right, uint8_t attribute) {
  ScreenCells& cells = console.Cells();
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) {
      ScreenCell& cell = CellAt(cells, row, col);
      cell = static_cast<ScreenCell>(attribute << 8 | (cell & 0xFF));
    }
}

void ScrnSave(Console& console, int top, int left, int bottom, int right, ScreenCell* buffer) {
  ScreenCells& cells = console.Cells();
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) *buffer++ = CellAt(cells, row, col);
}

void ScrnRest(Console& console, int top, int left, int bottom, int right, const ScreenCell* buffer) {
  ScreenCells& cells = console.Cells();
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) CellAt(cells, row, col) = *buffer++;
}

void LScroll(Console& console, int top, int left, int bottom, int right, int n) {
  ScreenCells& cells = console.Cells();
  for (int row = top; row <= bottom; ++row) {
    // Going left to right reads each cell before a move overwrites it. With left 5, right 8 and n
    // 2, columns 5-8 land in 3-6, outside the rectangle too.
    for (int col = left; col <= right; ++col) CellAt(cells, row, col - n) = CellAt(cells, row, col);
    for (int col = right - n + 1; col <= right; ++col) BlankCharacter(CellAt(cells, row, col));
  }
}

void RScroll(Console& console, int top, int left, int bottom, int right, int n) {
  ScreenCells& cells = console.Cells();
  for (int row = top; row <= bottom; ++row) {
    // Right to left here, since the cells move towards columns not yet read.
    for (int col = right; col >= left; --col) CellAt(cells, row, col + n) = CellAt(cells, row, col);
    for (int col = left; col <= left + n - 1; ++col) BlankCharacter(CellAt(cells, row, col));
  }
}

}  // namespace zeb
