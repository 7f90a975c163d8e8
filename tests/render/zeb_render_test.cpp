// zeb-render as a user runs it.

#include <gtest/gtest.h>

#include "support/label_streams.h"
#include "support/render_checks.h"

namespace zeb {
namespace {

using namespace zeb::testing;

// The command changes into the folder first, so the file names in `args` and the output's place
// are relative to it. `args` goes in unquoted for the shell to split into words, while the folder
// stands in single quotes and so must not contain one itself. Error output is merged into `out`,
// where the tests look for messages.
CommandResult Render(const std::string& folder, const std::string& args) {
  return RunCommand("cd '" + folder + "' && '" ZEB_RENDER_BINARY "' " + args + " 2>&1");
}

// With no `-o`, the output takes the input's name with .pdf. The page is the label itself: 198 x
// 216 points at 72 to the inch is 2.75 x 3 in.
TEST(ZebRender, DrawsAPrinterFileAsALabelPdfBesideIt) {
  const std::string folder = FreshFolder("zeb-render-pdf");
  WriteBytes(folder + "/job.prn", ComposeRun(LabelJob{}, 4).bytes);
  const CommandResult run = Render(folder, "job.prn");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(PdfInfo(folder + "/job.pdf", "Pages"), "4");
  EXPECT_EQ(PdfInfo(folder + "/job.pdf", "Page size", 1), "198 x 216 pts");
}

// "mine" is no PDF, so finding it unchanged shows that the refused run wrote nothing, and two
// pages afterwards show that `--force` replaced it.
TEST(ZebRender, NeverOverwritesWithoutForce) {
  const std::string folder = FreshFolder("zeb-render-force");
  WriteBytes(folder + "/job.prn", ComposeRun(LabelJob{}, 2).bytes);
  WriteBytes(folder + "/out.pdf", "mine");
  const CommandResult refused = Render(folder, "-o out.pdf job.prn");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("out.pdf exists already"), std::string::npos) << refused.out;
  EXPECT_EQ(ReadBytes(folder + "/out.pdf"), "mine");
  ASSERT_EQ(Render(folder, "--force -o out.pdf job.prn").status, 0);
  EXPECT_EQ(PdfInfo(folder + "/out.pdf", "Pages"), "2");
}

// Nine labels are one more than a sheet holds, so the second page carries just the ninth. Options
// are given both as `--name=value` and as `--name value`, so both spellings are covered.
TEST(ZebRender, SheetLayoutOnA4AndLqModel) {
  const std::string folder = FreshFolder("zeb-render-sheet");
  LabelJob job;
  job.model = 2;
  job.stock = 2;
  job.kind = 1;
  WriteBytes(folder + "/lq.prn", ComposeRun(job, 9).bytes);
  const CommandResult run = Render(folder, "--model=lq --layout sheet --paper=a4 -o sheets.pdf lq.prn");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(PdfInfo(folder + "/sheets.pdf", "Pages"), "2");  // eight 2 in. labels a sheet
  EXPECT_EQ(PdfInfo(folder + "/sheets.pdf", "Page size", 1), "595.276 x 841.89 pts (A4)");
}

// The name given to `-o` is a pattern: the label's number goes in before the extension. The whole
// folder is compared, so a stray label.png would fail the test too.
TEST(ZebRender, PngOutputIsOneFileALabel) {
  const std::string folder = FreshFolder("zeb-render-png");
  WriteBytes(folder + "/job.prn", ComposeRun(LabelJob{}, 2).bytes);
  ASSERT_EQ(Render(folder, "--dpi=150 --outline -o label.png job.prn").status, 0);
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"job.prn", "label-1.png", "label-2.png"}));
}

TEST(ZebRender, UsageAndInputErrors) {
  const std::string folder = FreshFolder("zeb-render-errors");
  WriteBytes(folder + "/empty.prn", "\x1b@");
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
