// The label template database: every diskette template's labels where its
// XML puts them, equivalent parts, shapes refused, several blocks, waste,
// rolls, and a small database of our own for what the real one lacks.

#include "render/template_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "render/label_pdf.h"
#include "render/sheet_layout.h"
#include "support/render_checks.h"
#include "support/temp_folder.h"

namespace zeb::render {
namespace {

using namespace zeb::testing;

constexpr double kMm = kUnitsPerInch / 25.4, kPoint = kUnitsPerInch / 72.0;
constexpr int32_t kFlat = 2 * kUnitsPerInch, kWrap3 = 3 * kUnitsPerInch;

double Length(const std::string& text) {
  double length = -1;
  EXPECT_TRUE(ParseTemplateLength(text, length)) << text;
  return length;
}

LabelSheet Sheet(const std::string& name) {
  std::string error;
  const auto sheet = FindSheet(name, error);
  EXPECT_TRUE(sheet) << name << ": " << error;
  return sheet.value_or(LabelSheet{});
}

// A sheet's figures in words, to compare two sheets and show where they differ.
std::string Figures(const LabelSheet& sheet) {
  std::string text;
  for (const double figure : {sheet.paper_width, sheet.paper_height, sheet.label_width, sheet.label_height,
                              sheet.corner_radius, sheet.waste_x, sheet.waste_y})
    text += std::to_string(figure) + " ";
  text += std::to_string(sheet.LabelsPerSheet()) + (sheet.roll ? " roll" : "") + (sheet.fit ? " fit" : "");
  return text + " in " + std::to_string(sheet.layouts.size()) + " layouts";
}

// Where the middle of a grey outline's stroke lies, in 1/2160 inch, along
// one row (or column) of the image near `expected`: the darkness-weighted
// mean of the pixels within 1.5 mm of it.
double StrokeCentre(const GreyImage& image, int dpi, bool across, double at, double expected) {
  const double per_pixel = static_cast<double>(kUnitsPerInch) / dpi;
  const int fixed = static_cast<int>(at / per_pixel);
  const int from = static_cast<int>((expected - 1.5 * kMm) / per_pixel);
  const int to = static_cast<int>((expected + 1.5 * kMm) / per_pixel);
  double weight = 0, sum = 0;
  for (int i = std::max(0, from); i <= to; ++i) {
    const int x = across ? i : fixed, y = across ? fixed : i;
    if (x >= image.width || y >= image.height) break;
    const double ink = 255 - image.pixels[static_cast<size_t>(y) * image.width + x];
    weight += ink;
    sum += ink * (i + 0.5) * per_pixel;
  }
  return weight > 0 ? sum / weight : -1;
}

// Every diskette template of the database (its description says
// "diskette" or "floppy disk", and the roll that was sold for 3.5 in. disks), drawn with outlines at 300 dpi
// and measured: each label's four edges within 0.1 mm of the template's
// own figures, as its XML writes them.
TEST(TemplateDatabase, EveryDisketteTemplatePlacesItsLabelsWithinATenthOfAMillimetre) {
  struct Template {
    const char* name;
    const char* paper_width;
    const char* paper_height;
    const char* width;
    const char* height;
    int nx, ny;
    const char* x0;
    const char* y0;
    const char* dx;
    const char* dy;
  } templates[] = {
      {"avery-7664", "210mm", "297mm", "70mm", "71.9mm", 2, 4, "17mm", "5mm", "104.5mm", "72mm"},
      {"avery-8666", "210mm", "297mm", "198.4", "147.4", 2, 5, "66", "53", "264", "147"},
      {"avery-5196", "8.5in", "11in", "2.75in", "2.75in", 3, 3, "0.125in", "0.5in", "2.75in", "3in"},
      {"avery-6490", "8.5in", "11in", "2.6875in", "2in", 3, 5, "0.125in", "0.5in", "2.78125in", "2in"},
      {"hama-50465", "210mm", "297mm", "70mm", "50.8mm", 3, 5, "0mm", "21mm", "70mm", "50.8mm"},
      {"herma-8803", "210mm", "297mm", "198.425", "144", 2, 5, "60.9448", "60.9448", "270.425", "144"},
      {"meritline-177-009-001", "8.5in", "11in", "2.75in", "2.75in", 3, 3, "0.125in", "0.5in", "2.75in", "3in"},
      {"sheetlabels-sl121", "8.5in", "11in", "2.75in", "2.75in", 3, 3, "0.125in", "0.5in", "2.75in", "3in"},
      {"worldlabel-wl-225", "8.5in", "11in", "2.75in", "2.75in", 3, 3, "0.125in", "0.5in", "2.75in", "3in"},
      {"igepa-ea-700x677", "210mm", "297mm", "70mm", "67.7mm", 3, 4, "0mm", "13.1mm", "70mm", "67.7mm"},
      {"online-labels-ol775", "8.5in", "11in", "2.675in", "2in", 3, 5, "0.1625in", "0.25in", "2.75in", "2.125in"},
      {"online-labels-ol225-main", "8.5in", "11in", "2.75in", "2.75in", 3, 3, "0.125in", "0.5in", "2.75in", "3in"},
      {"online-labels-ol225-secondary", "8.5in", "11in", "1.375in", "0.5in", 6, 2, "0.125in", "9.382in", "1.375in",
       "0.625in"},
      {"pearl-vm-5221", "210mm", "297mm", "70mm", "70mm", 3, 4, "0mm", "8.5mm", "70mm", "70mm"},
      {"dymo-30258", "54mm", "70mm", "54mm", "70mm", 1, 1, "0", "0", "54mm", "70mm"},
  };
  const SheetDatabase& database = TemplateDatabase();
  ASSERT_TRUE(database.missing.empty()) << database.missing;
  std::vector<std::string> diskette, listed;
  for (const LabelSheet& sheet : database.sheets) {
    std::string words = sheet.description;
    std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return std::tolower(c); });
    if (words.find("diskette") != std::string::npos || words.find("floppy") != std::string::npos)
      diskette.push_back(sheet.name);
  }
  for (const Template& t : templates)
    if (std::string(t.name) != "dymo-30258") listed.push_back(t.name);
  std::sort(diskette.begin(), diskette.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(diskette, listed) << "the database's diskette templates and this table differ";

  const TempFolder folder;
  const int dpi = 300;
  for (const Template& t : templates) {
    SCOPED_TRACE(t.name);
    SheetOptions options;
    options.sheet = Sheet(t.name);
    options.outline = true;
    ASSERT_EQ(options.sheet->LabelsPerSheet(), t.nx * t.ny);
    SheetPlacer placer(options);
    std::vector<PrintedPage> labels(static_cast<size_t>(t.nx * t.ny));
    for (PrintedPage& label : labels) label.length = kFlat;
    for (const PrintedPage& label : labels) ASSERT_EQ(placer.Place(label.length), 0u);
    // Labels side by side may share an edge or lie 0.1 mm apart, closer
    // than the strokes can be told apart: the outlines are drawn in two
    // passes, as the squares of a chessboard, so that no two neighbours
    // are drawn together.
    const double w = Length(t.width), h = Length(t.height), stroke = kPoint / 4;
    for (int pass = 0; pass < 2; ++pass) {
      SheetPage page = placer.Pages().front();
      page.outlines.clear();
      std::vector<int> drawn;
      for (int i = 0; i < t.nx * t.ny; ++i) {
        if ((i % t.nx + i / t.nx) % 2 != pass) continue;
        page.outlines.push_back(placer.Pages().front().outlines[static_cast<size_t>(i)]);
        drawn.push_back(i);
      }
      if (drawn.empty()) continue;
      LabelPdf pdf;
      pdf.Paint({page}, labels);
      const std::string file = folder / t.name + "-" + std::to_string(pass) + ".pdf";
      WriteBytes(file, pdf.TakeUpdate());
      const GreyImage image = RenderPdfPage(file, 1, dpi);
      EXPECT_NEAR(image.width, Length(t.paper_width) * dpi / kUnitsPerInch, 1.0);
      EXPECT_NEAR(image.height, Length(t.paper_height) * dpi / kUnitsPerInch, 1.0);
      for (const int i : drawn) {
        const double left = Length(t.x0) + (i % t.nx) * Length(t.dx);
        const double top = Length(t.y0) + (i / t.nx) * Length(t.dy);
        // The stroke lies just inside the label's edge; measured across the
        // middle of each side, away from rounded corners.
        const struct {
          const char* side;
          bool across;
          double at, expected;
        } edges[] = {{"left", true, top + h / 2, left + stroke / 2},
                     {"right", true, top + h / 2, left + w - stroke / 2},
                     {"top", false, left + w / 2, top + stroke / 2},
                     {"bottom", false, left + w / 2, top + h - stroke / 2}};
        for (const auto& e : edges) {
          const double measured = StrokeCentre(image, dpi, e.across, e.at, e.expected);
          EXPECT_NEAR(measured / kMm, e.expected / kMm, 0.1) << "label " << i + 1 << ", " << e.side << " edge";
        }
      }
    }
  }
}

TEST(TemplateDatabase, EquivalentPartsAndTheNamesOfTodayFindTheirSheets) {
  struct Case {
    const char* name;
    const char* same_as;  // the sheet whose labels it has
  } cases[] = {
      {"avery-5096", "avery-5196"}, {"AVERY-8196", "avery-5196"},  {"avery-l7664", "avery-7664"},
      {"herma-8839", "herma-8803"}, {"Herma 8803", "herma-8803"},  {"avery-6501", "avery-6490"},
      {"letter", "letter"},         {"a4", "a4"},
  };
  for (const Case& c : cases) {
    const LabelSheet sheet = Sheet(c.name), same = Sheet(c.same_as);
    EXPECT_EQ(sheet.LabelsPerSheet(), same.LabelsPerSheet()) << c.name;
    EXPECT_EQ(sheet.label_width, same.label_width) << c.name;
    EXPECT_EQ(sheet.paper_height, same.paper_height) << c.name;
    EXPECT_EQ(sheet.fit, same.fit) << c.name;
  }
  // The corners' radius comes from the template.
  EXPECT_NEAR(Sheet("avery-7664").corner_radius, 2.5 * kMm, 1e-6);
  EXPECT_NEAR(Sheet("herma-8803").corner_radius, 5 * kPoint, 1e-6);
}

// A name is looked up among its maker's files first: for a sheet, an
// equivalent part and a refused shape of every maker, the answer is the
// whole database's.
TEST(TemplateDatabase, AMakersFilesGiveTheWholeDatabasesAnswer) {
  const SheetDatabase& database = TemplateDatabase();
  ASSERT_TRUE(database.missing.empty()) << database.missing;
  std::set<std::string> makers, with_also;
  for (const LabelSheet& sheet : database.sheets) {
    const std::string maker = sheet.name.substr(0, sheet.name.find('-'));
    if (makers.insert(maker).second) {
      EXPECT_EQ(Figures(Sheet(sheet.name)), Figures(sheet)) << sheet.name;
    }
    if (sheet.also.empty() || !with_also.insert(maker).second) continue;
    const LabelSheet equivalent = Sheet(sheet.also.front());
    EXPECT_EQ(equivalent.name, sheet.also.front());
    EXPECT_EQ(Figures(equivalent), Figures(sheet)) << sheet.also.front();
  }
  std::set<std::string> refusing;
  for (const RefusedTemplate& refused : database.refused) {
    if (!refusing.insert(refused.name.substr(0, refused.name.find('-'))).second) continue;
    std::string error;
    EXPECT_FALSE(FindSheet(refused.name, error)) << refused.name;
    EXPECT_NE(error.find("has " + refused.shape + " labels"), std::string::npos) << error;
  }
}

// Other shapes, a template whose figures do not hold together and a name
// that is none: each refused in one line that says why.
TEST(TemplateDatabase, NamesThatGiveNoSheetSayWhyInOneLine) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"avery-3274.2", "avery-3274.2 has round labels: only rectangular labels can be drawn"},
      {"avery-5824", "avery-5824 has CD labels"},
      {"begalabel-v-100", "begalabel-v-100 has elliptical labels"},
      {"hisago-gb865", "hisago-templates.xml: labels beyond the paper's edge)"},
      {"herma-88033", "no sheet 'herma-88033' (like it: herma-8803; 'zeb sheets WORDS' finds the"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(FindSheet(c.name, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(TemplateDatabase, LengthsAndNames) {
  const struct {
    const char* text;
    bool ok;
    double length;
  } lengths[] = {{"198.425", true, 198.425 * kPoint}, {"0 pt", true, 0},   {"2.5mm", true, 2.5 * kMm},
                 {"0.0625in", true, kUnitsPerInch / 16.0}, {"1pc", true, 12 * kPoint},
                 {"1.5cm", true, 15 * kMm},           {"in", false, 0},   {"", false, 0},
                 {"5 furlongs", false, 0}};
  for (const auto& c : lengths) {
    double length = -1;
    EXPECT_EQ(ParseTemplateLength(c.text, length), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(length, c.length, 1e-9) << c.text;
    }
  }
  const struct {
    const char* maker;
    const char* part;
    const char* name;
  } names[] = {{"Herma", "8803", "herma-8803"},
               {"SheetLabels", "SL121", "sheetlabels-sl121"},
               {"Online Labels", "OL320 (rectangle)", "online-labels-ol320-rectangle"},
               {"Apli", "A4/24/MKII", "apli-a4-24-mkii"},
               {"Avery", "3274.2", "avery-3274.2"}};
  for (const auto& c : names) EXPECT_EQ(SheetName(c.maker, c.part), c.name) << c.maker << " " << c.part;
}

// A database of our own: two blocks of labels, waste, a landscape roll, an
// equivalent of a round template, and the faults a file can have.
class OwnDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(folder_ / "paper-sizes.xml",
               "<?xml version=\"1.0\"?>\n<Glabels-paper-sizes>\n"
               "<Paper-size id=\"A4\" _name=\"A4\" pwg_size=\"iso_a4\" width=\"210mm\" height=\"297mm\"/>\n"
               "</Glabels-paper-sizes>\n");
    WriteBytes(folder_ / "own-templates.xml", R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Own" part="Two Blocks" size="A4" _description="Diskette labels in two blocks">
    <Label-rectangle id="0" width="70mm" height="70mm" round="3mm" x_waste="2mm" y_waste="1mm">
      <Layout nx="2" ny="1" x0="10mm" y0="10mm" dx="100mm" dy="0"/>
      <Layout nx="1" ny="2" x0="10mm" y0="100mm" dx="0" dy="75mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Own" part="Two Blocks B" equiv="Two Blocks"/>
  <Template brand="Own" part="Wide Roll" size="Other" width="80mm" height="52mm" _description="A roll">
    <Label-rectangle id="0" width="80mm" height="52mm">
      <Layout nx="1" ny="1"/>
    </Label-rectangle>
  </Template>
  <Template brand="Own" part="Dots" size="A4" _description="Round">
    <Label-round id="0" radius="10mm"><Layout nx="5" ny="5" x0="0" y0="0" dx="21mm" dy="21mm"/></Label-round>
  </Template>
  <Template brand="Own" part="Dots 2" equiv="Dots"/>
  <Template brand="Own" part="Broken" size="A4"><Label-rectangle id="0" width="7" height="7">
    <Layout nx="x" ny="1"/></Label-rectangle></Template>
  <Template brand="Own" part="Lost" equiv="Nothing"/>
</Glabels-templates>
)");
    WriteBytes(folder_ / "bad-templates.xml",
               "<Glabels-templates><Template brand=\"x\"></Glabels-templates>\n");
    database_ = ReadTemplateDatabase(folder_.Path());
  }

  const LabelSheet* Find(const std::string& name) const {
    for (const LabelSheet& sheet : database_.sheets)
      if (sheet.name == name) return &sheet;
    return nullptr;
  }

  const TempFolder folder_;
  SheetDatabase database_;
};

TEST_F(OwnDatabase, ReadsBlocksWasteRollsAndSaysWhatItCannotRead) {
  ASSERT_TRUE(database_.missing.empty()) << database_.missing;
  ASSERT_EQ(database_.sheets.size(), 2u);
  const LabelSheet* blocks = Find("own-two-blocks");
  ASSERT_TRUE(blocks);
  EXPECT_EQ(blocks->also, std::vector<std::string>{"own-two-blocks-b"});
  EXPECT_EQ(blocks->LabelsPerSheet(), 4);
  EXPECT_NEAR(blocks->corner_radius, 3 * kMm, 1e-9);
  EXPECT_NEAR(blocks->waste_x, 2 * kMm, 1e-9);
  EXPECT_NEAR(blocks->waste_y, 1 * kMm, 1e-9);
  EXPECT_FALSE(blocks->roll);

  // The places, block by block: the third label is the second block's first.
  SheetOptions options;
  options.sheet = *blocks;
  options.outline = true;
  SheetPlacer placer(options);
  for (int i = 0; i < 4; ++i) placer.Place(kWrap3);
  const auto& outlines = placer.Pages().front().outlines;
  ASSERT_EQ(outlines.size(), 4u);
  const double lefts[] = {10, 110, 10, 10}, tops[] = {10, 10, 100, 175};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(outlines[i].left, lefts[i] * kMm, 1e-6) << i;
    EXPECT_NEAR(outlines[i].top, tops[i] * kMm, 1e-6) << i;
    EXPECT_NEAR(outlines[i].radius, 3 * kMm, 1e-6) << i;
  }
  // The 3 in. label (76.2 mm) may take the waste: 72 mm of room down.
  EXPECT_NEAR(placer.Pages().front().labels.front().scale, 72 / 76.2, 1e-6);

  std::vector<std::string> refused;
  for (const RefusedTemplate& r : database_.refused) refused.push_back(r.name + " " + r.shape);
  EXPECT_EQ(refused, (std::vector<std::string>{"own-dots round", "own-dots-2 round"}));
  std::vector<std::string> faults;
  for (const TemplateFault& f : database_.faults) faults.push_back(f.name + ": " + f.why);
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_NE(faults[0].find("bad-templates.xml, line 1: mismatched tag"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("own-broken: "), std::string::npos) << faults[1];
  EXPECT_NE(faults[1].find("a Layout that cannot be read"), std::string::npos) << faults[1];
  EXPECT_NE(faults[2].find("own-lost: "), std::string::npos) << faults[2];
  EXPECT_NE(faults[2].find("equivalent to own-nothing, which is not there"), std::string::npos) << faults[2];
}

// Read for one maker, the database is the files that mention it in any
// case: the maker's sheets, equivalents and refusals as the whole one has
// them, without the other files.
TEST_F(OwnDatabase, AMakersFilesHoldItsSheetsWhole) {
  const SheetDatabase own = ReadTemplateDatabase(folder_.Path(), "OWN");
  ASSERT_TRUE(own.missing.empty()) << own.missing;
  ASSERT_EQ(own.sheets.size(), database_.sheets.size());
  for (size_t i = 0; i < own.sheets.size(); ++i) {
    EXPECT_EQ(own.sheets[i].name, database_.sheets[i].name);
    EXPECT_EQ(own.sheets[i].also, database_.sheets[i].also) << own.sheets[i].name;
    EXPECT_EQ(Figures(own.sheets[i]), Figures(database_.sheets[i])) << own.sheets[i].name;
  }
  EXPECT_EQ(own.refused.size(), database_.refused.size());
  std::vector<std::string> faults;
  for (const TemplateFault& f : own.faults) faults.push_back(f.name);
  EXPECT_EQ(faults, (std::vector<std::string>{"own-broken", "own-lost"}));  // not bad-templates.xml
  const SheetDatabase none = ReadTemplateDatabase(folder_.Path(), "nobody");
  EXPECT_TRUE(none.missing.empty()) << none.missing;
  EXPECT_TRUE(none.sheets.empty() && none.refused.empty() && none.faults.empty());
}

// A roll takes one label a page at its own size; the label is turned when
// the two lie different ways, and made smaller only where it must be.
TEST_F(OwnDatabase, RollsTurnTheLabelWhenTheyLieTheOtherWay) {
  const LabelSheet* wide = Find("own-wide-roll");
  ASSERT_TRUE(wide);
  EXPECT_TRUE(wide->roll);
  struct Case {
    LabelSheet sheet;
    int32_t length;
    bool turned;
    double scale;
    const char* note;
  } cases[] = {
      {Sheet("dymo-30258"), kFlat, true, 1.0, "labels 2 in tall are turned a quarter turn to fit the 54mm x 70mm"},
      {Sheet("dymo-30258"), kWrap3, false, 54 / (2.625 * 25.4), "drawn at 81.0 % to fit"},
      {*wide, kWrap3, true, 52 / (2.625 * 25.4), "turned a quarter turn"},
      {*wide, kFlat, false, 1.0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet.name + " " + std::to_string(c.length));
    SheetOptions options;
    options.sheet = c.sheet;
    SheetPlacer placer(options);
    ASSERT_EQ(placer.Place(c.length), 0u);
    ASSERT_EQ(placer.Place(c.length), 1u);  // one label a page
    const SheetPage& page = placer.Pages().front();
    EXPECT_NEAR(page.width, c.sheet.paper_width, 1e-9);
    EXPECT_NEAR(page.height, c.sheet.paper_height, 1e-9);
    const LabelPlacement& at = page.labels.front();
    EXPECT_EQ(at.turned, c.turned);
    EXPECT_NEAR(at.scale, c.scale, 1e-6);
    // The label's box in the middle of the page, its sides swapped when turned.
    const double across = at.scale * (c.turned ? c.length : kLabelWidth);
    const double down = at.scale * (c.turned ? kLabelWidth : c.length);
    EXPECT_NEAR(at.left, (page.width - across) / 2, 1e-6);
    EXPECT_NEAR(at.top, (page.height - down) / 2, 1e-6);
    // The label's corners land on the box's: the top left one at its bottom
    // left when turned.
    const auto m = at.Matrix();
    EXPECT_NEAR(m[4], at.left, 1e-6);
    EXPECT_NEAR(m[5], c.turned ? at.top + down : at.top, 1e-6);
    const double far_x = m[0] * kLabelWidth + m[2] * c.length + m[4];
    const double far_y = m[1] * kLabelWidth + m[3] * c.length + m[5];
    EXPECT_NEAR(far_x, at.left + across, 1e-6);
    EXPECT_NEAR(far_y, c.turned ? at.top : at.top + down, 1e-6);
    const auto notes = placer.TakeNotes();
    std::string said;
    for (const std::string& note : notes) said += note + "\n";
    if (c.note) {
      EXPECT_NE(said.find(c.note), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

}  // namespace
}  // namespace zeb::render
