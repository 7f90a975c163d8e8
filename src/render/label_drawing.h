#pragma once
// Printed pages drawn as the print head would leave them: round dots of the
// pin's size on the printer's own grid, in the ribbon's colour, at true
// size. The results are PDF or PNG bytes; writing them is the caller's.

#include <cstdint>
#include <string>
#include <vector>

#include "render/escp_interpreter.h"
#include "render/sheet_layout.h"

namespace zeb::render {

struct DrawOptions {
  SheetOptions sheet;  ///< where the labels go: one page a label unless a sheet is named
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

/// The labels as one PDF, laid out as the options say. The characters are
/// Type 3 font glyphs drawn in dots, so the PDF can be searched and its text
/// copied. `notes` receives what the layout has to say (a scale used).
bool DrawPdf(const std::vector<PrintedPage>& pages, const DrawOptions& options, std::string& pdf,
             std::vector<std::string>* notes = nullptr);

/// Pages laid out already (the calibration sheet, say) as one PDF.
bool DrawSheetsPdf(const std::vector<SheetPage>& sheets, const std::vector<PrintedPage>& labels,
                   std::string& pdf);

/// One label as a PNG of its own size at options.png_dpi, the resolution recorded in it.
bool DrawPng(const PrintedPage& page, const DrawOptions& options, std::string& png);

/// One page of a layout as a PNG at `dpi`.
bool DrawSheetPng(const SheetPage& sheet, const std::vector<PrintedPage>& labels, int dpi, std::string& png);

}  // namespace zeb::render
