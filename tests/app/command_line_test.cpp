/*
 * Checks how zeb reads its command line, first by calling the parser directly, then by running the
 * program. The parser tests go through one small helper and compare the fields and the tail left
 * in a fresh CommandLine, or the refusal and its error text. The process tests look at exit
 * statuses, the two output streams, screen dumps, the trace and files on disk. Status 2 stands for
 * a usage error throughout, and 3 for a run whose key script is used up.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <functional>

#include <fstream>

#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::RunHeadlessZeb;
using testing::RunZeb;

// The list has no program name in front, so element 0 is already an argument. An empty list gives
// a count of 0 and a data() pointer that may be null.
bool Parse(std::vector<const char*> args, CommandLine& line, std::string& error) {
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), line, error);
}

TEST(CommandLine, OptionsBothWaysAndTheTail) {
  CommandLine line;
  std::string error;
  // The bare "--" ends the options and is itself dropped: "--x" after it lands in the tail, which
  // becomes "/q7 --x b".
  ASSERT_TRUE(Parse({"--printer", "fail:io", "/q7", "--mono", "--date=1999-12-31", "--", "--x", "b"},
                    line, error))
      << error;
  EXPECT_EQ(line.printer, "fail:io");
  EXPECT_TRUE(line.mono);
  EXPECT_EQ(line.date->year, 1999);
  EXPECT_EQ(line.tail, "/q7 --x b");
}

TEST(CommandLine, EveryValueOptionTakesItsValueEitherWay) {
  struct Case {
    const char* name;
    const char* value;
    std::function<std::string(const CommandLine&)> got;
  };
  // Gives an unset field a visible value, so that label-a set to "" differs from label-a never
  // set.
  const auto text = [](const std::optional<std::string>& field) { return field.value_or("<unset>"); };
  // Several values sit at an edge: the seed is 2^64 - 1, the date a leap day, and "--dump.txt"
  // must be taken as a value though it begins like an option.
  const Case cases[] = {
      {"drive-a", "/tmp/disk a", [](const CommandLine& l) { return l.drive_a.at(0); }},
      {"drive-b", "b.img", [](const CommandLine& l) { return l.drive_b.at(0); }},
      {"label-a", "", [&](const CommandLine& l) { return text(l.label_a); }},
      {"label-b", "MY DISK", [&](const CommandLine& l) { return text(l.label_b); }},
      {"printer", "pipe:lp -o raw", [](const CommandLine& l) { return l.printer; }},
      {"sound", "none", [&](const CommandLine& l) { return text(l.sound); }},
      {"logo", "logo.txt", [&](const CommandLine& l) { return text(l.logo); }},
      {"date", "2000-02-29",
       [](const CommandLine& l) {
         return std::to_string(l.date->year) + "-" + std::to_string(l.date->month) + "-" +
                std::to_string(l.date->day);
       }},
      {"seed", "18446744073709551615", [](const CommandLine& l) { return std::to_string(*l.seed); }},
      {"keys", "keys.txt", [&](const CommandLine& l) { return text(l.keys); }},
      {"screen-dump", "--dump.txt", [&](const CommandLine& l) { return text(l.screen_dump); }},
      {"trace", "t.txt", [&](const CommandLine& l) { return text(l.trace); }},
      {"clock", "virtual", [&](const CommandLine& l) { return text(l.clock); }},
      {"sheet", "avery-5196", [](const CommandLine& l) { return l.layout.sheet; }},
      {"start-at", "7", [](const CommandLine& l) { return std::to_string(l.layout.start_at); }},
      {"offset", "1mm,-0.5mm", [](const CommandLine& l) { return l.layout.offset; }},
  };
  for (const Case& c : cases) {
    // The date getter prints its numbers without padding, so 2000-02-29 comes back as 2000-2-29.
    const std::string expected = std::string(c.name) == "date" ? "2000-2-29" : c.value;
    // Both strings must outlive the argument lists below, which hold only their c_str() pointers.
    const std::string joined = std::string("--") + c.name + "=" + c.value;
    const std::string name = std::string("--") + c.name;
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{joined.c_str(), "/a"}, std::vector<const char*>{name.c_str(), c.value, "/a"}}) {
      CommandLine line;
      std::string error;
      // Fatal on failure, because some getters dereference an optional or call at(0) on what was
      // parsed.
      ASSERT_TRUE(Parse(args, line, error)) << "With option " << args[0] << ": " << error;
      EXPECT_EQ(c.got(line), expected) << "With option " << args[0];
      // A value left unconsumed in the two-argument form would show up in front of "/a".
      EXPECT_EQ(line.tail, "/a") << "With option " << args[0];
    }
  }
}

TEST(CommandLine, TheTailIsJoinedBySingleSpacesWithoutLeadingOnes) {
  // Only leading blanks go: "a", "", "b " keeps the separator on each side of the empty argument
  // and the trailing space, giving "a  b ".
  const std::pair<std::vector<const char*>, std::string> cases[] = {
      {{"/q7bz2"}, "/q7bz2"},
      {{"  /q7", "b"}, "/q7 b"},
      {{"", "/x"}, "/x"},
      {{"a", "", "b "}, "a  b "},
      {{"--", "--mono", "-x"}, "--mono -x"},
      {{}, ""},
  };
  for (const auto& [args, tail] : cases) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(args, line, error)) << error;
    EXPECT_EQ(line.tail, tail) << "With " << args.size() << " arguments";
    EXPECT_FALSE(line.mono);
  }
}

TEST(CommandLine, BadOptionsAndValues) {
  const std::vector<std::vector<const char*>> bad = {
      {"--frobnicate"}, {"--sound=loud"}, {"--date=1994-02-30"}, {"--date=94-01-01"},
      {"--seed=x"},     {"--clock"},      {"--mono=yes"},        {"--clock=fast"},
      {"--start-at=0"}, {"--sheet="},     {"--outline=yes"}};
  for (const auto& args : bad) {
    CommandLine line;
    std::string error;
    EXPECT_FALSE(Parse(args, line, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(ZebProcess, HelpVersionAndUsageErrors) {
  const auto help = RunZeb({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--drive-a=PATH"), std::string::npos);
  const auto version = RunZeb({"--version"});
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(version.out.rfind("zeb ", 0), 0u);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--headless"}, {"--headless", "--keys=/nonexistent/keys"}, {"--printer=lpt9:"}}) {
    const auto run = RunZeb(args);
    EXPECT_EQ(run.status, 2) << args[0];
    // One newline means the message is a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // A sheet is for the targets that draw: a usage error before the program starts.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--sheet=avery-5196"}, {"--sheet=nope", "--printer=pdf:labels.pdf"}}) {
    const auto run = RunHeadlessZeb("<Enter>", args);
    EXPECT_EQ(run.status, 2) << args[0];
    // The first sheet name is known but has no drawing target; the second run has a target but an
    // unknown sheet.
    EXPECT_NE(run.err.find(args[0] == "--sheet=nope" ? "no sheet 'nope'" : "for the pdf: and png: printer targets"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(run.dump.empty()) << args[0];
  }
  const auto bad_script = RunHeadlessZeb("<Nokey>");
  EXPECT_EQ(bad_script.status, 2);
  EXPECT_NE(bad_script.err.find("line 1"), std::string::npos) << bad_script.err;
}

TEST(ZebProcess, ARunWhoseKeysRunOutEndsWithStatus3AndAFinalSnapshot) {
  const auto run = RunHeadlessZeb("<dump>");
  EXPECT_EQ(run.status, 3) << run.err;
  const auto shots = testing::ParseScreenDump(run.dump);
  ASSERT_EQ(shots.size(), 2u);
  // One snapshot comes from <dump>, the other from the end of the run; no key falls between them,
  // so the rows agree.
  EXPECT_EQ(shots[0].rows, shots[1].rows);
  EXPECT_NE(run.trace.find("exit 3\n"), std::string::npos) << run.trace;
}

}  // namespace
}  // namespace zeb

namespace zeb {
namespace {

TEST(ZebProcess, AUsageErrorLeavesTheOutputFilesOfAnEarlierRunAlone) {
  const testing::TempFolder folder;
  const std::string trace = folder / "kept-trace.txt";
  const std::string keys = folder / "kept-keys.txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before zeb
  // starts.
  std::ofstream(trace) << "earlier\n";
  std::ofstream(keys) << "1";
  // The bad printer comes after a valid trace option, so opening the trace while still reading
  // options would empty the file.
  const auto run = testing::RunZeb({"--headless", "--keys=" + keys, "--trace=" + trace, "--printer=bogus"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(testing::ReadFile(trace), "earlier\n");
}

}  // namespace
}  // namespace zeb
