#pragma once
// The text screen held in memory: the base of the headless, terminal and window consoles.

#include <array>

#include "platform/console.h"
#include "platform/trace.h"

namespace zeb {

/// A console whose cells, cursor and palette live in memory. Palette loads
/// are written to the event trace when one is given.
class CellConsole : public Console {
 public:
  CellConsole(uint8_t equipment_byte, EventTrace* trace);

  ScreenCells& Cells() override { return cells_; }
  const ScreenCells& Cells() const { return cells_; }
  int CursorRow() const override { return row_; }
  int CursorCol() const override { return col_; }
  void MoveCursor(int row, int col) override;
  bool CursorShown() const override { return cursor_shown_; }
  void ShowCursor(bool shown) override { cursor_shown_ = shown; }
  void SetCursorShape(int first_line, int last_line) override;
  uint8_t Attribute() const override { return attribute_; }
  void SetAttribute(uint8_t attribute) override { attribute_ = attribute; }
  void SetPalette(int reg, int value) override;
  void DefaultPalette() override;
  uint8_t EquipmentByte() const override { return equipment_; }

  const std::array<uint8_t, 16>& Palette() const { return palette_; }
  int CursorFirstLine() const { return cursor_first_; }
  int CursorLastLine() const { return cursor_last_; }

 private:
  ScreenCells cells_{};
  int row_ = 1;
  int col_ = 1;
  bool cursor_shown_ = true;
  int cursor_first_ = 6;
  int cursor_last_ = 7;
  uint8_t attribute_ = 0x07;
  std::array<uint8_t, 16> palette_ = kDefaultEgaPalette;
  uint8_t equipment_;
  EventTrace* trace_;
};

}  // namespace zeb
