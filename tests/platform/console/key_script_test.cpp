/*
 * Checks how key script text becomes steps and when a headless keyboard hands those steps over.
 * The keyboard tests parse a script with MustParse, give the steps to a HeadlessKeyboard, and then
 * play the program's part by mixing ReadKey with WaitForInput. A wait brings the next key, and a
 * wait after the script has run out throws ProgramEnd. Dump steps call the function passed as the
 * second argument.
 */
#include "platform/console/headless/key_script.h"

#include <gtest/gtest.h>

#include "platform/console/headless/headless_keyboard.h"
#include "platform/platform.h"

namespace zeb {
namespace {

// A parse failure is recorded but does not stop the calling test, which goes on with whatever
// steps were filled in.
std::vector<ScriptStep> MustParse(const std::string& text) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(text, steps, error)) << error;
  return steps;
}

TEST(KeyScript, KeysAndDirectives) {
  // The line break makes no step, but the trailing space is a key. <busy 2> makes no step either:
  // it sets busy_reads on the Esc after it, so the script gives 11 steps.
  const auto steps = MustParse("a<Enter>\n<F10><lt>é<busy 2><Esc><dump><S-Tab><A-C><C-End> ");
  const std::vector<std::pair<ScriptStep::Kind, KeyCode>> expected = {
      {ScriptStep::Kind::kKey, 'a'},          {ScriptStep::Kind::kKey, kKeyEnter},
      {ScriptStep::Kind::kKey, FunctionKey(10)}, {ScriptStep::Kind::kKey, '<'},
      {ScriptStep::Kind::kKey, 130},          {ScriptStep::Kind::kKey, kKeyEsc},
      {ScriptStep::Kind::kDump, kNoKey},      {ScriptStep::Kind::kKey, kKeyShiftTab},
      {ScriptStep::Kind::kKey, kKeyAltC},     {ScriptStep::Kind::kKey, kKeyCtrlEnd},
      {ScriptStep::Kind::kKey, ' '}};
  // Must be an ASSERT: the loop and the fixed indices below would read past the end of a shorter
  // vector.
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].kind, expected[i].first) << "step " << i;
    EXPECT_EQ(steps[i].key, expected[i].second) << "step " << i;
  }
  EXPECT_EQ(steps[5].busy_reads, 2);
  // Step 4 is the é, which has no <busy> before it; -1 marks such a key.
  EXPECT_EQ(steps[4].busy_reads, -1);
}

TEST(KeyScript, ErrorsNameTheLine) {
  // In order: an unknown key name, a count that is no number, a negative count, a <busy> with no
  // key after it, a character outside the code page, and an unclosed bracket.
  const char* bad[] = {"ab\n<Nope>", "<busy x><Esc>", "<busy -1><Esc>", "x<busy 1>", "€", "<Enter"};
  for (const char* text : bad) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(text, steps, error)) << "With script: " << text;
    EXPECT_NE(error.find("line"), std::string::npos) << error;
  }
}

TEST(KeyScript, AnOpenAngleBracketDoesNotReachIntoTheNextLine) {
  std::vector<ScriptStep> steps;
  std::string error;
  // If the search for '>' crossed the line break, it would find the one that closes <Esc>, and the
  // name quoted in the error could span two lines.
  EXPECT_FALSE(ParseKeyScript("a<Enter\n<Esc>", steps, error));
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "the message is one line: " << error;
}

TEST(HeadlessKeyboard, KeysArriveOnlyWhenTheProgramWaits) {
  HeadlessKeyboard keyboard(MustParse("ab"), nullptr);
  EXPECT_EQ(keyboard.ReadKey(), kNoKey);
  EXPECT_EQ(keyboard.ReadKey(), kNoKey);
  keyboard.WaitForInput();
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.ReadKey(), 'a');
  keyboard.WaitForInput();
  EXPECT_EQ(keyboard.ReadKey(), 'b');
  EXPECT_THROW(keyboard.WaitForInput(), ProgramEnd);
}

TEST(HeadlessKeyboard, BusyKeyArrivesAtTheNthPlusFirstEmptyRead) {
  HeadlessKeyboard keyboard(MustParse("x<busy 1><Esc>"), nullptr);
  keyboard.WaitForInput();
  EXPECT_EQ(keyboard.ReadKey(), 'x');
  // The read that returned 'x' does not count as empty, so <busy 1> lets this one fail and
  // delivers Esc at the next, with no wait between.
  EXPECT_EQ(keyboard.ReadKey(), kNoKey);   // first empty read
  EXPECT_EQ(keyboard.ReadKey(), kKeyEsc);  // second
}

TEST(HeadlessKeyboard, BusyKeyArrivesAtAnEarlierWait) {
  HeadlessKeyboard keyboard(MustParse("<busy 5><Esc>"), nullptr);
  EXPECT_EQ(keyboard.ReadKey(), kNoKey);
  // Only one of the five empty reads has happened; the wait delivers the key anyway.
  keyboard.WaitForInput();
  EXPECT_EQ(keyboard.ReadKey(), kKeyEsc);
}

TEST(HeadlessKeyboard, TrappedFunctionKeysBypassTheBuffer) {
  HeadlessKeyboard keyboard(MustParse("<F5><F6>"), nullptr);
  keyboard.SetTrap(5, true);
  keyboard.WaitForInput();
  EXPECT_FALSE(keyboard.KeyWaiting());
  EXPECT_EQ(keyboard.TakeTrappedKey(), 5);
  // Taking a trapped key clears it, and 0 means none is pending.
  EXPECT_EQ(keyboard.TakeTrappedKey(), 0);
  keyboard.WaitForInput();
  EXPECT_EQ(keyboard.ReadKey(), FunctionKey(6));
}

TEST(HeadlessKeyboard, DumpsAreTakenAtTheNextWait) {
  int dumps = 0;
  HeadlessKeyboard keyboard(MustParse("<dump>a<dump><dump>"), [&] { ++dumps; });
  EXPECT_EQ(keyboard.ReadKey(), kNoKey);
  EXPECT_EQ(dumps, 0);
  keyboard.WaitForInput();
  EXPECT_EQ(dumps, 1);
  // The two trailing dumps are taken before the script ends, which brings the count from 1 to 3.
  EXPECT_THROW(keyboard.WaitForInput(), ProgramEnd);
  EXPECT_EQ(dumps, 3);
}

// A <dump> between two keys asks for a snapshot at the next wait; it must
// not hold back a busy key that comes after it.
TEST(HeadlessKeyboard, ADumpBeforeABusyKeyDoesNotHoldTheKeyBack) {
  int dumps = 0;
  HeadlessKeyboard keyboard(MustParse("x<dump><busy 1><Esc>"), [&] { ++dumps; });
  keyboard.WaitForInput();
  EXPECT_EQ(keyboard.ReadKey(), 'x');
  EXPECT_EQ(keyboard.ReadKey(), kNoKey);   // first busy read
  EXPECT_EQ(keyboard.ReadKey(), kKeyEsc);  // second: the key comes
  EXPECT_EQ(dumps, 0);                     // the program has not waited yet
  EXPECT_THROW(keyboard.WaitForInput(), ProgramEnd);
  EXPECT_EQ(dumps, 1);
}

}  // namespace
}  // namespace zeb
