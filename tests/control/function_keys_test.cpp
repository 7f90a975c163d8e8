/*
 * Presses the function keys, or calls their handlers directly, and checks the setting, the status
 * word, the cursor, the colours and the trace that result. The handlers share one ProgramState:
 * they change its setting, write a word in white on blue near the foot of the screen, then put
 * cursor and colours where the state's prompt fields say. Keys from a script reach the handlers
 * only while something waits for a key, as WaitKey or AskYesNo does. The journeys at the end run
 * the program through RunHeadlessZeb and compare the screens dumped between the keys.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/function_keys.h"
#include "control/stage_sequence.h"
#include "screen/prompts.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"
#include "support/machine_snapshots.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::TestMachine;

// The palette loads for the EGA scheme, in the order they are made; the tests compare whole
// vectors, so the order counts as much as the values.
const std::vector<std::string> kEgaPaletteTrace = {
    "palette 1 20", "palette 4 33", "palette 3 38", "palette 7 35",
    "palette 8 41", "palette 14 50", "palette 6 54"};
const std::vector<std::string> kMonochromePaletteTrace = {
    "palette 1 0", "palette 3 7", "palette 4 0", "palette 5 0", "palette 8 0", "palette 14 15"};

// Copies the parts one after the other into a new vector, so the result does not depend on the
// temporary lists passed in.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A started machine whose screen in use wants the cursor at (15, 67) in
// black on cyan, as the end-of-run questions do.
struct Machine {
  explicit Machine(bool mono = false, const std::string& keys = "") {
    MachineOptions options;
    options.mono = mono;
    options.keys = keys;
    m = std::make_unique<TestMachine>(std::move(options));
    ProgramState& s = m->StartedState();
    BindFunctionKeys(s);
    s.ScreenFg = 0;
    s.ScreenBg = 3;
    s.PromptRow = 15;
    s.PromptCol = 67;
    // Colour 0x74 and cursor (2, 2) differ on purpose from the 0x30 and (15, 67) held in the
    // state. A handler that restores them can thus be told from one that never touched the screen.
    SetColour(m->console, 4, 7);
    Locate(m->console, 2, 2);
    // Taken last, so that the trace lines of the start-up are left out of Trace.
    skip = testing::TraceLines(*m).size();
  }
  ProgramState& s() { return m->State(); }
  std::vector<std::string> Trace() const { return testing::TraceLinesAfter(*m, skip); }
  std::unique_ptr<TestMachine> m;
  size_t skip = 0;
};

// The values come from the state: ScreenBg 3 and ScreenFg 0 make 0x30, and the cursor goes to
// PromptRow and PromptCol. They are not what the console had before the handler ran, which was
// 0x74 at (2, 2).
void ExpectCommonEnding(Machine& machine) {
  EXPECT_EQ(machine.m->console.Attribute(), 0x30);
  EXPECT_EQ(machine.m->console.CursorRow(), 15);
  EXPECT_EQ(machine.m->console.CursorCol(), 67);
}

// Trailing spaces in the word count too. "Sound On " is as long as "Sound Off", so the check also
// proves that the last f of the longer word has been wiped.
void ExpectWord(Machine& machine, int row, int col, const std::string& word) {
  EXPECT_EQ(machine.m->Text(row, col, static_cast<int>(word.size())), word) << "at " << row << "," << col;
  for (int c = col; c < col + static_cast<int>(word.size()); ++c)
    EXPECT_EQ(machine.m->AttributeAt(row, c), 0x17) << "white on blue at " << row << "," << c;
}

TEST(SettingToggles, EachWritesItsWordAndPutsCursorAndColoursBack) {
  struct Case {
    const char* name;
    void (*toggle)(ProgramState&);
    // A pointer to the member lets one loop set and read a different setting for each row of the
    // table.
    int ProgramState::*field;
    int start, after;
    int row, col;
    const char* word;
  };
  const Case cases[] = {
      {"sound on", SoundToggle, &ProgramState::SoundOn, 0, 1, 24, 10, "Sound On "},
      {"sound off", SoundToggle, &ProgramState::SoundOn, 1, 0, 24, 10, "Sound Off"},
      {"sort off", SortToggle, &ProgramState::SortFiles, 1, 0, 23, 65, "Sort Off"},
      {"sort on", SortToggle, &ProgramState::SortFiles, 0, 1, 23, 65, "Sort On "},
      {"edge off", EdgeToggle, &ProgramState::EdgeTitle, 1, 0, 24, 65, "Edge Off"},
      {"edge on", EdgeToggle, &ProgramState::EdgeTitle, 0, 1, 24, 65, "Edge On "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    machine.s().*c.field = c.start;
    c.toggle(machine.s());
    EXPECT_EQ(machine.s().*c.field, c.after);
    ExpectWord(machine, c.row, c.col, c.word);
    ExpectCommonEnding(machine);
    // These toggles make no sound and load no palette, not even the one that turns the sound on.
    EXPECT_TRUE(machine.Trace().empty());
  }
}

TEST(SettingToggles, AnyOtherValueIsLeftAloneAndNothingIsShown) {
  struct Case {
    void (*toggle)(ProgramState&);
    int ProgramState::*field;
  };
  const Case cases[] = {{SoundToggle, &ProgramState::SoundOn},
                        {SortToggle, &ProgramState::SortFiles},
                        {EdgeToggle, &ProgramState::EdgeTitle}};
  for (const Case& c : cases) {
    Machine machine;
    // The toggles act on 0 and 1 only. With 2 there is nothing to flip to, so neither the value
    // nor the screen may change.
    machine.s().*c.field = 2;
    const ScreenCells before = machine.m->console.Cells();
    c.toggle(machine.s());
    EXPECT_EQ(machine.s().*c.field, 2);
    EXPECT_EQ(machine.m->console.Cells(), before);
    EXPECT_EQ(machine.m->console.CursorRow(), 2) << "the cursor does not move";
    EXPECT_EQ(machine.m->console.Attribute(), 0x74) << "the colour stays";
  }
}

// The two fields move together: 1 and 1 for CGA, -1 and 0 for EGA, 0 and -1 for monochrome. F4 is
// ignored in monochrome and F3 in EGA, so the way from one to the other leads through CGA. The
// steps of a case share one machine, each starting from the scheme the step before left.
TEST(DisplayToggles, EgaAndMonochromeAreReachedOnlyFromCga) {
  struct Step {
    void (*toggle)(ProgramState&);
    int colour_display, colour_scheme;
    const char* word;  // nullptr: nothing shown
    std::vector<std::string> trace;
  };
  struct Case {
    const char* name;
    bool mono_start;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"monochrome start: F4, F3, F4",
       true,
       {{EgaToggle, 0, -1, nullptr, {}},
        {MonoToggle, 1, 1, "CGA Colors", {"palette default"}},
        {EgaToggle, -1, 0, "EGA Colors", kEgaPaletteTrace}}},
      {"EGA: F3 does nothing, F4 goes back to CGA",
       false,
       {{EgaToggle, -1, 0, "EGA Colors", kEgaPaletteTrace},
        {MonoToggle, -1, 0, nullptr, {}},
        {EgaToggle, 1, 1, "CGA Colors", {"palette default"}}}},
      {"CGA: F3 to monochrome and back",
       false,
       {{MonoToggle, 0, -1, "Monochrome", kMonochromePaletteTrace},
        {MonoToggle, 1, 1, "CGA Colors", {"palette default"}}}},
  };
  for (const Case& c : cases) {
    Machine machine(c.mono_start);
    // Number of trace lines already accounted for by earlier steps; the comparison below begins
    // there, so a step answers just for the lines it added.
    size_t seen = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(i + 1));
      const Step& step = c.steps[i];
      const ScreenCells before = machine.m->console.Cells();
      step.toggle(machine.s());
      EXPECT_EQ(machine.s().ColourDisplay, step.colour_display);
      EXPECT_EQ(machine.s().ColourScheme, step.colour_scheme);
      if (step.word) {
        ExpectWord(machine, 23, 10, step.word);
        ExpectCommonEnding(machine);
      } else {
        // An ignored key must leave the screen alone; its empty trace list below also rules out a
        // palette load.
        EXPECT_EQ(machine.m->console.Cells(), before);
      }
      const std::vector<std::string> trace = machine.Trace();
      EXPECT_EQ(std::vector<std::string>(trace.begin() + static_cast<long>(seen), trace.end()), step.trace);
      seen = trace.size();
    }
  }
}

TEST(StatusRedraw, WritesTheWordsInThePanelsOrderWithThePaletteOfTheScheme) {
  struct Case {
    const char* name;
    void (*to_scheme)(ProgramState&);
    const char* display_word;
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {"CGA", nullptr, "CGA Colors", {"palette default", "palette default"}},
      {"EGA", EgaToggle, "EGA Colors", kEgaPaletteTrace},
      {"monochrome", MonoToggle, "Monochrome", kMonochromePaletteTrace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    if (c.to_scheme) c.to_scheme(machine.s());
    // Moves the mark past the palette lines that the change of scheme has just written.
    machine.skip = testing::TraceLines(*machine.m).size();
    machine.s().SoundOn = 1;
    machine.s().SortFiles = 0;
    const ProgramState& s = machine.s();
    // Sound and sort are set away from their start values and checked after both presses, so a
    // redraw that flipped a setting, or put it back to its start, would be caught.
    for (int press = 1; press <= 2; ++press) {
      StatusRedraw(machine.s());
      EXPECT_EQ(s.SoundOn, 1);
      EXPECT_EQ(s.SortFiles, 0);
      EXPECT_EQ(s.EdgeTitle, 1);
      ExpectWord(machine, 24, 10, "Sound On ");
      ExpectWord(machine, 23, 10, c.display_word);
      ExpectWord(machine, 23, 65, "Sort Off");
      ExpectWord(machine, 24, 65, "Edge On ");
      ExpectCommonEnding(machine);
    }
    EXPECT_EQ(machine.Trace(), Join({c.trace, c.trace})) << "F2 twice";
  }
}

TEST(StatusRedraw, ASettingOfAnotherValueShowsNoWord) {
  Machine machine;
  // Neither 3 nor -1 has a word, so the two fields stay blank, while the sort setting, still 1,
  // gets its word as usual.
  machine.s().SoundOn = 3;
  machine.s().EdgeTitle = -1;
  StatusRedraw(machine.s());
  EXPECT_EQ(machine.m->Text(24, 10, 9), std::string(9, ' '));
  EXPECT_EQ(machine.m->Text(24, 65, 8), std::string(8, ' '));
  ExpectWord(machine, 23, 65, "Sort On ");
}

TEST(AttentionChirp, PlaysWhateverSoundOnSays) {
  for (const int sound : {0, 1}) {
    Machine machine(false, "<F8>x");
    machine.s().SoundOn = sound;
    // F8 is used up by its handler inside the wait, so the first key handed back is the x.
    EXPECT_EQ(WaitKey(machine.s()), 'x');
    EXPECT_EQ(machine.Trace(), std::vector<std::string>{"play L32DADADADA"});
  }
}

TEST(FunctionKeys, F5DuringAYesNoPromptLeavesTheCursorInTheAnswerField) {
  Machine machine(false, "<F5><dump>y");
  ProgramState& s = machine.s();
  // The constructor left the cursor at (2, 2); the prompt needs it in the answer field before it
  // starts.
  Locate(machine.m->console, 15, 67);
  std::string answer = "N";
  AskYesNo(s, answer);
  // The string goes in as the default answer and comes out as the key typed, in upper case.
  EXPECT_EQ(answer, "Y");
  EXPECT_EQ(s.SoundOn, 1);
  const auto shots = testing::MachineSnapshots(*machine.m);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].Text(24, 10, 9), "Sound On ");
  EXPECT_EQ(shots[0].Attribute(24, 10), 0x17);
  // The dump stands between F5 and the y in the script, so it shows the cursor while the prompt is
  // still waiting for its answer.
  EXPECT_EQ(shots[0].cursor_row, 15);
  EXPECT_EQ(shots[0].cursor_col, 67);
  EXPECT_TRUE(shots[0].cursor_shown);
  // The answer typed after F5 lands in the field, in the prompt's colours.
  EXPECT_EQ(machine.m->Text(15, 67, 1), "Y");
  // Attribute 0x30 and not 0x17: the white on blue of the status word must not carry over into the
  // field.
  EXPECT_EQ(machine.m->AttributeAt(15, 67), 0x30);
}

TEST(FunctionKeys, F7WorksBeforeTheFirstScanAndNotAfter) {
  {
    // The trap is on from the start, so F7 runs the sort toggle and WaitKey goes on to the x.
    Machine machine(false, "<F7>x");
    EXPECT_EQ(WaitKey(machine.s()), 'x');
    EXPECT_EQ(machine.s().SortFiles, 0);
    ExpectWord(machine, 23, 65, "Sort Off");
  }
  {
    // The scan switches the trap off: the key reaches the stage as a key.
    Machine machine(false, "<F7>");
    EnableKey(machine.s(), 7, false);  // what the disk scan stage does first
    // With the trap off nothing handles the key, and WaitKey returns its code like that of an
    // ordinary key.
    EXPECT_EQ(WaitKey(machine.s()), FunctionKey(7));
    EXPECT_EQ(machine.s().SortFiles, 1);
    EXPECT_EQ(machine.m->Text(23, 65, 8), std::string(8, ' '));
  }
}

TEST(FunctionKeys, AKeyPressedDuringItsOwnHandlerIsDropped) {
  // F1's help waits for a key; F1 pressed again meanwhile does not open it
  // a second time, and the key that ends the help is not passed on.
  Machine machine(false, "<F1><F1>x<dump>z");
  ProgramState& s = machine.s();
  s.HelpContext = 1;
  // Stands in for the help screen: it waits until a key is there, then throws it away. In the
  // script the second F1 is dropped during the wait, the x ends it and is discarded, and the z is
  // left for WaitKey.
  BindKey(s, 1, [](ProgramState& state) {
    WaitUntilKeyWaiting(state);
    DiscardKeys(state);
    state.LabelsPrinted += 1;  // counts the runs of the handler
  });
  EnableKey(s, 1, true);
  EXPECT_EQ(WaitKey(s), 'z');
  // A count of 2 would mean that the second F1 had run the handler again.
  EXPECT_EQ(s.LabelsPrinted, 1);
}

// Whole runs of the program: the keys arrive while the label stock menu
// waits; Esc there leads into the closing sequence, whose wait takes the x.
std::vector<std::string> TraceOf(const testing::ZebRun& run) {
  std::vector<std::string> lines;
  std::stringstream text(run.trace);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

TEST(FunctionKeyJourneys, MonochromeStartF4F3F4) {
  // The dumps fall between the key presses, so shots 0, 1 and 2 show the screen after the first
  // F4, after F3 and after the second F4.
  const testing::ZebRun run = testing::RunHeadlessZeb("<F4><dump><F3><dump><F4><dump><Esc>x", {"--mono"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto shots = testing::ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 3u);
  EXPECT_EQ(shots[0].Text(23, 10, 10), std::string(10, ' ')) << "F4 does nothing";
  EXPECT_EQ(shots[1].Text(23, 10, 10), "CGA Colors");
  EXPECT_EQ(shots[2].Text(23, 10, 10), "EGA Colors");
  EXPECT_EQ(shots[2].Attribute(23, 10), 0x17);
  const std::vector<std::string> trace = TraceOf(run);
  // Two default loads, from the start-up and from F3, then the seven EGA lines. The first F4 adds
  // none, because it does nothing in monochrome.
  const std::vector<std::string> expected = Join({{"palette default", "palette default"}, kEgaPaletteTrace});
  // The closing sequence writes more lines after these, so only the beginning of the trace is
  // compared; this check keeps the range below inside the vector.
  ASSERT_GE(trace.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + static_cast<long>(expected.size())),
            expected)
      << "the start-up's palette, then F3's, then F4's";
}

TEST(FunctionKeyJourneys, F2TwiceChangesNothing) {
  const testing::ZebRun run = testing::RunHeadlessZeb("<F2><dump><F2><dump><Esc>x");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto shots = testing::ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 2u);
  for (const auto& shot : {shots[0], shots[1]}) {
    EXPECT_EQ(shot.Text(24, 10, 9), "Sound Off");
    EXPECT_EQ(shot.Text(23, 10, 10), "CGA Colors");
    EXPECT_EQ(shot.Text(23, 65, 8), "Sort On ");
    EXPECT_EQ(shot.Text(24, 65, 8), "Edge On ");
  }
  // The whole screen is compared, text and attributes, so the second redraw may not disturb
  // anything outside the four words either.
  EXPECT_EQ(shots[0].rows, shots[1].rows);
  EXPECT_EQ(shots[0].attributes, shots[1].attributes);
}

TEST(FunctionKeyJourneys, F9StartsOverWithEverySettingAtItsStartValue) {
  // F5, F6, F7 and F3 change sound, edge, sort and display. F2 follows F9 as well, since the
  // status fields are blank until a toggle or a redraw writes them, and the second dump would
  // otherwise have no words to read.
  const testing::ZebRun run = testing::RunHeadlessZeb("<F5><F6><F7><F3><F2><dump><F9><F2><dump><Esc>x");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto shots = testing::ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots[0].Text(24, 10, 9), "Sound On ");
  EXPECT_EQ(shots[0].Text(23, 10, 10), "Monochrome");
  EXPECT_EQ(shots[0].Text(23, 65, 8), "Sort Off");
  EXPECT_EQ(shots[0].Text(24, 65, 8), "Edge Off");
  EXPECT_EQ(shots[1].Text(24, 10, 9), "Sound Off");
  EXPECT_EQ(shots[1].Text(23, 10, 10), "CGA Colors");
  EXPECT_EQ(shots[1].Text(23, 65, 8), "Sort On ");
  EXPECT_EQ(shots[1].Text(24, 65, 8), "Edge On ");
  // The sound went off with the restart: the closing sequence is silent.
  EXPECT_EQ(run.trace.find("tone"), std::string::npos);
}

}  // namespace
}  // namespace zeb
