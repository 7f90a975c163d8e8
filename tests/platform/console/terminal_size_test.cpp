// zeb on terminals of every kind: one too small for the screen is asked to
// grow; one that is not UTF-8 gets its own line-drawing characters; one
// that cannot place its cursor is refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/pty_zeb.h"
#include "support/tmux_zeb.h"

namespace zeb::testing {
namespace {

const std::vector<std::string> kQuickClock = {"--clock=virtual"};
const char* const kF10 = "\x1b[21~";
const char* const kTooSmall = "ZEB needs a terminal of at least 80 x 25";

TEST(TerminalSize, ATerminalThatHonoursTheRequestGrowsAndGetsItsSizeBack) {
  PtyZeb::Options options;
  options.rows = 24;
  options.honour_resize = true;
  PtyZeb zeb(kQuickClock, options);
  ASSERT_TRUE(zeb.WaitForText("3 in. Wraparound")) << ShowRows(zeb.Screen());
  EXPECT_EQ(zeb.Rows(), 25);
  EXPECT_EQ(zeb.Output().find(kTooSmall), std::string::npos);
  zeb.Type(kF10);
  ASSERT_TRUE(zeb.WaitForText("PRESS any key to go to DOS")) << ShowRows(zeb.Screen());
  zeb.Type("\r");
  EXPECT_EQ(zeb.WaitForExit(), 0);
  // Given back after the screen is left: the old size last of all.
  const std::string& out = zeb.Output();
  const size_t left = out.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(out.find("\x1b[8;24;80t", left), std::string::npos);
  EXPECT_EQ(zeb.Rows(), 24);
}

TEST(TerminalSize, ATerminalThatIgnoresTheRequestShowsTheMessage) {
  PtyZeb::Options options;
  options.rows = 24;
  PtyZeb zeb(kQuickClock, options);
  EXPECT_TRUE(zeb.WaitForText(std::string(kTooSmall) + "; this one is 80 x 24.")) << ShowRows(zeb.Screen());
  EXPECT_NE(zeb.Output().find("\x1b[8;25;80t"), std::string::npos);
}

// A terminal that will not grow: Esc, F10 and q leave at once, as the
// message says, with a word on standard error and the terminal given back.
TEST(TerminalSize, AtTheMessageEscF10AndQLeave) {
  for (const char* key : {"\x1b", kF10, "q", "Q"}) {
    PtyZeb::Options options;
    options.rows = 24;
    PtyZeb zeb(kQuickClock, options);
    ASSERT_TRUE(zeb.WaitForText("Make it larger, or press Esc, F10 or q to leave ZEB."))
        << ShowRows(zeb.Screen());
    zeb.Type(key);
    EXPECT_EQ(zeb.WaitForExit(), 0) << ::testing::PrintToString(key);
    EXPECT_EQ(zeb.Errors(),
              "zeb: left while the terminal was too small: 80 x 24, at least 80 x 25 is needed\n");
    EXPECT_NE(zeb.Output().rfind("\x1b[?1049l"), std::string::npos) << "the screen given back";
  }
}

// Other keys typed at the message are dropped: they would act on a screen
// nobody sees.
TEST(TerminalSize, OtherKeysAtTheMessageAreDropped) {
  if (!TmuxZeb::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxZeb zeb(kQuickClock, {}, 80, 24);
  ASSERT_TRUE(zeb.WaitForText(std::string(kTooSmall) + "; this one is 80 x 24.")) << ShowRows(zeb.Screen());
  zeb.SendKeys("End Enter");
  usleep(200000);
  zeb.Resize(80, 25);
  EXPECT_TRUE(zeb.WaitForText("3 in. Wraparound")) << ShowRows(zeb.Screen());
  for (const std::string& row : zeb.Screen())
    EXPECT_EQ(row.find("Desired  Drive"), std::string::npos) << ShowRows(zeb.Screen());
}

TEST(TerminalSize, InTmuxTheMessageStaysUntilTheWindowIsLarger) {
  if (!TmuxZeb::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxZeb zeb(kQuickClock, {}, 80, 24);
  EXPECT_TRUE(zeb.WaitForText(std::string(kTooSmall) + "; this one is 80 x 24.")) << ShowRows(zeb.Screen());
  zeb.Resize(80, 25);
  EXPECT_TRUE(zeb.WaitForText("3 in. Wraparound")) << ShowRows(zeb.Screen());
}

TEST(TerminalKinds, ADumbTerminalIsRefusedWithOneLine) {
  for (const char* term : {"TERM=dumb"}) {
    PtyZeb::Options options;
    options.env = {term};
    PtyZeb zeb({}, options);
    EXPECT_EQ(zeb.WaitForExit(), 2) << term;
    const std::string errors = zeb.Errors();
    EXPECT_EQ(errors, "zeb: this terminal (" + std::string(term) +
                          ") cannot move its cursor: run zeb in a full-screen terminal, or with --window\n");
    EXPECT_EQ(zeb.Output(), "") << "the terminal was not touched";
  }
}

// LC_ALL=C: the frame of the stock menu comes in the terminal's own
// line-drawing characters (tmux shows them as lines, and captures them
// between SO and SI).
TEST(TerminalKinds, ATerminalThatIsNotUtf8DrawsBoxesWithItsOwnLineCharacters) {
  if (!TmuxZeb::Available()) GTEST_SKIP() << "tmux is not installed";
  for (const char* term : {"TERM=vt100", "TERM=xterm"}) {
    SCOPED_TRACE(term);
    TmuxZeb zeb(kQuickClock, {"LC_ALL=C", term}, 80, 25);
    ASSERT_TRUE(zeb.WaitForText("3 in. Wraparound")) << ShowRows(zeb.Screen());
    EXPECT_NE(zeb.ScreenWithAttributes().find("\x0elqqqqqqqqqqqqqqqqqqk"), std::string::npos)
        << ShowRows(zeb.Screen());
    EXPECT_NE(zeb.Screen()[8].find("x 2 in. Flat Label x"), std::string::npos) << ShowRows(zeb.Screen());
  }
}

}  // namespace
}  // namespace zeb::testing
