// The program's own label recipes through the interpreter: what ZEB sends
// becomes one page per label, each line where the stock's layout wants it.

#include <gtest/gtest.h>

#include <cctype>

#include "control/logo_file.h"
#include "printing/label_fixture.h"
#include "render/escp_interpreter.h"
#include "render/label_drawing.h"
#include "support/label_streams.h"
#include "support/test_machine.h"

namespace zeb::render {
namespace {

std::vector<PrintedPage> Interpret(const std::string& bytes, PrinterProfile profile) {
  return InterpretPrinterStream(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), profile);
}

std::vector<int32_t> LinePositions(const PrintedPage& page) {
  std::vector<int32_t> positions;
  for (const PrintedGlyph& g : page.glyphs)
    if (positions.empty() || positions.back() != g.y) positions.push_back(g.y);
  return positions;
}

TEST(RecipeRendering, TheProgramsLabelsArePagesOfTheStocksPitchWithLinesInPlace) {
  for (int model : {1, 2})
    for (int stock = 1; stock <= 4; ++stock)
      for (int kind = 1; kind <= 6; ++kind) {
        zeb::testing::TestMachine m("");
        ProgramState& s = m.StartedState();
        if (model == 2) SelectLqPrinter(s);
        s.PageLength = std::string(1, static_cast<char>(zeb::testing::PageLengthLines(stock)));
        InitialisePrinter(s);
        zeb::testing::PrepareLabelJob(s, stock, kind);
        for (int label = 0; label < 3; ++label) ASSERT_TRUE(zeb::testing::PrintOneLabel(s));
        const PrinterProfile profile = model == 2 ? PrinterProfile::kLq : PrinterProfile::kFx;
        const auto pages = Interpret(m.printer.bytes, profile);
        SCOPED_TRACE("model " + std::to_string(model) + " stock " + std::to_string(stock) + " kind " +
                     std::to_string(kind));
        ASSERT_EQ(pages.size(), 3u);
        // The lines land where the recipe's spacings put them, computed apart.
        zeb::testing::LabelJob job;
        job.model = model;
        job.stock = stock;
        job.kind = kind;
        const auto expected = zeb::testing::ComposeRun(job, 3);
        for (size_t p = 0; p < pages.size(); ++p) {
          EXPECT_EQ(pages[p].length, expected.page_length);
          std::vector<int64_t> want;
          for (const auto& line : expected.pages[p]) want.push_back(line.y);
          // The program's first label has no nudge line above it here.
          const int64_t shift = p == 0 ? (model == 2 ? 24 : 20) : 0;
          std::vector<int64_t> got;
          for (int32_t y : LinePositions(pages[p])) got.push_back(y + shift);
          EXPECT_EQ(got, want) << "page " << p + 1;
        }
      }
}

// The large logo that comes with the program, printed at the close spacing
// of the logo lines: no dot of another line falls among the dots of a letter
// or digit, so every line of text reads on its own.
TEST(RecipeRendering, TheLogoFilesTextReadsAtTheLogoSpacing) {
  for (int model : {1, 2}) {
    zeb::testing::MachineOptions options;
    options.logo_path = std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT";
    zeb::testing::TestMachine m(std::move(options));
    ProgramState& s = m.StartedState();
    if (model == 2) SelectLqPrinter(s);
    s.PageLength = std::string(1, static_cast<char>(zeb::testing::PageLengthLines(4)));
    InitialisePrinter(s);
    zeb::testing::PrepareLabelJob(s, 4, 2);
    ReadLogoFile(s);
    ASSERT_EQ(s.LogoRowCount, 18);
    ASSERT_TRUE(zeb::testing::PrintOneLabel(s));
    const PrinterProfile profile = model == 2 ? PrinterProfile::kLq : PrinterProfile::kFx;
    const auto pages = Interpret(m.printer.bytes, profile);
    ASSERT_EQ(pages.size(), 1u);
    // The 18 logo lines, 12/216 inch apart from the first.
    const int32_t first = pages[0].glyphs.at(0).y, spacing = kUnitsPerInch * 12 / 216;
    std::vector<PrintedGlyph> logo;
    for (const PrintedGlyph& g : pages[0].glyphs)
      if (g.y < first + 18 * spacing) logo.push_back(g);
    const int32_t d = DotDiameter(profile);
    int letters = 0;
    for (const PrintedGlyph& letter : logo) {
      if (!std::isalnum(letter.code)) continue;
      ++letters;
      int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
      for (const Dot& dot : GlyphDots(letter)) {
        left = std::min(left, dot.x);
        right = std::max(right, dot.x + d);
        top = std::min(top, dot.y);
        bottom = std::max(bottom, dot.y + d);
      }
      for (const PrintedGlyph& other : logo) {
        if (other.y == letter.y) continue;
        for (const Dot& dot : GlyphDots(other)) {
          const bool inside = dot.x < right && dot.x + d > left && dot.y < bottom && dot.y + d > top;
          ASSERT_FALSE(inside) << "model " << model << ": '" << static_cast<char>(letter.code)
                               << "' of logo line " << (letter.y - first) / spacing + 1 << " meets code "
                               << int{other.code} << " of line " << (other.y - first) / spacing + 1;
        }
      }
    }
    EXPECT_GT(letters, 60);
  }
}

}  // namespace
}  // namespace zeb::render
