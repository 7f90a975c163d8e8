#include "screen/prompts.h"

#include <gtest/gtest.h>

#include "screen/text_screen.h"
#include "support/test_machine.h"
#include "support/widget_run.h"

namespace zeb {
namespace {

using testing::RunWidget;
using testing::TestMachine;

constexpr int kRow = 16;
constexpr int kCol = 40;
constexpr int kStillWaiting = -1;

/// A machine with a prompt's colours (0 on 3) and the cursor on the field,
/// PromptRow and PromptCol set as the callers set them.
ProgramState& PromptState(TestMachine& m) {
  ProgramState& s = m.State();
  s.ScreenFg = 0;
  s.ScreenBg = 3;
  s.StageResult = 9;
  s.PromptRow = kRow;
  s.PromptCol = kCol;
  Locate(m.console, kRow, kCol);
  return s;
}

void ExpectEnded(const TestMachine& m) {
  EXPECT_EQ(m.console.Attribute(), 0x07);
  EXPECT_FALSE(m.console.CursorShown());
}

TEST(AskYesNo, KeysAndResults) {
  struct Case {
    const char* answer;
    const char* keys;
    int result;
    const char* stored;
    const char* shown;
    size_t keys_left = 0;
  };
  const Case cases[] = {
      {"N", "y", 0, "Y", "Y"},
      {"N", "Y", 0, "Y", "Y"},
      {"Y", "n<Enter>", 0, "N", "N", 1},
      {"Y", "N", 0, "N", "N"},
      {"N", "<Enter>", 0, "N", "N"},
      {"N", "<Tab>", 0, "N", "N"},
      {"N", "<Right>", 0, "N", "N"},
      {"N", "<Down>", 0, "N", "N"},
      {"Y", "<Left>", 1, "Y", "Y"},
      {"Y", "<Up>", 1, "Y", "Y"},
      {"Y", "<S-Tab>", 1, "Y", "Y"},
      {"Y", "<Esc>", 2, "Y", "Y"},
      {"", "<Enter>", 0, "", " "},
      {"", "n", 0, "N", "N"},
      // Other letters, digits, the Home key and untrapped F-keys are ignored.
      {"N", "xq5<Home><F3><Enter>", 0, "N", "N"},
      {"N", "x", kStillWaiting, "N", "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer \"") + c.answer + "\" keys " + c.keys);
    TestMachine m(c.keys);
    Show(m.console, kRow, kCol + 1, "*");
    ProgramState& s = PromptState(m);
    std::string answer = c.answer;
    const bool returned = RunWidget([&] { AskYesNo(s, answer); });
    EXPECT_EQ(m.Text(kRow, kCol, 2), std::string(c.shown) + "*");
    EXPECT_EQ(m.AttributeAt(kRow, kCol), 0x30);
    EXPECT_EQ(m.keyboard.KeysLeft(), c.keys_left);
    if (c.result == kStillWaiting) {
      EXPECT_FALSE(returned);
      EXPECT_EQ(m.console.CursorCol(), kCol);
      EXPECT_TRUE(m.console.CursorShown());
      continue;
    }
    ASSERT_TRUE(returned);
    EXPECT_EQ(s.StageResult, c.result);
    EXPECT_EQ(answer, c.stored);
    ExpectEnded(m);
  }
}

TEST(AskYesNo, AFunctionKeyWhileItWaitsLeavesTheCursorInTheAnswerField) {
  TestMachine m("<F5><dump>y");
  ProgramState& s = PromptState(m);
  testing::BindStatusWord(s, 5);
  std::string answer = "N";
  AskYesNo(s, answer);
  EXPECT_EQ(m.Text(24, 10, 9), "Sound On ");
  EXPECT_EQ(answer, "Y");
  EXPECT_EQ(m.Text(kRow, kCol, 1), "Y");
  EXPECT_EQ(m.AttributeAt(kRow, kCol), 0x30);  // the prompt's colours, not the handler's
  ASSERT_EQ(m.dumps.size(), 1u);
  EXPECT_EQ(m.dumps[0].substr(0, m.dumps[0].find('\n')), "=== screen 0 cursor 16 40 shown");
}

/// One number entry: value and width given, keys typed; afterwards the
/// value and result returned, or (kStillWaiting) the field and cursor.
struct NumberCase {
  double value;
  int width;
  const char* keys;
  int result;
  double returned;
  const char* field;
  int pos;  // field position of the cursor while still waiting
  size_t keys_left = 0;
};

void RunNumberCases(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value) + " width " + std::to_string(c.width) + " keys " +
                 c.keys);
    TestMachine m(c.keys);
    ProgramState& s = PromptState(m);
    double value = c.value;
    const bool returned = RunWidget([&] { EditNumber(s, value, c.width); });
    EXPECT_EQ(m.Text(kRow, kCol, c.width), c.field);
    EXPECT_EQ(m.keyboard.KeysLeft(), c.keys_left);
    if (c.result == kStillWaiting) {
      EXPECT_FALSE(returned);
      EXPECT_EQ(m.console.CursorRow(), kRow);
      EXPECT_EQ(m.console.CursorCol(), kCol + c.pos - 1);
      EXPECT_TRUE(m.console.CursorShown());
      EXPECT_EQ(m.console.Attribute(), 0x30);
      continue;
    }
    ASSERT_TRUE(returned);
    EXPECT_EQ(s.StageResult, c.result);
    EXPECT_EQ(value, c.returned);
    ExpectEnded(m);
  }
}

TEST(EditNumber, FreshEntryShiftsDigitsInFromTheRight) {
  RunNumberCases({
      {0, 2, "", kStillWaiting, 0, "  ", 2},
      {0, 2, "5", kStillWaiting, 0, " 5", 2},
      {0, 2, "53", 0, 53, "53", 0},
      {0, 2, "53<Enter>", 0, 53, "53", 0, 1},
      {0, 2, "5<Enter>", 0, 5, " 5", 0},
      {0, 3, "12", kStillWaiting, 0, " 12", 3},
      {0, 3, "123", 0, 123, "123", 0},
      {0, 1, "7", 0, 7, "7", 0},
      {0.5, 2, "", kStillWaiting, 0, "  ", 2},
      // A minus shifts in like a digit.
      {0, 2, "-5", 0, -5, "-5", 0},
      // Backspace leaves fresh mode: the next digit overwrites.
      {0, 2, "5<BS>3<Enter>", 0, 35, "35", 0},
      // Letters, symbols and the decimal point are ignored.
      {0, 2, "a.+5<Enter>", 0, 5, " 5", 0},
  });
}

TEST(EditNumber, AShownNumberIsOverwritten) {
  RunNumberCases({
      {5, 2, "", kStillWaiting, 0, " 5", 2},
      {5, 2, "7", 0, 7, " 7", 0},
      {5, 2, "<Left>12", 0, 12, "12", 0},
      {12, 2, "", kStillWaiting, 0, "12", 1},
      {12, 2, "<Left>", kStillWaiting, 0, "12", 1},
      {12, 2, "<Right><Right>", 0, 12, "12", 0},
      {12, 2, "<Right>7", 0, 17, "17", 0},
      // The fraction is cut off, not rounded.
      {7.9, 2, "<Enter>", 0, 7, " 7", 0},
      {-5, 2, "", kStillWaiting, 0, "-5", 2},
      {-5, 2, "<Enter>", 0, -5, "-5", 0},
      // Left stays on a blank.
      {5, 3, "<Left><Left>", kStillWaiting, 0, "  5", 2},
  });
}

TEST(EditNumber, MinusBlankAndDelete) {
  RunNumberCases({
      // On the blank before a single digit a minus makes it negative.
      {5, 2, "<Left>-", kStillWaiting, 0, "-5", 2},
      {5, 2, "<Left>-<Enter>", 0, -5, "-5", 0},
      // After a digit it is ignored; in the first place it always goes.
      {12, 2, "<Right>-", kStillWaiting, 0, "12", 2},
      {12, 2, "-<Enter>", 0, -2, "-2", 0},
      {12, 3, "-<Enter>", 0, -2, " -2", 0},
      // Out of fresh mode it overwrites the last place: a lone minus, read as 0.
      {0, 2, "<Left>-", 0, 0, " -", 0},
      // Not a second one: " -5" with the cursor on the 5 after a blank.
      {5, 3, "<Left>-<Left>-", kStillWaiting, 0, " -5", 2},
      // Blank and Del clear the place under the cursor after a blank.
      {12, 2, "<Del><Enter>", 0, 2, " 2", 0},
      {12, 2, " <Enter>", 0, 2, " 2", 0},
      {12, 2, "<Right><Del>", kStillWaiting, 0, "12", 2},
      {0, 2, "-<Enter>", 0, 0, " -", 0},
      // A blank on the last place of a blank field moves past it: the end.
      {0, 2, " ", 0, 0, "  ", 0},
  });
}

TEST(EditNumber, EndingKeysAndClear) {
  RunNumberCases({
      {5, 2, "<Tab>", 0, 5, " 5", 0},
      {5, 2, "<Down>", 0, 5, " 5", 0},
      {5, 2, "<Up>", 1, 5, " 5", 0},
      {5, 2, "<S-Tab>", 1, 5, " 5", 0},
      {5, 2, "<Esc>", 2, 5, " 5", 0},
      // What was entered is returned whatever the result.
      {0, 2, "4<Esc>", 2, 4, " 4", 0},
      {0, 2, "4<Up>", 1, 4, " 4", 0},
      {12, 2, "<A-C>", kStillWaiting, 0, "  ", 2},
      {12, 2, "<A-C><Esc>", 2, 0, "  ", 0},
      {12, 2, "<Right><A-C>93", 0, 93, "93", 0},
      {-5, 2, "<A-C><Enter>", 0, 0, "  ", 0},
  });
}

TEST(EditNumber, AfterAFunctionKeyTheNextDigitLandsInItsPlace) {
  // The handler puts the cursor on the field's first column; the next digit
  // must still go to the last place, as the field expects.
  TestMachine m("<F5><dump>5<F5>3");
  ProgramState& s = PromptState(m);
  testing::BindStatusWord(s, 5);
  double value = 0;
  EditNumber(s, value, 2);
  EXPECT_EQ(value, 53);
  EXPECT_EQ(m.Text(kRow, kCol, 2), "53");
  EXPECT_EQ(m.AttributeAt(kRow, kCol), 0x30);
  EXPECT_EQ(m.AttributeAt(kRow, kCol + 1), 0x30);
  EXPECT_EQ(m.Text(24, 10, 9), "Sound On ");
  ASSERT_EQ(m.dumps.size(), 1u);
  EXPECT_EQ(m.dumps[0].substr(0, m.dumps[0].find('\n')), "=== screen 0 cursor 16 41 shown");
}

TEST(Prompts, BlackOnBlackBecomesWhiteOnBlack) {
  TestMachine m("<Enter><Enter>");
  ProgramState& s = m.State();
  Locate(m.console, kRow, kCol);
  std::string answer = "Y";
  AskYesNo(s, answer);
  EXPECT_EQ(s.ScreenFg, 7);
  EXPECT_EQ(m.AttributeAt(kRow, kCol), 0x07);
  s.ScreenFg = 0;
  Locate(m.console, kRow, kCol + 5);
  double value = 42;
  EditNumber(s, value, 2);
  EXPECT_EQ(s.ScreenFg, 7);
  EXPECT_EQ(m.AttributeAt(kRow, kCol + 5), 0x07);
  EXPECT_EQ(value, 42);
}

}  // namespace
}  // namespace zeb
