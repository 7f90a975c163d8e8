// zeb in a real terminal (tmux): the screens a person sees, and the
// terminal given back as it was however zeb ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/console/terminal/key_decoder.h"
#include "platform/console/terminal/terminal_session.h"
#include "platform/console/terminal/terminfo_keys.h"
#include "platform/keyboard.h"
#include "support/run_zeb.h"
#include "support/scoped_environment.h"
#include "support/test_machine.h"
#include "support/tmux_zeb.h"

namespace zeb::testing {
namespace {

// The snapshots of a headless run of this key script (with <dump>s).
std::vector<Snapshot> HeadlessScreens(const std::string& keys) {
  const ZebRun run = RunHeadlessZeb(keys);
  return ParseScreenDump(run.dump);
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The closing sequence's pauses take no time with the virtual clock; the
// screens are the same.
const std::vector<std::string> kQuickClock = {"--clock=virtual"};

// Quits with this key (F10 or Esc in the label stock menu) through the
// closing sequence, which ends at a key press.
void Quit(const TmuxZeb& zeb, const std::string& key = "F10") {
  zeb.SendKeys(key);
  EXPECT_TRUE(zeb.WaitForText("PRESS any key to go to DOS")) << ShowRows(zeb.Screen());
  zeb.SendKeys("Enter");
}

class TerminalInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxZeb::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// Key scripts typed in tmux; at each <dump> the pane must show what the
// headless run's snapshot holds.
const char* const kScreenScripts[] = {
    "<dump><Down><Down><dump><Enter><dump>",  // the stock menu, its bar moved, then the drive menu
    "<F2><dump><F5><F7><dump><Enter><F1><dump>",  // trapped function keys write the status words
    "<Enter><Esc><dump>",  // a lone Esc steps back from the drive menu
};

TEST_F(TerminalInTmux, ShowsTheSameScreensAsTheHeadlessRun) {
  for (const char* script : kScreenScripts) ExpectSameScreensAsHeadless(script);
}

TEST_F(TerminalInTmux, AnEditorWithTextTypedAndAPromptLookTheSame) {
  // The sample diskette scanned, kind 1 chosen, a title typed over the
  // volume label, then the question whether it is the title wanted.
  ExpectSameScreensAsHeadless("<Enter><Enter><Enter>MY DISK<Left><BS><dump><Enter><dump>",
                              {"--drive-a=" + std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette"});
}

TEST_F(TerminalInTmux, ALoneEscArrivesAfterItsWait) {
  const std::vector<Snapshot> start = HeadlessScreens("<dump>");
  ASSERT_FALSE(start.empty());
  TmuxZeb zeb(kQuickClock);
  ASSERT_TRUE(zeb.WaitForScreen(start[0].rows)) << ShowRows(zeb.Screen());
  Quit(zeb, "Escape");  // Esc in the label stock menu ends the program
  EXPECT_EQ(zeb.WaitForExit(), 0);
}

struct Ending {
  const char* name;
  int status;  // as the shell reports it
  void (*end)(const TmuxZeb&);
};

const Ending kEndings[] = {
    {"F10 and the closing sequence", 0, [](const TmuxZeb& zeb) { Quit(zeb); }},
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
    TmuxZeb zeb(kQuickClock);
    ASSERT_TRUE(zeb.WaitForScreen(start[0].rows)) << ShowRows(zeb.Screen());
    EXPECT_TRUE(zeb.AlternateScreen());
    EXPECT_NE(zeb.SttyNow(), zeb.SttyBefore()) << "zeb runs with the terminal in raw mode";
    ending.end(zeb);
    EXPECT_EQ(zeb.WaitForExit(), ending.status);
    EXPECT_EQ(zeb.SttyAfter(), zeb.SttyBefore());
    EXPECT_FALSE(zeb.AlternateScreen());
  }
}

// The shell in tmux has no job control, so zeb's process group is orphaned
// and the kernel would never stop it: Ctrl-Z must leave the terminal with
// zeb, which goes on answering keys.
TEST_F(TerminalInTmux, CtrlZWhereNoStopCanHappenDoesNothing) {
  const std::vector<Snapshot> screens = HeadlessScreens("<dump><Down><dump>");
  ASSERT_EQ(screens.size(), 3u);
  TmuxZeb zeb(kQuickClock);
  ASSERT_TRUE(zeb.WaitForScreen(screens[0].rows)) << ShowRows(zeb.Screen());
  const std::string raw = zeb.SttyNow();
  zeb.SendKeys("C-z");
  Sleep(0.3);
  EXPECT_TRUE(zeb.AlternateScreen());
  EXPECT_EQ(zeb.SttyNow(), raw);
  zeb.SendKeys("Down");
  EXPECT_TRUE(zeb.WaitForScreen(screens[1].rows)) << ShowRows(zeb.Screen());
  Quit(zeb);
  EXPECT_EQ(zeb.WaitForExit(), 0);
  EXPECT_EQ(zeb.SttyAfter(), zeb.SttyBefore());
}

// Whether Ctrl-Z can stop a process, asked in children placed as a shell
// with job control places a job, and as a window's command is placed.
TEST(Terminal, CtrlZCanStopAJobButNotASessionLeader) {
  const auto child_says = [](bool (*place)()) {
    const pid_t pid = fork();
    if (pid == 0) _exit(!place() ? 2 : StopCanHappen() ? 1 : 0);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(child_says([] { return setpgid(0, 0) == 0; }), 1)
      << "a job of its own, its parent in the session";
  EXPECT_EQ(child_says([] { return setsid() >= 0; }), 0) << "a session leader";
}

// The closing screen's flicker waits for a key between its steps; on the
// virtual clock its pauses take no time, and the wait must still sleep.
TEST_F(TerminalInTmux, TheClosingWaitOnAVirtualClockDoesNotSpin) {
  TmuxZeb zeb(kQuickClock);
  ASSERT_TRUE(zeb.WaitForText("Label")) << ShowRows(zeb.Screen());
  zeb.SendKeys("F10");
  ASSERT_TRUE(zeb.WaitForText("PRESS any key to go to DOS")) << ShowRows(zeb.Screen());
  const double before = zeb.CpuSeconds();
  Sleep(1);
  EXPECT_LT(zeb.CpuSeconds() - before, 0.1);
  zeb.SendKeys("Enter");
  EXPECT_EQ(zeb.WaitForExit(), 0);
}

TEST_F(TerminalInTmux, ATerminalTooSmallSaysSoAndTheScreenComesBackWhenLarger) {
  const std::vector<Snapshot> start = HeadlessScreens("<dump>");
  ASSERT_FALSE(start.empty());
  TmuxZeb zeb(kQuickClock);
  ASSERT_TRUE(zeb.WaitForScreen(start[0].rows)) << ShowRows(zeb.Screen());
  zeb.Resize(70, 20);
  bool said = false;
  for (int i = 0; i < 100 && !said; ++i, usleep(50000))
    said = zeb.Screen()[0].rfind("ZEB needs a terminal of at least 80 x 25", 0) == 0;
  EXPECT_TRUE(said) << ShowRows(zeb.Screen());
  zeb.Resize(80, 25);
  EXPECT_TRUE(zeb.WaitForScreen(start[0].rows)) << ShowRows(zeb.Screen());
  Quit(zeb);
  EXPECT_EQ(zeb.WaitForExit(), 0);
}

// The background colours that the SGR sequences of a pane select, each as
// its parameters ("48;5;16", "44").
std::set<std::string> Backgrounds(const std::string& escapes) {
  std::set<std::string> found;
  static const std::regex kSgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(escapes.begin(), escapes.end(), kSgr); it != std::sregex_iterator();
       ++it) {
    std::vector<std::string> p;
    std::stringstream in((*it)[1].str());
    for (std::string part; std::getline(in, part, ';');) p.push_back(part);
    for (size_t i = 0; i < p.size(); ++i) {
      const int n = std::atoi(p[i].c_str());
      if ((n == 38 || n == 48) && i + 1 < p.size()) {
        const size_t count = p[i + 1] == "5" ? 2 : 4;
        std::string colour = p[i];
        for (size_t k = 1; k <= count && i + k < p.size(); ++k) colour += ";" + p[i + k];
        if (n == 48) found.insert(colour);
        i += count;
      } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
        found.insert(p[i]);
      }
    }
  }
  return found;
}

// With a monochrome adapter the start screen shows as such a display shows
// it: lit and dark cells only, where a colour adapter shows its colours.
TEST_F(TerminalInTmux, AMonochromeAdapterLooksLikeOne) {
  for (const bool mono : {true, false}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    std::vector<std::string> args = kQuickClock;
    if (mono) args.push_back("--mono");
    const std::vector<Snapshot> start = ParseScreenDump(RunHeadlessZeb("<dump>", args).dump);
    ASSERT_FALSE(start.empty());
    TmuxZeb zeb(args);
    ASSERT_TRUE(zeb.WaitForScreen(start[0].rows)) << ShowRows(zeb.Screen());
    const std::set<std::string> backgrounds = Backgrounds(zeb.ScreenWithAttributes());
    if (mono) {
      EXPECT_EQ(backgrounds.size(), 2u) << ::testing::PrintToString(backgrounds);
    } else {
      EXPECT_GE(backgrounds.size(), 3u) << ::testing::PrintToString(backgrounds);
    }
    Quit(zeb);
    EXPECT_EQ(zeb.WaitForExit(), 0);
  }
}

// A command's standard output, its last line end removed.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// What tmux sends for each key the program knows, caught raw in a pane and
// decoded as zeb decodes it (with terminfo's keys for the pane's TERM).
TEST_F(TerminalInTmux, KeysAsTmuxSendsThemDecodeToTheirDosCodes) {
  std::vector<KeyCode> keys = {kKeyEnter, kKeyTab,     kKeyBackspace, kKeyUp,        kKeyDown,     kKeyLeft,
                               kKeyRight, kKeyHome,    kKeyEnd,       kKeyIns,       kKeyDel,      kKeyShiftTab,
                               kKeyCtrlLeft, kKeyCtrlRight, kKeyCtrlEnd, kKeyAltC,    kKeyAltR,     'a',
                               130,       '<'};
  for (int n = 1; n <= 10; ++n) keys.push_back(FunctionKey(n));
  keys.push_back(kKeyEsc);  // last: nothing follows it to make a sequence
  const testing::TempFolder folder;
  const std::string& dir = folder.Path();
  const std::string socket = "zeb-keys-" + std::to_string(getpid());
  const std::string tmux = "env -u TMUX tmux -L " + socket + " ";
  ASSERT_EQ(std::system((tmux + "-f /dev/null new-session -d -x 80 -y 25 -s keys \"stty raw -echo; touch " + dir +
                         "/ready; exec cat > " + dir + "/keys.bin\"").c_str()),
            0);
  for (int i = 0; i < 200 && !std::filesystem::exists(dir + "/ready"); ++i) Sleep(0.025);
  for (const KeyCode key : keys) {
    ASSERT_EQ(std::system((tmux + "send-keys -t keys " + TmuxKeyName(key)).c_str()), 0);
  }
  KeyDecoder decoder(40);
  const std::string term = CommandOutput(tmux + "show-options -gv default-terminal");
  {
    const ScopedEnvironment tmux_term("TERM", term);
    for (const KeySequence& sequence : TerminfoKeySequences()) decoder.Add(sequence.bytes, sequence.key);
  }
  std::vector<KeyCode> decoded;
  for (int i = 0; i < 200 && decoded.size() < keys.size(); ++i) {
    Sleep(0.025);
    KeyDecoder fresh = decoder;
    decoded.clear();
    fresh.Feed(ReadFile(dir + "/keys.bin"), decoded);
    fresh.Timeout(40, decoded);
  }
  std::system((tmux + "kill-server").c_str());
  std::filesystem::remove(TmuxSocketPath(socket));
  EXPECT_EQ(decoded, keys) << "pane TERM " << term;
}

TEST(Terminal, WithoutATerminalZebSaysSoAndStops) {
  const ZebRun run = RunZeb({});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("must be a terminal"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zeb::testing
