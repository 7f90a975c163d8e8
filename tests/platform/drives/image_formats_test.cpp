// Diskette images in every form people keep them: raw, the archival
// formats, compressed and archived. Each form of the same disk must read,
// print and catalogue exactly as the raw image does.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

#include "platform/drives/disk_sources.h"
#include "support/disk_images.h"
#include "support/pty_zeb.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::Quoted;
using testing::Shell;
using testing::TempFolder;

const std::string kLogo = std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT";
const std::string kImages = std::string(ZEB_TEST_FILES) + "/images";

bool HaveConverters() {
  bool ok = false;
  Shell("for tool in dsktrans gzip xz bzip2 zip; do command -v $tool >/dev/null || exit 1; done", &ok);
  return ok && testing::HaveImageTools();
}

// A disk with notes, files in the root and in a subfolder, and a label.
std::string MakeDisk(const TempFolder& folder, const std::string& label, int kilobytes) {
  const std::string image = folder / (label + ".img");
  std::ofstream(folder / "THIS350.TXT") << "Notes of " << label << "\r\nsecond line\r\n";
  std::ofstream(folder / "DATA.BIN") << std::string(kilobytes * 3, 'd');
  bool ok = false;
  Shell("mkfs.fat -C -n " + label + " " + Quoted(image) + " " + std::to_string(kilobytes) +
            " >/dev/null && mcopy -i " + Quoted(image) + " " + Quoted(folder / "THIS350.TXT") + " " +
            Quoted(folder / "DATA.BIN") + " :: && mmd -i " + Quoted(image) + " ::SUB && mcopy -i " +
            Quoted(image) + " " + Quoted(folder / "DATA.BIN") + " ::SUB/MORE.BIN",
        &ok);
  EXPECT_TRUE(ok) << image;
  return image;
}

// The same disk as an ImageDisk image, disk.imd in the folder; false when
// it cannot be made.
bool MakeImdDisk(const TempFolder& folder, const std::string& label, int kilobytes) {
  const std::string raw = MakeDisk(folder, label, kilobytes);
  bool ok = false;
  Shell("dsktrans -itype raw -otype imd " + Quoted(raw) + " " + Quoted(folder / "disk.imd") +
            " >/dev/null 2>&1",
        &ok);
  return ok;
}

// What batch printed for a disk, and its catalogue rows without the
// columns that name the disk and its image (disk; image name, format and
// checksum; the archive member's checksum): what must not depend on the
// form the disk is kept in. The sectors' checksum is among what stays.
struct Labelled {
  std::string printed;
  std::string files;
  std::string disks;
  std::string member_sha256;
};

constexpr size_t kMemberSha256 = 19;

std::string WithoutColumns(const std::string& csv, const std::vector<size_t>& dropped) {
  std::string out;
  std::stringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    std::stringstream fields(line);
    size_t k = 0;
    for (std::string field; std::getline(fields, field, ','); ++k)
      if (std::find(dropped.begin(), dropped.end(), k) == dropped.end()) out += field + ",";
    out += "\n";
  }
  return out;
}

Labelled BatchLabelled(const TempFolder& folder, const std::string& disk) {
  const std::string printed = folder / "labels.prn";
  std::remove(printed.c_str());
  const auto run =
      testing::RunZeb({"batch", "--logo=" + kLogo, "--date=1994-03-07", "--stock=4", "--kind=1",
                       "--printer=file:" + printed, "--catalog=" + (folder / "cat.csv"), "--force", disk});
  EXPECT_EQ(run.status, 0) << disk << ": " << run.err;
  const std::string disks = testing::ReadFile(folder / "cat-disks.csv");
  std::stringstream row(disks.substr(disks.find('\n') + 1));
  std::string member;
  for (size_t k = 0; k <= kMemberSha256; ++k) std::getline(row, member, ',');
  return {testing::ReadFile(printed), WithoutColumns(testing::ReadFile(folder / "cat.csv"), {0}),
          WithoutColumns(disks, {0, 3, 4, 5, kMemberSha256}), member};
}

TEST(ImageFormats, EveryFormOfADiskPrintsAndCataloguesTheSame) {
  if (!HaveConverters()) GTEST_SKIP() << "dsktrans, the compressors or the image tools are missing";
  TempFolder folder;
  for (const auto& [label, kilobytes] : {std::pair<std::string, int>{"WORKDISK", 1440}, {"OLD720", 720}}) {
    SCOPED_TRACE(label);
    const std::string raw = MakeDisk(folder, label, kilobytes);
    const std::string base = folder / label;
    struct Form {
      std::string make;  // the shell command that makes it from the raw image
      std::string file;
      std::string format;
    };
    const std::vector<Form> forms = {
        {"", raw, "raw"},
        {"dsktrans -itype raw -otype imd RAW " + base + ".imd", base + ".imd", "imd"},
        {"dsktrans -itype raw -otype tele RAW " + base + ".td0", base + ".td0", "td0"},
        {"dsktrans -itype raw -otype copyqm RAW " + base + ".cqm", base + ".cqm", "cqm"},
        {"dsktrans -itype raw -otype dsk RAW " + base + ".dsk", base + ".dsk", "dsk"},
        {"dsktrans -itype raw -otype edsk RAW " + base + ".edsk", base + ".edsk", "edsk"},
        {"gzip -c RAW >" + base + ".img.gz", base + ".img.gz", "raw+gz"},
        {"xz -c RAW >" + base + ".img.xz", base + ".img.xz", "raw+xz"},
        {"bzip2 -c RAW >" + base + ".img.bz2", base + ".img.bz2", "raw+bz2"},
        {"gzip -c " + base + ".imd >" + base + ".imd.gz", base + ".imd.gz", "imd+gz"},
        {"xz -c " + base + ".td0 >" + base + ".td0.xz", base + ".td0.xz", "td0+xz"},
        {"cd " + Quoted(folder.Path()) + " && zip -q " + label + ".zip " + label + ".img", base + ".zip",
         "raw+zip"},
        {"cd " + Quoted(folder.Path()) + " && zip -q " + label + "-imd.zip " + label + ".imd",
         base + "-imd.zip", "imd+zip"},
    };
    const Labelled expected = BatchLabelled(folder, raw);
    ASSERT_NE(expected.printed.find("Notes of " + label), std::string::npos);
    ASSERT_NE(expected.files.find("MORE.BIN"), std::string::npos);
    ASSERT_NE(expected.disks.find(label), std::string::npos);
    // The sectors' checksum, the same in every form below, is sha256sum's of the raw image.
    const std::string raw_sha256 = Shell("sha256sum " + Quoted(raw)).substr(0, 64);
    ASSERT_NE(expected.disks.find("," + raw_sha256 + ",\n"), std::string::npos) << expected.disks;
    for (const Form& form : forms) {
      SCOPED_TRACE(form.file);
      std::string command = form.make;
      if (const size_t at = command.find("RAW"); at != std::string::npos) command.replace(at, 3, Quoted(raw));
      bool ok = true;
      if (!command.empty()) Shell("(" + command + ") >/dev/null 2>&1", &ok);
      ASSERT_TRUE(ok) << command;
      std::string error;
      const auto drive = OpenDisk(ExpandDiskArgument(form.file).at(0), nullptr, error);
      ASSERT_NE(drive, nullptr) << error;
      EXPECT_EQ(drive->ImageFormat(), form.format);
      EXPECT_EQ(drive->Problem(), "");
      const Labelled got = BatchLabelled(folder, form.file);
      EXPECT_EQ(got.printed, expected.printed);
      EXPECT_EQ(got.files, expected.files);
      EXPECT_EQ(got.disks, expected.disks);
      // Only a member of an archive has a checksum of its own: the image it holds.
      const std::string zipped = form.format == "raw+zip"   ? raw
                                 : form.format == "imd+zip" ? base + ".imd"
                                                            : "";
      EXPECT_EQ(got.member_sha256, zipped.empty() ? "" : Shell("sha256sum " + Quoted(zipped)).substr(0, 64));
      EXPECT_EQ(drive->Problem(), "");
    }
  }
}

// What cannot be read says why, and harms nothing: the image file stays as it was.
TEST(ImageFormats, WhatCannotBeReadSaysWhy) {
  if (!HaveConverters()) GTEST_SKIP() << "dsktrans, the compressors or the image tools are missing";
  TempFolder folder;
  const std::string raw = MakeDisk(folder, "SOME", 1440);
  bool ok = false;
  Shell(
      "dsktrans -itype raw -otype imd " + Quoted(raw) + " " + Quoted(folder / "cut.imd") + " >/dev/null 2>&1",
      &ok);
  ASSERT_TRUE(ok);
  std::vector<uint8_t> imd = testing::FileBytes(folder / "cut.imd");
  imd.resize(imd.size() / 2);
  testing::WriteFileBytes(folder / "cut.imd", imd);
  testing::WriteFileBytes(folder / "notes.txt", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'});
  // A compressed bomb: a little over the bound once inflated.
  Shell("head -c 68157440 /dev/zero | gzip -1 >" + Quoted(folder / "bomb.img.gz"), &ok);
  ASSERT_TRUE(ok);
  Shell("cd " + Quoted(folder.Path()) + " && zip -q texts.zip notes.txt", &ok);
  ASSERT_TRUE(ok);
  testing::WriteFileBytes(folder / "broken.img.gz",
                          {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF});
  testing::WriteFileBytes(folder / "empty.img", {});
  // A CopyQM image whose data's CRC is wrong (its header's checksum mended):
  // the reader's own decoder declines it, and libdsk, which reads it then,
  // crashes on it (a null pointer in its clean-up), in the image's own process.
  Shell("dsktrans -itype raw -otype copyqm " + Quoted(raw) + " " + Quoted(folder / "bad-crc.cqm") +
            " >/dev/null 2>&1",
        &ok);
  ASSERT_TRUE(ok);
  std::vector<uint8_t> cqm = testing::FileBytes(folder / "bad-crc.cqm");
  ASSERT_GT(cqm.size(), 133u);
  cqm[0x5C] ^= 0x01;
  cqm[132] = static_cast<uint8_t>(-std::accumulate(cqm.begin(), cqm.begin() + 132, 0));  // the bytes sum to 0
  testing::WriteFileBytes(folder / "bad-crc.cqm", cqm);

  struct Case {
    std::string file;
    bool opens;           // a drive that reads as damaged; else an error at once
    std::string message;  // the start of the problem or the error
  };
  const std::vector<Case> cases = {
      {"notes.txt", true,
       "not a diskette image (tried gzip, xz, bzip2, zip, a raw FAT image, ImageDisk, TeleDisk, CopyQM, DSK, "
       "extended DSK)"},
      {"empty.img", true, "not a diskette image (tried"},
      {"bad-crc.cqm", true, "the image cannot be read: libdsk "},
      {"bomb.img.gz", false, folder / "bomb.img.gz holds more than 64 MiB once decompressed"},
      {"texts.zip", false, folder / "texts.zip holds no diskette image"},
      {"broken.img.gz", false, "cannot read " + (folder / "broken.img.gz") + ": gzip decompression failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const uint64_t checksum = testing::FileChecksum(folder / c.file);
    std::string error;
    const auto drive = OpenDisk(DiskSource(folder / c.file), nullptr, error);
    ASSERT_EQ(drive != nullptr, c.opens) << error;
    const std::string said = drive ? drive->Problem() : error;
    EXPECT_EQ(said.substr(0, c.message.size()), c.message) << said;
    if (drive) {
      std::vector<DirEntry> entries;
      EXPECT_FALSE(drive->ListDirectory("", entries));
    }
    EXPECT_EQ(testing::FileChecksum(folder / c.file), checksum);
  }

  // An ImageDisk file cut in half: the sectors that are there read, the
  // rest is damage the FAT reader reports; the file is not touched.
  const uint64_t checksum = testing::FileChecksum(folder / "cut.imd");
  std::string error;
  const auto cut = OpenDisk(DiskSource(folder / "cut.imd"), nullptr, error);
  ASSERT_NE(cut, nullptr) << error;
  EXPECT_EQ(cut->ImageFormat(), "imd");
  std::vector<DirEntry> entries;
  EXPECT_TRUE(cut->ListDirectory("", entries));
  EXPECT_EQ(testing::FileChecksum(folder / "cut.imd"), checksum);
}

// Files found by fuzzing on which libdsk itself dies: a division by zero
// in its ImageDisk reader, a stack buffer overrun in its TeleDisk reader,
// a null pointer in its CopyQM reader's clean-up. The crash stays in the
// reader's child process, and each disk reads as damaged with the reason,
// the crash named as people know it.
TEST(ImageFormats, AFileThatCrashesLibdskCostsOnlyThatDisk) {
  const struct {
    const char* name;
    int crash;
  } samples[] = {
      {"crashes-libdsk.imd", SIGFPE},
      {"crashes-libdsk.td0", SIGABRT},
      {"crashes-libdsk.cqm", SIGSEGV},
  };
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.name);
    std::string error;
    const auto drive = OpenDisk(DiskSource(kImages + "/" + sample.name), nullptr, error);
    ASSERT_NE(drive, nullptr) << error;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer catches the crash itself and ends the process with a status.
    const std::string expected = "the image cannot be read: libdsk ";
#else
    const std::string expected = "the image cannot be read: libdsk crashed on it (" +
                                 std::string(::sigdescr_np(sample.crash)) + ", signal " +
                                 std::to_string(sample.crash) + ")";
#endif
    EXPECT_EQ(drive->Problem().substr(0, expected.size()), expected) << drive->Problem();
    std::vector<DirEntry> entries;
    EXPECT_FALSE(drive->ListDirectory("", entries));
  }
}

// Which arguments are piles of diskettes and which are one.
TEST(ImageFormats, AnArchiveOrAFolderOfImagesIsEachOfItsDisks) {
  if (!HaveConverters()) GTEST_SKIP() << "dsktrans, the compressors or the image tools are missing";
  TempFolder folder;
  const std::string one = MakeDisk(folder, "ONE", 360);
  const std::string two = MakeDisk(folder, "TWO", 360);
  bool ok = false;
  Shell("cd " + Quoted(folder.Path()) + " && mkdir images mixed sub && cp ONE.img images/b.img && " +
            "cp TWO.img images/a.raw && zip -q images/c.zip ONE.img THIS350.TXT TWO.img && gzip -c ONE.img "
            ">images/d.gz && touch images/.hidden && cp ONE.img mixed/ && cp THIS350.TXT mixed/ && "
            "cp ONE.img sub/ && mkdir sub/deeper && zip -q pair.zip ONE.img TWO.img",
        &ok);
  ASSERT_TRUE(ok);
  const auto names = [](const std::string& argument) {
    std::vector<std::string> out;
    for (const DiskSource& disk : ExpandDiskArgument(argument)) out.push_back(disk.Name());
    return out;
  };
  const std::string images = folder / "images";
  // In byte order of the names; a raw image without a known extension is
  // known by its boot sector, a compressed one by what it holds; the
  // archive's text file is no disk, and dot-files do not count.
  EXPECT_EQ(names(images),
            (std::vector<std::string>{images + "/a.raw", images + "/b.img", images + "/c.zip:ONE.img",
                                      images + "/c.zip:TWO.img", images + "/d.gz"}));
  EXPECT_EQ(names(folder / "pair.zip"),
            (std::vector<std::string>{folder / "pair.zip:ONE.img", folder / "pair.zip:TWO.img"}));
  // A folder with anything but images in it is a folder drive.
  EXPECT_EQ(names(folder / "mixed"), std::vector<std::string>{folder / "mixed"});
  EXPECT_EQ(names(folder / "sub"), std::vector<std::string>{folder / "sub"});
  EXPECT_EQ(names(one), std::vector<std::string>{one});
  EXPECT_EQ(names(folder / "missing"), std::vector<std::string>{folder / "missing"});

  std::string error;
  const auto second = OpenDisk(ExpandDiskArgument(folder / "pair.zip").at(1), nullptr, error);
  ASSERT_NE(second, nullptr) << error;
  EXPECT_EQ(second->ImageName(), folder / "pair.zip:TWO.img");
  EXPECT_EQ(second->ImageFormat(), "raw+zip");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(second->ListDirectory("", entries));
  EXPECT_EQ(entries.at(0).name, "TWO");
  (void)two;
}

// A process's command name, parent and state from /proc; false when it is gone.
struct ProcessInfo {
  std::string name;
  pid_t parent = 0;
  char state = 0;
};
bool ReadProcess(pid_t pid, ProcessInfo& info) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  info.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  rest >> info.state >> info.parent;
  return true;
}

// The image reader among the children of parent, waiting up to five seconds
// for it; -1 when there is none.
pid_t ReaderOf(pid_t parent) {
  for (int tries = 0; tries < 500; ++tries) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      ProcessInfo info;
      const pid_t pid = std::stoi(name);
      if (ReadProcess(pid, info) && info.parent == parent && info.name == "zeb-image-reade") return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// True once the process is gone (or a zombie no one has reaped yet).
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    ProcessInfo info;
    if (!ReadProcess(pid, info) || info.state == 'Z') return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The image reader serves the program as long as it runs, with a limit on
// its memory; when the program is ended by a signal the reader ends too,
// and its temporary folder goes with it.
TEST(ImageFormats, TheImageReaderEndsWithTheProgramAndLeavesNothing) {
  if (!HaveConverters()) GTEST_SKIP() << "dsktrans, the compressors or the image tools are missing";
  TempFolder folder;
  ASSERT_TRUE(MakeImdDisk(folder, "SIGNALS", 720));
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    const std::string temp = folder / ("tmp-" + std::to_string(number));
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    testing::PtyZeb::Options options;
    options.env = {"TMPDIR=" + temp};
    testing::PtyZeb zeb({"--clock=virtual", "--drive-a=" + (folder / "disk.imd")}, options);
    ASSERT_TRUE(zeb.WaitForText("3 in. Wraparound"));
    const pid_t reader = ReaderOf(zeb.Pid());
    ASSERT_GT(reader, 0) << "no image reader serves the program";
    const std::string limits = testing::ReadFile("/proc/" + std::to_string(reader) + "/limits");
    const size_t memory = limits.find("Max address space");
    ASSERT_NE(memory, std::string::npos) << limits;
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(limits.substr(memory, limits.find('\n', memory) - memory).find("unlimited"), std::string::npos)
        << limits;
#endif
    ASSERT_EQ(::kill(zeb.Pid(), number), 0);
    EXPECT_EQ(zeb.WaitForExit(), 128 + number);
    EXPECT_TRUE(EndsWithin(reader, std::chrono::seconds(3))) << "the image reader runs on";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temp))
      left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

// One reader serves every image of a thread; a reader that died between
// two images (killed, say) is started again for the next one.
TEST(ImageFormats, AReaderThatDiedIsStartedAgainForTheNextImage) {
  if (!HaveConverters()) GTEST_SKIP() << "dsktrans, the compressors or the image tools are missing";
  TempFolder folder;
  ASSERT_TRUE(MakeImdDisk(folder, "AGAIN", 360));
  const auto read_once = [&] {
    std::string error;
    const auto drive = OpenDisk(DiskSource(folder / "disk.imd"), nullptr, error);
    ASSERT_NE(drive, nullptr) << error;
    EXPECT_EQ(drive->Problem(), "");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(drive->ListDirectory("", entries));
    EXPECT_EQ(entries.at(0).name, "AGAIN");
  };
  read_once();
  const pid_t reader = ReaderOf(::getpid());
  ASSERT_GT(reader, 0) << "no image reader serves this thread";
  read_once();
  EXPECT_EQ(ReaderOf(::getpid()), reader) << "a second reader was started";
  ASSERT_EQ(::kill(reader, SIGKILL), 0);
  ASSERT_TRUE(EndsWithin(reader, std::chrono::seconds(3)));
  read_once();
  const pid_t again = ReaderOf(::getpid());
  EXPECT_GT(again, 0);
  EXPECT_NE(again, reader);
}

// The reader and each image's process hold only what they are given: a
// descriptor the program inherited without close-on-exec (from the shell
// that started it, say) reaches neither, so that a crafted image cannot
// write through it.
TEST(ImageFormats, TheImageReaderHoldsNoDescriptorThatTheProgramInherited) {
  if (!HaveConverters()) GTEST_SKIP() << "dsktrans, the compressors or the image tools are missing";
  TempFolder folder;
  ASSERT_TRUE(MakeImdDisk(folder, "HELD", 360));
  int inherited[2] = {-1, -1};
  ASSERT_EQ(::pipe(inherited), 0);  // without close-on-exec, as a shell hands it on
  const std::string pipe_name =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(inherited[1]));
  std::vector<std::string> held;
  // A thread of its own, so that its reader is started now, and ends with it.
  std::thread([&] {
    std::string error;
    const auto drive = OpenDisk(DiskSource(folder / "disk.imd"), nullptr, error);
    ASSERT_NE(drive, nullptr) << error;
    const pid_t reader = ReaderOf(::getpid());
    ASSERT_GT(reader, 0) << "no image reader serves this thread";
    const std::string fds = "/proc/" + std::to_string(reader) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds))
      held.push_back(entry.path().filename().string() + " -> " +
                     std::filesystem::read_symlink(entry).string());
  }).join();
  ::close(inherited[0]);
  ::close(inherited[1]);
  for (const std::string& fd : held) EXPECT_EQ(fd.find(pipe_name), std::string::npos) << fd;
  // Its standard files, its socket and its signal descriptor.
  EXPECT_EQ(held.size(), 5u) << ::testing::PrintToString(held);
}

}  // namespace
}  // namespace zeb
