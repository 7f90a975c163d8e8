#include "control/logo_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::TestMachine;
using testing::TraceLines;

const std::string kCheck(LogoCheckLine);
// The quotes keep the blanks at the start of the check line; an unquoted item loses its leading
// blanks and no longer matches.
const std::string kQuotedCheck = "\"" + kCheck + "\"\r\n";

// Items 1-20 as plain lines "Line n".
std::string Lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

// A logo file of these contents in the folder; its path.
std::string WriteLogo(const testing::TempFolder& folder, const std::string& contents) {
  static int counter = 0;
  const std::string path = folder / ("logo-" + std::to_string(++counter) + ".txt");
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

// The field end tells something only when ended is true; otherwise it keeps its default value.
struct LogoRun {
  bool ended = false;
  ProgramEnd end;
};

// A ProgramEnd is stored and not passed on, so the caller can still examine the screen, trace and
// state of m.
LogoRun ReadLogo(TestMachine& m) {
  LogoRun run;
  try {
    ReadLogoFile(m.StartedState());
  } catch (const ProgramEnd& end) {
    run.ended = true;
    run.end = end;
  }
  return run;
}

TestMachine WithLogo(const std::string& path) {
  MachineOptions options;
  options.logo_path = path;
  return TestMachine(std::move(options));
}

TEST(LogoFile, TheCheckLineIs41CharactersCentredBetweenBlanks) {
  ASSERT_EQ(LogoCheckLine.size(), 41u);
  const size_t lead = LogoCheckLine.find_first_not_of(' ');
  // With the last non-blank at index 39, for instance, this gives 41 - 1 - 39 = 1 trailing blank.
  const size_t trail = LogoCheckLine.size() - 1 - LogoCheckLine.find_last_not_of(' ');
  EXPECT_GE(lead, 1u);
  EXPECT_EQ(lead, trail);
}

TEST(LogoFile, TheLogoFileThatComesWithTheProgramPassesAndFitsTheLabel) {
  TestMachine m = WithLogo(std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT");
  const LogoRun run = ReadLogo(m);
  ASSERT_FALSE(run.ended) << run.end.message;
  const ProgramState& s = m.State();
  EXPECT_EQ(s.LogoLine[21], kCheck);
  int logo_lines = 0;
  for (int i = 1; i <= 18; ++i) {
    EXPECT_LE(s.LogoLine[i].size(), 42u) << "logo line " << i;
    // The bool adds 1 for a line with text and 0 for an empty one.
    logo_lines += !s.LogoLine[i].empty();
  }
  EXPECT_GE(logo_lines, 9);
  EXPECT_FALSE(s.LogoLine[1].empty());
  EXPECT_FALSE(s.LogoLine[22].empty());
}

TEST(LogoFile, AMissingOrAlteredFileEndsTheProgramWithItsMessage) {
  const testing::TempFolder folder;
  struct Case {
    const char* what;
    std::string contents;  // empty: no file at all
    std::string_view message;
  };
  const std::vector<Case> cases = {
      {"no file", "", kLogoMissingMessage},
      {"one trailing blank more", Lines(1, 20) + "\"" + kCheck + " \"\r\n" + "End\r\n", kLogoAlteredMessage},
      {"check line unquoted", Lines(1, 20) + kCheck + "\r\n", kLogoAlteredMessage},
      {"20 items", Lines(1, 20), kLogoAlteredMessage},
      {"an empty line shifts the check line to item 22", Lines(1, 19) + "\r\n" + Lines(20, 20) + kQuotedCheck,
       kLogoAlteredMessage},
      {"an empty file", std::string("\x1A"), kLogoAlteredMessage},
  };
  for (const Case& c : cases) {
    TestMachine m = WithLogo(c.contents.empty() ? "" : WriteLogo(folder, c.contents));
    const LogoRun run = ReadLogo(m);
    ASSERT_TRUE(run.ended) << c.what;
    EXPECT_EQ(run.end.status, 1) << c.what;
    // Standard error gets the message without its framing blanks.
    EXPECT_EQ(" " + run.end.message + " ", c.message) << c.what;
    EXPECT_EQ(m.Text(12, 20, static_cast<int>(c.message.size())), c.message) << c.what;
    EXPECT_EQ(m.AttributeAt(12, 20), 0xCF) << c.what;  // blinking bright white on red
    EXPECT_EQ(m.console.CursorRow(), 13) << c.what;    // the message ended its line
    EXPECT_EQ(m.console.CursorCol(), 1) << c.what;
    const auto trace = TraceLines(m);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "wait 3"), trace.end()) << c.what;
  }
}

TEST(LogoFile, ItemsFollowTheFieldRules) {
  const testing::TempFolder folder;
  const std::string contents =
      "\"   Indented, with a comma\"\r\n"
      "   Unquoted, loses its blanks\r\n"  // two items: up to the comma, then the rest
      "\r\n"                               // an empty line is an empty item
      "Trailing blanks stay   \r\n" +
      Lines(6, 20) + kQuotedCheck;  // 21 items: no item 22
  TestMachine m = WithLogo(WriteLogo(folder, contents));
  const LogoRun run = ReadLogo(m);
  ASSERT_FALSE(run.ended) << run.end.message;
  const ProgramState& s = m.State();
  EXPECT_EQ(s.LogoLine[1], "   Indented, with a comma");
  EXPECT_EQ(s.LogoLine[2], "Unquoted");
  EXPECT_EQ(s.LogoLine[3], "loses its blanks");  // its leading blank skipped too
  EXPECT_EQ(s.LogoLine[4], "");
  EXPECT_EQ(s.LogoLine[5], "Trailing blanks stay   ");
  EXPECT_EQ(s.LogoLine[6], "Line 6");
  EXPECT_EQ(s.LogoLine[21], kCheck);
  EXPECT_EQ(s.LogoLine[22], "");
  EXPECT_EQ(s.LastError, 62);  // the read of item 22 failed and was absorbed
}

// Only an item longer than 255 characters is cut: a logo line of exactly
// 255 takes its line end, and the check line stays item 21.
TEST(LogoFile, ALineOf255CharactersIsOneItem) {
  const testing::TempFolder folder;
  TestMachine m = WithLogo(WriteLogo(folder, std::string(255, 'L') + "\r\n" + Lines(2, 20) + kQuotedCheck));
  const LogoRun run = ReadLogo(m);
  ASSERT_FALSE(run.ended) << run.end.message;
  EXPECT_EQ(m.State().LogoLine[1], std::string(255, 'L'));
  EXPECT_EQ(m.State().LogoLine[2], "Line 2");
}

// A logo file that cannot be used ends the program, and a batch, with status
// 1: the DOS screen's message, then the file looked at and what was wrong
// with it, on standard error.
TEST(LogoFile, TheProgramEndsWithStatus1AndTheMessageOnStandardError) {
  const testing::TempFolder folder;
  const std::string altered = WriteLogo(folder, Lines(1, 20) + "\" altered \"\r\n");
  const std::string missing = "/nonexistent/MYLOGO.TXT";
  const std::string sample = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
  struct Case {
    std::string logo;
    std::string message;
    std::string account;
  };
  for (const Case& c : {
           Case{missing, "File MYLOGO.TXT is missing or has been changed",
                "the logo file " + missing + ": No such file or directory"},
           Case{folder.Path(), "File MYLOGO.TXT is missing or has been changed",
                "the logo file " + folder.Path() + " is not a file"},
           Case{altered, "File MYLOGO.TXT has been altered CANNOT proceed",
                "the logo file " + altered + ": its 21st item is not the check line \"" +
                    std::string(kCheck) + "\""},
       }) {
    const std::string said = "zeb: " + c.message + "\nzeb: " + c.account + "\n";
    const auto run = testing::RunHeadlessZeb("", {"--logo=" + c.logo});
    EXPECT_EQ(run.status, 1) << c.logo;
    EXPECT_EQ(run.err, said);
    EXPECT_NE(run.trace.find("wait 3\nexit 1\n"), std::string::npos) << run.trace;
    const auto batch = testing::RunZeb({"batch", "--stock=1", "--kind=1", "--logo=" + c.logo, sample});
    EXPECT_EQ(batch.status, 1) << c.logo;
    EXPECT_EQ(batch.err, said);
  }
}

}  // namespace
}  // namespace zeb
