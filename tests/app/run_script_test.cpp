// scripts/run: what it builds and what it starts zeb with. It runs here in a
// copy of the scripts whose set-up and build only note that they ran, and
// whose zeb prints the arguments it was given.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/disk_images.h"
#include "support/render_checks.h"
#include "support/test_machine.h"

namespace zeb::testing {
namespace {

void WriteScript(const std::string& path, const std::string& text) {
  std::ofstream(path) << "#!/bin/sh\n" << text;
  chmod(path.c_str(), 0755);
}

struct ScriptRun {
  std::vector<std::string> args;  ///< what zeb was started with
  std::string built;              ///< what scripts/build was asked for
};

ScriptRun RunScript(const TempFolder& top, const std::string& arguments) {
  const std::string build = top / "build";
  std::filesystem::create_directories(top / "scripts");
  std::filesystem::create_directories(build);
  std::filesystem::copy_file(std::string(ZEB_SOURCE_DIR) + "/scripts/run", top / "scripts/run",
                             std::filesystem::copy_options::overwrite_existing);
  WriteScript(top / "scripts/setup", "exit 0\n");
  WriteScript(top / "scripts/build", "echo \"$ZEB_BUILD_TARGETS in $1\" > " + Quoted(top / "built") + "\n");
  WriteScript(build + "/zeb", "for arg; do echo \"$arg\"; done\n");
  const CommandResult result = RunCommand("cd " + Quoted(top.Path()) + " && ZEB_BUILD_DIR=" + Quoted(build) +
                                          " scripts/run " + arguments);
  EXPECT_EQ(result.status, 0) << arguments;
  ScriptRun run;
  std::stringstream lines(result.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("scripts/run: ", 0) != 0) run.args.push_back(line);
  run.built = ReadFile(top / "built");
  return run;
}

// Only zeb and what it runs on are built; the sample diskette, the logo file
// and a PDF are the defaults, and an option given in their place replaces
// each of them rather than joining it.
TEST(RunScript, BuildsZebAloneAndGivenOptionsReplaceTheDefaults) {
  const TempFolder top;
  const std::string sample = "--drive-a=" + top.Path() + "/examples/sample-diskette";
  const std::string logo = "--logo=" + top.Path() + "/data/MYLOGO.TXT";
  struct Case {
    std::string arguments;
    std::vector<std::string> args;
  };
  for (const Case& c : {
           Case{"/q", {sample, logo, "--printer=pdf:zeb-labels.pdf", "/q"}},
           Case{"--drive-a=/dev/fd1", {logo, "--printer=pdf:zeb-labels.pdf", "--drive-a=/dev/fd1"}},
           Case{"--drive-a a.img --drive-a b.img",
                {logo, "--printer=pdf:zeb-labels.pdf", "--drive-a", "a.img", "--drive-a", "b.img"}},
           Case{"--printer=file:x.prn --logo=my.txt", {sample, "--printer=file:x.prn", "--logo=my.txt"}},
       }) {
    const ScriptRun run = RunScript(top, c.arguments);
    EXPECT_EQ(run.args, c.args) << c.arguments;
    EXPECT_EQ(run.built, "zeb in " + top.Path() + "/build\n") << c.arguments;
  }
}

}  // namespace
}  // namespace zeb::testing
