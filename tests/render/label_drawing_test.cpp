#include "render/label_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <tuple>

#include "support/label_streams.h"
#include "support/render_checks.h"
#include "support/temp_folder.h"

namespace zeb::render {
namespace {

using namespace zeb::testing;
using namespace std::string_literals;

std::vector<PrintedPage> Interpret(const std::string& bytes, PrinterProfile profile) {
  return InterpretPrinterStream(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), profile);
}

std::string WritePdf(const std::vector<PrintedPage>& pages, const DrawOptions& options, const std::string& path) {
  std::string pdf;
  EXPECT_TRUE(DrawPdf(pages, options, pdf));
  WriteBytes(path, pdf);
  return path;
}

LabelJob Job(int model, int stock, int kind) {
  LabelJob job;
  job.model = model;
  job.stock = stock;
  job.kind = kind;
  job.logo_colour = model == 2 ? 5 : 0;
  job.title_colour = model == 2 ? 2 : 0;
  return job;
}

PrinterProfile ProfileOf(const LabelJob& job) { return job.model == 2 ? PrinterProfile::kLq : PrinterProfile::kFx; }

// pdfinfo: one page per label, each the label's true size (2 3/4 inches wide,
// as long as the stock's pitch).
TEST(LabelDrawing, PdfHasOnePageALabelAtTrueSize) {
  const TempFolder folder;
  const char* heights[] = {"144", "144", "207", "216"};  // 2, 2, 2 7/8 and 3 inches in points
  for (int stock = 1; stock <= 4; ++stock) {
    const LabelJob job = Job(1, stock, 1);
    const auto pages = Interpret(ComposeRun(job, 3).bytes, ProfileOf(job));
    const std::string pdf = WritePdf(pages, {}, folder / "stock" + std::to_string(stock) + ".pdf");
    SCOPED_TRACE("stock " + std::to_string(stock));
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "3");
    EXPECT_EQ(PdfInfo(pdf, "Page size", 3), "198 x "s + heights[stock - 1] + " pts");
  }
}

struct Band {
  int top, bottom;  // pixel rows, inclusive
};

// Rows of an image with ink between columns left and right.
std::vector<bool> InkRows(const GreyImage& image, int left, int right) {
  std::vector<bool> rows(image.height, false);
  for (int y = 0; y < image.height; ++y)
    for (int x = std::max(0, left); x < std::min(image.width, right) && !rows[y]; ++x) rows[y] = image.Ink(x, y);
  return rows;
}

// pdftoppm draws the page; every row of ink must lie within one dot of a
// dot the interpreter placed, and every placed dot must have ink within
// one dot of it.
void ExpectInkWhereTheDotsAre(const PrintedPage& page, const GreyImage& image, int dpi) {
  ASSERT_GT(image.height, 0);
  const double px = static_cast<double>(dpi) / kUnitsPerInch;
  const PrinterProfile profile = page.glyphs.front().profile;
  const int dot_px = static_cast<int>(std::ceil(DotDiameter(profile) * px));
  std::vector<bool> predicted(image.height, false);
  std::set<int> centres;
  for (const PrintedGlyph& g : page.glyphs)
    for (const Dot& d : GlyphDots(g)) {
      for (int y = static_cast<int>(d.y * px); y <= static_cast<int>((d.y + DotDiameter(profile)) * px); ++y)
        if (y >= 0 && y < image.height) predicted[y] = true;
      centres.insert(static_cast<int>((d.y + DotDiameter(profile) / 2.0) * px));
    }
  const std::vector<bool> ink = InkRows(image, 0, image.width);
  const auto near = [&](const std::vector<bool>& rows, int y) {
    for (int r = std::max(0, y - dot_px); r <= std::min(image.height - 1, y + dot_px); ++r)
      if (rows[r]) return true;
    return false;
  };
  for (int y = 0; y < image.height; ++y) {
    if (ink[y]) {
      EXPECT_TRUE(near(predicted, y)) << "ink at row " << y << " where no dot was placed";
    }
  }
  for (const int y : centres) {
    if (y < image.height) {
      EXPECT_TRUE(near(ink, y)) << "no ink near the dots of row " << y;
    }
  }
}

TEST(LabelDrawing, InkRowsSitWhereTheInterpreterPutTheLines) {
  const TempFolder folder;
  for (const LabelJob& job : {Job(1, 4, 1), Job(2, 2, 1), Job(1, 1, 4)}) {
    const auto pages = Interpret(ComposeRun(job, 2).bytes, ProfileOf(job));
    const std::string pdf = WritePdf(
        pages, {},
        folder / "model" + std::to_string(job.model) + "-stock" + std::to_string(job.stock) + ".pdf");
    SCOPED_TRACE(pdf);
    for (int p = 1; p <= 2; ++p) ExpectInkWhereTheDotsAre(pages[p - 1], RenderPdfPage(pdf, p, 300), 300);
  }
}

// Lines far apart, so that each band of ink is one line: its top within
// one dot of the line's position, on both heads.
TEST(LabelDrawing, EachLineBeginsWithinOneDotOfItsPosition) {
  const TempFolder folder;
  for (PrinterProfile profile : {PrinterProfile::kFx, PrinterProfile::kLq}) {
    std::string bytes = "\x1b" "C\x00\x03"s;
    for (int n : {37, 41, 53, 60, 73}) bytes += "\xdb\xdb\xdb\x1b" "3" + std::string(1, static_cast<char>(n)) + "\r\n";
    bytes += "\x0c";
    const auto pages = Interpret(bytes, profile);
    ASSERT_EQ(pages.size(), 1u);
    const std::string pdf =
        WritePdf(pages, {}, folder / (profile == PrinterProfile::kFx ? "fx.pdf" : "lq.pdf"));
    const GreyImage image = RenderPdfPage(pdf, 1, 600);
    const std::vector<bool> ink = InkRows(image, 0, image.width);
    std::vector<Band> bands;
    for (int y = 0; y < image.height; ++y)
      if (ink[y] && (y == 0 || !ink[y - 1])) bands.push_back({y, y});
    std::vector<int32_t> tops;
    for (const PrintedGlyph& g : pages[0].glyphs)
      if (tops.empty() || tops.back() != g.y) tops.push_back(g.y);
    ASSERT_EQ(bands.size(), tops.size());
    const double px = 600.0 / kUnitsPerInch;
    for (size_t i = 0; i < tops.size(); ++i)
      EXPECT_NEAR(bands[i].top, tops[i] * px, DotDiameter(profile) * px) << "line " << i + 1;
  }
}

// The characters are text in the PDF: pdftotext finds the title and the
// date where the glyphs are.
TEST(LabelDrawing, PdfTextCanBeSearchedAndSitsUnderTheDots) {
  const TempFolder folder;
  const LabelJob job = Job(1, 3, 1);
  const auto pages = Interpret(ComposeRun(job, 1).bytes, ProfileOf(job));
  const std::string pdf = WritePdf(pages, {}, folder / "label.pdf");
  const auto words = PdfWords(pdf, 1);
  const auto find = [&](const std::string& text) {
    return std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
  };
  ASSERT_NE(find("03-07-1994"), words.end());
  ASSERT_NE(find("Bytes:1,457,664"), words.end());
  ASSERT_NE(find("SAMPLE"), words.end());
  // The last one is the title line's, under the edge title.
  const auto title = std::find_if(words.rbegin(), words.rend(), [](const PdfWord& w) { return w.text == "SAMPLE"; });
  // The title line in double width: its first glyph is the first one of width 252.
  const auto glyph = std::find_if(pages[0].glyphs.begin(), pages[0].glyphs.end(),
                                  [](const PrintedGlyph& g) { return g.width == 2 * kCondensedWidth; });
  ASSERT_NE(glyph, pages[0].glyphs.end());
  EXPECT_NEAR(title->x_min, (kColumnZero + glyph->x) * 72.0 / kUnitsPerInch, 1.0);
  // The text's box covers the dots of the line.
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (const Dot& d : GlyphDots(*glyph)) {
    top = std::min(top, d.y);
    bottom = std::max(bottom, d.y + DotDiameter(glyph->profile));
  }
  EXPECT_LE(title->y_min, top * 72.0 / kUnitsPerInch + 0.5);
  EXPECT_GE(title->y_max, bottom * 72.0 / kUnitsPerInch - 0.5);
  EXPECT_LT(title->y_max - title->y_min, 3 * 270 * 72.0 / kUnitsPerInch);
}

uint32_t BigEndian(const std::string& bytes, size_t at) {
  return (uint32_t{static_cast<uint8_t>(bytes[at])} << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
         (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
}

// One label of each stock at 300 dpi, left in the build tree for people to
// look at; each the label's size, with its resolution recorded.
TEST(LabelDrawing, PngOfEachStockAt300DpiRecordsItsResolution) {
  const TempFolder folder;
  const int heights[] = {600, 600, 863, 900};
  for (int model : {1, 2})
    for (int stock = 1; stock <= 4; ++stock) {
      const LabelJob job = Job(model, stock, stock == 1 ? 4 : 1);
      const auto pages = Interpret(ComposeRun(job, 2).bytes, ProfileOf(job));
      std::string png;
      ASSERT_TRUE(DrawPng(pages[1], {}, png));
      const std::string name =
          folder / (model == 1 ? "fx" : "lq") + "-stock" + std::to_string(stock) + ".png";
      WriteBytes(name, png);
      SCOPED_TRACE(name);
      ASSERT_EQ(png.substr(1, 3), "PNG");
      EXPECT_EQ(BigEndian(png, 16), 825u);
      EXPECT_EQ(BigEndian(png, 20), static_cast<uint32_t>(heights[stock - 1]));
      const size_t phys = png.find("pHYs");
      ASSERT_NE(phys, std::string::npos);
      EXPECT_EQ(BigEndian(png, phys + 4), 11811u);  // 300 per inch in pixels per metre
      EXPECT_EQ(BigEndian(png, phys + 8), 11811u);
      EXPECT_EQ(png[phys + 12], 1);  // the unit is the metre
    }
}

// The colours as a colour ribbon prints them, seen by pdftoppm: a line of
// blocks in each of ESC r 0-6, and one after ESC r 7, which keeps green.
TEST(LabelDrawing, RibbonColoursPrintAsAColourRibbonDoes) {
  std::string bytes =
      "\x1b"
      "0"s;
  for (char n = 0; n <= 7; ++n) bytes += "\x1br"s + n + "\xdb\xdb\xdb\xdb\r\n";
  const auto pages = Interpret(bytes, PrinterProfile::kLq);
  const TempFolder folder;
  const std::string pdf = WritePdf(pages, {}, folder / "colours.pdf");
  ASSERT_EQ(RunCommand("pdftoppm -singlefile -r 300 '" + pdf + "' '" + folder / "colours'").status, 0);
  const std::string ppm = ReadBytes(folder / "colours.ppm");
  std::istringstream in(ppm);
  std::string magic;
  int width = 0, height = 0, most = 0;
  in >> magic >> width >> height >> most;
  in.get();
  ASSERT_EQ(magic, "P6");
  const size_t start = static_cast<size_t>(in.tellg());
  ASSERT_GE(ppm.size(), start + static_cast<size_t>(width) * height * 3);
  struct Ink {
    const char* name;
    bool (*looks)(int r, int g, int b);
  };
  const Ink inks[8] = {
      {"black",
       [](int r, int g, int b) {
         return std::max({r, g, b}) < 60;
       }},
      {"magenta", [](int r, int g, int b) { return r > 150 && g < 80 && b > 60 && b < r; }},
      {"cyan", [](int r, int g, int b) { return r < 80 && g > 100 && b > 150; }},
      {"violet", [](int r, int g, int b) { return r > 50 && r < 160 && g < 90 && b > r; }},
      {"yellow", [](int r, int g, int b) { return r > 200 && g > 170 && b < 80; }},
      {"orange", [](int r, int g, int b) { return r > 200 && g > 70 && g < 160 && b < 80; }},
      {"green", [](int r, int g, int b) { return r < 80 && g > 100 && b < g; }},
      {"green still", [](int r, int g, int b) { return r < 80 && g > 100 && b < g; }},
  };
  const double px = 300.0 / kUnitsPerInch;
  for (int line = 0; line < 8; ++line) {
    // The most inked pixel within the line's middle blocks.
    const PrintedGlyph& g = pages[0].glyphs[4 * line + 1];
    int r = 255, gr = 255, b = 255;
    for (int y = static_cast<int>((g.y + 60) * px); y < static_cast<int>((g.y + 240) * px); ++y)
      for (int x = static_cast<int>((kColumnZero + g.x) * px);
           x < static_cast<int>((kColumnZero + g.x + 2 * g.width) * px); ++x) {
        const size_t at = start + (static_cast<size_t>(y) * width + x) * 3;
        const int pr = static_cast<uint8_t>(ppm[at]), pg = static_cast<uint8_t>(ppm[at + 1]),
                  pb = static_cast<uint8_t>(ppm[at + 2]);
        if (pr + pg + pb < r + gr + b) std::tie(r, gr, b) = std::tie(pr, pg, pb);
      }
    EXPECT_TRUE(inks[line].looks(r, gr, b))
        << "ESC r " << line << " should print " << inks[line].name << ", not " << r << "," << gr << "," << b;
  }
}

}  // namespace
}  // namespace zeb::render
