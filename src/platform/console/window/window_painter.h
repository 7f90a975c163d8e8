#pragma once
// Paints the 80 x 25 text screen as a VGA shows it: pure, cells in, pixels out.

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/console.h"

namespace zeb {

/// A character cell of the picture: 9 x 16 pixels, the VGA text mode's.
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kPictureWidth = kScreenCols * kCellWidth;    // 720
inline constexpr int kPictureHeight = kScreenRows * kCellHeight;  // 400

/// The picture: 0x00RRGGBB pixels, row by row.
using Picture = std::vector<uint32_t>;

/// The VGA's blink: the cursor changes phase every 8 frames of 70 Hz, the
/// characters every 16, at the same frames as the cursor: one wake-up
/// serves both.
inline constexpr std::chrono::microseconds kCursorBlinkHalfPeriod(114286);
inline constexpr std::chrono::microseconds kCharacterBlinkHalfPeriod = 2 * kCursorBlinkHalfPeriod;

/// A rectangle of pixels.
struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};

/// Which cells of the screen to paint.
using CellSet = std::array<bool, kScreenCells>;

/// Everything one picture shows.
struct WindowFrame {
  const ScreenCells* cells = nullptr;
  const std::array<uint8_t, 16>* palette = nullptr;
  int cursor_row = 1;  ///< 1-based
  int cursor_col = 1;
  bool cursor_shown = false;
  int cursor_first = 6;  ///< scan lines as the program sets them
  int cursor_last = 7;
  bool blink_on = true;     ///< phase of blinking characters
  bool cursor_on = true;    ///< phase of the cursor
  bool monochrome = false;  ///< a monochrome adapter: no colours, no palette
  bool operator==(const WindowFrame&) const = default;
};

/// A 6-bit EGA colour value as 0x00RRGGBB: bits 0-2 blue, green and red at
/// 2/3 strength, bits 3-5 the same at 1/3.
uint32_t EgaColour(uint8_t value);

/// The pixel rows (0-15) of the cursor for the scan lines the program set:
/// lines 0-7 are of a colour adapter's 8-line cell, larger ones of the
/// monochrome adapter's 14-line cell, stretched to 16 lines as the VGA's
/// cursor emulation does. first > last: no cursor.
void CursorRows(int first_line, int last_line, int& first_row, int& last_row);

/// The monochrome adapter's shades: dark, lit and bright.
inline constexpr uint32_t kMonoDark = 0x000000, kMonoLit = 0xAAAAAA, kMonoBright = 0xFFFFFF;
/// The pixel row of a monochrome adapter's underline.
inline constexpr int kMonoUnderlineRow = 14;

/// Paints the frame: each cell's glyph of the built-in 8 x 16 code page 437
/// font in its foreground colour on its background, colours through the
/// palette registers; the ninth column repeats the eighth for C0h-DFh (the
/// line-drawing characters) and is background for the others. On a
/// monochrome adapter a cell looks as MonoLookOf says instead, in the
/// adapter's own shades. A blinking cell shows its background alone in the
/// off phase; the cursor is drawn in the foreground colour of its cell over
/// its scan lines in the on phase.
void PaintWindow(const WindowFrame& frame, Picture& picture);

/// Paints the cells of the set, each as PaintWindow does (the cursor with
/// its cell), into a picture painted before; the rectangles painted, one a
/// run of cells along a row.
std::vector<PictureRect> PaintCells(const WindowFrame& frame, const CellSet& cells, Picture& picture);

/// True when the cell's blink shows (a glyph or an underline that differs
/// from its background): the cell changes with the blink phase.
bool BlinkShows(ScreenCell cell, bool monochrome);

/// True when some cell blinks visibly (a glyph or an underline that differs
/// from its background): the picture then changes with the blink phase.
bool BlinkVisible(const ScreenCells& cells, bool monochrome = false);

}  // namespace zeb
