#pragma once
// The character patterns the print heads form: the code page 437 bitmaps of
// two console fonts (console-data's default8x9 and default8x16), built into
// the program so that no font of the machine is ever used.

#include <array>
#include <cstdint>
#include <string>

namespace zeb::render {

/// 256 glyphs of 8 columns; row r of glyph c is bits[c][r], bit 7 the left column.
struct PinFont {
  int rows = 0;
  std::array<std::array<uint8_t, 32>, 256> bits{};
  /// Each glyph's character as UTF-8, from the font's own Unicode table.
  std::array<std::string, 256> utf8;
};

/// 8 x 9: one row for each pin of the 9-pin head.
const PinFont& NinePinFont();
/// 8 x 16: resampled onto the 24 pins of the LQ head.
const PinFont& TwentyFourPinFont();

}  // namespace zeb::render
