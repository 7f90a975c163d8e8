/*
 * Holds the text screen's cells, cursor and palette in memory and reports accepted palette changes
 * to the event trace, if one was given.
 */
#include "platform/console/cell_console.h"

namespace zeb {

CellConsole::CellConsole(uint8_t equipment_byte, EventTrace* trace)
    : equipment_(equipment_byte), trace_(trace) {
  // Each cell starts as a space (20h) with attribute 07h, the initial current attribute.
  cells_.fill(0x0720);
}

void CellConsole::MoveCursor(int row, int col) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  row_ = row;
  col_ = col;
}

void CellConsole::SetCursorShape(int first_line, int last_line) {
  cursor_first_ = first_line;
  cursor_last_ = last_line;
}

void CellConsole::SetPalette(int reg, int value) {
  if (reg < 0 || reg > 15) return;
  palette_[reg] = static_cast<uint8_t>(value & 0x3F);
  if (trace_) trace_->Palette(reg, value);
}

void CellConsole::DefaultPalette() {
  palette_ = kDefaultEgaPalette;
  if (trace_) trace_->DefaultPalette();
}

}  // namespace zeb
