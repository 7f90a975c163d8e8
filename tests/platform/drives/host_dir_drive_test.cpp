#include "platform/drives/host_dir_drive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/disk_images.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::TempFolder;

TEST(ShortNames, AsDosFileSystemsMakeThem) {
  struct Case {
    std::vector<std::string> host;  // in byte order, as a directory gives them
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{"readme.txt"}, {"README.TXT"}},
      {{"Long file name.txt"}, {"LONGFI~1.TXT"}},
      {{"longname1.txt", "longname2.txt"}, {"LONGNA~1.TXT", "LONGNA~2.TXT"}},
      // Valid names keep theirs, and no made-up name takes one of them.
      {{"LONGNA~1.TXT", "longnames.txt"}, {"LONGNA~1.TXT", "LONGNA~2.TXT"}},
      {{"longnames.txt", "longna~1.txt"}, {"LONGNA~2.TXT", "LONGNA~1.TXT"}},
      // Two valid names that are one in upper case: the first in byte order keeps it.
      {{"README.TXT", "readme.txt"}, {"README.TXT", "README~1.TXT"}},
      {{".profile", "profile"}, {"PROFIL~1", "PROFILE"}},
      {{".profile"}, {"PROFILE"}},
      {{"..double"}, {"DOUBLE"}},
      {{".hidden file"}, {"HIDDEN~1"}},
      {{"a+b=c.txt"}, {"A_B_C~1.TXT"}},
      {{"[x];y,z.txt"}, {"_X__Y_~1.TXT"}},
      // Upper case by the code page's own table: é (130) is É (144), ü Ü;
      // â and ú have no capital in code page 437 and stay.
      {{"caf\xC3\xA9.txt"}, {"CAF\x90.TXT"}},
      {{"p\xC3\xA2t\xC3\xA9.txt"}, {"P\x83T\x90.TXT"}},
      {{"\xC3\xBC"
        "ber.txt",
        "\xC3\xB1"
        "and\xC3\xBA"},
       {"\x9A"
        "BER.TXT",
        "\xA5"
        "AND\xA3"}},
      // ... and names that are one in upper case compare as one.
      {{"CAF\xC3\x89.txt", "caf\xC3\xA9.txt"}, {"CAF\x90.TXT", "CAF\x90~1.TXT"}},
      {{"\xE6\x97\xA5\xE6\x9C\xAC.txt"}, {"__~1.TXT"}},  // characters code page 437 lacks
      {{"\xFF\xFE.txt"}, {"__~1.TXT"}},                  // bytes that are not UTF-8
      {{"bell\x07.txt"}, {"BELL_~1.TXT"}},               // control characters never pass
      {{"smile\xE2\x98\xBA"}, {"SMILE_~1"}},             // nor glyphs that stand for them
      {{"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
      {{"noext."}, {"NOEXT~1"}},
      {{"a b.txt"}, {"AB~1.TXT"}},
      {{"toolongname"}, {"TOOLON~1"}},
      {{"abc.defg"}, {"ABC~1.DEF"}},
      {{"what?.txt"}, {"WHAT_~1.TXT"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeShortNames(c.host), c.shown) << "host names: " << ::testing::PrintToString(c.host);
  }
}

TEST(ShortNames, TailsGrowPastNineAndStayUnique) {
  std::vector<std::string> host;
  for (int i = 0; i < 120; ++i) host.push_back("report-" + std::to_string(1000 + i) + ".text");
  const std::vector<std::string> shown = MakeShortNames(host);
  EXPECT_EQ(shown[0], "REPORT~1.TEX");
  EXPECT_EQ(shown[9], "REPOR~10.TEX");
  EXPECT_EQ(shown[99], "REPO~100.TEX");
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), host.size());
}

// The tail counter is kept for each stem the tail follows: names that share
// a stem take the next free tail, valid names already there are passed
// over, and stems of other names that meet once the tails grow do not meet
// on one name.
TEST(ShortNames, TailsAreCountedForEachStem) {
  std::vector<std::string> host;
  for (int i = 0; i < 10; ++i) host.push_back("longname-a" + std::to_string(i) + ".txt");
  for (int i = 0; i < 11; ++i) host.push_back("longnbxyz-" + std::to_string(i) + ".txt");
  host.push_back("LONGN~11.TXT");  // valid, so it keeps its name
  host.push_back("longna~3.txt");
  const std::vector<std::string> shown = MakeShortNames(host);
  const std::vector<std::string> expected = {
      "LONGNA~1.TXT", "LONGNA~2.TXT", "LONGNA~4.TXT", "LONGNA~5.TXT", "LONGNA~6.TXT", "LONGNA~7.TXT",
      "LONGNA~8.TXT", "LONGNA~9.TXT", "LONGN~10.TXT", "LONGN~12.TXT",  // longname-a*
      "LONGNB~1.TXT", "LONGNB~2.TXT", "LONGNB~3.TXT", "LONGNB~4.TXT", "LONGNB~5.TXT", "LONGNB~6.TXT",
      "LONGNB~7.TXT", "LONGNB~8.TXT", "LONGNB~9.TXT", "LONGN~13.TXT", "LONGN~14.TXT",  // longnbxyz-*
      "LONGN~11.TXT", "LONGNA~3.TXT"};
  EXPECT_EQ(shown, expected);
}

TEST(VolumeLabels, FromATextOrADirectorysName) {
  struct Case {
    std::string text;
    bool made_valid;
    std::string label;
  };
  const Case cases[] = {
      {"my disk.v2", true, "MY DISK_V2"},
      {"a*b?c[1]", true, "A_B_C_1_"},
      {"caf\xC3\xA9", true, "CAF\x90"},
      {"Very long label text", true, "VERY LONG L"},
      {"Backups 94", false, "Backups 94"},
      {"Bell\x07", false, "Bell_"},
      {"N\xC3\xA9"
       "e",
       false,
       "N\x82"
       "e"},
      {"", false, ""},
      {"trailing   ", false, "trailing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VolumeLabelFromText(c.text, c.made_valid), c.label) << c.text;
  }
}

class HostDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_ / "my disk.v2";
    ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
  }
  void Write(const std::string& name, size_t size) {
    testing::WriteFileBytes(root_ + "/" + name, std::vector<uint8_t>(size, 'x'));
  }
  void Mkdir(const std::string& name) { ASSERT_EQ(mkdir((root_ + "/" + name).c_str(), 0755), 0); }
  bool SetDosAttributes(const std::string& name, const std::string& value) {
    return setxattr((root_ + "/" + name).c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
  }
  static std::string Describe(const std::vector<DirEntry>& entries) {
    std::string text;
    for (const DirEntry& e : entries) {
      char line[64];
      std::snprintf(line, sizeof line, "%s %02x %u\n", e.name.c_str(), e.attributes, e.size);
      text += line;
    }
    return text;
  }
  TempFolder folder_;
  std::string root_;
};

TEST_F(HostDirectory, ShowsWhatADisketteCouldHoldInByteOrder) {
  Write("b.txt", 100);
  Write("a.txt", 600);
  Write(".hidden", 3);
  Write("ro.txt", 10);
  chmod((root_ + "/ro.txt").c_str(), 0444);
  Mkdir("sub");
  testing::WriteFileBytes(root_ + "/sub/x.txt", {'x'});
  Mkdir(".git");
  ASSERT_EQ(symlink("sub", (root_ + "/link-to-dir").c_str()), 0);
  ASSERT_EQ(symlink("a.txt", (root_ + "/link-to-file").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (root_ + "/broken").c_str()), 0);
  ASSERT_EQ(mkfifo((root_ + "/fifo").c_str(), 0644), 0);

  HostDirDrive drive(root_, nullptr);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(drive.ListDirectory("", entries));
  EXPECT_EQ(Describe(entries),
            "MY DISK_V2 08 0\n"
            "GIT 12 0\n"
            "HIDDEN 22 3\n"
            "A.TXT 20 600\n"
            "B.TXT 20 100\n"
            "LINK-T~1 20 600\n"
            "RO.TXT 21 10\n"
            "SUB 10 0\n");
  ASSERT_TRUE(drive.ListDirectory("SUB", entries));
  EXPECT_EQ(Describe(entries), ". 10 0\n.. 10 0\nX.TXT 20 1\n");
  std::string contents;
  ASSERT_TRUE(drive.ReadFile("LINK-T~1", contents));
  EXPECT_EQ(contents, std::string(600, 'x'));
  ASSERT_TRUE(drive.ReadFile("sub\\x.txt", contents));
  EXPECT_EQ(contents, "x");
  EXPECT_FALSE(drive.ReadFile("FIFO", contents));
  EXPECT_FALSE(drive.ListDirectory("LINK-T~2", entries));

  // Files in whole clusters (1 + 2 + 1 + 2 + 1 + 1) and a cluster for each of the two directories.
  DiskFreeSpace space;
  ASSERT_TRUE(drive.FreeSpace(space));
  EXPECT_EQ(space.free_clusters, 2847 - 10);
  EXPECT_EQ(space.total_clusters, 2847);
  EXPECT_EQ(space.bytes_per_sector, 512);
  EXPECT_EQ(space.sectors_per_cluster, 1);
}

TEST_F(HostDirectory, NamesInTheCodePagesUpperCaseAreFoundInEitherCase) {
  Write("caf\xC3\xA9.txt", 4);
  HostDirDrive drive(root_, nullptr);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(drive.ListDirectory("", entries));
  EXPECT_EQ(Describe(entries), "MY DISK_V2 08 0\nCAF\x90.TXT 20 4\n");
  std::string contents;
  EXPECT_TRUE(drive.ReadFile("CAF\x90.TXT", contents));
  EXPECT_TRUE(drive.ReadFile("caf\x82.txt", contents));
  EXPECT_EQ(contents, "xxxx");
}

// The files view of a whole run shows the names as the diskette gives them.
TEST_F(HostDirectory, TheFilesViewShowsNamesInTheCodePagesUpperCase) {
  Write("caf\xC3\xA9.txt", 4);
  Write(
      "\xC3\xB1"
      "and\xC3\xBA.doc",
      4);
  // Stock 1, drive A:, the last content kind: View Files.
  const auto run = testing::RunHeadlessZeb("<Enter><Enter><End><Enter><dump>", {"--drive-a=" + root_});
  EXPECT_EQ(run.status, 3) << run.err;
  const auto shots = testing::ParseScreenDump(run.dump);
  ASSERT_GE(shots.size(), 1u);
  std::string shown;
  for (int row = 1; row <= 24; ++row) shown += shots[0].Text(row, 35, 42) + "\n";
  EXPECT_NE(shown.find("CAF\xC3\x89    .TXT"), std::string::npos) << shown;  // CAFÉ
  EXPECT_NE(shown.find("\xC3\x91"
                       "AND\xC3\xBA   .DOC"),
            std::string::npos)
      << shown;  // ÑANDú
}

// What the catalogue records of a folder: modification times as DOS would
// store them (local time, two-second steps, within 1980-2107) and the host
// name wherever the 8.3 name is not it, made valid UTF-8.
TEST_F(HostDirectory, DetailsGiveModificationTimesAndHostNames) {
  Write("PLAIN.TXT", 1);
  Write("notes of 1994.txt", 2);
  Write("bad\xFFname", 3);
  Write("OLD.TXT", 4);
  Write("tab\tand\nline", 5);  // the host name is given, tab and line end too
  Mkdir("Sub Dir");
  const auto set_time = [&](const std::string& name, int year, int month, int day, int hour, int minute,
                            int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root_ + "/" + name).c_str(), times, 0), 0);
  };
  set_time("PLAIN.TXT", 1994, 3, 7, 15, 42, 37);
  set_time("OLD.TXT", 1975, 1, 1, 0, 0, 0);
  HostDirDrive drive(root_, nullptr);
  std::vector<EntryDetails> entries;
  ASSERT_TRUE(drive.ListDirectoryDetails("", entries));
  std::string shown;
  for (const EntryDetails& e : entries) {
    char line[96];
    std::snprintf(line, sizeof line, "%s [%s]", e.entry.name.c_str(), e.long_name.c_str());
    shown += line;
    if (e.entry.name == "PLAIN.TXT" || e.entry.name == "OLD.TXT")
      shown += " " + std::to_string(e.date) + " " + std::to_string(e.time);
    shown += "\n";
  }
  EXPECT_EQ(shown,
            "MY DISK_V2 []\n"
            "OLD.TXT [] 33 0\n"          // before 1980: 1980-01-01 00:00:00
            "PLAIN.TXT [] 7271 32082\n"  // 1994-03-07 15:42:36
            "SUBDIR~1 [Sub Dir]\n"
            "BAD_NA~1 [bad\uFFFDname]\n"
            "NOTESO~1.TXT [notes of 1994.txt]\n"
            "TAB_AN~1 [tab\tand\nline]\n");
  std::vector<DirEntry> listed;
  ASSERT_TRUE(drive.ListDirectory("", listed));
  ASSERT_EQ(listed.size(), entries.size());
  for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i].name, entries[i].entry.name);
  VolumeDetails details;
  ASSERT_TRUE(drive.ReadVolumeDetails(details));
  EXPECT_EQ(uint64_t{details.total_sectors} * details.bytes_per_sector, 1474560u);
  EXPECT_EQ(details.clusters, kHostDirClusters);
  EXPECT_FALSE(details.has_serial);
  EXPECT_EQ(drive.ImageFormat() + " " + drive.ImageName(), "folder " + root_);
}

TEST_F(HostDirectory, AnExtendedAttributeGivesTheDosAttributes) {
  Write("attr.sys", 5);
  Write("ro.txt", 5);
  Mkdir("archdir");
  Write(".dot", 5);
  if (!SetDosAttributes("attr.sys", "0x6") || !SetDosAttributes("archdir", std::string("0x20\0", 5)) ||
      !SetDosAttributes("ro.txt", "0x0") || !SetDosAttributes(".dot", "not a number"))
    GTEST_SKIP() << "this file system keeps no user extended attributes";
  chmod((root_ + "/ro.txt").c_str(), 0400);
  const std::string label;
  HostDirDrive drive(root_, &label);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(drive.ListDirectory("", entries));
  EXPECT_EQ(Describe(entries), "DOT 22 5\nARCHDIR 30 0\nATTR.SYS 06 5\nRO.TXT 01 5\n") << "and no label";
}

TEST_F(HostDirectory, FreeSpaceNeverGoesBelowNothing) {
  Write("big.bin", 2000000);
  Mkdir("sub");
  HostDirDrive drive(root_, nullptr);
  DiskFreeSpace space;
  ASSERT_TRUE(drive.FreeSpace(space));
  EXPECT_EQ(space.free_clusters, 0);
  EXPECT_EQ(space.total_clusters, 2847);
}

TEST_F(HostDirectory, EntriesTheUserCannotReadAreLeftOut) {
  Write("open.txt", 1);
  Write("closed.txt", 1);
  Mkdir("locked");
  chmod((root_ + "/closed.txt").c_str(), 0);
  chmod((root_ + "/locked").c_str(), 0);
  const auto listing = [this] {
    HostDirDrive drive(root_, nullptr);
    std::vector<DirEntry> entries;
    return drive.ListDirectory("", entries) ? Describe(entries) : std::string("cannot list");
  };
  const std::string expected = "MY DISK_V2 08 0\nOPEN.TXT 20 1\n";
  if (geteuid() != 0) {
    EXPECT_EQ(listing(), expected);
    return;
  }
  // Root reads everything: an ordinary user (nobody) makes the listing in a
  // child process.
  chmod(folder_.Path().c_str(), 0755);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const std::string text = listing();
    _exit(write(pipe_fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 3);
  }
  close(pipe_fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not become nobody";
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace zeb

namespace zeb {
namespace {

TEST(HostDirectoryChanges, ADirectoryChangedWhileTheDriveIsOpenShowsAsItIsNow) {
  TempFolder folder;
  const std::string root = folder / "disk";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
  HostDirDrive drive(root, nullptr);
  std::vector<DirEntry> entries;
  std::string contents;
  ASSERT_TRUE(drive.ListDirectory("SUB", entries));
  EXPECT_FALSE(drive.ReadFile("SUB\\NEW.TXT", contents));
  testing::WriteFileBytes(root + "/sub/new.txt", {'n'});
  ASSERT_TRUE(drive.ReadFile("SUB\\NEW.TXT", contents));
  EXPECT_EQ(contents, "n");
  ASSERT_EQ(rename((root + "/sub").c_str(), (root + "/moved").c_str()), 0);
  EXPECT_FALSE(drive.ListDirectory("SUB", entries));
  EXPECT_TRUE(drive.ListDirectory("MOVED", entries));
}

}  // namespace
}  // namespace zeb

namespace zeb {
namespace {

// Each disk scan reads the folder as it is when the scan begins, and every
// request until the next scan sees it as it was then.
TEST(HostDirectoryScans, EachScanReadsTheFolderAnewAndKeepsItUntilTheNext) {
  TempFolder folder;
  const std::string root = folder / "disk";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
  testing::WriteFileBytes(root + "/sub/old.txt", {'o'});
  HostDirDrive drive(root, nullptr);
  const auto names = [&](const std::string& dir) {
    std::vector<DirEntry> entries;
    std::string listed;
    if (!drive.ListDirectory(dir, entries)) return std::string("cannot list");
    for (const DirEntry& e : entries) listed += e.name + " ";
    return listed;
  };
  std::string contents;
  drive.BeginScan();
  EXPECT_EQ(names("SUB"), ". .. OLD.TXT ");
  testing::WriteFileBytes(root + "/sub/new.txt", {'n'});
  EXPECT_EQ(names("SUB"), ". .. OLD.TXT ");
  EXPECT_FALSE(drive.ReadFile("SUB\\NEW.TXT", contents));
  drive.BeginScan();
  EXPECT_EQ(names("SUB"), ". .. NEW.TXT OLD.TXT ");
  ASSERT_TRUE(drive.ReadFile("SUB\\NEW.TXT", contents));
  EXPECT_EQ(contents, "n");
}

// A whole job on a folder, seen from the system calls it makes: every entry
// is looked at (stat, access, extended attribute) once, however often the
// scan, the notes, the free space and the volume label ask for its folder.
TEST(HostDirectoryScans, AWholeJobLooksAtEachEntryOnce) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  TempFolder folder;
  const std::string root = folder / "disk";
  for (const std::string dir : {"", "/Sub Folder", "/Sub Folder/deeper", "/other"})
    ASSERT_EQ(mkdir((root + dir).c_str(), 0755), 0);
  for (const std::string file : {"/readme.txt", "/A Long File Name.text", "/Sub Folder/x.dat",
                                 "/Sub Folder/deeper/y.dat", "/other/z.dat", "/THIS350.TXT"})
    testing::WriteFileBytes(root + file, {'x', '\r', '\n'});
  ASSERT_EQ(symlink("readme.txt", (root + "/link.txt").c_str()), 0);
  const std::string keys = folder / "keys.txt";
  std::ofstream(keys) << "<End><Enter><Enter><Down><Down><Down><Down><Enter><Enter><Enter>n1<Enter>nxnnx";
  const std::string calls = folder / "calls.txt";
  // LeakSanitizer cannot run under ptrace; the other tests look for leaks.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -f -y -qq -o " + testing::Quoted(calls) +
                              " -e trace=stat,lstat,newfstatat,statx,access,faccessat,faccessat2,"
                              "getxattr,lgetxattr " +
                              testing::Quoted(ZEB_BINARY) + " --headless --keys=" + testing::Quoted(keys) +
                              " --drive-a=" + testing::Quoted(root) + " --printer=file:/dev/null --logo=" +
                              testing::Quoted(std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT");
  bool ok = false;
  testing::Shell(command + " 2>&1", &ok);
  if (testing::ReadFile(calls).empty()) GTEST_SKIP() << "strace cannot trace here";
  ASSERT_TRUE(ok) << "the job did not end normally";

  // call(3</dir>, "name", ...) or call("path", ...): the path it looks at.
  const std::regex at_dir(R"re(^\d+ +(\w+)\(\d+<([^>]*)>, "([^"]*)")re");
  const std::regex at_path(R"re(^\d+ +(\w+)\((?:AT_FDCWD, )?"([^"]*)")re");
  std::map<std::string, std::map<std::string, int>> looks;  // path -> kind -> count
  std::istringstream lines(testing::ReadFile(calls));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    std::string call, path;
    if (std::regex_search(line, m, at_dir)) {
      call = m[1];
      path = std::string(m[2]) + "/" + std::string(m[3]);
    } else if (std::regex_search(line, m, at_path)) {
      call = m[1];
      path = m[2];
    } else {
      continue;
    }
    const std::string kind = call.find("xattr") != std::string::npos    ? "xattr"
                             : call.find("access") != std::string::npos ? "access"
                                                                        : "stat";
    ++looks[path][kind];
  }
  for (const std::string entry :
       {"/readme.txt", "/A Long File Name.text", "/Sub Folder", "/Sub Folder/x.dat", "/Sub Folder/deeper",
        "/Sub Folder/deeper/y.dat", "/other", "/other/z.dat", "/THIS350.TXT", "/link.txt"}) {
    const auto& seen = looks[root + entry];
    // A symbolic link is looked at as a link and then as what it names.
    const int stats = entry == "/link.txt" ? 2 : 1;
    EXPECT_EQ(seen.count("stat") ? seen.at("stat") : 0, stats) << entry;
    EXPECT_EQ(seen.count("access") ? seen.at("access") : 0, 1) << entry;
    EXPECT_EQ(seen.count("xattr") ? seen.at("xattr") : 0, 1) << entry;
  }
}

}  // namespace
}  // namespace zeb
