// The printer's correction: how it is written, what it does to a page,
// how a calibration page's figures give one, and printers.conf.

#include "render/printer_correction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "render/escp_interpreter.h"
#include "render/printers_conf.h"
#include "render/rendered_files.h"
#include "support/render_checks.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace zeb::render {
namespace {

using namespace zeb::testing;

constexpr double kMm = kUnitsPerInch / 25.4;

TEST(PrinterCorrection, WrittenAsFourFigures) {
  const struct {
    const char* text;
    bool ok;
    double dx_mm, dy_mm, sx, sy;
  } cases[] = {
      {"1mm,-0.5mm,100.4%,99.7%", true, 1, -0.5, 1.004, 0.997},
      {" 0.02in , 0 , 1.002 , 1 ", true, 0.508, 0, 1.002, 1},
      {"0,0,100 %,90%", true, 0, 0, 1, 0.9},
      {"2in,-2in,110%,90%", true, 50.8, -50.8, 1.1, 0.9},
      {"+1mm,-0.5mm,+100.4%,99.7%", true, 1, -0.5, 1.004, 0.997},  // signed as the moves are said
      {"1,0,100%,100%", false, 0, 0, 0, 0},         // a move needs its unit
      {"1mm,0,100%", false, 0, 0, 0, 0},            // three figures
      {"1mm,0,100%,100%,", false, 0, 0, 0, 0},      // a fifth, empty
      {"1mm,0,100%,100%,1", false, 0, 0, 0, 0},     // five
      {"2.1in,0,100%,100%", false, 0, 0, 0, 0},     // moved too far
      {"0,0,111%,100%", false, 0, 0, 0, 0},         // scaled too far
      {"0,0,100%,0.5", false, 0, 0, 0, 0},          // half size: no printer drifts so
      {"0,0,percent,100%", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    PrinterCorrection correction;
    std::string error;
    EXPECT_EQ(ParseCorrection(c.text, correction, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_NE(error.find("DX,DY,SX,SY"), std::string::npos) << c.text;
      continue;
    }
    EXPECT_NEAR(correction.dx, c.dx_mm * kMm, 1e-9) << c.text;
    EXPECT_NEAR(correction.dy, c.dy_mm * kMm, 1e-9) << c.text;
    EXPECT_NEAR(correction.sx, c.sx, 1e-12) << c.text;
    EXPECT_NEAR(correction.sy, c.sy, 1e-12) << c.text;
    // Written back, it reads as the same correction.
    PrinterCorrection again;
    ASSERT_TRUE(ParseCorrection(CorrectionText(correction), again, error)) << CorrectionText(correction);
    EXPECT_NEAR(again.dx, correction.dx, 0.005 * kMm) << CorrectionText(correction);
    EXPECT_NEAR(again.sy, correction.sy, 0.00005) << CorrectionText(correction);
  }
  EXPECT_EQ(CorrectionText({1 * kMm, -0.5 * kMm, 1.004, 0.997}), "1mm,-0.5mm,100.4%,99.7%");
  EXPECT_EQ(CorrectionText({}), "0mm,0mm,100%,100%");
}

TEST(PrinterCorrection, ComposedAndUndone) {
  const PrinterCorrection a{1 * kMm, -0.5 * kMm, 1.004, 0.997}, b{-3 * kMm, 2 * kMm, 0.99, 1.02};
  const PrinterCorrection ab = Compose(a, b), undone = Compose(a, Inverse(a));
  for (const double x : {0.0, 1000.0, 17000.0}) {
    EXPECT_NEAR(ab.X(x), b.X(a.X(x)), 1e-9) << x;
    EXPECT_NEAR(ab.Y(x), b.Y(a.Y(x)), 1e-9) << x;
    EXPECT_NEAR(undone.X(x), x, 1e-9) << x;
    EXPECT_NEAR(undone.Y(x), x, 1e-9) << x;
  }
}

// A printer that drifts by `drift` prints the calibration page's crosses
// where drift puts them; those figures give back the correction that
// undoes it, also when the page was drawn with a correction already.
TEST(PrinterCorrection, TheFiguresOfACalibrationPageUndoTheDrift) {
  const PrinterCorrection drifts[] = {{}, {1 * kMm, -0.5 * kMm, 1.004, 0.997}, {-4 * kMm, 3 * kMm, 0.985, 1.012}};
  const PrinterCorrection used_before[] = {{}, {0.5 * kMm, 0.5 * kMm, 1.001, 0.999}};
  for (const double width : {210 / 25.4 * kUnitsPerInch, 8.5 * kUnitsPerInch}) {
    const CalibrationMarks marks = MarksOf(width, 11.0 * kUnitsPerInch);
    for (const PrinterCorrection& drift : drifts)
      for (const PrinterCorrection& used : used_before) {
        const PrinterCorrection printed = Compose(used, drift);
        const CalibrationMeasures measured{printed.X(marks.ax), printed.Y(marks.ay),
                                           printed.X(marks.bx) - printed.X(marks.ax),
                                           printed.Y(marks.cy) - printed.Y(marks.ay)};
        PrinterCorrection correction;
        std::string error;
        ASSERT_TRUE(CorrectionFromMeasures(marks, measured, used, correction, error)) << error;
        const PrinterCorrection result = Compose(correction, drift);  // what now comes out
        SCOPED_TRACE(CorrectionText(drift) + " drawn with " + CorrectionText(used));
        for (const double at : {0.0, 5000.0, 20000.0}) {
          EXPECT_NEAR(result.X(at), at, 1e-6);
          EXPECT_NEAR(result.Y(at), at, 1e-6);
        }
      }
  }
}

TEST(PrinterCorrection, FiguresThatCannotBeRightAreRefused) {
  const CalibrationMarks marks = MarksOf(210 / 25.4 * kUnitsPerInch, 297 / 25.4 * kUnitsPerInch);
  EXPECT_TRUE(marks.metric);
  EXPECT_NEAR(marks.bx - marks.ax, 160 * kMm, 1e-6);
  EXPECT_NEAR(marks.cy - marks.ay, 247 * kMm, 1e-6);
  const struct {
    CalibrationMeasures measured;
    const char* says;
  } cases[] = {
      {{25 * kMm, 25 * kMm, 16 * kMm, 247 * kMm}, "10.0 % across"},    // cm for mm
      {{25 * kMm, 25 * kMm, 160 * kMm, 0}, "0.0 % down"},              // not measured
      {{25 * kMm, 100 * kMm, 160 * kMm, 247 * kMm}, "more than 2 in"},  // from the wrong edge
  };
  for (const auto& c : cases) {
    PrinterCorrection correction{1, 2, 1.01, 1.01};
    std::string error;
    EXPECT_FALSE(CorrectionFromMeasures(marks, c.measured, {}, correction, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(correction.dx, 1) << "left as it was";
  }
}

// printers.conf, with XDG_CONFIG_HOME pointed at a folder of the test's own.
class PrintersConf : public ::testing::Test {
 protected:
  std::string Path() const { return folder_ / "config/zeb/printers.conf"; }

  const TempFolder folder_;
  ScopedEnvironment config_{"XDG_CONFIG_HOME", folder_ / "config"};
};

TEST_F(PrintersConf, TheFileIsFoundWhereTheUserKeepsSettings) {
  EXPECT_EQ(PrintersConfPath(), Path());
  ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/config");  // to be ignored
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(PrintersConfPath(), std::string(home) + "/.config/zeb/printers.conf");
  }
}

TEST_F(PrintersConf, StoredThenFoundInAnyLetterCaseOthersKept) {
  std::string error;
  EXPECT_FALSE(StoredCorrection("office", error));
  EXPECT_EQ(error, "") << "no file is no correction, not a fault";
  const PrinterCorrection office{1 * kMm, -0.5 * kMm, 1.004, 0.997}, lab{0, 2 * kMm, 1, 1.001};
  ASSERT_TRUE(StoreCorrection("Office", office, error)) << error;
  ASSERT_TRUE(StoreCorrection("lab-laser", lab, error)) << error;
  ASSERT_TRUE(StoreCorrection("office", lab, error)) << error;  // calibrated again
  const auto found = StoredCorrection("OFFICE", error);
  ASSERT_TRUE(found) << error;
  EXPECT_EQ(CorrectionText(*found), CorrectionText(lab));
  ASSERT_TRUE(StoredCorrection("lab-laser", error));
  EXPECT_EQ(FolderNames(folder_ / "config/zeb"), std::vector<std::string>{"printers.conf"});
  const std::string text = ReadBytes(Path());
  EXPECT_EQ(text.find("[office]"), std::string::npos) << "the name as first written:\n" << text;
  EXPECT_NE(text.find("[Office]\ncorrection = 0mm,2mm,100%,100.1%\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[lab-laser]\ncorrection = 0mm,2mm,100%,100.1%\n"), std::string::npos) << text;
  // --correction=NAME is the stored one; an unknown name says how to make one.
  PrinterCorrection resolved;
  ASSERT_TRUE(ResolveCorrection("lab-laser", resolved, error)) << error;
  EXPECT_NEAR(resolved.sy, 1.001, 1e-12);
  EXPECT_FALSE(ResolveCorrection("garage", resolved, error));
  EXPECT_NE(error.find("zeb calibrate garage makes one"), std::string::npos) << error;
  ASSERT_TRUE(ResolveCorrection("none", resolved, error));
  EXPECT_TRUE(resolved.IsNone());
}

TEST_F(PrintersConf, ALineOfTheUsersOwnIsKept) {
  ASSERT_EQ(RunCommand("mkdir -p '" + folder_ / "config/zeb'").status, 0);
  WriteBytes(Path(),
             "# my printers\n[office]\n# bought 2019\ncorrection = 1mm,0,100%,100%\n\n[lab]\n"
             "correction = 0,0,99%,100%\n");
  std::string error;
  ASSERT_TRUE(StoreCorrection("office", {0, 0, 1.01, 1}, error)) << error;
  EXPECT_EQ(ReadBytes(Path()),
            "# my printers\n[office]\n# bought 2019\ncorrection = 0mm,0mm,101%,100%\n\n[lab]\n"
            "correction = 0,0,99%,100%\n");
}

// A file that is not one is told by its line, and left as it is.
TEST_F(PrintersConf, AFaultyFileIsToldAndNeverReplaced) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"correction = 1mm,0,100%,100%\n", "line 1: cannot read"},
      {"[a]\ncorrection = 1mm\n", "line 2: a correction is DX,DY,SX,SY"},
      {"[a]\nscale = 100%\n", "line 2: cannot read"},
      {"[a]\n[A]\n", "line 2: the printer a again"},
      {"[a b]\n", "line 1: not a printer's name"},
      {"[a]\njust words\n", "line 2: cannot read"},
      {"[a]\ncorrection = 1mm,0,100%,100%\n# later\ncorrection = 2mm,0,100%,100%\n", "line 4: a second correction for a"},
  };
  ASSERT_EQ(RunCommand("mkdir -p '" + folder_ / "config/zeb'").status, 0);
  for (const auto& c : cases) {
    WriteBytes(Path(), c.text);
    std::string error;
    EXPECT_FALSE(StoredCorrection("a", error)) << c.text;
    EXPECT_NE(error.find(Path() + ": " + c.says), std::string::npos) << error;
    EXPECT_FALSE(StoreCorrection("b", {}, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(Path()), c.text);
  }
}

// A folder where the file should be is no printers.conf without printers:
// it is said, and left as it is.
TEST_F(PrintersConf, AFolderInItsPlaceIsTold) {
  ASSERT_EQ(RunCommand("mkdir -p '" + Path() + "'").status, 0);
  std::string error;
  EXPECT_FALSE(StoredCorrection("a", error));
  EXPECT_EQ(error, "cannot read " + Path() + ": Is a directory");
  PrinterCorrection resolved;
  EXPECT_FALSE(ResolveCorrection("a", resolved, error));
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
  EXPECT_FALSE(StoreCorrection("a", {}, error));
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
  EXPECT_EQ(RunCommand("test -d '" + Path() + "'").status, 0);
}

// Stores at the same time each keep their printer: one writer at a time.
TEST_F(PrintersConf, StoresAtOnceLoseNoPrinter) {
  std::vector<std::thread> writers;
  std::vector<std::string> errors(8);
  for (int i = 0; i < 8; ++i)
    writers.emplace_back([i, &errors] {
      StoreCorrection("printer-" + std::to_string(i), {i * kMm, 0, 1, 1}, errors[i]);
    });
  for (std::thread& writer : writers) writer.join();
  for (int i = 0; i < 8; ++i) {
    std::string error;
    const auto found = StoredCorrection("printer-" + std::to_string(i), error);
    ASSERT_TRUE(found) << i << ": " << errors[i] << error;
    EXPECT_NEAR(found->dx, i * kMm, 1e-6);
  }
}

// A printers.conf that links to one kept elsewhere (a folder of the user's
// settings under version control) stays a link.
TEST_F(PrintersConf, ALinkedFileIsWrittenWhereItLives) {
  ASSERT_EQ(RunCommand("mkdir -p '" + folder_ / "config/zeb' '" + folder_ / "dotfiles'").status, 0);
  WriteBytes(folder_ / "dotfiles/printers.conf", "[lab]\ncorrection = 0,0,99%,100%\n");
  ASSERT_EQ(RunCommand("ln -s '" + folder_ / "dotfiles/printers.conf' '" + Path() + "'").status, 0);
  std::string error;
  ASSERT_TRUE(StoreCorrection("office", {}, error)) << error;
  EXPECT_EQ(RunCommand("test -L '" + Path() + "'").status, 0);
  EXPECT_NE(ReadBytes(folder_ / "dotfiles/printers.conf").find("[office]"), std::string::npos);

  // A link, by a relative name, to a file not made yet is a link after it.
  ASSERT_EQ(RunCommand("rm '" + Path() + "' && ln -s ../../dotfiles/new.conf '" + Path() + "'").status, 0);
  ASSERT_TRUE(StoreCorrection("office", {}, error)) << error;
  EXPECT_EQ(RunCommand("test -L '" + Path() + "'").status, 0);
  EXPECT_NE(ReadBytes(folder_ / "dotfiles/new.conf").find("[office]"), std::string::npos);
  ASSERT_TRUE(StoredCorrection("office", error)) << error;
}

}  // namespace
}  // namespace zeb::render
