// The scan stage as a whole process on diskette images made with mkfs.fat
// and the mtools, and on the bundled sample diskette, checked against what
// the mtools report of the same images. Enter picks the first label stock,
// then Enter drive A:; the content-kind menu after the scan waits for a key.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/disk_images.h"
#include "support/run_zeb.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;
using testing::FileChecksum;
using testing::HaveImageTools;
using testing::Mattrib;
using testing::Mdir;
using testing::ParseScreenDump;
using testing::Quoted;
using testing::RunHeadlessZeb;
using testing::Shell;
using testing::Snapshot;
using testing::TempFolder;

constexpr int kMessage = 0x34;
constexpr int kTotals = 0x30;

// Thousands separated by commas, as the totals show them.
std::string WithCommas(uint64_t value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void WriteHost(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// A labelled 1.44 MB image: mixed-case sort names, hidden, system and
// read-only files, a directory with attribute 30h, nine levels of
// directories, and a notes file with a quoted and a comma-split line.
std::string MakeTestImage(TempFolder& folder) {
  const fs::path tree = folder / "tree";
  WriteHost(tree / "THIS350.TXT",
            "First note\r\n\"Quoted, with a comma\"\r\nBack-up, 1989\r\nfour\r\nfive\r\nsix\r\nseven\r\n"
            "eight\r\nLIB007\r\neleven\r\n");
  for (const char* name : {"README", "ABC.TXT", "A.TXT", "A-B.TXT", "AB.TXT", "HIDDEN.TXT", "SYSTEM.SYS", "RO.TXT"})
    WriteHost(tree / name, std::string("contents of ") + name + "\r\n");
  WriteHost(tree / "ARCH" / "IN.TXT", "in a 30h directory\r\n");
  fs::path deep = tree;
  for (int level = 1; level <= 9; ++level) {
    deep /= "L" + std::to_string(level);
    WriteHost(deep / ("F" + std::to_string(level) + ".TXT"), std::string(700 * level, 'x'));
  }
  const std::string image = folder / "test.img";
  const std::string i = " -i " + Quoted(image) + " ";
  bool ok = false;
  const std::string out = Shell("set -e; cd " + Quoted(tree.string()) + "; mkfs.fat -C -n ZEBTEST " + Quoted(image) +
                                    " 1440 >/dev/null; mcopy -s" + i + "* ::/; mattrib" + i + "+h ::/HIDDEN.TXT; mattrib" +
                                    i + "+s ::/SYSTEM.SYS; mattrib" + i + "+r ::/RO.TXT; mattrib" + i + "+a ::/ARCH",
                                &ok);
  EXPECT_TRUE(ok) << out;
  return image;
}

// What the walk must find, from what mdir and mattrib show: the ordinary
// files of every directory read, and the directories of exactly attribute
// 10h below them; directories deeper than eight levels are counted, not read.
struct Expected {
  int files = 0;
  int dirs = 0;
};
Expected FromMtools(const std::string& image) {
  const auto attributes = Mattrib(image).attributes;
  Expected expected;
  std::function<void(const std::string&, int)> walk = [&](const std::string& dir, int depth) {
    if (depth > 8) return;
    for (const auto& entry : Mdir(image, dir).entries) {
      if (entry.name == "." || entry.name == "..") continue;
      const std::string path = dir.empty() ? entry.name : dir + "\\" + entry.name;
      const auto found = attributes.find(path);
      const uint8_t bits = found == attributes.end() ? 0 : found->second;
      if (entry.directory) {
        if (bits != 0) continue;  // 30h and the like are neither counted nor read
        ++expected.dirs;
        walk(path, depth + 1);
      } else if ((bits & 0x06) == 0) {
        ++expected.files;
      }
    }
  };
  walk("", 0);
  return expected;
}

TEST(ScanImage, TotalsOfARealImageAgreeWithTheMtools) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  TempFolder folder;
  const std::string image = MakeTestImage(folder);
  const uint64_t checksum = FileChecksum(image);
  const Expected expected = FromMtools(image);
  EXPECT_EQ(expected.files, 15);
  EXPECT_EQ(expected.dirs, 9);

  const auto run = RunHeadlessZeb("<Enter><Enter><dump>", {"--drive-a=" + image});
  EXPECT_EQ(run.status, 3) << run.err;
  const std::vector<Snapshot> shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 1u);
  // The content-kind menu covers columns 44 onwards as it waits: the stage's
  // own messages there are checked by the in-process tests.
  const Snapshot& scan = shots[0];
  struct Place {
    int row, col;
    std::string text;
    int attribute;
  };
  const Place places[] = {
      {7, 1, "Too many levels", kMessage},
      {13, 17, RightAligned(WithCommas(expected.files), 5) + " File(s) Found", kTotals},
      {14, 19, RightAligned(WithCommas(expected.dirs), 3) + " Directories Found", kTotals},
      {15, 11, " " + RightAligned(WithCommas(Mdir(image, "").free_bytes), 10) + " Disk Bytes Free ", kTotals},
      {16, 11, "  1,457,664 Total Disk Space ", kTotals},
  };
  for (const Place& p : places) {
    EXPECT_EQ(scan.Text(p.row, p.col, static_cast<int>(p.text.size())), p.text) << "row " << p.row;
    EXPECT_EQ(scan.Attribute(p.row, p.col), p.attribute) << "row " << p.row;
  }
  EXPECT_EQ(FileChecksum(image), checksum) << "the image was changed";
}

TEST(ScanImage, EscDuringTheScanEndsTheProgramNormally) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  TempFolder folder;
  const std::string image = MakeTestImage(folder);
  const auto run = RunHeadlessZeb("<Enter><Enter><busy 3><Esc>", {"--drive-a=" + image});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.trace.find("exit 0"), std::string::npos);
  const std::vector<Snapshot> shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 1u);
  EXPECT_EQ(shots.back().Text(6, 48, 14), "Searching Disk") << "the screen keeps what it showed";
  EXPECT_NE(shots.back().Text(8, 48, 13), "Sorting Files") << "the scan went no further";
  EXPECT_EQ(run.dump.find("File(s) Found"), std::string::npos);
}

TEST(ScanImage, MoreThan750FilesAreAllCounted) {
  if (!HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  TempFolder folder;
  const fs::path tree = folder / "tree";
  for (int d = 1; d <= 4; ++d)
    for (int f = 1; f <= 190; ++f)
      WriteHost(tree / ("DIR" + std::to_string(d)) / ("F" + std::to_string(f) + ".TXT"), "x");
  const std::string image = folder / "many.img";
  bool ok = false;
  const std::string out = Shell("set -e; cd " + Quoted(tree.string()) + "; mkfs.fat -C " + Quoted(image) +
                                    " 1440 >/dev/null; mcopy -s -i " + Quoted(image) + " * ::/",
                                &ok);
  ASSERT_TRUE(ok) << out;
  ASSERT_EQ(FromMtools(image).files, 760);
  const auto run = RunHeadlessZeb("<Enter><Enter><dump>", {"--drive-a=" + image});
  EXPECT_EQ(run.status, 3) << run.err;
  const std::vector<Snapshot> shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 1u);
  EXPECT_EQ(shots[0].Text(13, 17, 19), "  760 File(s) Found");
  EXPECT_EQ(shots[0].Text(14, 19, 21), "  4 Directories Found");
  EXPECT_EQ(shots[0].Text(15, 11, 28),
            " " + RightAligned(WithCommas(Mdir(image, "").free_bytes), 10) + " Disk Bytes Free ");
}

TEST(ScanImage, TheSampleDisketteScans) {
  const fs::path sample = fs::path(ZEB_SOURCE_DIR) / "examples" / "sample-diskette";
  int files = 0, dirs = 0;
  uint64_t used_clusters = 0;
  for (const auto& entry : fs::recursive_directory_iterator(sample)) {
    if (entry.is_directory()) {
      ++dirs;
      ++used_clusters;
    } else {
      ++files;
      used_clusters += (entry.file_size() + 511) / 512;
    }
  }
  const auto run = RunHeadlessZeb("<Enter><Enter><dump>", {"--drive-a=" + sample.string()});
  EXPECT_EQ(run.status, 3) << run.err;
  const std::vector<Snapshot> shots = ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 1u);
  const Snapshot& scan = shots[0];
  EXPECT_EQ(scan.Text(13, 17, 19), RightAligned(std::to_string(files), 5) + " File(s) Found");
  EXPECT_EQ(scan.Text(14, 19, 21), RightAligned(std::to_string(dirs), 3) + " Directories Found");
  EXPECT_EQ(scan.Text(15, 11, 28),
            " " + RightAligned(WithCommas((2847 - used_clusters) * 512), 10) + " Disk Bytes Free ");
  EXPECT_EQ(scan.Text(16, 11, 29), "  1,457,664 Total Disk Space ");
}

}  // namespace
}  // namespace zeb
