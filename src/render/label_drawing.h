#pragma once
// Printed pages drawn as the print head would leave them: round dots of the
// pin's size on the printer's own grid, in the ribbon's colour, at true
// size. The results are PDF or PNG bytes; writing them is the caller's.

#include <cstdint>
#include <string>
#include <vector>

#include "render/escp_interpreter.h"

namespace zeb::render {

/// ZEB's label stocks are 2 3/4 inches wide. The printer's column 0 sits
/// 0.15 inch from the label's left edge, which centres the 42 condensed
/// characters (2.45 inches) of a label line.
inline constexpr int32_t kLabelWidth = 5940;
inline constexpr int32_t kColumnZero = 324;

enum class Layout : uint8_t {
  kLabel,  ///< one PDF page per label, at the label's true size
  kSheet,  ///< as many labels as fit on the paper, in rows, with cut marks
};
enum class Paper : uint8_t { kLetter, kA4 };

struct DrawOptions {
  Layout layout = Layout::kLabel;
  Paper paper = Paper::kLetter;
  bool outline = false;  ///< a thin grey outline round each label (label layout)
  int png_dpi = 300;
};

/// A dot's top left corner on the page (1/2160 inch; x from column 0).
struct Dot {
  int32_t x = 0;
  int32_t y = 0;
};

/// The pin's diameter: 1/72 inch for the 9-pin head, 17/2160 (about 0.2 mm) for the 24-pin head.
int32_t DotDiameter(PrinterProfile profile);

/// Every dot of one printed character, double strike and emphasis included.
std::vector<Dot> GlyphDots(const PrintedGlyph& glyph);

/// The ribbon colours 0-6 as a colour printer prints them, in red, green,
/// blue of 0-255: black, magenta, cyan, violet, yellow, orange, green.
/// Any other number is black (the interpreter never keeps one).
struct Rgb {
  uint8_t r, g, b;
};
Rgb RibbonColour(uint8_t colour);

/// The pages as one PDF. The characters are Type 3 font glyphs drawn in
/// dots, so the PDF can be searched and its text copied. False when cairo fails.
bool DrawPdf(const std::vector<PrintedPage>& pages, const DrawOptions& options, std::string& pdf);

/// One page as a PNG at options.png_dpi, the resolution recorded in it.
bool DrawPng(const PrintedPage& page, const DrawOptions& options, std::string& png);

}  // namespace zeb::render
