// Where the labels go on sheets: the templates' places, scaling to fit,
// plain paper, the first label's place, the offset, and the sheet table.

#include "render/sheet_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "render/label_drawing.h"
#include "support/label_streams.h"
#include "support/render_checks.h"
#include "support/temp_folder.h"

namespace zeb::render {
namespace {

using namespace zeb::testing;

// These are doubles so that parts of a unit survive; the comparisons below allow half a point or a
// tiny rounding error.
constexpr double kInch = kUnitsPerInch, kMm = kUnitsPerInch / 25.4, kPoint = kUnitsPerInch / 72.0;
// The multiplication stands before the division because this is whole-number arithmetic: 2875 /
// 1000 taken first would give 2 and lose the fraction. The value is 2.875 in., whatever the name
// suggests.
constexpr int32_t kFlat = 2 * kUnitsPerInch, kWrap278 = 2875 * kUnitsPerInch / 1000,
                  kWrap3 = 3 * kUnitsPerInch;

// An unknown name marks the test as failed but still returns options without a sheet, since a
// gtest ASSERT cannot be used in a function that returns a value.
SheetOptions On(const std::string& name, int start_at = 1, bool outline = false) {
  SheetOptions options;
  std::string error;
  options.sheet = FindSheet(name, error);
  EXPECT_TRUE(options.sheet) << error;
  options.start_at = start_at;
  options.outline = outline;
  return options;
}

// Every call starts from a fresh placer, so no place or note carries over from an earlier run. The
// notes are fetched only after the last label, which lets a test count what the whole run said.
std::vector<SheetPage> Place(const SheetOptions& options, int32_t length, int count,
                             std::vector<std::string>* notes = nullptr) {
  SheetPlacer placer(options);
  for (int i = 0; i < count; ++i) placer.Place(length);
  if (notes) *notes = placer.TakeNotes();
  return placer.Pages();
}

// Each template's labels where its maker puts them, within half a point:
// the outline is the sheet's label, and a 2 in. label that fits sits at
// true size in its middle.
TEST(SheetLayout, LabelsSitOnTheTemplatesPlaces) {
  struct Template {
    const char* name;
    double width, height;  // of the paper
    int across, down;
    // The pitch runs from one label's edge to the same edge of the next, so it includes the gap.
    // On avery-5196 the columns touch (2.75 in. wide, 2.75 in. pitch), while the rows leave 0.25
    // in. between them (2.75 in. high, 3 in. pitch).
    double label_w, label_h, left, top, pitch_x, pitch_y;
  } templates[] = {
      {"avery-5196", 8.5 * kInch, 11 * kInch, 3, 3, 2.75 * kInch, 2.75 * kInch, 0.125 * kInch, 0.5 * kInch,
       2.75 * kInch, 3.0 * kInch},
      {"avery-6490", 8.5 * kInch, 11 * kInch, 3, 5, 2.6875 * kInch, 2 * kInch, 0.125 * kInch, 0.5 * kInch,
       2.78125 * kInch, 2.0 * kInch},
      {"avery-l7664", 210 * kMm, 297 * kMm, 2, 4, 70 * kMm, 71.9 * kMm, 17 * kMm, 5 * kMm, 104.5 * kMm,
       72 * kMm},
  };
  for (const Template& t : templates) {
    SCOPED_TRACE(t.name);
    const auto pages = Place(On(t.name, 1, true), kFlat, t.across * t.down + 1);
    // This must stop the test on failure, because both pages are indexed below.
    ASSERT_EQ(pages.size(), 2u);  // one sheet full, the next label on a second
    const SheetPage& sheet = pages[0];
    EXPECT_NEAR(sheet.width, t.width, kPoint / 2);
    EXPECT_NEAR(sheet.height, t.height, kPoint / 2);
    ASSERT_EQ(sheet.labels.size(), static_cast<size_t>(t.across * t.down));
    ASSERT_EQ(sheet.outlines.size(), sheet.labels.size());
    for (int i = 0; i < t.across * t.down; ++i) {
      // Places fill from left to right, then down. On avery-5196 label index 4 is in column 1 of
      // row 1, so its corner is at 0.125 + 2.75 = 2.875 in. across and 0.5 + 3 = 3.5 in. down.
      const double left = t.left + (i % t.across) * t.pitch_x, top = t.top + (i / t.across) * t.pitch_y;
      const Box& outline = sheet.outlines[i];
      EXPECT_NEAR(outline.left, left, kPoint / 2) << "label " << i + 1;
      EXPECT_NEAR(outline.top, top, kPoint / 2) << "label " << i + 1;
      EXPECT_NEAR(outline.width, t.label_w, kPoint / 2);
      EXPECT_NEAR(outline.height, t.label_h, kPoint / 2);
      const LabelPlacement& at = sheet.labels[i];
      // A placement names its label by its index in the whole run, counted from 0.
      EXPECT_EQ(at.label, static_cast<size_t>(i));
      EXPECT_EQ(at.scale, 1.0);
      // The centres are compared, not the corners, since label and place differ in size. The
      // unscaled width and length are right here only because the scale has just been checked to
      // be 1.
      EXPECT_NEAR(at.left + kLabelWidth / 2.0, left + t.label_w / 2, kPoint / 2);
      EXPECT_NEAR(at.top + kFlat / 2.0, top + t.label_h / 2, kPoint / 2);
    }
    EXPECT_EQ(pages[1].labels.front().left, sheet.labels.front().left);
  }
}

// A label taller (or wider) than the sheet's labels is made smaller by one
// scale across and down, centred and never beyond its place; the scale is
// said once a run.
TEST(SheetLayout, LabelsThatDoNotFitAreScaledDownAndCentred) {
  // The expected scale is the place's height over the label's length, or 1 where the label fits.
  // For avery-l7664 both are in millimetres: 2.875 in. is 73.025 mm and 3 in. is 76.2 mm.
  struct Case {
    const char* sheet;
    int32_t length;
    double scale;
  } cases[] = {
      {"avery-5196", kFlat, 1},
      {"avery-5196", kWrap278, 2.75 / 2.875},
      {"avery-5196", kWrap3, 2.75 / 3},
      {"avery-6490", kFlat, 1},
      {"avery-6490", kWrap278, 2 / 2.875},
      {"avery-6490", kWrap3, 2 / 3.0},
      {"avery-l7664", kWrap278, 71.9 / 73.025},
      {"avery-l7664", kWrap3, 71.9 / 76.2},
      {"letter", kWrap3, 1},
      {"a4", kWrap3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " " + std::to_string(c.length));
    std::vector<std::string> notes;
    const auto pages = Place(On(c.sheet, 1, true), c.length, 3, &notes);
    // Three labels fit on the first sheet in every case, so looking at pages[0] is enough.
    for (size_t i = 0; i < 3; ++i) {
      const LabelPlacement& at = pages[0].labels[i];
      const Box& place = pages[0].outlines[i];
      EXPECT_NEAR(at.scale, c.scale, 1e-6);
      // The print (all but the stock's blank 1/16 in. sides) lies within the place.
      const double print_left = at.left + at.scale * (kLabelWidth - kPrintWidth) / 2;
      EXPECT_GE(print_left, place.left - 1e-6);
      EXPECT_LE(print_left + at.scale * kPrintWidth, place.left + place.width + 1e-6);
      // Down the sheet the label's whole length must stay inside, unlike across, where only the
      // print counts.
      EXPECT_GE(at.top, place.top - 1e-6);
      EXPECT_LE(at.top + at.scale * c.length, place.top + place.height + 1e-6);
      // The gap above equals the gap below. A 2 in. label in a 2.75 in. place has 0.375 in. on
      // each side; one scaled to the full height has none.
      EXPECT_NEAR(at.top - place.top, place.top + place.height - (at.top + at.scale * c.length), 1e-6);
    }
    if (c.scale < 1) {
      // Three labels were scaled, yet one note is expected.
      ASSERT_EQ(notes.size(), 1u);
      char percent[16];
      // The note must give the scale to one decimal: 2.75 / 3 becomes "91.7 %". Only this part is
      // searched for, so the rest of the wording may change.
      std::snprintf(percent, sizeof percent, "%.1f %%", c.scale * 100);
      EXPECT_NE(notes[0].find(percent), std::string::npos) << notes[0];
    } else {
      EXPECT_TRUE(notes.empty());
    }
  }
}

// Plain paper takes as many true-size labels as fit, three a row on
// Letter, in rows that keep the margin, none on another, each with cut marks.
TEST(SheetLayout, PlainPaperFillsThePage) {
  // The counts follow from the height inside the margins. Letter has 10.75 in., enough for five
  // rows of 2 in. but only three of 2.875 in. A4 has about 11.44 in., just short of the 11.5 in.
  // that four rows of 2.875 in. would need, so there the margin decides.
  struct Case {
    const char* sheet;
    int32_t length;
    size_t per_sheet;
  } cases[] = {{"letter", kFlat, 15}, {"letter", kWrap278, 9}, {"letter", kWrap3, 9},
               {"a4", kFlat, 10},     {"a4", kWrap278, 6},     {"a4", kWrap3, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " " + std::to_string(c.length));
    // One label more than the expected count proves that the sheet was full, as the extra one has
    // to open a second.
    const auto pages = Place(On(c.sheet), c.length, static_cast<int>(c.per_sheet) + 1);
    ASSERT_EQ(pages.size(), 2u);
    const SheetPage& sheet = pages[0];
    ASSERT_EQ(sheet.labels.size(), c.per_sheet);
    // Eight marks are counted for each label, neighbours or not, and they are there although no
    // outline was asked for.
    EXPECT_EQ(sheet.marks.size(), 8 * c.per_sheet);
    // The margin is eased by a millionth of a unit so that a label exactly on it does not fail by
    // rounding.
    const double margin = 0.125 * kInch - 1e-6;
    for (size_t i = 0; i < sheet.labels.size(); ++i) {
      const LabelPlacement& a = sheet.labels[i];
      EXPECT_EQ(a.scale, 1.0);
      EXPECT_GE(a.left, margin);
      EXPECT_GE(a.top, margin);
      EXPECT_LE(a.left + kLabelWidth, sheet.width - margin);
      EXPECT_LE(a.top + c.length, sheet.height - margin);
      for (size_t j = 0; j < i; ++j) {
        const LabelPlacement& b = sheet.labels[j];
        // Two labels are apart if one begins where the other ends or beyond, on either axis.
        // Touching edges are allowed, as rows and columns may share a cut.
        const bool apart = a.left >= b.left + kLabelWidth - 1e-6 || b.left >= a.left + kLabelWidth - 1e-6 ||
                           a.top >= b.top + c.length - 1e-6 || b.top >= a.top + c.length - 1e-6;
        EXPECT_TRUE(apart) << "labels " << j + 1 << " and " << i + 1 << " overlap";
      }
    }
  }
}

// --start-at leaves the first places of the first sheet empty; --offset
// moves labels, outlines and marks alike.
TEST(SheetLayout, StartAtAndOffset) {
  const auto plain = Place(On("avery-5196", 1, true), kFlat, 9);
  // Starting at 7 on a sheet of nine leaves places 7, 8 and 9, so the fourth label goes to a
  // second sheet.
  const auto later = Place(On("avery-5196", 7, true), kFlat, 4);
  ASSERT_EQ(later.size(), 2u);
  ASSERT_EQ(later[0].labels.size(), 3u);
  // Place 7 counts from 1, index 6 from 0.
  EXPECT_EQ(later[0].labels[0].left, plain[0].labels[6].left);
  EXPECT_EQ(later[0].labels[0].top, plain[0].labels[6].top);
  // The start applies to the first sheet only; the second begins again at its first place.
  EXPECT_EQ(later[1].labels[0].top, plain[0].labels[0].top);

  SheetOptions moved = On("letter", 1, true);
  moved.offset_x = 1.5 * kMm;
  // Tops grow down the page, so a negative offset moves the print up.
  moved.offset_y = -0.02 * kInch;
  const auto base = Place(On("letter", 1, true), kWrap3, 2);
  const auto shifted = Place(moved, kWrap3, 2);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(shifted[0].labels[i].left - base[0].labels[i].left, 1.5 * kMm, 1e-6);
    EXPECT_NEAR(shifted[0].labels[i].top - base[0].labels[i].top, -0.02 * kInch, 1e-6);
    EXPECT_NEAR(shifted[0].outlines[i].left - base[0].outlines[i].left, 1.5 * kMm, 1e-6);
  }
  // Marks can be compared by index because both runs place the same labels in the same order.
  EXPECT_NEAR(shifted[0].marks[3].y1 - base[0].marks[3].y1, -0.02 * kInch, 1e-6);
}

// pdfinfo: the template's paper, and ceil((N + start - 1) / labels a sheet) pages.
TEST(SheetLayout, PdfHasTheSheetsPaperAndPageCount) {
  const TempFolder folder;
  struct Case {
    const char* sheet;
    int stock, labels, start;
    const char* pages;
    const char* size;
  } cases[] = {
      {"avery-5196", 4, 9, 1, "1", "612 x 792 pts (letter)"},
      {"avery-5196", 4, 10, 1, "2", "612 x 792 pts (letter)"},
      {"avery-6490", 1, 14, 3, "2", "612 x 792 pts (letter)"},
      {"avery-l7664", 3, 8, 2, "2", "595.276 x 841.89 pts (A4)"},
      {"letter", 2, 16, 1, "2", "612 x 792 pts (letter)"},
      {"a4", 4, 6, 1, "1", "595.276 x 841.89 pts (A4)"},
  };
  for (const Case& c : cases) {
    LabelJob job;
    job.stock = c.stock;
    const std::string bytes = ComposeRun(job, c.labels).bytes;
    const auto pages = InterpretPrinterStream(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), PrinterProfile::kFx);
    DrawOptions options;
    options.sheet = On(c.sheet, c.start);
    std::string pdf;
    ASSERT_TRUE(DrawPdf(pages, options, pdf));
    const std::string path = folder / c.sheet + "-" + std::to_string(c.labels) + ".pdf";
    WriteBytes(path, pdf);
    SCOPED_TRACE(path);
    EXPECT_EQ(PdfInfo(path, "Pages"), c.pages);
    EXPECT_EQ(PdfInfo(path, "Page size", 1), c.size);
  }
}

// The drawing follows the placements: the title of a scaled label is
// where its placement and scale put it.
TEST(SheetLayout, PdfTextLandsWhereThePlacementsSay) {
  const TempFolder folder;
  LabelJob job;
  job.stock = 4;
  job.kind = 5;
  const std::string bytes = ComposeRun(job, 4).bytes;
  const auto pages = InterpretPrinterStream(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), PrinterProfile::kFx);
  DrawOptions options;
  options.sheet = On("avery-5196", 5);
  std::string pdf;
  ASSERT_TRUE(DrawPdf(pages, options, pdf));
  WriteBytes(folder / "sheet.pdf", pdf);
  std::vector<std::string> notes;
  const SheetPage sheet = LayOutLabels(pages, options.sheet, notes).front();
  // The title line: the first glyph in double width.
  const PrintedGlyph* title = nullptr;
  for (const PrintedGlyph& g : pages[0].glyphs)
    if (!title && g.double_width) title = &g;
  ASSERT_NE(title, nullptr);
  std::vector<double> lefts;
  for (const PdfWord& w : PdfWords(folder / "sheet.pdf", 1))
    if (w.text == "SAMPLE" && w.y_min > 0) lefts.push_back(w.x_min);
  ASSERT_EQ(sheet.labels.size(), 4u);
  for (const LabelPlacement& at : sheet.labels) {
    const double expected = (at.left + at.scale * (kColumnZero + title->x)) / kPoint;
    EXPECT_TRUE(
        std::any_of(lefts.begin(), lefts.end(), [&](double x) { return std::fabs(x - expected) < 1.0; }))
        << "no title at " << expected << " pt";
  }
}

// The calibration page of every sheet: nothing printed over anything else.
// No two words overlap (a label's number, a ruler's figure, a cross's
// letter, the words about the page), no outline, ruler tick or cross runs
// through a word, and the crosses sit where zeb calibrate says they are.
TEST(CalibrationPage, NothingIsPrintedOverAnythingElse) {
  struct Rect {
    double left, top, right, bottom;
    bool Meets(const Rect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  };
  const auto glyph_rect = [](const PrintedGlyph& g) {
    return Rect{double(g.x), double(g.y), double(g.x + g.width), double(g.y + 9 * 30)};
  };
  const auto line_rect = [](const Line& l) {
    return Rect{std::min(l.x0, l.x1) - 4.5, std::min(l.y0, l.y1) - 4.5, std::max(l.x0, l.x1) + 4.5,
                std::max(l.y0, l.y1) + 4.5};  // 0.3 pt wide
  };
  // The built-in sheets, and the diskette labels of the template database.
  for (const char* name : {"avery-5196", "avery-6490", "avery-l7664", "letter", "a4", "avery-8666", "hama-50465",
                           "igepa-ea-700x677", "online-labels-ol775", "online-labels-ol225-secondary",
                           "pearl-vm-5221", "dymo-30258"})
    for (const bool moved : {false, true}) {
      SheetOptions options = On(name);
      if (moved) {
        options.offset_x = 2 * kMm;
        options.offset_y = -1 * kMm;
      }
      const SheetPage page = CalibrationPage(options);
      SCOPED_TRACE(std::string(name) + (moved ? " moved" : ""));
      std::vector<Line> lines = page.marks;
      for (const Box& b : page.outlines) {
        const double r = b.left + b.width, d = b.top + b.height;
        for (const Line& edge : {Line{b.left, b.top, r, b.top}, Line{b.left, d, r, d}, Line{b.left, b.top, b.left, d},
                                 Line{r, b.top, r, d}})
          lines.push_back(edge);
      }
      const auto& glyphs = page.captions;
      for (size_t i = 0; i < glyphs.size(); ++i) {
        const Rect g = glyph_rect(glyphs[i]);
        for (size_t j = i + 1; j < glyphs.size(); ++j)
          EXPECT_FALSE(g.Meets(glyph_rect(glyphs[j])))
              << "'" << char(glyphs[i].code) << "' at " << glyphs[i].x / kMm << ", " << glyphs[i].y / kMm
              << " mm meets '" << char(glyphs[j].code) << "' at " << glyphs[j].x / kMm << ", "
              << glyphs[j].y / kMm << " mm";
        for (const Line& l : lines)
          EXPECT_FALSE(g.Meets(line_rect(l)))
              << "'" << char(glyphs[i].code) << "' at " << glyphs[i].x / kMm << ", " << glyphs[i].y / kMm
              << " mm is crossed by the line " << l.x0 / kMm << ", " << l.y0 / kMm << " to " << l.x1 / kMm
              << ", " << l.y1 / kMm << " mm";
      }
      // Each cross where the marks say, the offset included.
      const CalibrationMarks marks = MarksOf(page.width, page.height);
      for (const auto& [x, y] : {std::pair{marks.ax, marks.ay}, {marks.bx, marks.ay}, {marks.ax, marks.cy}}) {
        const double cx = x + options.offset_x, cy = y + options.offset_y;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const Line& l) { return l.x0 == cx && l.x1 == cx && l.y0 < cy && l.y1 > cy; }))
            << "no upright line of a cross at " << cx / kMm << " mm";
      }
    }
}

// The words of the calibration page say what a ruler is to find on it:
// where cross A is meant, and how far B and C are from it.
TEST(CalibrationPage, TheWordsSayWhatToMeasure) {
  const struct {
    const char* sheet;
    std::vector<std::string> said;
  } cases[] = {
      {"a4", {"A 25 mm from the paper's left and top edges", "A to B 160 mm, A to C 247 mm"}},
      {"avery-5196", {"A 1 in from the paper's left and top edges", "A to B 6.5 in, A to C 9 in"}},
      {"dymo-30258", {"A to B 18.44 mm,", "A to C 34.44 mm"}},  // a small page: the distances
  };
  for (const auto& c : cases) {
    // The page's lines of words, by their height on the page.
    std::map<int32_t, std::map<int32_t, char>> rows;
    for (const PrintedGlyph& g : CalibrationPage(On(c.sheet)).captions) rows[g.y][g.x] = static_cast<char>(g.code);
    std::vector<std::string> lines;
    for (const auto& [y, row] : rows) {
      std::string line;
      for (const auto& [x, code] : row) line += code;
      lines.push_back(line);
    }
    for (const std::string& words : c.said)
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const std::string& line) { return line.find(words) != std::string::npos; }))
          << c.sheet << ": no line \"" << words << "\"";
  }
}

// Labels with rounded corners are outlined with them: the outline keeps
// clear of the corner's point and runs along the edges.
TEST(SheetLayout, RoundedCornersAreOutlined) {
  const struct {
    const char* sheet;
    double radius;
  } cases[] = {{"avery-l7664", 2.5 * kMm}, {"avery-5196", 0.0625 * kInch}, {"a4", 0}};
  const TempFolder folder;
  for (const auto& c : cases) {
    const SheetPage page = Place(On(c.sheet, 1, true), kFlat, 1).front();
    ASSERT_FALSE(page.outlines.empty()) << c.sheet;
    const Box& b = page.outlines.front();
    EXPECT_NEAR(b.radius, c.radius, 1e-6) << c.sheet;
    std::vector<PrintedPage> labels(1);
    labels[0].length = kFlat;
    std::string png;
    ASSERT_TRUE(DrawSheetPng(page, labels, 300, png));
    const std::string path = folder / c.sheet + ".png";
    WriteBytes(path, png);
    const GreyImage image = ReadPng(path);
    const auto dark = [&](double x, double y) {
      const int px = static_cast<int>(x * 300 / kInch), py = static_cast<int>(y * 300 / kInch);
      return image.pixels[static_cast<size_t>(py) * image.width + px] < 235;
    };
    const double inset = 3.75;  // half the outline's width
    EXPECT_TRUE(dark(b.left + inset, b.top + b.height / 2)) << c.sheet << ": the left edge";
    EXPECT_TRUE(dark(b.left + b.width / 2, b.top + inset)) << c.sheet << ": the top edge";
    EXPECT_EQ(dark(b.left + inset, b.top + inset), c.radius == 0) << c.sheet << ": the corner";
  }
}

// The table in the source tree reads without a fault, every sheet of it.
TEST(SheetTable, TheBuiltInTableReadsWhole) {
  std::vector<LabelSheet> sheets;
  std::string error;
  ASSERT_TRUE(ParseSheetTable(ReadBytes(ZEB_SOURCE_DIR "/data/label-sheets.txt"), sheets, error)) << error;
  // The file in the source tree and the table the program uses must hold equally many sheets.
  EXPECT_EQ(sheets.size(), KnownSheets().size());
  // The names come in table order. The message for an unknown sheet is tested for the same list
  // further down, so a new sheet changes both tests.
  EXPECT_EQ(KnownSheetNames(), "avery-5196, avery-6490, avery-l7664, letter, a4");
}

TEST(SheetTable, LengthsNeedTheirUnit) {
  struct Case {
    const char* text;
    bool ok;
    double length;
  } cases[] = {{"2.75in", true, 2.75 * kInch},
               {"70mm", true, 70 * kMm},
               {"1.5 cm", true, 15 * kMm},
               {"72pt", true, kInch},
               {"0", true, 0},
               {"-1mm", true, -kMm},
               {"+1mm", true, kMm},
               {"+-1mm", false, 0},
               {"+mm", false, 0},
               {"2.75", false, 0},
               {"in", false, 0},
               {"2,5mm", false, 0},
               {"3 inch", false, 0},
               {"nanmm", false, 0},  // no length, though a number to the C library
               {"infmm", false, 0},
               {"-inf in", false, 0}};
  for (const Case& c : cases) {
    double length = -99;
    EXPECT_EQ(ParseLength(c.text, length), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(length, c.length, 1e-9) << c.text;
    }
  }
}

// A sheet of the user's own, by file; and the faults a table can have,
// each named with its line.
TEST(SheetTable, SheetFilesAndTheirFaults) {
  const TempFolder folder;
  const std::string mine =
      "# my labels\n[my-sheet]\npaper = 100mm x 150mm\nlabels = 1 x 2\nsize = 80mm x 70mm\n"
      "first = 10mm, 5mm\npitch = 0, 72mm\nround = 2mm\n";
  WriteBytes(folder / "mine.txt", mine);
  std::string error;
  const auto sheet = FindSheet(folder / "mine.txt", error);
  ASSERT_TRUE(sheet) << error;
  EXPECT_EQ(sheet->name, "my-sheet");
  EXPECT_EQ(sheet->LabelsPerSheet(), 2);
  EXPECT_NEAR(sheet->layouts.at(0).pitch_down, 72 * kMm, 1e-9);
  EXPECT_NEAR(sheet->corner_radius, 2 * kMm, 1e-9);

  // Found by another of its names, a sheet is called by the name given.
  const auto known = FindSheet("AVERY-8196", error);
  ASSERT_TRUE(known);
  EXPECT_EQ(known->name, "avery-8196");
  EXPECT_EQ(known->LabelsPerSheet(), 9);

  struct Bad {
    std::string text;
    const char* message;
  } bad[] = {
      {"paper = letter\n", "line 1: cannot read"},
      {"[a]\npaper = letter\nlabels = 3 x 3\nsize = 2.75 x 2.75in\n", "line 4: cannot read"},
      {"[a]\npaper = letter\nlabels = 3 x 3\ncolour = red\n", "line 4: cannot read"},
      {"[a]\npaper = letter\nlabels = 3 x 1\nsize = 3in x 2in\nfirst = 0, 0\npitch = 2.5in, 0\n", "overlap"},
      {"[a]\npaper = a4\nlabels = 3 x 1\nsize = 3in x 2in\nfirst = 0, 0\npitch = 3in, 0\n",
       "beyond the paper"},
      {"[a]\nlabels = fit\n", "no paper size"},
      {"[a]\npaper = a4\nlabels = 1 x 1\nsize = 3in x 2in\nround = 1.1in\n", "corners rounder"},
      {"[a]\npaper = a4\nlabels = 1 x 1\nsize = 3in x 2in\nround = -1mm\n", "line 5: cannot read"},
      {"# nothing\n", "no sheet"},
      {mine + mine, "holds 2 sheets"},
  };
  for (const Bad& b : bad) {
    WriteBytes(folder / "bad.txt", b.text);
    EXPECT_FALSE(FindSheet(folder / "bad.txt", error)) << b.text;
    EXPECT_NE(error.find(b.message), std::string::npos) << b.text << ": " << error;
  }
  EXPECT_FALSE(FindSheet(folder / "none.txt", error));
  EXPECT_NE(error.find("avery-5196, avery-6490, avery-l7664, letter, a4"), std::string::npos) << error;
}

TEST(SheetTable, CommandLineValuesAreChecked) {
  struct Case {
    const char* sheet;
    int start_at;
    const char* offset;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"avery-5196", 9, "", nullptr},
      {"avery-5196", 10, "", "has 9 labels"},
      {"dymo-30258", 1, "", nullptr},
      {"dymo-30258", 2, "", "dymo-30258 is a roll: one label a page"},
      {"rayfilm-1123", 2, "", "a sheet of rayfilm-1123 has 1 label"},
      {"", 2, "", "--start-at needs a --sheet"},
      {"letter", 40, "", nullptr},  // plain paper: its count depends on the labels
      {"a4", 1, "1mm,-0.5mm", nullptr},
      {"a4", 1, "1,2", "--offset must be"},
      {"a4", 1, "3in,0", "--offset must be"},
      {"nope", 1, "", "no sheet 'nope'"},
  };
  for (const Case& c : cases) {
    SheetOptions options;
    std::string error;
    EXPECT_EQ(MakeSheetOptions(c.sheet, c.start_at, c.offset, false, options, error), c.message == nullptr)
        << c.sheet << " " << c.start_at << " " << c.offset;
    if (c.message) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
      EXPECT_EQ(error.find(" 1 labels"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace zeb::render
