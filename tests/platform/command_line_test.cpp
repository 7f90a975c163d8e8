/*
 * Checks option parsing twice: directly through ParseCommandLine, and through whole runs of the
 * program, where the exit status and the output streams show the result. Status 0 is a normal end,
 * 2 a usage or key-script error, 3 a script whose keys ran out.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include "support/run_zeb.h"

namespace zeb {
namespace {

using testing::RunHeadlessZeb;
using testing::RunZeb;

// The list holds no program name, so args[0] is already the first option.
bool Parse(std::vector<const char*> args, CommandLine& line, std::string& error) {
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), line, error);
}

TEST(CommandLine, OptionsBothWaysAndTheTail) {
  CommandLine line;
  std::string error;
  // A value may follow as its own argument or after an equals sign. "/q7" and what follows the
  // bare "--" are joined by single blanks into the tail.
  ASSERT_TRUE(Parse({"--printer", "fail:io", "/q7", "--mono", "--date=1999-12-31", "--", "--x", "b"},
                    line, error))
      << error;
  EXPECT_EQ(line.printer, "fail:io");
  EXPECT_TRUE(line.mono);
  EXPECT_EQ(line.date->year, 1999);
  EXPECT_EQ(line.tail, "/q7 --x b");
}

TEST(CommandLine, BadOptionsAndValues) {
  const std::vector<std::vector<const char*>> bad = {
      {"--frobnicate"}, {"--sound=loud"}, {"--date=1994-02-30"}, {"--date=94-01-01"},
      {"--seed=x"},     {"--clock"},      {"--mono=yes"},        {"--clock=fast"}};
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
  // rfind from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(version.out.rfind("zeb ", 0), 0u);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--headless"}, {"--headless", "--keys=/nonexistent/keys"}, {"--printer=lpt9:"}}) {
    const auto run = RunZeb(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  const auto bad_script = RunHeadlessZeb("<Nokey>");
  EXPECT_EQ(bad_script.status, 2);
  EXPECT_NE(bad_script.err.find("line 1"), std::string::npos) << bad_script.err;
}

TEST(ZebProcess, ARunWhoseKeysRunOutEndsWithStatus3AndAFinalSnapshot) {
  const auto run = RunHeadlessZeb("<dump>");
  EXPECT_EQ(run.status, 3) << run.err;
  const auto shots = testing::ParseScreenDump(run.dump);
  // One snapshot comes from <dump>, the other from the end of the run; the size must hold before
  // both are indexed.
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].rows, shots[1].rows);
  EXPECT_NE(run.trace.find("exit 3\n"), std::string::npos) << run.trace;
}

}  // namespace
}  // namespace zeb
