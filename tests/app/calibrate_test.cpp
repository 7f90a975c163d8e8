// zeb calibrate and the printer's correction as a user meets them: the
// questions and their answers, the correction read back from the drawn
// pages, and the round trip from a drifting printer's page to the
// correction that undoes the drift.

#include "app/calibrate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "render/escp_interpreter.h"
#include "render/printers_conf.h"
#include "render/rendered_files.h"
#include "support/label_streams.h"
#include "support/render_checks.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace zeb {
namespace {

using namespace zeb::testing;
using render::CalibrationMarks;
using render::PrinterCorrection;

constexpr double kMm = render::kUnitsPerInch / 25.4;
constexpr double kA4Width = 210 * kMm, kA4Height = 297 * kMm;
constexpr double kLetterWidth = 8.5 * render::kUnitsPerInch, kLetterHeight = 11.0 * render::kUnitsPerInch;

TEST(Calibrate, AnswersCountInThePagesUnitUnlessTheyGiveTheirOwn) {
  const CalibrationMarks metric = render::MarksOf(kA4Width, kA4Height);
  const CalibrationMarks inches = render::MarksOf(kLetterWidth, kLetterHeight);
  const struct {
    const CalibrationMarks& marks;
    const char* answers;
    bool ok;
    double a_left_mm, a_top_mm, a_b_mm, a_c_mm;
  } cases[] = {
      {metric, "25.5 24.8\n160.4\n246.5\n", true, 25.5, 24.8, 160.4, 246.5},
      {metric, "\n\n\n", true, 25, 25, 160, 247},                          // as the page means
      {metric, "25,5 24,8\n160,4\n\n", true, 25.5, 24.8, 160.4, 247},       // decimal commas
      {metric, "25.5,24.8\n16.04cm\n9.7in\n", true, 25.5, 24.8, 160.4, 246.38},
      {metric, "25.5, 24.8\n160\n247\n", true, 25.5, 24.8, 160, 247},
      {inches, "1.02 0.98\n6.5\n250mm\n", true, 25.908, 24.892, 165.1, 250},
      {inches, "\n\n\n", true, 25.4, 25.4, 165.1, 228.6},
      {metric, "25.5\n", false, 0, 0, 0, 0},                                 // one figure of two
      {metric, "25 25\n160 1\n", false, 0, 0, 0, 0},                         // two of one
      {metric, "25 25\nabout 160\n", false, 0, 0, 0, 0},
      {metric, "25 25\n-160\n", false, 0, 0, 0, 0},
      {metric, "nan 25\n", false, 0, 0, 0, 0},                              // no figure, though a number to C
      {metric, "25 25\ninf\n", false, 0, 0, 0, 0},
      {metric, "25 25\n160\n", false, 0, 0, 0, 0},                           // ended early
  };
  for (const auto& c : cases) {
    std::istringstream in(c.answers);
    std::ostringstream out;
    render::CalibrationMeasures measures;
    std::string error;
    EXPECT_EQ(AskMeasures(c.marks, in, out, false, measures, error), c.ok) << c.answers << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.answers;
      continue;
    }
    EXPECT_NEAR(measures.a_from_left, c.a_left_mm * kMm, 1e-6) << c.answers;
    EXPECT_NEAR(measures.a_from_top, c.a_top_mm * kMm, 1e-6) << c.answers;
    EXPECT_NEAR(measures.a_to_b, c.a_b_mm * kMm, 1e-6) << c.answers;
    EXPECT_NEAR(measures.a_to_c, c.a_c_mm * kMm, 1e-6) << c.answers;
  }
}

TEST(Calibrate, OnATerminalABadAnswerIsAskedAgain) {
  std::istringstream in("25\n25 25\n16O\n160\n24.7\n\n");
  std::ostringstream out;
  render::CalibrationMeasures measures;
  std::string error;
  ASSERT_TRUE(AskMeasures(render::MarksOf(kA4Width, kA4Height), in, out, true, measures, error)) << error;
  EXPECT_NE(out.str().find("'25': two figures wanted, in mm"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("'16O': a figure wanted"), std::string::npos) << out.str();
  // A distance in cm for mm: no printer is that far off.
  EXPECT_NE(out.str().find("'24.7' is 10.0 % of the 247 mm the page means"), std::string::npos) << out.str();
  EXPECT_NEAR(measures.a_to_b, 160 * kMm, 1e-6);
  EXPECT_NEAR(measures.a_to_c, 247 * kMm, 1e-6);

  // Ctrl-D ends the answers; what is said of it begins a line of its own.
  std::istringstream ended("25 25\n");
  std::ostringstream asked;
  EXPECT_FALSE(AskMeasures(render::MarksOf(kA4Width, kA4Height), ended, asked, true, measures, error));
  EXPECT_NE(error.find("ended"), std::string::npos) << error;
  EXPECT_EQ(asked.str().back(), '\n') << asked.str();
}

// Where a thin dark line runs, to a fraction of a pixel: the centre of the
// ink across it, within the window [across_from, across_to), averaged over
// the rows (or columns) [along_from, along_to). Millimetres from the
// image's edge at 300 dpi.
double LineAt(const GreyImage& image, bool upright, double along_from_mm, double along_to_mm,
              double across_from_mm, double across_to_mm) {
  const auto px = [](double mm) { return static_cast<int>(mm * 300 / 25.4); };
  double weight = 0, sum = 0;
  for (int along = px(along_from_mm); along < px(along_to_mm); ++along)
    for (int across = px(across_from_mm); across < px(across_to_mm); ++across) {
      const int x = upright ? across : along, y = upright ? along : across;
      const int v = image.pixels[static_cast<size_t>(y) * image.width + x];
      if (v >= 250) continue;
      weight += 255 - v;
      sum += (255 - v) * (across + 0.5);
    }
  EXPECT_GT(weight, 0) << "no line near " << across_from_mm << " mm";
  return weight > 0 ? sum / weight * 25.4 / 300 : 0;
}

// The figures as exact as the tests give them: DX,DY in mm, SX,SY as factors.
std::string Exact(const PrinterCorrection& c) {
  char text[128];
  std::snprintf(text, sizeof text, "%.6fmm,%.6fmm,%.9f,%.9f", c.dx / kMm, c.dy / kMm, c.sx, c.sy);
  return text;
}

// A correction of +1 mm, -0.5 mm, 100.4 %, 99.7 % moves and scales the
// outlines by exactly that, in every drawing made: zeb-render's PDF and
// PNG, and zeb's pdf: and png: targets. Measured on the outlines of
// avery-l7664: the left edge of the first column and the right edge of the
// second, the top edge of the first row and the bottom edge of the last.
TEST(Correction, MovesAndScalesTheOutlinesByExactlyThat) {
  const TempFolder folder;
  LabelJob job;
  job.stock = 1;
  WriteBytes(folder / "job.prn", ComposeRun(job, 8).bytes);
  const std::string sample = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
  const std::string logo = std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT";
  const auto drawn = [&](const std::string& how, const std::string& correction) {
    const std::string name = how + (correction.empty() ? "-plain" : "-corrected");
    const std::string more = correction.empty() ? "" : " --correction=" + correction;
    const bool pdf = how.find("pdf") != std::string::npos;
    const std::string file = folder / name + (pdf ? ".pdf" : ".png");
    const std::string command =
        how.rfind("zeb-render", 0) == 0
            ? std::string("'") + ZEB_RENDER_BINARY + "' --sheet=avery-l7664 --outline" + more + " -o '" +
                  file + "' '" + folder / "job.prn'"
            : std::string("'") + ZEB_BINARY + "' batch --logo='" + logo +
                  "' --stock=1 --kind=1 --copies=8 --sheet=avery-l7664 --outline" + more +
                  " --printer=" + (pdf ? "pdf:" : "png:") + "'" + file + "' '" + sample + "'";
    const CommandResult run = RunCommand(command + " 2>&1");
    EXPECT_EQ(run.status, 0) << command << "\n" << run.out;
    return pdf ? RenderPdfPage(file, 1, 300) : ReadPng(folder / name + "-1.png");
  };
  struct Edges {
    double left, right, top, bottom;
  };
  const auto edges = [](const GreyImage& image) {
    return Edges{LineAt(image, true, 30, 50, 14.5, 19.5), LineAt(image, true, 30, 50, 190, 195),
                 LineAt(image, false, 40, 60, 2.5, 7.5), LineAt(image, false, 40, 60, 290.4, 295.4)};
  };
  for (const std::string how : {"zeb-render-png", "zeb-render-pdf", "zeb-png", "zeb-pdf"}) {
    SCOPED_TRACE(how);
    const Edges plain = edges(drawn(how, "")), moved = edges(drawn(how, "1mm,-0.5mm,100.4%,99.7%"));
    EXPECT_NEAR(plain.left, 17.04, 0.05);  // where the sheet has them
    EXPECT_NEAR(plain.bottom, 292.86, 0.05);
    const double sx = (moved.right - moved.left) / (plain.right - plain.left);
    const double sy = (moved.bottom - moved.top) / (plain.bottom - plain.top);
    EXPECT_NEAR(sx, 1.004, 0.0002);
    EXPECT_NEAR(sy, 0.997, 0.0002);
    EXPECT_NEAR(moved.left - sx * plain.left, 1.0, 0.03);
    EXPECT_NEAR(moved.top - sy * plain.top, -0.5, 0.03);
  }
}

// printers.conf in a folder of the test's own, for this process and for
// the programs it runs.
class CalibrateRun : public ::testing::Test {
 protected:
  CommandResult Calibrate(const std::string& args, const std::string& answers) {
    WriteBytes(folder_ / "answers.txt", answers);
    return RunCommand("cd '" + folder_.Path() + "' && '" + ZEB_BINARY + "' calibrate " + args +
                      " < answers.txt 2>&1");
  }

  const TempFolder folder_;
  ScopedEnvironment config_{"XDG_CONFIG_HOME", folder_ / "config"};
};

// The round trip: a printer that drifts prints the calibration page as
// the page drawn with its drift (drawn here at 300 dpi); the crosses
// measured on it, typed into zeb calibrate, give back the correction that
// undoes the drift. Calibrated again after the printer drifted on, with
// the page now drawn with the correction kept, the figures give the
// correction for the new drift.
TEST_F(CalibrateRun, TheFiguresOfADriftingPrintersPageGiveBackTheCorrection) {
  const PrinterCorrection wanted{1 * kMm, -0.5 * kMm, 1.004, 0.997};
  const PrinterCorrection later{-2 * kMm, 1.5 * kMm, 0.992, 1.006};
  const struct {
    const char* sheet;
    double width, height;
    const char* unit;  // what the answers are written in
  } sheets[] = {{"avery-l7664", kA4Width, kA4Height, ""}, {"avery-5196", kLetterWidth, kLetterHeight, "mm"}};
  for (const auto& s : sheets) {
    SCOPED_TRACE(s.sheet);
    const std::string printer = std::string("desk-") + s.sheet;
    const CalibrationMarks marks = render::MarksOf(s.width, s.height);
    const double arm = (marks.metric ? 4 * kMm : 0.16 * render::kUnitsPerInch) / kMm;
    // The page as the printer prints it: drawn with what it was sent and
    // what the printer does to it.
    const auto calibrate_on = [&](const PrinterCorrection& drift, const PrinterCorrection& sent,
                                  const std::string& page) {
      const std::string printed = folder_ / "printed.png";
      const CommandResult drawn =
          RunCommand(std::string("'") + ZEB_RENDER_BINARY + "' --calibration --force --sheet=" + s.sheet +
                     " --correction=" + Exact(render::Compose(sent, drift)) + " -o '" + printed + "' 2>&1");
      EXPECT_EQ(drawn.status, 0) << drawn.out;
      const GreyImage image = ReadPng(folder_ / "printed-1.png");
      // Each cross: its upright line below the middle, its level line to the
      // left, where its letter is not; the windows are where the page means.
      const auto cross = [&](double x, double y) {
        const double xm = x / kMm, ym = y / kMm;
        return std::pair{LineAt(image, true, ym + 0.35 * arm, ym + 0.85 * arm, xm - 3, xm + 3),
                         LineAt(image, false, xm - 0.85 * arm, xm - 0.35 * arm, ym - 3, ym + 3)};
      };
      const auto [ax, ay] = cross(marks.ax, marks.ay);
      const auto [bx, by] = cross(marks.bx, marks.ay);
      const auto [cx, cy] = cross(marks.ax, marks.cy);
      char answers[256];
      std::snprintf(answers, sizeof answers, "%.3f%s %.3f%s\n%.3f%s\n%.3f%s\n", ax, s.unit, ay, s.unit, bx - ax,
                    s.unit, cy - ay, s.unit);
      const CommandResult run = Calibrate(printer + " --force --sheet=" + s.sheet + " -o " + page, answers);
      EXPECT_EQ(run.status, 0) << answers << run.out;
      EXPECT_NE(run.out.find(printer + ": --correction="), std::string::npos) << run.out;
      std::string error;
      const auto kept = render::StoredCorrection(printer, error);
      EXPECT_TRUE(kept) << error << "\n" << run.out;
      return kept.value_or(PrinterCorrection{});
    };
    const PrinterCorrection first = calibrate_on(render::Inverse(wanted), {}, "page.pdf");
    EXPECT_NEAR(first.dx / kMm, 1, 0.03) << render::CorrectionText(first);
    EXPECT_NEAR(first.dy / kMm, -0.5, 0.03) << render::CorrectionText(first);
    EXPECT_NEAR(first.sx, 1.004, 0.0002) << render::CorrectionText(first);
    EXPECT_NEAR(first.sy, 0.997, 0.0002) << render::CorrectionText(first);
    // The printer drifts on; the page is drawn with the correction kept.
    const PrinterCorrection second = calibrate_on(later, first, "page.png");
    const PrinterCorrection now = render::Compose(second, later);  // what comes out from now on
    for (const double at : {0.0, 100 * kMm, 250 * kMm}) {
      EXPECT_NEAR(now.X(at) / kMm, at / kMm, 0.04) << render::CorrectionText(second);
      EXPECT_NEAR(now.Y(at) / kMm, at / kMm, 0.04) << render::CorrectionText(second);
    }
  }
}

TEST_F(CalibrateRun, UsageAndFigureErrorsKeepNothing) {
  WriteBytes(folder_ / "taken.pdf", "mine");
  const struct {
    const char* args;
    const char* answers;
    int status;
    const char* says;
  } cases[] = {
      {"-o page.pdf", "", 2, "one printer's name expected"},
      {"office -o", "", 2, "-o wants a file"},
      {"'my printer' -o page.pdf", "", 2, "is not a printer's name"},
      {"office -o taken.pdf", "", 2, "taken.pdf exists already"},
      {"office --sheet=nothing -o page.pdf", "", 2, "no sheet 'nothing'"},
      {"office --correction=1,2 -o page.pdf", "", 2, "DX,DY,SX,SY"},
      {"office --force -o page.pdf", "25 25\n16\n247\n", 1, "10.0 % across"},
      {"office --force -o page.pdf", "25 25\n", 1, "[160]: \nzeb calibrate: the figures ended before the last question: nothing kept"},
      {"office --force -o page.pdf", "twenty-five\n", 1, "two figures wanted"},
  };
  for (const auto& c : cases) {
    const CommandResult run = Calibrate(c.args, c.answers);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
    EXPECT_FALSE(PathExists(folder_ / "config/zeb/printers.conf")) << c.args;
  }
  EXPECT_EQ(ReadBytes(folder_ / "taken.pdf"), "mine");
}

// The page drawn with a correction says which, and whether it is the one
// kept; a page that measures as meant keeps the correction it was drawn with.
TEST_F(CalibrateRun, ThePageSaysTheCorrectionItIsDrawnWith) {
  const CommandResult given = Calibrate("office --correction=1mm,0,100%,100% -o given.pdf", "\n\n\n");
  EXPECT_EQ(given.status, 0) << given.out;
  EXPECT_NE(given.out.find("drawn with the correction 1mm,0mm,100%,100%."), std::string::npos) << given.out;
  const CommandResult kept = Calibrate("office -o kept.pdf", "\n\n\n");
  EXPECT_EQ(kept.status, 0) << kept.out;
  EXPECT_NE(kept.out.find("drawn with the correction kept so far 1mm,0mm,100%,100%."), std::string::npos)
      << kept.out;
  std::string error;
  const auto stored = render::StoredCorrection("office", error);
  ASSERT_TRUE(stored) << error;
  EXPECT_EQ(render::CorrectionText(*stored), "1mm,0mm,100%,100%");
}

// Where the correction cannot be kept: with no place for printers.conf that
// is said before the page; a file that cannot be written is said with the
// correction the figures gave, so that they are not lost.
TEST_F(CalibrateRun, ACorrectionThatCannotBeKeptIsSaid) {
  const CommandResult nowhere = RunCommand("cd '" + folder_.Path() + "' && env -u XDG_CONFIG_HOME -u HOME '" +
                                           ZEB_BINARY + "' calibrate office -o page.pdf < /dev/null 2>&1");
  EXPECT_EQ(nowhere.status, 1) << nowhere.out;
  EXPECT_NE(nowhere.out.find("no place for printers.conf"), std::string::npos) << nowhere.out;
  EXPECT_FALSE(PathExists(folder_ / "page.pdf")) << nowhere.out;

  // printers.conf a link into a folder that is not there.
  ASSERT_EQ(RunCommand("mkdir -p '" + folder_ / "config/zeb' && ln -s ../../missing/printers.conf '" +
                       folder_ / "config/zeb/printers.conf'")
                .status,
            0);
  const CommandResult unwritable = Calibrate("office -o measured.pdf", "26 25\n\n\n");
  EXPECT_EQ(unwritable.status, 1) << unwritable.out;
  EXPECT_NE(unwritable.out.find("cannot write"), std::string::npos) << unwritable.out;
  EXPECT_NE(unwritable.out.find("--correction=-1mm,0mm,100%,100% not kept"), std::string::npos) << unwritable.out;
}

}  // namespace
}  // namespace zeb
