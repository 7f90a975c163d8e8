// zeb in a real terminal (tmux): the screens a person sees, and the
// terminal given back as it was however zeb ends.

#include <gtest/gtest.h>
#include <signal.h>

#include "support/run_zeb.h"
#include "support/tmux_zeb.h"

namespace zeb::testing {
namespace {

// Each row gets a leading bar and its own line, so blank rows and leading spaces stay visible in a
// failure message.
std::string Show(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += "|" + row + "\n";
  return text;
}

// The snapshots of a headless run of this key script (with <dump>s).
std::vector<Snapshot> HeadlessScreens(const std::string& keys) {
  // Only the dump of the run is read, so callers check the number of snapshots before they index
  // into them.
  const ZebRun run = RunHeadlessZeb(keys);
  return ParseScreenDump(run.dump);
}

class TerminalInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxZeb::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalInTmux, ShowsTheSameScreensAsTheHeadlessRun) {
  // The first dump comes before the key 1 and the second after it, so expected[0] is the start
  // screen and expected[1] the one that key leads to.
  const std::vector<Snapshot> expected = HeadlessScreens("<dump>1<dump>");
  ASSERT_GE(expected.size(), 2u);
  TmuxZeb zeb;
  // The key goes out only after this wait, since the first screen could otherwise be gone before
  // it was compared.
  EXPECT_TRUE(zeb.WaitForScreen(expected[0].rows))
      << "expected:\n" << Show(TrimmedRows(expected[0].rows)) << "shown:\n" << Show(zeb.Screen());
  zeb.SendKeys("1");
  EXPECT_TRUE(zeb.WaitForScreen(expected[1].rows))
      << "expected:\n" << Show(TrimmedRows(expected[1].rows)) << "shown:\n" << Show(zeb.Screen());
  zeb.SendKeys("F10");
  EXPECT_EQ(zeb.WaitForExit(), 0);
}

TEST_F(TerminalInTmux, ALoneEscArrivesAfterItsWait) {
  const std::vector<Snapshot> start = HeadlessScreens("<dump>");
  ASSERT_FALSE(start.empty());
  TmuxZeb zeb;
  ASSERT_TRUE(zeb.WaitForScreen(start[0].rows)) << Show(zeb.Screen());
  zeb.SendKeys("Escape");  // Esc in the label stock menu ends the program
  EXPECT_EQ(zeb.WaitForExit(), 0);
}

// One way to end zeb with the exit status it must give. A signal ending is 128 plus the signal's
// number: SIGINT is 2, so Ctrl-C gives 130, and SIGTERM, 15, gives 143.
struct Ending {
  const char* name;
  int status;  // as the shell reports it
  void (*end)(const TmuxZeb&);
};

const Ending kEndings[] = {
    {"F10 and the closing sequence", 0, [](const TmuxZeb& zeb) { zeb.SendKeys("F10"); }},
    {"Ctrl-C", 128 + SIGINT, [](const TmuxZeb& zeb) { zeb.SendKeys("C-c"); }},
    {"SIGTERM", 128 + SIGTERM, [](const TmuxZeb& zeb) { zeb.Signal(SIGTERM); }},
    {"SIGHUP", 128 + SIGHUP, [](const TmuxZeb& zeb) { zeb.Signal(SIGHUP); }},
    {"SIGSEGV", 128 + SIGSEGV, [](const TmuxZeb& zeb) { zeb.Signal(SIGSEGV); }},
};

TEST_F(TerminalInTmux, TheTerminalIsGivenBackAsItWasHoweverZebEnds) {
  const std::vector<Snapshot> start = HeadlessScreens("<dump>");
  ASSERT_FALSE(start.empty());
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    // Each ending needs a zeb of its own, because the one before has exited.
    TmuxZeb zeb;
    ASSERT_TRUE(zeb.WaitForScreen(start[0].rows)) << Show(zeb.Screen());
    EXPECT_TRUE(zeb.AlternateScreen());
    // Without this check the equality after the exit would also hold for a zeb that never touched
    // the terminal settings.
    EXPECT_NE(zeb.SttyNow(), zeb.SttyBefore()) << "zeb runs with the terminal in raw mode";
    ending.end(zeb);
    EXPECT_EQ(zeb.WaitForExit(), ending.status);
    EXPECT_EQ(zeb.SttyAfter(), zeb.SttyBefore());
    EXPECT_FALSE(zeb.AlternateScreen());
  }
}

TEST_F(TerminalInTmux, CtrlZGivesTheTerminalBackAndResumingRedraws) {
  const std::vector<Snapshot> start = HeadlessScreens("<dump>");
  ASSERT_FALSE(start.empty());
  TmuxZeb zeb;
  ASSERT_TRUE(zeb.WaitForScreen(start[0].rows)) << Show(zeb.Screen());
  // Taken while zeb runs, to compare with the settings after it resumes.
  const std::string raw = zeb.SttyNow();
  zeb.SendKeys("C-z");
  // Polls at most 100 times, 50 ms apart, so about five seconds, and stops as soon as the
  // alternate screen is gone.
  for (int i = 0; i < 100 && zeb.AlternateScreen(); ++i) usleep(50000);
  EXPECT_FALSE(zeb.AlternateScreen());
  EXPECT_EQ(zeb.SttyNow(), zeb.SttyBefore());
  // The shell around zeb has no job control: continue the whole group.
  zeb.Signal(SIGCONT, true);
  EXPECT_TRUE(zeb.WaitForScreen(start[0].rows)) << Show(zeb.Screen());
  EXPECT_TRUE(zeb.AlternateScreen());
  EXPECT_EQ(zeb.SttyNow(), raw);
  zeb.SendKeys("F10");
  EXPECT_EQ(zeb.WaitForExit(), 0);
  EXPECT_EQ(zeb.SttyAfter(), zeb.SttyBefore());
}

TEST_F(TerminalInTmux, ATerminalTooSmallSaysSoAndTheScreenComesBackWhenLarger) {
  const std::vector<Snapshot> start = HeadlessScreens("<dump>");
  ASSERT_FALSE(start.empty());
  TmuxZeb zeb;
  ASSERT_TRUE(zeb.WaitForScreen(start[0].rows)) << Show(zeb.Screen());
  zeb.Resize(70, 20);
  bool said = false;
  // The pause sits in the loop's step, so each look at the screen is followed by 50 ms. With
  // position 0, rfind matches only at the start of the first row.
  for (int i = 0; i < 100 && !said; ++i, usleep(50000))
    said = zeb.Screen()[0].rfind("ZEB needs a terminal of at least 80 x 25", 0) == 0;
  EXPECT_TRUE(said) << Show(zeb.Screen());
  zeb.Resize(80, 25);
  EXPECT_TRUE(zeb.WaitForScreen(start[0].rows)) << Show(zeb.Screen());
  zeb.SendKeys("F10");
  EXPECT_EQ(zeb.WaitForExit(), 0);
}

TEST(Terminal, WithoutATerminalZebSaysSoAndStops) {
  const ZebRun run = RunZeb({});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("must be a terminal"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zeb::testing
