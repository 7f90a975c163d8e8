// zeb-render as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>

#include "render/rendered_files.h"
#include "support/label_streams.h"
#include "support/render_checks.h"
#include "support/temp_folder.h"

namespace zeb {
namespace {

using namespace zeb::testing;

CommandResult Render(const TempFolder& folder, const std::string& args) {
  return RunCommand("cd '" + folder.Path() + "' && '" ZEB_RENDER_BINARY "' " + args + " 2>&1");
}

TEST(ZebRender, DrawsAPrinterFileAsALabelPdfBesideIt) {
  const TempFolder folder;
  WriteBytes(folder / "job.prn", ComposeRun(LabelJob{}, 4).bytes);
  const CommandResult run = Render(folder, "job.prn");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(PdfInfo(folder / "job.pdf", "Pages"), "4");
  EXPECT_EQ(PdfInfo(folder / "job.pdf", "Page size", 1), "198 x 216 pts");
}

TEST(ZebRender, NeverOverwritesWithoutForce) {
  const TempFolder folder;
  WriteBytes(folder / "job.prn", ComposeRun(LabelJob{}, 2).bytes);
  WriteBytes(folder / "out.pdf", "mine");
  const CommandResult refused = Render(folder, "-o out.pdf job.prn");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("out.pdf exists already"), std::string::npos) << refused.out;
  EXPECT_EQ(ReadBytes(folder / "out.pdf"), "mine");
  ASSERT_EQ(Render(folder, "--force -o out.pdf job.prn").status, 0);
  EXPECT_EQ(PdfInfo(folder / "out.pdf", "Pages"), "2");
}

TEST(ZebRender, SheetLayoutOnA4AndLqModel) {
  const TempFolder folder;
  LabelJob job;
  job.model = 2;
  job.stock = 2;
  job.kind = 1;
  WriteBytes(folder / "lq.prn", ComposeRun(job, 11).bytes);
  const CommandResult run = Render(folder, "--model=lq --layout sheet --paper=a4 -o sheets.pdf lq.prn");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(PdfInfo(folder / "sheets.pdf", "Pages"), "2");  // ten 2 in. labels a sheet
  EXPECT_EQ(PdfInfo(folder / "sheets.pdf", "Page size", 1), "595.276 x 841.89 pts (A4)");
}

TEST(ZebRender, PngOutputIsOneFileALabel) {
  const TempFolder folder;
  WriteBytes(folder / "job.prn", ComposeRun(LabelJob{}, 2).bytes);
  ASSERT_EQ(Render(folder, "--dpi=150 --outline -o label.png job.prn").status, 0);
  EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"job.prn", "label-1.png", "label-2.png"}));
}

// Without --model the file says which printer it was made for: an LQ
// file draws as with --model=lq, an FX file as with --model=fx; --model
// still decides.
TEST(ZebRender, TheModelComesFromTheFile) {
  const TempFolder folder;
  LabelJob lq;
  lq.model = 2;
  lq.stock = 3;
  lq.kind = 1;
  LabelJob lq_black = lq;  // no ribbon colour: the LQ's line spacings tell
  lq.logo_colour = 1;
  LabelJob fx = lq_black;
  fx.model = 1;
  WriteBytes(folder / "lq.prn", ComposeRun(lq, 2).bytes);
  WriteBytes(folder / "lq-black.prn", ComposeRun(lq_black, 2).bytes);
  WriteBytes(folder / "fx.prn", ComposeRun(fx, 2).bytes);
  for (const std::string name : {"lq", "lq-black", "fx"}) {
    ASSERT_EQ(Render(folder, name + ".prn").status, 0);
    ASSERT_EQ(Render(folder, "--model=fx -o " + name + "-fx.pdf " + name + ".prn").status, 0);
    ASSERT_EQ(Render(folder, "--model=lq -o " + name + "-lq.pdf " + name + ".prn").status, 0);
    const std::string drawn = ReadBytes(folder / name + ".pdf");
    const bool is_lq = name != "fx";
    EXPECT_EQ(drawn, ReadBytes(folder / name + (is_lq ? "-lq.pdf" : "-fx.pdf"))) << name;
    EXPECT_NE(drawn, ReadBytes(folder / name + (is_lq ? "-fx.pdf" : "-lq.pdf"))) << name;
  }
}

// A file that is plainly not printer text is refused, unless --force;
// printer text with a stray NUL, or padded with NUL bytes (at its end, or
// between two padded files put together), is drawn.
TEST(ZebRender, RefusesWhatIsPlainlyNotPrinterText) {
  const TempFolder folder;
  std::string image(1474560, '\0');
  image.replace(0, 11, "\xEB\x3C\x90MSDOS5.0");
  image.replace(510, 2, "\x55\xAA");
  WriteBytes(folder / "disk.img", image);
  std::string noise;
  uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) noise += static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  WriteBytes(folder / "noise.bin", noise);
  WriteBytes(folder / "text.prn", ComposeRun(LabelJob{}, 1).bytes + std::string(1, '\0') + "\x0c");
  for (const char* name : {"disk.img", "noise.bin"}) {
    const CommandResult refused = Render(folder, std::string("-o out.pdf ") + name);
    EXPECT_EQ(refused.status, 1) << name;
    EXPECT_NE(refused.out.find(std::string(name) + " is plainly not printer text"), std::string::npos)
        << refused.out;
    EXPECT_FALSE(PathExists(folder / "out.pdf"));
  }
  EXPECT_EQ(Render(folder, "--force -o out.pdf noise.bin").status, 0);
  EXPECT_EQ(Render(folder, "text.prn").status, 0);
  const std::string label = ComposeRun(LabelJob{}, 1).bytes;
  const std::string padded = label + std::string(4096 - label.size() % 4096, '\0');
  const std::pair<const char*, std::string> good[] = {
      {"nul20.prn", label + std::string(20, '\0')}, {"block.prn", padded}, {"two.prn", padded + padded}};
  for (const auto& [name, bytes] : good) {
    WriteBytes(folder / name, bytes);
    const CommandResult run = Render(folder, name);
    EXPECT_EQ(run.status, 0) << name << ": " << run.out;
  }
}

// Sheets from zeb-render: PNG output is one image a sheet, of the sheet's
// paper; the scale of labels that do not fit is said.
TEST(ZebRender, SheetsAsPngAndTheScaleSaid) {
  const TempFolder folder;
  WriteBytes(folder / "job.prn", ComposeRun(LabelJob{}, 9).bytes);  // 3 in. labels
  const CommandResult run = Render(folder, "--sheet=avery-l7664 --dpi=100 -o sheet.png job.prn");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(
      run.out.find("zeb-render: labels 3 in tall are drawn at 94.4 % to fit the 70mm x 71.9mm labels of "
                   "avery-l7664"),
      std::string::npos)
      << run.out;
  EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"job.prn", "sheet-1.png", "sheet-2.png"}));
  const std::string png = ReadBytes(folder / "sheet-2.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(16, 8),
            std::string("\0\0\x03\x3b\0\0\x04\x91", 8));  // 827 x 1169 pixels: A4 at 100 dpi
}

// The calibration sheet: one page of the sheet's paper with its name, the
// number of every label and the rulers' figures, moved by --offset.
TEST(ZebRender, CalibrationSheet) {
  const TempFolder folder;
  ASSERT_EQ(Render(folder, "--calibration --sheet=avery-6490 -o plain.pdf").status, 0);
  ASSERT_EQ(Render(folder, "--calibration --sheet=avery-6490 --offset=2mm,-1mm -o moved.pdf").status, 0);
  EXPECT_EQ(PdfInfo(folder / "plain.pdf", "Pages"), "1");
  EXPECT_EQ(PdfInfo(folder / "plain.pdf", "Page size"), "612 x 792 pts (letter)");
  const auto words = PdfWords(folder / "plain.pdf", 1);
  const auto moved = PdfWords(folder / "moved.pdf", 1);
  const auto find = [](const std::vector<PdfWord>& in, const std::string& text) {
    return std::find_if(in.begin(), in.end(), [&](const PdfWord& w) { return w.text == text; });
  };
  ASSERT_NE(find(words, "avery-6490"), words.end());
  for (int label = 1; label <= 15; ++label)
    EXPECT_NE(find(words, std::to_string(label)), words.end()) << label;
  // Labels 1-10 are numbers the rulers print too: 12-15 are the ones to
  // measure (the words about the page say it is moved, in a line more).
  for (const char* label : {"12", "15"}) {
    ASSERT_NE(find(moved, label), moved.end());
    EXPECT_NEAR(find(moved, label)->x_min - find(words, label)->x_min, 2 * 72 / 25.4, 0.1) << label;
    EXPECT_NEAR(find(moved, label)->y_min - find(words, label)->y_min, -72 / 25.4, 0.1) << label;
  }
  ASSERT_NE(find(moved, "moved"), moved.end());
}

TEST(ZebRender, UsageAndInputErrors) {
  const TempFolder folder;
  WriteBytes(folder / "empty.prn", "\x1b@");
  struct Case {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"--model=ep job.prn", 2, "--model must be fx or lq"},
      {"--paper", 2, "unknown option or missing value: --paper"},
      {"", 2, "one printer file expected"},
      {"--bogus x.prn", 2, "unknown option"},
      {"missing.prn", 1, "cannot read missing.prn"},
      {"empty.prn", 1, "empty.prn prints nothing"},
      {"--sheet=nope job.prn", 2, "no sheet 'nope'"},
      {"--sheet=avery-5196 --start-at=10 job.prn", 2, "a sheet of avery-5196 has 9 labels"},
      {"--start-at=2 job.prn", 2, "--start-at needs a --sheet"},
      {"--sheet=a4 --offset=1,2 job.prn", 2, "--offset must be X,Y"},
      {"--layout=sheet --sheet=a4 job.prn", 2, "--layout=sheet and --sheet"},
      {"--calibration", 2, "--calibration needs --sheet"},
      {"--calibration --sheet=a4 job.prn", 2, "--calibration draws no printer file"},
  };
  for (const Case& c : cases) {
    const CommandResult run = Render(folder, c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out;
  }
  EXPECT_EQ(Render(folder, "--help").status, 0);
}

}  // namespace
}  // namespace zeb
