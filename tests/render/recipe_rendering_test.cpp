// The program's own label recipes through the interpreter: what ZEB sends
// becomes one page per label, each line where the stock's layout wants it.

#include <gtest/gtest.h>

#include "printing/label_fixture.h"
#include "render/escp_interpreter.h"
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

}  // namespace
}  // namespace zeb::render
