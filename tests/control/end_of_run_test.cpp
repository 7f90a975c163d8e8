/*
 * Runs the closing of the program and the two yes/no questions before it, and checks what they
 * leave behind. A Machine feeds a key script to an in-process TestMachine, the control code works
 * on its ProgramState, and the tests read the results back from the console, the printer bytes and
 * the trace lines. The closing sequence does not return: it throws ProgramEnd, which a test has to
 * catch. Set-up that writes trace lines must come before Mark when the rest is compared line for
 * line. The last two tests run the program through RunHeadlessZeb and work from its text trace.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "control/banner.h"
#include "control/end_of_run.h"
#include "control/function_keys.h"
#include "platform/trace.h"
#include "printing/printer_output.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"
#include "support/closing_trace.h"
#include "support/machine_snapshots.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::TestMachine;

using testing::CheckFlicker;
using testing::ExpectedClosingTrace;
using testing::Scheme;

struct Machine {
  explicit Machine(const std::string& keys, bool mono = false) {
    MachineOptions options;
    options.keys = keys;
    options.mono = mono;
    m = std::make_unique<TestMachine>(std::move(options));
    ProgramState& s = m->StartedState();
    BindFunctionKeys(s);
    // Foreground 0 on background 3 gives attribute 0x30, black on cyan, the base that the later
    // attribute checks build on.
    s.ScreenFg = 0;
    s.ScreenBg = 3;
  }
  ProgramState& s() { return m->State(); }
  // Remembers how many trace lines exist so far, so that Trace returns just the later ones.
  // Without a call skip stays 0 and Trace starts at the first line.
  void Mark() { skip = testing::TraceLines(*m).size(); }
  std::vector<std::string> Trace() const { return testing::TraceLinesAfter(*m, skip); }
  std::unique_ptr<TestMachine> m;
  size_t skip = 0;
};

// The exception is the normal way out, so a plain return is reported as a failure and gives -1,
// which no caller expects. A key script that runs dry also ends in ProgramEnd, but with status 3,
// so status 0 shows that the sequence reached its own end.
int QuitStatus(ProgramState& s) {
  try {
    QuitSequence(s);
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  ADD_FAILURE() << "QuitSequence returned";
  return -1;
}

TEST(QuitSequence, TraceOfEveryToneWaitAndPaletteLoadWithSoundOnAndOff) {
  struct Case {
    const char* name;
    bool sound;
    Scheme scheme;
  };
  const Case cases[] = {{"CGA, sound on", true, Scheme::kCga},
                        {"CGA, sound off", false, Scheme::kCga},
                        {"EGA, sound on", true, Scheme::kEga},
                        {"monochrome, sound off", false, Scheme::kMonochrome},
                        {"monochrome, sound on", true, Scheme::kMonochrome}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine("x", c.scheme == Scheme::kMonochrome);
    ProgramState& s = machine.s();
    s.SoundOn = c.sound;
    // The toggle loads palette entries itself; it has to run before Mark, or those lines would be
    // compared as part of the closing trace.
    if (c.scheme == Scheme::kEga) EgaToggle(s);
    machine.Mark();
    EXPECT_EQ(QuitStatus(s), 0);
    std::vector<std::string> trace = machine.Trace();
    CheckFlicker(trace, c.scheme);
    // The expected lines follow from sound and scheme alone, and the vectors must match in length
    // and order, so one extra tone or palette load fails the case.
    EXPECT_EQ(trace, ExpectedClosingTrace(c.sound, c.scheme));
    EXPECT_EQ(machine.m->printer.bytes, "\x1B@") << "the printer reset, without a line end";
    // The end: the default palette, a blank screen in white on black.
    EXPECT_EQ(machine.m->console.Palette(), kDefaultEgaPalette);
    // A cell holds the attribute in its high byte and the character in its low byte: 0x07 is white
    // on black, 0x20 a space. ASSERT stops at the first wrong cell instead of reporting a whole
    // screenful.
    for (const ScreenCell cell : machine.m->console.Cells()) ASSERT_EQ(cell, 0x0720);
    EXPECT_EQ(machine.m->console.CursorRow(), 1);
    EXPECT_EQ(machine.m->console.CursorCol(), 1);
  }
}

TEST(QuitSequence, TheFlickerGoesOnUntilAKeyArrives) {
  // Function keys served during the wait are not the key that ends it.
  Machine machine("<F2><F2>x");
  machine.Mark();
  EXPECT_EQ(QuitStatus(machine.s()), 0);
  int flickers = 0;
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test. Its bool result adds 0 or 1 to the count.
  for (const std::string& line : machine.Trace()) flickers += line.rfind("palette 14 ", 0) == 0;
  // One for each key in the script: two times F2, then the x.
  EXPECT_EQ(flickers, 3);
}

TEST(QuitSequence, ClosingScreenWhileItWaitsForAKey) {
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    Machine machine("<dump>x", mono);
    ProgramState& s = machine.s();
    // The trap is switched on first so that finding it off afterwards proves the sequence did it.
    EnableKey(s, 1, true);
    // Something in the window, to be wiped away.
    SetColour(machine.m->console, 0, 3);
    Show(machine.m->console, 10, 20, "Would you like to print more Labels");
    EXPECT_EQ(QuitStatus(s), 0);
    EXPECT_FALSE(s.KeyTraps[1].enabled);
    const auto shots = testing::MachineSnapshots(*machine.m);
    ASSERT_EQ(shots.size(), 1u);
    const testing::Snapshot& shot = shots[0];
    EXPECT_FALSE(shot.cursor_shown);
    // The rows of a snapshot count from 0 while Show and Text count from 1, so rows[9] is the
    // screen row 10 written above.
    EXPECT_EQ(shot.rows[9].find("Would"), std::string::npos) << shot.rows[9];
    // The banner ends six rows down and sixteen columns right of where it
    // was built (rows 5-9, column 13).
    for (int i = 0; i < 4; ++i) {
      std::string row;
      // The banner is stored in code page 437 bytes and the snapshot in UTF-8, so the three block
      // characters are translated before the comparison.
      for (const char c : kBannerRows[i]) row += c == '\xDB' ? "█" : c == '\xDC' ? "▄" : c == '\xDF' ? "▀" : std::string(1, c);
      // Row 5 moved down by 6 is row 11, and column 13 moved right by 16 is column 29.
      EXPECT_EQ(shot.Text(11 + i, 29, 26), row) << "banner row " << i + 1;
      EXPECT_EQ(shot.Attribute(11 + i, 29), mono ? 0x07 : 0x3E);
    }
    EXPECT_EQ(shot.Text(15, 29, 26), std::string(kBannerCaption));
    // The caption is expected in red on cyan in monochrome as well, unlike the banner rows above
    // it, which change to 0x07.
    EXPECT_EQ(shot.Attribute(15, 31), 0x34);
    EXPECT_EQ(shot.Text(19, 12, 6), "ver.9C");
    EXPECT_EQ(shot.Attribute(19, 12), mono ? 0x07 : 0x31);
    EXPECT_EQ(shot.Text(23, 27, 28), " PRESS any key to go to DOS ");
    EXPECT_EQ(shot.Attribute(23, 27), 0x70);
    EXPECT_EQ(shot.Text(25, 31, 28), std::string(28, ' '));
    EXPECT_EQ(shot.Attribute(25, 31), 0x17);
  }
}

TEST(QuitSequence, F10RunsItFromAnyWaitAndTheProgramEndsWithStatus0) {
  Machine machine("<F5><F10>x");
  // Needed because WaitKey could also return normally with the x; the catch block would then be
  // skipped and its status check with it.
  bool ended = false;
  try {
    WaitKey(machine.s());
  } catch (const ProgramEnd& end) {
    ended = true;
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_TRUE(ended);
  const std::vector<std::string> trace = testing::TraceLines(*machine.m);
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[1], "tone 6500 0.125") << "F5 turned the sound on before";
  EXPECT_EQ(trace.back(), "palette default");
}

TEST(QuitSequence, F10AtItsOwnWaitEndsItWithoutASecondRun) {
  Machine machine("<F10>");
  ProgramState& s = machine.s();
  // Here the sequence is called directly and not through the trap, so F10 is still enabled when
  // its wait begins. As the only key in the script, it also has to be the one that ends the wait.
  BindKey(s, 10, QuitSequence);
  EnableKey(s, 10, true);
  EXPECT_EQ(QuitStatus(s), 0);
  int banners = 0;
  // This line serves as the mark of one run; a nested second run would bring the count to 2.
  for (const std::string& line : machine.Trace()) banners += line == "wait 1";
  EXPECT_EQ(banners, 1);
}

// The end-of-run questions on their own, after a print run.
struct EndOfRunCase {
  const char* name;
  const char* keys;
  EndOfRun result;
  // 2 when a question was left with Esc, 0 when it was answered.
  int stage_result;
  int clicks;  // tones of 2500 Hz: one before each question asked
};

// Follows the answers through both questions and counts the clicks to see how often a question was
// put. In "n<Left>n<S-Tab>y" the first question is asked, then the second, the first, the second
// and the first again, which makes 5.
TEST(EndOfRun, WhereTheAnswersLead) {
  const EndOfRunCase cases[] = {
      {"Y to more labels", "y", EndOfRun::kMoreLabels, 0, 1},
      {"Enter keeps the N, then Y to another disk", "<Enter>y", EndOfRun::kOtherDisk, 0, 2},
      {"Up at the first question asks it again", "<Up>y", EndOfRun::kMoreLabels, 0, 2},
      {"Left at the first question asks it again", "<Left>y", EndOfRun::kMoreLabels, 0, 2},
      {"Up at the second goes back to the first", "n<Up>y", EndOfRun::kMoreLabels, 0, 3},
      {"Left at the second goes back to the first", "n<Left>n<S-Tab>y", EndOfRun::kMoreLabels, 0, 5},
      {"Esc at the first", "<Esc>", EndOfRun::kOtherDisk, 2, 1},
      {"Esc at the second", "n<Esc>", EndOfRun::kOtherDisk, 2, 2},
  };
  for (const EndOfRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine(c.keys);
    ProgramState& s = machine.s();
    s.SoundOn = 1;
    // Starts above 0 so that the reset to 0 on the way to more labels can be seen.
    s.LabelsPrinted = 3;
    s.Title = "MY DISK             *";
    s.LibraryCode = "ABC123";
    s.NoteLine[1] = "A note";
    EnableKey(s, 1, true);
    machine.Mark();
    EXPECT_EQ(EndOfRunStage(s), c.result);
    EXPECT_EQ(s.StageResult, c.stage_result);
    EXPECT_EQ(s.Title, "MY DISK             *") << "the title stays";
    EXPECT_EQ(s.LibraryCode, "ABC123");
    EXPECT_EQ(s.NoteLine[1], "A note");
    EXPECT_EQ(machine.m->Text(15, 15, 52), "Would you like to print more Labels for this disk ? ");
    const std::vector<std::string> trace = machine.Trace();
    // The constructor with a count and a value repeats the click, so the trace may hold nothing
    // else, neither another sound nor a palette load.
    EXPECT_EQ(trace, std::vector<std::string>(static_cast<size_t>(c.clicks), "tone 2500 0.5"));
    // An empty keyboard shows that the stage did not decide before reading the whole script.
    EXPECT_EQ(machine.m->keyboard.KeysLeft(), 0u);
    if (c.result == EndOfRun::kMoreLabels) {
      EXPECT_EQ(s.LabelsPrinted, 0);
      EXPECT_TRUE(s.KeyTraps[1].enabled) << "F1 stays on for the count";
      EXPECT_EQ(machine.m->Text(15, 67, 1), "Y");
      EXPECT_EQ(machine.m->AttributeAt(15, 67), 0x34) << "red on cyan";
    } else {
      EXPECT_FALSE(s.KeyTraps[1].enabled);
    }
  }
}

TEST(EndOfRun, YToAnotherDiskClearsTheTitleCornerAndNAndNQuits) {
  {
    Machine machine("ny");
    ProgramState& s = machine.s();
    SetColour(machine.m->console, 0, 3);
    Show(machine.m->console, 2, 41, "Some title in the corner");
    EXPECT_EQ(EndOfRunStage(s), EndOfRun::kOtherDisk);
    // The answer field is the question mark's column: the answer takes its place.
    EXPECT_EQ(machine.m->Text(17, 15, 52), "Would you like to print Labels for a different disk ");
    EXPECT_EQ(machine.m->AttributeAt(17, 15), 0x30);
    EXPECT_EQ(machine.m->Text(17, 67, 1), "Y");
    EXPECT_EQ(machine.m->AttributeAt(17, 67), 0x34);
    // The corner is 30 columns wide, 41 to 70; the two attribute checks look at its first and last
    // column.
    EXPECT_EQ(machine.m->Text(2, 41, 30), std::string(30, ' '));
    EXPECT_EQ(machine.m->AttributeAt(2, 41), 0x17);
    EXPECT_EQ(machine.m->AttributeAt(2, 70), 0x17);
  }
  {
    Machine machine("nnx");
    ProgramState& s = machine.s();
    s.SoundOn = 1;
    machine.Mark();
    bool ended = false;
    try {
      EndOfRunStage(s);
    } catch (const ProgramEnd& end) {
      // Stays false both when nothing is thrown and when the status is not 0.
      ended = end.status == 0;
    }
    EXPECT_TRUE(ended);
    std::vector<std::string> trace = machine.Trace();
    CheckFlicker(trace, Scheme::kCga);
    // A click for each of the two questions, then one low tone that belongs to the second N and
    // comes before the closing sequence.
    std::vector<std::string> expected = {"tone 2500 0.5", "tone 2500 0.5", "tone 55 2"};
    const std::vector<std::string> closing = ExpectedClosingTrace(true, Scheme::kCga);
    expected.insert(expected.end(), closing.begin(), closing.end());
    EXPECT_EQ(trace, expected);
  }
}

// F10 anywhere runs the closing sequence; its trace comes out the same in
// a whole run of the program, sound on (start-up option) or off.
TEST(QuitSequence, WholeRunTraceWithSoundOnAndOff) {
  for (const bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "sound on" : "sound off");
    // The sound is switched on by F5 in the key script, ahead of the F10 that closes the program.
    const testing::ZebRun run = testing::RunHeadlessZeb(sound ? "<F5><F10>x" : "<F10>x");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> trace;
    std::stringstream text(run.trace);
    for (std::string line; std::getline(text, line);) trace.push_back(line);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "palette default") << "the start-up";
    EXPECT_EQ(trace.back(), "exit 0");
    // The start-up line and the exit line frame the run and are not part of the closing sequence,
    // so both go before the comparison.
    trace.erase(trace.begin());
    trace.pop_back();
    CheckFlicker(trace, Scheme::kCga);
    EXPECT_EQ(trace, ExpectedClosingTrace(sound, Scheme::kCga));
    EXPECT_EQ(run.printed.substr(run.printed.size() - 2), "\x1B@");
  }
}

// The closing sequence's sound as a person hears it, written to a WAV file.
TEST(QuitSequence, WholeRunSoundTrackHasTheLengthOfItsTonesAndPauses) {
  const testing::TempFolder folder;
  const std::string wav = folder / "closing.wav";
  const testing::ZebRun run = testing::RunHeadlessZeb("<F5><F10>x", {"--sound=wav:" + wav});
  EXPECT_EQ(run.status, 0) << run.err;
  double expected_s = 0;
  std::stringstream text(run.trace);
  for (std::string line; std::getline(text, line);) {
    double a = 0, b = 0;
    // Tone lengths are in clock ticks, 18.2 to the second, while waits are in seconds. "tone 55 2"
    // adds about 0.11 s and "wait 1" adds 1 s. Lines of another form do not convert and add
    // nothing.
    if (std::sscanf(line.c_str(), "tone %lf %lf", &a, &b) == 2) expected_s += b / 18.2;
    if (std::sscanf(line.c_str(), "wait %lf", &a) == 1) expected_s += a;
  }
  const std::string bytes = testing::ReadFile(wav);
  // Keeps the unsigned subtraction of the 44 header bytes below from wrapping around.
  ASSERT_GT(bytes.size(), 44u);
  // Two bytes a sample at 48000 samples a second: 8 s of sound take 768000 bytes after the header.
  // The tolerance of 0.001 s is 48 samples.
  EXPECT_NEAR(static_cast<double>(bytes.size() - 44) / 2 / 48000, expected_s, 0.001);
  EXPECT_GT(expected_s, 8) << "a closing sequence of some eight seconds";
}

}  // namespace
}  // namespace zeb
