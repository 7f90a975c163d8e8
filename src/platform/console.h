#pragma once
// The text console: the 80 x 25 screen of character-and-attribute cells.

#include <array>
#include <cstdint>

namespace zeb {

/// One cell of the text screen: low byte the character, high byte its
/// attribute (bit 7 blink, bits 6-4 background, bits 3-0 foreground).
using ScreenCell = uint16_t;

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenCols;

using ScreenCells = std::array<ScreenCell, kScreenCells>;

/// Equipment byte bits 4-5: 30h is a monochrome adapter, anything else colour.
inline constexpr uint8_t kEquipmentMonochrome = 0x30;
inline constexpr uint8_t kEquipmentColour = 0x20;

/// The text screen and its cursor and palette. Abstract so that the program
/// draws the same screens in a terminal and on an in-memory screen for tests.
/// Positions are 1-based; callers keep them on the screen (the text output
/// routines check them).
class Console {
 public:
  virtual ~Console() = default;

  /// Direct access to the cells, row by row, 160 bytes a row.
  virtual ScreenCells& Cells() = 0;

  virtual int CursorRow() const = 0;
  virtual int CursorCol() const = 0;
  virtual void MoveCursor(int row, int col) = 0;
  virtual bool CursorShown() const = 0;
  virtual void ShowCursor(bool shown) = 0;
  /// Cursor shape as the first and last scan line of the character cell.
  virtual void SetCursorShape(int first_line, int last_line) = 0;

  /// The current attribute, used by every later write, space fill and clear.
  virtual uint8_t Attribute() const = 0;
  virtual void SetAttribute(uint8_t attribute) = 0;

  /// The 16 EGA palette registers: attribute colour -> 6-bit EGA colour value.
  virtual void SetPalette(int reg, int value) = 0;
  virtual void DefaultPalette() = 0;

  /// The BIOS equipment byte at 0000:0410.
  virtual uint8_t EquipmentByte() const = 0;

  /// Called whenever the program is about to wait, pause or sound a tone,
  /// so that a terminal can show what the cells now hold.
  virtual void Refresh() {}
};

/// The EGA's default palette register values (attribute colour -> value).
inline constexpr std::array<uint8_t, 16> kDefaultEgaPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace zeb
