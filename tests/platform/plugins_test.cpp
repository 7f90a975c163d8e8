// The plug-ins: SDL, cairo, libcrypto, libdeflate, zlib, libarchive,
// SQLite, terminfo and libcups are mapped only by runs that use them.

#include "platform/plugins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/disk_images.h"
#include "support/render_checks.h"
#include "support/run_zeb.h"
#include "support/scoped_environment.h"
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
  EXPECT_NE(PluginEntry("zeb-pdf", "zeb_pdf_open_printer", error), nullptr) << error;
}

// The files the dynamic loader loaded, as LD_DEBUG=files tells them on
// standard error.
std::string Loaded(const std::string& err) {
  std::string loaded;
  // Each name runs from "file=" to the next space or line end: "file=libz.so.1 [0];  needed by
  // zeb" gives the line "file=libz.so.1". With neither after it, the name runs to the end of the
  // text.
  for (size_t at = err.find("file="); at != std::string::npos; at = err.find("file=", at + 1))
    loaded += err.substr(at, err.find_first_of(" \n", at) - at) + "\n";
  return loaded;
}

// A match anywhere in the list counts, so a name may leave out its folder and version: "libz.so"
// finds "libz.so.1".
bool Has(const std::string& loaded, const char* name) { return loaded.find(name) != std::string::npos; }

TEST(Plugins, ARunMapsOnlyTheLibrariesItUses) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are not installed";
  const std::string folder = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
  testing::TempFolder images;
  const std::string image = images / "disk.img";
  bool made = false;
  testing::Shell("mkfs.fat -C -n PLAIN " + testing::Quoted(image) + " 1440 >/dev/null && mcopy -i " +
                     testing::Quoted(image) + " " + testing::Quoted(folder + "/README.TXT") +
                     " :: && gzip -k " + testing::Quoted(image),
                 &made);
  ASSERT_TRUE(made);
  const std::string job = "<End><Enter><Enter><Down><Down><Down><Down><Enter><Enter><Enter>n1<Enter>nxnnx";
  struct Case {
    std::vector<std::string> args;  // a headless job's, a window's or a command's with "catalog"
    bool sdl, drawing, checksums, archives;
    bool sqlite = false, sheets = false;
    bool pdf = false;  // the pdf: target's own plug-in, without cairo
    bool cups = false;  // the print service's plug-in
  };
  const Case cases[] = {
      {{"--drive-a=" + folder}, false, false, false, false},
      {{"--drive-a=" + image}, false, false, false, false},
      {{"--drive-a=" + image + ".gz"}, false, false, false, true},
      {{"--drive-a=" + folder, "--sound=wav:tones.wav"}, false, false, false, false},
      {{"--drive-a=" + folder, "--printer=pdf:labels.pdf"}, false, false, false, false, false, false, true},
      {{"--drive-a=" + folder, "--printer=png:label.png"}, false, true, false, false},
      // The window, and its pictures (--window-dump), drawn with cairo.
      {{"--window", "--drive-a=" + folder}, true, true, false, false},
      {{"catalog", folder}, false, false, true, false},
      {{"catalog", "--catalog=" + images / "box.sqlite", folder}, false, false, true, false, true},
      // The label template database, read with expat.
      {{"sheets", "diskette"}, false, false, false, false, false, true},
      // The print service's library, with ZEB's own PDF writer for the
      // labels it draws, only for a cups: target (here a destination the
      // service does not have).
      {{"--drive-a=" + folder, "--printer=cups:nowhere"}, false, false, false, false, false, false, false, true},
  };
  // No print service is asked but one that is not there.
  const testing::ScopedEnvironment no_cups("CUPS_SERVER", images / "no-cups.sock");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    setenv("LD_DEBUG", "files", 1);
    const std::vector<std::string> rest(c.args.begin() + 1, c.args.end());
    const bool command = c.args[0] == "catalog" || c.args[0] == "sheets";
    const testing::ZebRun run = command                   ? testing::RunZeb(c.args)
                                : c.args[0] == "--window" ? testing::RunWindowZeb(job, rest)
                                                          : testing::RunHeadlessZeb(job, c.args);
    unsetenv("LD_DEBUG");
    const std::string loaded = Loaded(run.err);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(Has(loaded, "libc.so")) << "LD_DEBUG said nothing:\n" << run.err;
    if (!c.sdl && !c.drawing && !c.checksums && !c.archives && !c.sheets && !c.pdf && !c.cups) {
      // A plain job maps the C and C++ runtimes and nothing else (the
      // sanitizers' runtimes in a sanitizer build).
      std::istringstream names(loaded);
      for (std::string name; std::getline(names, name);) {
        const std::string base = name.substr(name.rfind('/') + 1);
        bool runtime = false;
        for (const char* allowed : {"libstdc++.", "libm.", "libgcc_s.", "libc.", "ld-linux", "libasan.",
                                    "libubsan.", "libdl.", "libpthread.", "librt."})
          runtime =
              runtime || base.rfind(allowed, 0) == 0 || base.rfind(std::string("file=") + allowed, 0) == 0;
        EXPECT_TRUE(runtime) << name;
      }
    }
    EXPECT_EQ(Has(loaded, "zeb-drawing.so"), c.drawing) << loaded;
    EXPECT_EQ(Has(loaded, "zeb-pdf.so"), c.pdf) << loaded;
    EXPECT_EQ(Has(loaded, "libcairo"), c.drawing) << loaded;
    EXPECT_EQ(Has(loaded, "zeb-checksums.so"), c.checksums) << loaded;
    EXPECT_EQ(Has(loaded, "libcrypto"), c.checksums) << loaded;
    // libarchive uses nettle, and libcups through GnuTLS.
    EXPECT_EQ(Has(loaded, "libnettle"), c.archives || c.cups) << loaded;
    EXPECT_EQ(Has(loaded, "zeb-archives.so"), c.archives) << loaded;
    EXPECT_EQ(Has(loaded, "libarchive"), c.archives) << loaded;
    // libpng, libarchive and libcups use zlib too; the checksums, and the
    // PDF writer in both drawing plug-ins and the print service's, libdeflate.
    EXPECT_EQ(Has(loaded, "libz.so"), c.drawing || c.archives || c.cups) << loaded;
    EXPECT_EQ(Has(loaded, "libdeflate"), c.checksums || c.pdf || c.drawing || c.cups) << loaded;
    EXPECT_FALSE(Has(loaded, "libtinfo")) << loaded;  // only a terminal needs it
    EXPECT_EQ(Has(loaded, "zeb-cups.so"), c.cups) << loaded;
    EXPECT_EQ(Has(loaded, "libcups.so"), c.cups) << loaded;
    EXPECT_EQ(Has(loaded, "zeb-sqlite.so"), c.sqlite) << loaded;
    EXPECT_EQ(Has(loaded, "libsqlite3"), c.sqlite) << loaded;
    EXPECT_EQ(Has(loaded, "zeb-sheets.so"), c.sheets) << loaded;
    // The drawing plug-in reads the database too, and cairo's fonts use expat.
    EXPECT_EQ(Has(loaded, "libexpat"), c.sheets || c.drawing || c.pdf || c.cups) << loaded;
    EXPECT_EQ(Has(loaded, "zeb-sdl.so"), c.sdl) << loaded;
    EXPECT_EQ(Has(loaded, "libSDL2"), c.sdl) << loaded;
  }
}

// The names of a file's dynamic symbols as `nm -D OPTIONS` lists them,
// without their versions; with `unversioned_only`, those that have none.
std::set<std::string> DynamicSymbols(const std::string& file, const std::string& options,
                                     bool unversioned_only = false) {
  const testing::CommandResult listed =
      testing::RunCommand("nm -D --format=posix " + options + " " + testing::Quoted(file));
  EXPECT_EQ(listed.status, 0) << file;
  std::set<std::string> names;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(0, line.find(' '));
    const size_t at = name.find('@');
    if (at == std::string::npos || !unversioned_only) names.insert(name.substr(0, at));
  }
  return names;
}

// The shared C++ runtime this test program runs on.
std::string SharedRuntime() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (const size_t at = line.find('/');
        at != std::string::npos && line.find("/libstdc++.so", at) != std::string::npos)
      return line.substr(at);
  return "";
}

// A zeb that holds the C++ runtime shows every part of it that a plug-in
// uses, for every plug-in the build makes (those no test loads into zeb
// too): a plug-in that needed a part zeb does not show would not load in
// zeb, while the test programs, on the shared runtime, load it.
TEST(Plugins, ZebShowsEveryPartOfTheRuntimeAPluginUses) {
  if (testing::RunCommand("readelf -d " + testing::Quoted(ZEB_BINARY)).out.find("libstdc++") !=
      std::string::npos)
    GTEST_SKIP() << "zeb is linked with the shared C++ runtime";
  const std::string shared = SharedRuntime();
  ASSERT_FALSE(shared.empty()) << "no libstdc++.so in this test program";
  const std::set<std::string> runtime = DynamicSymbols(shared, "--defined-only");
  const std::set<std::string> shown = DynamicSymbols(ZEB_BINARY, "--defined-only");
  int plugins = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ZEB_BUILD_DIR) + "/plugins")) {
    if (entry.path().extension() != ".so") continue;
    ++plugins;
    for (const std::string& name : DynamicSymbols(entry.path(), "--undefined-only", true))
      EXPECT_TRUE(!runtime.count(name) || shown.count(name))
          << entry.path().filename().string() << " uses " << name << ", which zeb does not show";
  }
  EXPECT_GT(plugins, 0) << "no plug-ins in " << ZEB_BUILD_DIR << "/plugins";
}

}  // namespace
}  // namespace zeb
