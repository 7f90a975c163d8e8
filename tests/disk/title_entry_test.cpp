#include "disk/title_entry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "state/event_pump.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::TestMachine;
using testing::TraceLines;
using F = TitleFormState;

const char* Name(F state) {
  switch (state) {
    case F::kSetUp:
      return "set-up";
    case F::kTitleEdit:
      return "title edit";
    case F::kTitleConfirm:
      return "title confirm";
    case F::kLibraryQuestion:
      return "library question";
    case F::kCodeEdit:
      return "code edit";
    case F::kCodeConfirm:
      return "code confirm";
    case F::kAccepted:
      return "accepted";
    case F::kLeft:
      return "left";
  }
  return "?";
}

TEST(TitleForm, TransitionTable) {
  struct Row {
    F from;
    int result;
    const char* answer;
    F to;
  };
  const Row rows[] = {
      {F::kSetUp, 0, "", F::kTitleEdit},
      {F::kTitleEdit, 0, "", F::kTitleConfirm},
      {F::kTitleEdit, 1, "", F::kTitleEdit},
      {F::kTitleEdit, 2, "", F::kLeft},
      {F::kTitleConfirm, 0, "Y", F::kLibraryQuestion},
      {F::kTitleConfirm, 0, "N", F::kSetUp},
      {F::kTitleConfirm, 0, "", F::kTitleConfirm},
      {F::kTitleConfirm, 1, "Y", F::kTitleEdit},
      {F::kTitleConfirm, 2, "Y", F::kLeft},
      {F::kLibraryQuestion, 0, "Y", F::kCodeEdit},
      {F::kLibraryQuestion, 0, "N", F::kAccepted},
      {F::kLibraryQuestion, 1, "N", F::kTitleConfirm},
      {F::kLibraryQuestion, 2, "N", F::kLeft},
      {F::kCodeEdit, 0, "", F::kCodeConfirm},
      {F::kCodeEdit, 1, "", F::kLibraryQuestion},
      {F::kCodeEdit, 2, "", F::kLeft},
      {F::kCodeConfirm, 0, "Y", F::kAccepted},
      {F::kCodeConfirm, 0, "N", F::kCodeEdit},
      {F::kCodeConfirm, 1, "Y", F::kCodeEdit},
      {F::kCodeConfirm, 2, "Y", F::kLeft},
      {F::kAccepted, 2, "", F::kAccepted},
      {F::kLeft, 0, "Y", F::kLeft},
  };
  for (const Row& r : rows) {
    EXPECT_STREQ(Name(NextTitleFormState(r.from, r.result, r.answer)), Name(r.to))
        << "from " << Name(r.from) << " with result " << r.result << " and answer \"" << r.answer << "\"";
  }
}

// The state the stage sequence prepares before the form: stock 4, kind 5,
// drive A: labelled WORK, F1 bound, the form colours in ScreenFg/ScreenBg.
struct Form {
  explicit Form(const std::string& keys, std::string label = "WORK        ") : m(keys), s(m.StartedState()) {
    s.LabelStock = 4;
    s.ContentKind = 5;
    s.DriveLetter = "A";
    s.VolumeLabel = label;
    s.Title = label;
    s.LibraryCode = s.DiskLibraryCode = "";
    s.ScreenFg = 0;
    s.ScreenBg = 3;
    BindKey(s, 1, [](ProgramState&) {});
    EnableKey(s, 1, true);
  }
  TestMachine m;
  ProgramState& s;
};

TEST(TitleForm, NoLibraryReferenceLeavesAcceptedWithBlankCode) {
  Form f("<Enter><Enter>n");
  f.s.LibraryCode = "XYZ";
  EnterTitleAndCode(f.s);
  EXPECT_EQ(f.s.StageResult, 0);
  EXPECT_EQ(f.s.Title, "WORK              ");
  EXPECT_EQ(f.s.LibraryCode, "      ");
  EXPECT_EQ(f.s.HelpContext, 2);
  EXPECT_TRUE(f.s.KeyTraps[1].enabled);
  const TestMachine& m = f.m;
  EXPECT_EQ(m.Text(25, 31, 17), "Press F10 to Quit");
  EXPECT_EQ(m.AttributeAt(25, 31), 0x1E);
  EXPECT_EQ(m.Text(6, 14, 54), " Printing  3 in. Wraparound with      Only  Files     ");
  EXPECT_EQ(m.Text(4, 24, 38), " What TITLE do you want on the Label? ");
  EXPECT_EQ(m.AttributeAt(4, 24), 0x47);
  EXPECT_EQ(m.Text(8, 15, 48), "The name of the disk in Drive A: is WORK        ");
  EXPECT_EQ(m.Text(10, 15, 34), "The label TITLE for this disk is :");
  EXPECT_EQ(m.Text(10, 51, 18), "WORK              ");
  EXPECT_EQ(m.AttributeAt(10, 51), 0x70);
  EXPECT_EQ(m.Text(12, 15, 40), "Is this the TITLE you want to use? (Y/N)");
  EXPECT_EQ(m.Text(12, 61, 1), "Y");
  EXPECT_EQ(m.AttributeAt(12, 61), 0x34);
  EXPECT_EQ(m.Text(14, 15, 56), "Do you want a library reference on the label? N         ");
  EXPECT_EQ(m.Text(16, 15, 10), std::string(10, ' '));  // no code asked
}

TEST(TitleForm, CodeIsTypedConfirmedAndKeptInItsCase) {
  Form f("<Enter>y<Enter>ab<Enter><Enter>");
  f.s.SoundOn = 1;
  EnterTitleAndCode(f.s);
  EXPECT_EQ(f.s.StageResult, 0);
  EXPECT_EQ(f.s.LibraryCode, "ab    ");
  EXPECT_EQ(f.m.Text(14, 61, 1), "Y");
  EXPECT_EQ(f.m.AttributeAt(14, 61), 0x34);
  EXPECT_EQ(f.m.Text(16, 15, 37), "Use what 6 Alphanumeric characters ? ");
  EXPECT_EQ(f.m.Text(16, 61, 6), "ab    ");
  EXPECT_EQ(f.m.AttributeAt(16, 61), 0x70);
  EXPECT_EQ(f.m.Text(18, 15, 39), "Is this the CODE you want to use? (Y/N)");
  EXPECT_EQ(f.m.Text(18, 61, 1), "Y");
  EXPECT_EQ(f.m.AttributeAt(18, 61), 0x34);
  // Clicks: before the title, after it, before each of the four
  // questions and fields that follow, and at the end; then half a second.
  const auto lines = TraceLines(f.m);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "tone 2500 0.5"), 7);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "wait 0.5");
}

TEST(TitleForm, EmptyCodeAcceptedBecomesSixBlanks) {
  Form f("<Enter><Enter><Enter><Enter><Enter>");
  EnterTitleAndCode(f.s);
  EXPECT_EQ(f.s.StageResult, 0);
  EXPECT_EQ(f.s.LibraryCode, "      ");
}

TEST(TitleForm, NoAtTheTitleQuestionRedrawsTheFormAndKeepsTheTitle) {
  Form f("XY<Enter>n<Esc>");
  EnterTitleAndCode(f.s);
  EXPECT_EQ(f.s.StageResult, 2);
  EXPECT_EQ(f.s.Title, "XYRK              ");
  EXPECT_FALSE(f.s.KeyTraps[1].enabled);
  // Drawn afresh: the question of row 12 is gone, the title field is back.
  EXPECT_EQ(f.m.Text(12, 15, 40), std::string(40, ' '));
  EXPECT_EQ(f.m.Text(10, 15, 24), "What is the new TITLE ? ");
  EXPECT_EQ(f.m.Text(10, 51, 18), "XYRK              ");
}

TEST(TitleForm, StepsBackFollowTheForm) {
  struct Case {
    const char* keys;
    int result;
    int help;
    const char* code;
  };
  const Case cases[] = {
      // Step back at the library question: the title question again, help 1.
      {"<Enter><Enter><Up><Esc>", 2, 1, ""},
      // Esc at the library question after the title was confirmed: help 2.
      {"<Enter><Enter><Esc>", 2, 2, ""},
      // Step back in the code field: the library question again, then N.
      {"<Enter><Enter><Enter><Up>n", 0, 2, "      "},
      // N at the code question: the code field again.
      {"<Enter><Enter><Enter>ab<Enter>ncd<Enter>y", 0, 2, "cd    "},
      // Step back at the code question edits the code again.
      {"<Enter><Enter><Enter>ab<Enter><Left><Right><Right>c<Enter>y", 0, 2, "abc   "},
      // Step back in the title field edits the title again.
      {"<Up><Up><Enter><Enter>n", 0, 2, "      "},
  };
  for (const Case& c : cases) {
    Form f(c.keys);
    EnterTitleAndCode(f.s);
    EXPECT_EQ(f.s.StageResult, c.result) << c.keys;
    EXPECT_EQ(f.s.HelpContext, c.help) << c.keys;
    if (c.result == 0) {
      EXPECT_EQ(f.s.LibraryCode, c.code) << c.keys;
    }
    EXPECT_EQ(f.m.keyboard.KeysLeft(), 0u) << c.keys;
  }
}

TEST(TitleForm, UnnamedDiskShowsItsNameAndStartsAsTheTitle) {
  Form f("<Enter><Esc>", "<- Unnamed Disk ->");
  EnterTitleAndCode(f.s);
  EXPECT_EQ(f.m.Text(8, 15, 54), "The name of the disk in Drive A: is <- Unnamed Disk ->");
  EXPECT_EQ(f.s.Title, "<- Unnamed Disk ->");
  EXPECT_EQ(f.s.StageResult, 2);
}

}  // namespace
}  // namespace zeb
