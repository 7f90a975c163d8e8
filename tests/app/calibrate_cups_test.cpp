// zeb calibrate without -o: the calibration page printed on the CUPS
// destination of the printer's name, against a scheduler the test starts.

#include <gtest/gtest.h>

#include <regex>

#include "render/printers_conf.h"
#include "support/private_cups.h"
#include "support/render_checks.h"
#include "support/scoped_environment.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::CommandResult;
using testing::PrivateCups;
using testing::ScopedEnvironment;
using testing::TempFolder;

CommandResult Calibrate(const TempFolder& folder, const std::string& args) {
  testing::WriteBytes(folder / "answers.txt", "\n\n\n");
  return testing::RunCommand("cd '" + folder.Path() + "' && PAPERSIZE=letter '" + ZEB_BINARY + "' calibrate " +
                             args + " < answers.txt 2>&1");
}

// The page goes to the queue as the very PDF zeb-render draws, with no
// scaling asked, on the queue's media of its paper; the figures then keep
// the correction under the queue's name. A raw queue, which takes only
// the printer's bytes, is refused and nothing is kept.
TEST(CalibrateOnCups, ThePageIsPrintedAtTrueSizeOnTheQueueOfTheName) {
  PrivateCups cups;
  if (!cups.Missing().empty()) GTEST_SKIP() << cups.Missing();
  ASSERT_TRUE(cups.AddQueue("office", "drv:///sample.drv/generic.ppd"));
  ASSERT_TRUE(cups.AddQueue("raw", "raw"));
  TempFolder folder;
  const ScopedEnvironment config("XDG_CONFIG_HOME", folder / "config");

  const CommandResult run = Calibrate(folder, "office");
  EXPECT_EQ(run.status, 0) << run.out;
  std::smatch job;
  ASSERT_TRUE(std::regex_search(run.out, job, std::regex("was sent to office as job ([0-9]+) on US Letter")))
      << run.out;
  const CommandResult drawn = testing::RunCommand(std::string("'") + ZEB_RENDER_BINARY +
                                                  "' --calibration --sheet=letter -o '" + folder / "page.pdf" + "'");
  ASSERT_EQ(drawn.status, 0);
  EXPECT_EQ(cups.Document(std::stoi(job[1])), testing::ReadBytes(folder / "page.pdf"));
  EXPECT_NE(cups.Control(std::stoi(job[1])).find("print-scaling"), std::string::npos);
  std::string error;
  EXPECT_TRUE(render::StoredCorrection("office", error)) << error << run.out;

  const CommandResult raw = Calibrate(folder, "raw");
  EXPECT_EQ(raw.status, 2) << raw.out;
  EXPECT_NE(raw.out.find("raw takes the printer's own bytes, not a drawn page (-o FILE writes"), std::string::npos)
      << raw.out;
  EXPECT_FALSE(render::StoredCorrection("raw", error));
  const CommandResult missing = Calibrate(folder, "nowhere");
  EXPECT_EQ(missing.status, 2) << missing.out;
  EXPECT_NE(missing.out.find("nowhere"), std::string::npos) << missing.out;
}

}  // namespace
}  // namespace zeb
