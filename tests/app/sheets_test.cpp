// `zeb sheets` as a user runs it, and the sheets of the template database
// with and without the database.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/render_checks.h"
#include "support/run_zeb.h"

namespace zeb::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& line, const std::string& word) { return line.rfind(word + " ", 0) == 0; }

// The templates made for 3.5 in. disks ("Diskette labels", "Floppy disk
// labels", and the roll that was "3.5 in. disk labels").
const std::vector<std::string> kDiskettes = {
    "avery-7664",          "avery-8666",     "avery-5196",          "avery-6490",
    "hama-50465",          "herma-8803",     "igepa-ea-700x677",    "meritline-177-009-001",
    "online-labels-ol775", "pearl-vm-5221",  "sheetlabels-sl121",   "worldlabel-wl-225",
    "online-labels-ol225-main", "online-labels-ol225-secondary", "dymo-30258"};

bool IsDiskette(const std::string& line) {
  return std::any_of(kDiskettes.begin(), kDiskettes.end(), [&](const std::string& n) { return StartsWith(line, n); });
}

TEST(SheetsCommand, ListsTheDisketteLabelsFirstWithHowEachStockFits) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"sheets", "diskette"}, std::vector<std::string>{"sheets"}}) {
    SCOPED_TRACE(words.size() == 1 ? "no words" : "diskette");
    const ZebRun run = RunZeb(words);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_GT(lines.size(), kDiskettes.size());
    EXPECT_TRUE(StartsWith(lines[0], "sheet")) << lines[0];
    EXPECT_NE(lines[0].find("2 7/8 in"), std::string::npos) << lines[0];
    for (size_t i = 1; i <= kDiskettes.size(); ++i) EXPECT_TRUE(IsDiskette(lines[i])) << "line " << i << ": " << lines[i];
    if (words.size() == 1) {
      EXPECT_GT(lines.size(), 900u);
      EXPECT_TRUE(StartsWith(lines.back(), "a4")) << lines.back();
    } else {
      EXPECT_EQ(lines.size(), kDiskettes.size() + 1) << run.out;
    }
  }
  struct Case {
    std::vector<std::string> words;
    std::vector<const char*> shown;  // on the one line found
  } cases[] = {
      {{"herma", "8803"}, {"herma-8803", "A4", " 10 ", "70mm x 50.8mm", "true size", "at 69.6 %", "at 66.7 %"}},
      {{"Dymo", "30258"}, {"dymo-30258", "roll 54mm x 70mm", "1 a page", "true size, turned", "at 81.0 %"}},
      {{"5196", "diskette"}, {"avery-5196", "US Letter", "2.75in x 2.75in", "at 95.7 %", "at 91.7 %"}},
      {{"avery-5996"}, {"avery-5196"}},  // found by an equivalent part
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"sheets"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const ZebRun run = RunZeb(args);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << c.words.front() << ":\n" << run.out;
    for (const char* shown : c.shown) EXPECT_NE(lines[1].find(shown), std::string::npos) << shown << ": " << lines[1];
  }
  const ZebRun none = RunZeb({"sheets", "no-such-sheet-anywhere"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no sheet matches 'no-such-sheet-anywhere'"), std::string::npos) << none.err;
  EXPECT_EQ(RunZeb({"sheets", "--bogus"}).status, 2);
}

// The names the shell's completion offers: each usable name once a line,
// the round and CD templates left out.
TEST(SheetsCommand, NamesOneALine) {
  const ZebRun run = RunZeb({"sheets", "--names"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto lines = Lines(run.out);
  for (const char* name : {"herma-8803", "herma-8839", "avery-l7664", "dymo-30258", "avery-5096", "letter", "a4"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), name), lines.end()) << name;
  for (const char* refused : {"avery-5824", "avery-3274.2"})
    EXPECT_EQ(std::find(lines.begin(), lines.end(), refused), lines.end()) << refused;
  for (const std::string& line : lines) EXPECT_EQ(line.find_first_of(" \t/()"), std::string::npos) << line;
}

// With the database elsewhere (or removed) the five sheets of before still
// work, and a sheet of the database says what is missing.
TEST(SheetsCommand, WithoutTheDatabaseTheBuiltInSheetsStillWork) {
  const std::string env = "ZEB_TEMPLATES=/nonexistent/templates";
  const std::string disk = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
  for (const char* sheet : {"avery-5196", "avery-6490", "avery-l7664", "letter", "a4", "avery-8196"}) {
    const ZebRun run = RunZeb({"batch", "--stock=1", "--kind=5", "--printer=pdf:labels.pdf",
                               std::string("--sheet=") + sheet, disk},
                              env);
    EXPECT_EQ(run.status, 0) << sheet << ": " << run.err;
  }
  const ZebRun missing =
      RunZeb({"batch", "--stock=1", "--kind=5", "--printer=pdf:labels.pdf", "--sheet=herma-8803", disk}, env);
  EXPECT_EQ(missing.status, 2);
  for (const char* said : {"no sheet 'herma-8803'", "the label template database is missing",
                           "/nonexistent/templates", "glabels-data", "avery-5196, avery-6490, avery-l7664"})
    EXPECT_NE(missing.err.find(said), std::string::npos) << said << ": " << missing.err;

  const ZebRun listed = RunZeb({"sheets"}, env);
  EXPECT_EQ(listed.status, 0);
  const auto lines = Lines(listed.out);
  ASSERT_EQ(lines.size(), 6u) << listed.out;
  EXPECT_TRUE(StartsWith(lines[1], "avery-5196")) << lines[1];
  EXPECT_NE(listed.err.find("the label template database is missing"), std::string::npos) << listed.err;
}

// The ink of a page: its bounding box in inches.
struct InkBox {
  double left = 1e9, top = 1e9, right = -1, bottom = -1;
};
InkBox Ink(const GreyImage& image, int dpi) {
  InkBox box;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      if (!image.Ink(x, y)) continue;
      box.left = std::min(box.left, x / double(dpi));
      box.right = std::max(box.right, (x + 1) / double(dpi));
      box.top = std::min(box.top, y / double(dpi));
      box.bottom = std::max(box.bottom, (y + 1) / double(dpi));
    }
  return box;
}

// The roll sold for 3.5 in. disks: one page a label at the roll's size
// (54 x 70 mm, the driver's 154 x 198 pt within a point), the 2 in. label
// turned and at true size, the 3 in. label upright and smaller.
TEST(SheetsCommand, TheDymo30258RollTakesThe2InLabelTurnedAtTrueSize) {
  const std::string disk = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
  struct Case {
    const char* stock;
    const char* said;
    bool turned;
  } cases[] = {{"1", "labels 2 in tall are turned a quarter turn to fit the 54mm x 70mm labels of dymo-30258", true},
               {"4", "labels 3 in tall are drawn at 81.0 % to fit the 54mm x 70mm labels of dymo-30258", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stock ") + c.stock);
    const ZebRun run = RunZeb({"batch", std::string("--stock=") + c.stock, "--kind=1", "--copies=3",
                               "--printer=pdf:roll.pdf", "--sheet=dymo-30258", disk});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    if (c.turned) {
      EXPECT_EQ(run.err.find("drawn at"), std::string::npos) << run.err;  // unscaled
    }
    const std::string pdf = run.dir + "/roll.pdf";
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "3");
    EXPECT_EQ(PdfInfo(pdf, "Page size", 3), "153.071 x 198.425 pts");
    // The label's lines (2.45 in) run down the page when it is turned: its
    // ink is taller than wide, and never wider than the 2 in. label.
    const InkBox ink = Ink(RenderPdfPage(pdf, 1, 150), 150);
    const double wide = ink.right - ink.left, tall = ink.bottom - ink.top;
    if (c.turned) {
      EXPECT_GT(tall, 2.2) << wide << " x " << tall;
      EXPECT_LT(wide, 2.0) << wide << " x " << tall;
    } else {
      // The 42 condensed characters of a line (2.45 in) across, at 81 %.
      EXPECT_NEAR(wide, 2.45 * 0.81, 0.1) << wide << " x " << tall;
    }
  }
}

}  // namespace
}  // namespace zeb::testing
