// zeb batch over archives and folders of images: every disk in them is
// labelled, each named by its archive and its file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drives/archive_reader.h"
#include "support/disk_images.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::Quoted;

// A text file zipped between the images and a gzipped image in the folder check which entries
// count as disks.
TEST(BatchArchives, EveryDiskOfAnArchiveIsLabelled) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  testing::TempFolder folder;
  bool ok = false;
  // Five disks result: ONE, TWO and THREE in box.zip, then ONE again as first.img.gz and TWO again
  // as second.img. The exit 1 inside the loop makes one failed image fail the whole command, so ok
  // turns false.
  testing::Shell(
      "cd " + Quoted(folder.Path()) +
          " && echo readme >README.TXT && for n in ONE TWO THREE; do mkfs.fat -C -n $n $n.img 720 >/dev/null"
          " && mcopy -i $n.img README.TXT :: || exit 1; done && zip -q box.zip ONE.img README.TXT TWO.img "
          "THREE.img"
          " && mkdir shelf && gzip -c ONE.img >shelf/first.img.gz && cp TWO.img shelf/second.img",
      &ok);
  ASSERT_TRUE(ok);
  const std::string printed = folder / "labels.prn";
  const auto run =
      testing::RunZeb({"batch", "--logo=" + std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT", "--stock=1",
                       "--kind=5", "--printer=file:" + printed, folder / "box.zip", folder / "shelf"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string box = folder / "box.zip", shelf = folder / "shelf";
  // README.TXT gets no line of its own. A member of an archive follows a colon, a file of a folder
  // follows a slash.
  EXPECT_EQ(run.err, box + ":ONE.img: labelled, 1 file\n" + box + ":TWO.img: labelled, 1 file\n" + box +
                         ":THREE.img: labelled, 1 file\n" + shelf + "/first.img.gz: labelled, 1 file\n" +
                         shelf + "/second.img: labelled, 1 file\n5 disks labelled, 0 failed\n");
  const std::string labels = testing::ReadFile(printed);
  size_t from = 0;
  // Titles come from the volume labels, so first.img.gz must print ONE. Each name is padded to 18
  // characters, and each search starts past the previous hit, which checks the order too.
  for (const std::string name : {"ONE", "TWO", "THREE", "ONE", "TWO"}) {
    from = labels.find(name + std::string(18 - name.size(), ' '), from);
    ASSERT_NE(from, std::string::npos) << name << " is not the next title";
    ++from;
  }
}

// A zip archive written byte by byte, so that a test can hold what no
// zip tool writes: a damaged member, a NUL in a name, 100,001 entries.
struct ZipEntry {
  std::string name;
  std::vector<uint8_t> data;  // stored as it is, or, when deflated, the deflate data
  bool deflated = false;
  uint32_t size = 0;  // when deflated: the size it claims once inflated
};

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

std::vector<uint8_t> Zip(const std::vector<ZipEntry>& entries) {
  std::vector<uint8_t> out, directory;
  const auto put = [](std::vector<uint8_t>& to, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) to.push_back(static_cast<uint8_t>(value >> (8 * k)));
  };
  for (const ZipEntry& entry : entries) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = entry.deflated ? 0 : Crc32(entry.data);
    const uint32_t size = entry.deflated ? entry.size : static_cast<uint32_t>(entry.data.size());
    const auto common = [&](std::vector<uint8_t>& to) {
      put(to, 20, 2);                      // version needed
      put(to, 0, 2);                       // flags
      put(to, entry.deflated ? 8 : 0, 2);  // method
      put(to, 0, 4);                       // time and date
      put(to, crc, 4);
      put(to, static_cast<uint32_t>(entry.data.size()), 4);
      put(to, size, 4);
      put(to, static_cast<uint32_t>(entry.name.size()), 2);
      put(to, 0, 2);  // extra
    };
    put(out, 0x04034B50, 4);
    common(out);
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    out.insert(out.end(), entry.data.begin(), entry.data.end());
    put(directory, 0x02014B50, 4);
    put(directory, 20, 2);  // version made by
    common(directory);
    put(directory, 0, 2);  // comment
    put(directory, 0, 2);  // disk
    put(directory, 0, 2);  // internal attributes
    put(directory, 0, 4);  // external attributes
    put(directory, offset, 4);
    directory.insert(directory.end(), entry.name.begin(), entry.name.end());
  }
  const uint32_t at = static_cast<uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  const uint32_t count = static_cast<uint32_t>(std::min<size_t>(entries.size(), 0xFFFF));
  put(out, 0x06054B50, 4);
  put(out, 0, 4);  // disks
  put(out, count, 2);
  put(out, count, 2);
  put(out, static_cast<uint32_t>(directory.size()), 4);
  put(out, at, 4);
  put(out, 0, 2);  // comment
  return out;
}

// An archive's readable images are each a disk labelled and catalogued; a
// member that cannot be read is a disk that failed, with why; a listing
// that stops early says where and why.
TEST(BatchArchives, WhatCannotBeReadInAnArchiveIsItsOwnFailedDisk) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat or the mtools are missing";
  testing::TempFolder folder;
  bool ok = false;
  testing::Shell(
      "cd " + Quoted(folder.Path()) + " && echo readme >README.TXT && for n in ONE TWO; do " +
          "mkfs.fat -C -n $n $n.img 360 >/dev/null && mcopy -i $n.img README.TXT :: || exit 1; done",
      &ok);
  ASSERT_TRUE(ok);
  const std::vector<uint8_t> one = testing::FileBytes(folder / "ONE.img");
  const std::vector<uint8_t> two = testing::FileBytes(folder / "TWO.img");
  // Deflate data that no inflater takes (a block of the reserved type).
  const ZipEntry damaged{"BAD.img", std::vector<uint8_t>(64, 0xFF), true, 368640};
  const std::vector<uint8_t> box = Zip({{"ONE.img", one}, damaged, {"TWO.img", two}});
  testing::WriteFileBytes(folder / "box.zip", box);
  // Cut inside TWO.img, and cut between the members (after ONE.img's data).
  testing::WriteFileBytes(folder / "cut.zip", {box.begin(), box.end() - 1000});
  const std::vector<uint8_t> first = Zip({{"ONE.img", one}});
  const size_t one_ends = first.size() - 22 - (46 + 7);  // less its directory and end record
  std::vector<uint8_t> between(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(one_ends) + 10);
  testing::WriteFileBytes(folder / "between.zip", between);
  std::vector<ZipEntry> many = {{"ONE.img", one}};
  for (int k = 0; k < 99999; ++k) many.push_back({"e" + std::to_string(k), {}});
  many.push_back({"TWO.img", two});
  testing::WriteFileBytes(folder / "many.zip", Zip(many));
  testing::WriteFileBytes(folder / "nul.zip", Zip({{std::string("abc\0def.img", 11), one}}));

  struct Case {
    std::string archive;
    std::string said;        // standard error, the archive's path written as @
    std::string catalogued;  // the volume labels catalogued, in order
  };
  const std::vector<Case> cases = {
      {"box.zip",
       "@:ONE.img: labelled, 1 file\n@:BAD.img: failed: damaged in the archive: ZIP decompression failed "
       "(-3)\n"
       "@:TWO.img: labelled, 1 file\n2 disks labelled, 1 failed\n",
       "ONE TWO "},
      {"cut.zip",
       "@:ONE.img: labelled, 1 file\n@:BAD.img: failed: damaged in the archive: ZIP decompression failed "
       "(-3)\n"
       "@:TWO.img: failed: cut short: @ ends inside it\n1 disk labelled, 2 failed\n",
       "ONE "},
      {"between.zip",
       "@:ONE.img: labelled, 1 file\n@: failed: @ is cut short after ONE.img\n1 disk labelled, 1 failed\n",
       "ONE "},
      {"many.zip",
       "@:ONE.img: labelled, 1 file\n@: failed: @ holds more than 100000 files: those after the first 100000 "
       "are not read\n1 disk labelled, 1 failed\n",
       "ONE "},
      {"nul.zip", "@:abc\\x00def.img: labelled, 1 file\n1 disk labelled, 0 failed\n", "ONE "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string path = folder / c.archive, catalogue = folder / (c.archive + ".csv");
    const auto run = testing::RunZeb({"batch", "--logo=" + std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT",
                                      "--stock=1", "--kind=5", "--printer=file:" + (folder / "labels.prn"),
                                      "--catalog=" + catalogue, path});
    std::string said = c.said;
    for (size_t at = 0; (at = said.find('@', at)) != std::string::npos; at += path.size())
      said.replace(at, 1, path);
    EXPECT_EQ(run.err.substr(0, run.err.find("zeb: catalogue written")), said);
    std::string labels;
    const std::string rows = testing::ReadFile(folder / (c.archive + "-disks.csv"));
    for (const std::string label : {"ONE", "TWO"})
      if (rows.find("," + label + ",") != std::string::npos) labels += label + " ";
    EXPECT_EQ(labels, c.catalogued) << rows;
  }
}

// The members of a zip read in any order, again, and after the file was
// written anew in place or replaced, are each the bytes the file holds then:
// reading on from where the last read left the archive never hands back
// another member's bytes or those of the file as it was.
TEST(BatchArchives, MembersReadInAnyOrderAreTheFilesBytesAsItIsNow) {
  testing::TempFolder folder;
  const auto member = [](char fill, int generation) {
    return std::vector<uint8_t>(1000 + 10 * generation, static_cast<uint8_t>(fill));
  };
  const auto box = [&](int generation) {
    return Zip({{"A.img", member('a', generation)},
                {"B.img", member('b', generation)},
                {"C.img", member('c', generation)}});
  };
  const std::string path = folder / "box.zip";
  testing::WriteFileBytes(path, box(0));
  struct Step {
    const char* change;  // what happens to the file before the read
    size_t index;
    char fill;
    int generation;
  };
  const Step steps[] = {
      {"", 0, 'a', 0}, {"", 1, 'b', 0},        {"", 2, 'c', 0}, {"", 1, 'b', 0},
      {"", 1, 'b', 0}, {"", 0, 'a', 0},        {"", 2, 'c', 0}, {"rewrite", 0, 'a', 1},
      {"", 1, 'b', 1}, {"replace", 2, 'c', 2}, {"", 0, 'a', 2}, {"rewrite", 2, 'c', 3},
  };
  int step = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(step++) + (*s.change ? std::string(", ") + s.change : ""));
    if (std::string(s.change) == "rewrite") {
      testing::WriteFileBytes(path, box(s.generation));
    } else if (std::string(s.change) == "replace") {
      testing::WriteFileBytes(path + ".new", box(s.generation));
      ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
    }
    std::vector<uint8_t> contents;
    std::string error;
    ASSERT_TRUE(ReadArchiveMember({path}, s.index, contents, error)) << error;
    EXPECT_EQ(contents, member(s.fill, s.generation)) << "member " << s.index;
  }
  std::vector<uint8_t> contents;
  std::string error;
  EXPECT_FALSE(ReadArchiveMember({path}, 3, contents, error));
  EXPECT_EQ(error, path + " no longer holds that file");
}

}  // namespace
}  // namespace zeb
