#pragma once
// The dots a print head leaves for each character: round dots of the pin's
// size on the printer's own grid, and the ribbon's colours. The drawing of
// labels into PDF and PNG both start from here.

#include <cstdint>
#include <tuple>
#include <vector>

#include "render/escp_interpreter.h"

namespace zeb::render {

/// A dot's top left corner on the page (1/2160 inch; x from column 0).
struct Dot {
  int32_t x = 0;
  int32_t y = 0;
};

/// What decides a character's dots apart from its code: one drawing style
/// is one Type 3 font in the PDF.
struct GlyphStyle {
  PrinterProfile profile;
  int32_t width;
  GlyphHeight height;
  bool double_width, double_strike, emphasised, italic, underline;
  auto Tie() const {
    return std::tie(profile, width, height, double_width, double_strike, emphasised, italic, underline);
  }
  bool operator<(const GlyphStyle& other) const { return Tie() < other.Tie(); }
};
GlyphStyle StyleOf(const PrintedGlyph& glyph);

/// The dots of a character relative to its cell's top left corner, double
/// strike and emphasis included.
std::vector<Dot> StyleDots(uint8_t code, const GlyphStyle& style);

/// Every dot of one printed character, at its place on the page.
std::vector<Dot> GlyphDots(const PrintedGlyph& glyph);

/// The pin's diameter: 1/72 inch for the 9-pin head, 17/2160 (about 0.2 mm) for the 24-pin head.
int32_t DotDiameter(PrinterProfile profile);

/// The height of a full character cell, the head's pins: a character's text
/// origin is the bottom of its cell, so that the box a PDF reader gives its
/// text covers the dots.
int32_t CellBaseline(PrinterProfile profile);

/// The ribbon colours 0-6 as a colour printer prints them, in red, green,
/// blue of 0-255: black, magenta, cyan, violet, yellow, orange, green.
/// Any other number is black (the interpreter never keeps one).
struct Rgb {
  uint8_t r, g, b;
};
Rgb RibbonColour(uint8_t colour);

}  // namespace zeb::render
