// zeb in its window (SDL's offscreen video): journeys typed into the window
// as key events give the snapshots and printer bytes of headless runs, and
// the window's pictures show every cell of them through the font and the
// palette.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/console/window/window_dump.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"
#include "support/window_pictures.h"

namespace zeb::testing {
namespace {

const std::string kSample = "--drive-a=" + std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";

using Palette = std::array<uint8_t, 16>;
const Palette kDefault = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
Palette Loaded(std::initializer_list<std::pair<int, uint8_t>> loads) {
  Palette palette = kDefault;
  for (const auto& [reg, value] : loads) palette[reg] = value;
  return palette;
}
const Palette kEga = Loaded({{1, 20}, {4, 33}, {3, 38}, {7, 35}, {8, 41}, {14, 50}, {6, 54}});
const Palette kMono = Loaded({{1, 0}, {3, 7}, {4, 0}, {5, 0}, {8, 0}, {14, 15}});

PictureLook Look(const Palette& palette, int cursor_first_row = 0, int cursor_last_row = -1) {
  return {palette, cursor_first_row, cursor_last_row, true, false};
}
PictureLook Mono(int cursor_first_row = 0, int cursor_last_row = -1) {
  return {kDefault, cursor_first_row, cursor_last_row, true, true};
}

// The palette as the trace's loads leave it.
Palette FromTrace(const std::string& trace) {
  Palette palette = kDefault;
  std::istringstream lines(trace);
  std::string word, what;
  while (lines >> word) {
    if (word != "palette") {
      std::getline(lines, what);
      continue;
    }
    lines >> what;
    if (what == "default") {
      palette = kDefault;
    } else {
      int value = 0;
      lines >> value;
      palette.at(std::stoi(what)) = static_cast<uint8_t>(value);
    }
  }
  return palette;
}

// Stock 4, drive A:, Only Files; title kept, no library reference; one
// label, not for the master disk: the printer-ready stage, whose prompt blinks.
const std::string kToPrinterReady =
    "<End><Enter><Enter><Down><Down><Down><Down><Enter><Enter><Enter>n1<Enter>n";

struct Journey {
  const char* what;
  std::string keys;
  std::vector<std::string> args;
  std::vector<PictureLook> looks;  ///< one for each snapshot, the last (at the end) included
};

const Journey kJourneys[] = {
    {"the menus",
     "<dump><Down><Down><dump><Enter><dump>",
     {},
     {Look(kDefault), Look(kDefault), Look(kDefault), Look(kDefault)}},
    {"the EGA palette", "<F4><dump><Enter><dump>", {}, {Look(kEga), Look(kEga), Look(kEga)}},
    {"the monochrome palette", "<F3><dump>", {}, {Look(kMono), Look(kMono)}},
    // The title editor's cursor: the underline, then the block of insert mode.
    {"the title editor",
     "<Enter><Enter><Enter>MY DISK<Left><dump><Ins><dump>",
     {kSample},
     {Look(kDefault, 12, 15), Look(kDefault, 0, 15), Look(kDefault, 0, 15)}},
    // A monochrome adapter: its own shades whatever the palette, and its
    // 14-line cursor stretched to the 16 lines.
    {"the title editor on a monochrome adapter",
     "<Enter><Enter><Enter>MY DISK<dump><Ins><dump>",
     {kSample, "--mono"},
     {Mono(13, 15), Mono(0, 15), Mono(0, 15)}},
    {"the menus and a blinking prompt on a monochrome adapter",
     "<F5><dump>" + kToPrinterReady + "<dump>",
     {kSample, "--mono"},
     {Mono(), Mono(), Mono()}},
    {"a blinking prompt", kToPrinterReady + "<dump>", {kSample}, {Look(kDefault), Look(kDefault)}},
    // The question after the run waits for its answer at the cursor.
    {"a label printed",
     kToPrinterReady + "x<dump>",
     {kSample},
     {Look(kDefault, 12, 15), Look(kDefault, 12, 15)}},
    // The banner's colour flickers: the palette is what the trace says was loaded last.
    {"the closing banner", "<F10><dump>", {}, {}},
};

TEST(WindowRun, AJourneyTypedIntoTheWindowGivesTheHeadlessSnapshotsAndPrinterBytes) {
  for (const Journey& journey : kJourneys) {
    SCOPED_TRACE(journey.what);
    const ZebRun window = RunWindowZeb(journey.keys, journey.args);
    const ZebRun headless = RunHeadlessZeb(journey.keys, journey.args);
    EXPECT_EQ(window.status, 3) << window.err;
    // What zeb says at the end names its folder.
    const auto said = [](std::string err, const std::string& dir) {
      for (size_t at; (at = err.find(dir)) != std::string::npos;) err.replace(at, dir.size(), "DIR");
      return err;
    };
    EXPECT_EQ(said(window.err, window.dir), said(headless.err, headless.dir));
    EXPECT_EQ(window.dump, headless.dump);
    EXPECT_EQ(window.printed, headless.printed);
    EXPECT_EQ(window.trace, headless.trace);
  }
}

TEST(WindowRun, EachPictureShowsEveryCellOfItsSnapshotThroughTheFontAndThePalette) {
  for (const Journey& journey : kJourneys) {
    SCOPED_TRACE(journey.what);
    const ZebRun run = RunWindowZeb(journey.keys, journey.args);
    const std::vector<Snapshot> snapshots = ParseScreenDump(run.dump);
    std::vector<PictureLook> looks = journey.looks;
    if (looks.empty()) looks.assign(snapshots.size(), Look(FromTrace(run.trace)));
    ASSERT_EQ(snapshots.size(), looks.size());
    EXPECT_EQ(FromTrace(run.trace), looks.back().palette);
    for (size_t i = 0; i < snapshots.size(); ++i) {
      const std::string png = run.dir + "/pictures/" + WindowDumpName(static_cast<int>(i + 1));
      int width = 0, height = 0;
      const std::vector<uint32_t> pixels = ReadPngPixels(png, width, height);
      ASSERT_EQ(width, 720) << png;
      ASSERT_EQ(height, 400) << png;
      EXPECT_EQ(ComparePicture(pixels, snapshots[i], looks[i]), "") << "picture " << i + 1;
    }
    EXPECT_FALSE(std::filesystem::exists(run.dir + "/pictures/" +
                                         WindowDumpName(static_cast<int>(snapshots.size() + 1))));
  }
}

// Started without a terminal where there is a display (a desktop's menu),
// zeb opens its window; and with neither it says what it needs.
TEST(WindowRun, WithoutATerminalButWithADisplayZebOpensItsWindow) {
  const testing::TempFolder folder;
  const std::string& keys_dir = folder.Path();
  const ZebRun headless = RunHeadlessZeb("<dump><Enter><dump>");
  std::ofstream(keys_dir + "/window-keys.txt") << "<dump><Enter><dump>";
  const std::string dump = keys_dir + "/window-dump.txt";
  ZebRun run = RunZeb({"--keys=" + keys_dir + "/window-keys.txt", "--screen-dump=" + dump,
                       "--logo=" + std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT", "--date=1994-03-07",
                       "--seed=7", "--sound=none", "--printer=file:" + keys_dir + "/window.prn"},
                      "SDL_VIDEODRIVER=offscreen");
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(ReadFile(dump) == headless.dump) << "the snapshots differ";
  run = RunZeb({"--sound=none"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "zeb: standard input and output must be a terminal (or run with --window or --headless)\n");
}

// Asked for a window where there is no display, zeb says so at once rather
// than draw one that nobody sees.
TEST(WindowRun, AWindowWithoutADisplayIsRefused) {
  const testing::TempFolder folder;
  const std::string keys = folder / "no-display-keys.txt";
  std::ofstream(keys) << "<Enter>";
  const ZebRun run = RunZeb({"--window", "--keys=" + keys, "--sound=none", "--printer=file:/dev/null"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "zeb: cannot open a window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
}

TEST(WindowRun, WindowOptionsAreCheckedFirst) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--window", "--headless", "--keys=x"},
                                               {"--window-dump=/tmp/x"},
                                               {"--window", "--window-dump=/proc/no/such/folder"}}) {
    const ZebRun run = RunZeb(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_NE(run.err.find("zeb: "), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace zeb::testing
