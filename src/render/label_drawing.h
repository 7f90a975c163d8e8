#pragma once
// Printed pages drawn as the print head would leave them (glyph_dots.h), in
// the ribbon's colour, at true size. The results are PDF or PNG bytes;
// writing them is the caller's.

#include <cstdint>
#include <string>
#include <vector>

#include "render/escp_interpreter.h"
#include "render/glyph_dots.h"
#include "render/sheet_layout.h"

namespace zeb::render {

struct DrawOptions {
  SheetOptions sheet;  ///< where the labels go: one page a label unless a sheet is named
  int png_dpi = 300;
};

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
