// The plug-ins: SDL and cairo are mapped only by runs that use them.

#include "platform/plugins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

TEST(Plugins, AnEntryThatCannotBeHadSaysWhy) {
  std::string error;
  EXPECT_EQ(PluginEntry("zeb-nothing", "zeb_nothing", error), nullptr);
  EXPECT_NE(error.find("zeb-nothing.so is not installed"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(PluginEntry("zeb-sdl", "zeb_sdl_no_such_entry", error), nullptr);
  EXPECT_NE(error.find("lacks zeb_sdl_no_such_entry"), std::string::npos) << error;
  error.clear();
  EXPECT_NE(PluginEntry("zeb-drawing", "zeb_drawing_open_printer", error), nullptr) << error;
}

// What the dynamic loader loaded for a whole headless job, as LD_DEBUG=files
// tells it on standard error.
std::string LoadedBy(const std::vector<std::string>& args, testing::ZebRun& run) {
  setenv("LD_DEBUG", "files", 1);
  run = testing::RunHeadlessZeb(
      "<End><Enter><Enter><Down><Down><Down><Down><Enter><Enter><Enter>n1<Enter>nxnnx", args);
  unsetenv("LD_DEBUG");
  std::string loaded;
  for (size_t at = run.err.find("file="); at != std::string::npos; at = run.err.find("file=", at + 1))
    loaded += run.err.substr(at, run.err.find_first_of(" \n", at) - at) + "\n";
  return loaded;
}

TEST(Plugins, AJobMapsTheDrawingLibraryOnlyForDrawnLabelsAndNeverTheSoundLibrary) {
  testing::ZebRun run;
  const std::string folder = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
  struct Case {
    std::vector<std::string> args;
    bool drawing;
  };
  const Case cases[] = {
      {{"--drive-a=" + folder}, false},
      {{"--drive-a=" + folder, "--sound=wav:tones.wav"}, false},
      {{"--drive-a=" + folder, "--printer=pdf:labels.pdf"}, true},
  };
  for (const Case& c : cases) {
    const std::string loaded = LoadedBy(c.args, run);
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "LD_DEBUG said nothing:\n" << run.err;
    EXPECT_EQ(loaded.find("zeb-drawing.so") != std::string::npos, c.drawing) << loaded;
    EXPECT_EQ(loaded.find("libcairo") != std::string::npos, c.drawing) << loaded;
    EXPECT_EQ(loaded.find("zeb-sdl.so"), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("libSDL2"), std::string::npos) << loaded;
  }
}

}  // namespace
}  // namespace zeb
