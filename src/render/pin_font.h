#pragma once
// The character patterns the print heads form. The 9-pin head's draft
// characters are ZEB's own table (nine_pin_font.cpp); the 24-pin head's are
// the code page 437 bitmaps of console-data's default8x16 console font,
// built into the program so that no font of the machine is ever used.

#include <array>
#include <cstdint>
#include <string>

namespace zeb::render {

/// A 9-pin character: one row a pin, top pin first; in each row bit 10 is
/// the leftmost of the eleven half-column places, bit 0 the rightmost.
inline constexpr int kNinePinRows = 9;
inline constexpr int kNinePinPlaces = 11;
using NinePinGlyph = std::array<uint16_t, kNinePinRows>;
const NinePinGlyph& NinePinCharacter(uint8_t code);

/// 256 glyphs of 8 columns; row r of glyph c is bits[c][r], bit 7 the left column.
struct PinFont {
  int rows = 0;
  std::array<std::array<uint8_t, 32>, 256> bits{};
  /// Each glyph's character as UTF-8, from the font's own Unicode table.
  std::array<std::string, 256> utf8;
};

/// 8 x 16: resampled onto the 24 pins of the LQ head.
const PinFont& TwentyFourPinFont();

/// A code page 437 character as UTF-8, for the text of a PDF (a blank for
/// the control codes that have no picture).
const std::string& CharacterText(uint8_t code);

}  // namespace zeb::render
