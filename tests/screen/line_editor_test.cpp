#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include "screen/text_screen.h"
#include "support/test_machine.h"
#include "support/widget_run.h"

namespace zeb {
namespace {

using testing::RunWidget;
using testing::TestMachine;

constexpr int kRow = 5;
constexpr int kCol = 11;
constexpr int kStillWaiting = -1;

/// One editing session: the text and field width given, the keys typed,
/// and what shows afterwards. result kStillWaiting: the editor is still
/// waiting for a key (the field and the cursor are checked, not the text).
struct Case {
  const char* given;
  int max_length;
  const char* keys;
  int result;
  const char* text;   // the text returned (when it returned)
  const char* field;  // the field's columns on the screen
  int pos;            // field position of the cursor (when still waiting)
  size_t keys_left = 0;
};

std::string Describe(const Case& c) {
  return std::string("given \"") + c.given + "\" max " + std::to_string(c.max_length) + " keys " + c.keys;
}

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    TestMachine m(c.keys);
    ProgramState& s = m.State();
    s.ScreenFg = 0;
    s.ScreenBg = 3;
    s.StageResult = 9;
    s.PromptRow = kRow;
    s.PromptCol = kCol;
    Locate(m.console, kRow, kCol);
    std::string text = c.given;
    const bool returned = RunWidget([&] { EditLine(s, text, c.max_length); });
    SCOPED_TRACE(Describe(c));
    EXPECT_EQ(m.Text(kRow, kCol, c.max_length), c.field);
    EXPECT_EQ(m.keyboard.KeysLeft(), c.keys_left);
    if (c.result == kStillWaiting) {
      EXPECT_FALSE(returned);
      EXPECT_EQ(m.console.CursorRow(), kRow);
      EXPECT_EQ(m.console.CursorCol(), kCol + c.pos - 1);
      EXPECT_TRUE(m.console.CursorShown());
      EXPECT_EQ(m.console.Attribute(), 0x30);
    } else {
      ASSERT_TRUE(returned);
      EXPECT_EQ(s.StageResult, c.result);
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(m.console.Attribute(), 0x07);
      EXPECT_FALSE(m.console.CursorShown());
      EXPECT_EQ(m.console.CursorFirstLine(), 6);
      EXPECT_EQ(m.console.CursorLastLine(), 7);
    }
  }
}

TEST(EditLine, ShowsTheTextInTheFieldAndEndsWithTheKeysThatEndIt) {
  RunCases({
      {"Disk 1", 18, "", kStillWaiting, "", "Disk 1            ", 1},
      {"Disk 1", 18, "<Enter>", 0, "Disk 1", "Disk 1            ", 0},
      {"Disk 1", 18, "<Tab>", 0, "Disk 1", "Disk 1            ", 0},
      {"Disk 1", 18, "<Down>", 0, "Disk 1", "Disk 1            ", 0},
      {"Disk 1", 18, "<Up>", 1, "Disk 1", "Disk 1            ", 0},
      {"Disk 1", 18, "<S-Tab>", 1, "Disk 1", "Disk 1            ", 0},
      {"Disk 1", 18, "<Left>", 1, "Disk 1", "Disk 1            ", 0},
      {"Disk 1", 18, "<Right><Left><Left>", 1, "Disk 1", "Disk 1            ", 0},
      // Esc keeps what was typed: it does not undo.
      {"Disk 1", 18, "Tape<Esc>", 2, "Tape 1", "Tape 1            ", 0},
      {"", 6, "<Enter>", 0, "", "      ", 0},
  });
}

TEST(EditLine, CursorKeysMoveAndMovingPastTheFieldEndsTheEntry) {
  std::string keys17;
  for (int i = 0; i < 17; ++i) keys17 += "<Right>";
  RunCases({
      {"ABCDEF", 18, keys17.c_str(), kStillWaiting, "", "ABCDEF            ", 18},
      {"ABCDEF", 18, (keys17 + "<Right>").c_str(), 0, "ABCDEF", "ABCDEF            ", 0},
      {"ABCDEF", 18, "<End>", kStillWaiting, "", "ABCDEF            ", 7},
      {"ABCDEFGHIJKLMNOPQR", 18, "<End><Enter>", 0, "ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOPQR", 0, 1},
      {"ABCDEF", 18, "<End><Left><Home>X<Enter>", 0, "XBCDEF", "XBCDEF            ", 0},
      // Right over the end: the skipped places become blanks of the text.
      {"AB", 6, "<Right><Right><Right>X<Enter>", 0, "AB X", "AB X  ", 0},
      // Keys of no meaning to the editor: a control code, an untrapped F-key.
      {"AB", 6, "<Right>\u263A<F3>", kStillWaiting, "", "AB    ", 2},
  });
}

TEST(EditLine, TypingOverwritesAndAFullFieldEndsTheEntry) {
  RunCases({
      {"ABCD", 6, "<Right>x", kStillWaiting, "", "AxCD  ", 3},
      {"", 6, "ABCDE", kStillWaiting, "", "ABCDE ", 6},
      {"", 6, "ABCDEF", 0, "ABCDEF", "ABCDEF", 0},
      {"", 6, "ABCDEFG", 0, "ABCDEF", "ABCDEF", 0, 1},
      // Overwriting the last character of a full field with the cursor
      // after it: the field is full, the entry ends.
      {"ABCDEF", 6, "<Right><Right><Right><Right><Right>Z", 0, "ABCDEZ", "ABCDEZ", 0},
      // Code page 437 characters above 127 are typed like any other.
      {"", 6, "\u00E9t\u00E9<Enter>", 0, "\x82t\x82", "\x82t\x82   ", 0},
  });
}

TEST(EditLine, InsertModeShiftsTheRestAndEndsWhenTheFieldFills) {
  RunCases({
      {"ABCD", 8, "<Right><Ins>XY", kStillWaiting, "", "AXYBCD  ", 4},
      // The character that makes the text full ends the entry, even mid-field.
      {"ABCDE", 6, "<Right><Right><Ins>X", 0, "ABXCDE", "ABXCDE", 0},
      {"ABCDE", 6, "<Right><Right><Ins>XY", 0, "ABXCDE", "ABXCDE", 0, 1},
      // Ins after the end of the text or on a full field does nothing.
      {"ABC", 6, "<End><Ins>X<Home>Y", kStillWaiting, "", "YBCX  ", 2},
      {"ABCDEF", 6, "<Ins>X", kStillWaiting, "", "XBCDEF", 2},
      // Ins again leaves insert mode.
      {"ABCD", 8, "<Ins>X<Ins>Y", kStillWaiting, "", "XYBCD   ", 3},
      // Passing the end of the text leaves insert mode for good.
      {"AB", 6, "<Right><Ins><Right>X<Left><Left>Y", kStillWaiting, "", "AYX   ", 3},
  });
}

TEST(EditLine, DeletingKeys) {
  RunCases({
      {"ABCDEF", 18, "<Right><Del><Enter>", 0, "ACDEF", "ACDEF             ", 0},
      {"AB", 6, "<End><Del><Enter>", 0, "AB", "AB    ", 0},
      {"ABCD", 6, "<Right><Right><BS>", kStillWaiting, "", "ACD   ", 2},
      {"ABCD", 6, "<BS>", kStillWaiting, "", "ABCD  ", 1},
      {"ABCD", 6, "<End><BS><BS><Enter>", 0, "AB", "AB    ", 0},
      {"ABCDEF", 18, "<Right><Right><C-End>", kStillWaiting, "", "AB                ", 3},
      {"ABCDEF", 18, "<Right><Right><C-End><Right><Right>X<Enter>", 0, "AB  X", "AB  X             ", 0},
      {"ABCDEF", 18, "<End><C-End><Enter>", 0, "ABCDEF", "ABCDEF            ", 0},
  });
}

TEST(EditLine, WordKeys) {
  RunCases({
      {"AB CD", 18, "<C-Right>", kStillWaiting, "", "AB CD             ", 4},
      // Inside the last word, and on trailing blanks, nothing moves.
      {"AB CD", 18, "<Right><Right><Right><Right><C-Right>", kStillWaiting, "", "AB CD             ", 5},
      {"AB  ", 18, "<C-Right>", kStillWaiting, "", "AB                ", 1},
      {"AB  CD EF", 18, "<C-Right><C-Right>", kStillWaiting, "", "AB  CD EF         ", 8},
      {"ABC DEF", 18, "<Right><Right><C-Left>", kStillWaiting, "", "ABC DEF           ", 1},
      {"ABC DEF", 18, "<End><C-Left>", kStillWaiting, "", "ABC DEF           ", 5},
      {"ABC DEF", 18, "<End><C-Left><C-Left>", kStillWaiting, "", "ABC DEF           ", 1},
      {"ABC DEF", 18, "<C-Left>", kStillWaiting, "", "ABC DEF           ", 1},
  });
}

TEST(EditLine, ClearAndRestore) {
  RunCases({
      {"ABC", 6, "<Right><A-C>", kStillWaiting, "", "      ", 1},
      {"ABC", 6, "<A-C><Enter>", 0, "", "      ", 0},
      // Alt-R brings back the text given to the editor, not the one before Alt-C.
      {"ABC", 6, "X<A-C>QQ<A-R>", kStillWaiting, "", "ABC   ", 1},
      {"ABC", 6, "XY<Right><A-R><Enter>", 0, "ABC", "ABC   ", 0},
      // Insert mode ends with Alt-C.
      {"ABCD", 8, "<Right><Ins><A-C>XY", kStillWaiting, "", "XY      ", 3},
  });
}

TEST(EditLine, ATextLongerThanTheFieldComesBackAtOnce) {
  TestMachine m("<Enter>");
  ProgramState& s = m.State();
  s.ScreenFg = 0;
  s.ScreenBg = 3;
  s.StageResult = 2;
  Locate(m.console, kRow, kCol);
  SetColour(m.console, 4, 1);
  std::string text = "ABCDEFGHIJKLMNOPQRST";
  EditLine(s, text, 18);
  EXPECT_EQ(text, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(s.StageResult, 0);
  EXPECT_EQ(m.Text(kRow, kCol, 20), std::string(20, ' '));
  EXPECT_EQ(m.keyboard.KeysLeft(), 1u);
  EXPECT_EQ(m.console.CursorCol(), kCol);
  EXPECT_EQ(m.console.Attribute(), 0x30);  // the field colours, set before the test
}

TEST(EditLine, FieldColoursAndCursorShapes) {
  for (const bool mono : {false, true}) {
    testing::MachineOptions options = TestMachine::WithKeys("<Right><Ins>");
    options.mono = mono;
    TestMachine m(std::move(options));
    ProgramState& s = m.State();
    s.ScreenFg = 0;
    s.ScreenBg = 0;  // both 0: the editor writes 7 on 0, never black on black
    Locate(m.console, kRow, kCol);
    std::string text = "ABC";
    EXPECT_FALSE(RunWidget([&] { EditLine(s, text, 6); }));
    EXPECT_EQ(s.ScreenFg, 7);
    EXPECT_EQ(m.AttributeAt(kRow, kCol), 0x07);
    EXPECT_EQ(m.AttributeAt(kRow, kCol + 5), 0x07);
    EXPECT_EQ(m.console.CursorFirstLine(), 0) << "mono " << mono;
    EXPECT_EQ(m.console.CursorLastLine(), mono ? 13 : 7);
  }
  testing::MachineOptions options = TestMachine::WithKeys("<Right><Ins><Enter>");
  options.mono = true;
  TestMachine m(std::move(options));
  Locate(m.console, kRow, kCol);
  std::string text = "ABC";
  EditLine(m.State(), text, 6);
  EXPECT_EQ(m.console.CursorFirstLine(), 12);
  EXPECT_EQ(m.console.CursorLastLine(), 13);
}

TEST(EditLine, TheInsertShapeLastsAsLongAsInsertMode) {
  const std::pair<const char*, int> cases[] = {
      {"<Right><Ins>", 0},      {"<Right><Ins><Ins>", 6}, {"<Right><Ins><End>", 6},
      {"<Right><Ins><A-C>", 6}, {"<Right><Ins><A-R>", 6}, {"<Right><Ins><Left>", 0},
  };
  for (const auto& [keys, first_line] : cases) {
    TestMachine m(keys);
    Locate(m.console, kRow, kCol);
    std::string text = "ABC";
    EXPECT_FALSE(RunWidget([&] { EditLine(m.State(), text, 6); }));
    EXPECT_EQ(m.console.CursorFirstLine(), first_line) << keys;
    EXPECT_EQ(m.console.CursorLastLine(), 7) << keys;
  }
}

TEST(EditLine, AfterAFunctionKeyTheCursorIsBackAtItsPlaceInTheField) {
  // The handler leaves the cursor on the field's first column and its own
  // colour; the next key must still act where the field's cursor is.
  TestMachine m("<Right><Right><F5>X<F5><dump><End><F5>YZ<Enter>");
  ProgramState& s = m.State();
  testing::BindStatusWord(s, 5);
  const int runs_before = testing::StatusWordRuns();
  s.ScreenFg = 0;
  s.ScreenBg = 3;
  s.PromptRow = kRow;
  s.PromptCol = kCol;
  Locate(m.console, kRow, kCol);
  std::string text = "ABCDEF";
  EditLine(s, text, 18);
  EXPECT_EQ(testing::StatusWordRuns() - runs_before, 3);
  EXPECT_EQ(m.Text(24, 10, 9), "Sound On ");
  EXPECT_EQ(text, "ABXDEFYZ");
  EXPECT_EQ(m.Text(kRow, kCol, 18), "ABXDEFYZ          ");
  for (int col = kCol; col < kCol + 18; ++col) EXPECT_EQ(m.AttributeAt(kRow, col), 0x30);
  // While it waited after the handler, the cursor stood on the 4th place.
  ASSERT_EQ(m.dumps.size(), 1u);
  EXPECT_EQ(m.dumps[0].substr(0, m.dumps[0].find('\n')),
            "=== screen 0 cursor 5 " + std::to_string(kCol + 3) + " shown");
}

}  // namespace
}  // namespace zeb
