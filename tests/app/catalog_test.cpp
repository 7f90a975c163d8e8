// The archivist's catalogue: zeb catalog over a box of images, checked
// against what mdir, mattrib, minfo, sha256sum and gzip say of the same
// images and files.

#include "app/catalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/disk_images.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::Quoted;
using testing::RunZeb;
using testing::Shell;
using testing::TempFolder;

using Row = std::map<std::string, std::string>;

// Reads one record and leaves the stream at the start of the next. The list starts with one empty
// field, so an empty line yields one empty field rather than none.
std::vector<std::string> CsvFields(std::istream& in) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (int c; (c = in.get()) != EOF;) {
    // This test must come before the plain quote below, or a doubled quote would close the field
    // and open it again. The text "a,b ""q"".img" comes back as a,b "q".img.
    if (quoted && c == '"' && in.peek() == '"') {
      fields.back() += static_cast<char>(in.get());
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ',') {
      fields.emplace_back();
    } else if (!quoted && c == '\n') {
      // Only a line break outside quotes ends the record; one inside quotes falls through to the
      // last branch and stays in the field.
      break;
    } else {
      fields.back() += static_cast<char>(c);
    }
  }
  return fields;
}

// The rows of a CSV file by the names of its heading.
std::vector<Row> ReadCsv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<Row> rows;
  const std::vector<std::string> heading = CsvFields(in);
  // The break after the last record is already consumed, so peek meets the end here and no empty
  // row is added.
  while (in.peek() != EOF) {
    const std::vector<std::string> fields = CsvFields(in);
    EXPECT_EQ(fields.size(), heading.size()) << path;
    Row row;
    // The count check above does not stop the test, so the loop is bounded by both lists and a
    // short record just lacks its last columns.
    for (size_t i = 0; i < heading.size() && i < fields.size(); ++i) row[heading[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

// The digest is 64 hex digits; the cut drops the file name mark that sha256sum prints after it.
std::string Sha256sum(const std::string& command) { return Shell(command + " | sha256sum").substr(0, 64); }

// gzip's own CRC32 of the bytes, from the end of its stream.
std::string GzipCrc32(const std::string& command) {
  // A gzip stream ends with eight bytes: the CRC32, then the length. od takes the first four as
  // one hex number and puts a blank before it, which is erased below.
  std::string crc = Shell(command + " | gzip -c | tail -c8 | od -An -tx4 -N4");
  crc.erase(0, crc.find_first_not_of(' '));
  return crc.substr(0, 8);
}

// "15:42:36" as mdir shows it: "15:42"; "06:23:18": "6:23".
std::string MdirTime(const std::string& time) {
  return (time[0] == '0' ? time.substr(1, 4) : time.substr(0, 5));
}

std::string Upper(std::string text) {
  // The cast keeps bytes above 0x7F from reaching toupper as negative values, for which its
  // behaviour is undefined.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A box of disks made once: two images with long names, dates and
// attributes (FAT12 and FAT16), an image cut short, a folder and a path
// that names nothing.
class ArchiveBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testing::HaveImageTools()) return;
    folder_ = new TempFolder;
    const TempFolder& f = *folder_;
    bool ok = false;
    Shell(
        "set -e; cd " + Quoted(f.Path()) +
            "; mkdir files folder && cd files"
            " && echo 'a long one' > 'A rather long file name.txt' && echo b > readme.txt"
            " && head -c 5000 /dev/urandom > PLAIN.DAT && echo c > HIDDEN.SYS"
            " && mkdir 'Sub Dir' && echo d > 'Sub Dir/Another long one.doc' && echo e > 'Sub Dir/X.TXT'"
            " && mkdir 'Empty Folder' 'Sub Dir/Deeper Long Folder' && echo f > 'Sub Dir/Deeper Long Folder/in.txt'"
            " && touch -d '2001-02-03 04:05:06' 'Sub Dir/Deeper Long Folder'"
            " && touch -d '2019-07-04 15:42:37' 'A rather long file name.txt'"
            " && touch -d '1994-03-07 08:05:00' PLAIN.DAT && cd .."
            " && mkfs.fat -C -n ARCHIVE -i 1234ABCD a.img 1440 >/dev/null && mcopy -s -m -i a.img files/* ::"
            " && mattrib -i a.img +h +s ::/HIDDEN.SYS && mattrib -i a.img +r '::/Sub Dir/X.TXT'"
            " && mkfs.fat -C -F 16 -n SIXTEEN -i 0BADF00D b.img 32768 >/dev/null"
            " && mcopy -i b.img files/PLAIN.DAT ::/BIG.DAT"
            " && head -c 8192 a.img > cut.img && echo notes > 'folder/notes with spaces.txt'"
            " && head -c 200000 /dev/urandom > folder/BIG.BIN",
        &ok);
    EXPECT_TRUE(ok);
    const std::vector<std::string> args = {Disk("a.img"), Disk("b.img"), Disk("missing.img"), Disk("cut.img"),
                                           Disk("folder")};
    for (const std::string name : {"box.csv", "box.json"}) {
      std::vector<std::string> all = {"catalog", "--catalog=" + f / name};
      all.insert(all.end(), args.begin(), args.end());
      const auto run = RunZeb(all);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find("3 disks catalogued, 2 failed"), std::string::npos) << run.err;
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  }
  static std::string Disk(const std::string& name) { return *folder_ / name; }
  static std::vector<Row> Files(const std::string& disk) {
    std::vector<Row> rows;
    for (const Row& row : ReadCsv(*folder_ / "box.csv"))
      if (row.at("disk") == Disk(disk)) rows.push_back(row);
    return rows;
  }
  static Row DiskRow(const std::string& disk) {
    for (const Row& row : ReadCsv(*folder_ / "box-disks.csv"))
      if (row.at("disk") == Disk(disk)) return row;
    ADD_FAILURE() << "no row for " << disk;
    return {};
  }
  static TempFolder* folder_;
};

TempFolder* ArchiveBox::folder_ = nullptr;

// Every entry mdir -/ -a lists, a file or a folder (an empty one too), is a
// row in the order mdir lists them: a folder's row among its directory's
// entries, its contents after them. The long path is the folder mdir names
// and the name it shows, the path mattrib gives the attributes by.
TEST_F(ArchiveBox, FileAndFolderRowsAgreeWithMdirMattribSha256sumAndGzip) {
  for (const std::string disk : {"a.img", "b.img"}) {
    SCOPED_TRACE(disk);
    const std::string image = Disk(disk);
    const testing::MattribListing mattrib = testing::Mattrib(image);
    const testing::MdirListing mdir = testing::MdirTree(image);
    ASSERT_TRUE(mdir.ok);
    std::map<std::string, std::string> short_folder = {{"", ""}};  // mdir's folder -> its 8.3 path
    std::vector<std::string> expected;
    for (const testing::MdirEntry& e : mdir.entries) {
      if (e.name == "." || e.name == "..") continue;
      const std::string shown = (e.folder.empty() ? "" : e.folder + "/") + (e.long_name.empty() ? e.name : e.long_name);
      std::string long_path = "\\" + shown;
      std::replace(long_path.begin(), long_path.end(), '/', '\\');
      const std::string directory = short_folder.at(e.folder);
      ASSERT_TRUE(mattrib.attributes.count(long_path.substr(1))) << shown;
      std::string line = std::string(e.directory ? "folder" : "file") + " \\" + directory + " " + Upper(e.name) +
                         " " + AttributeLetters(mattrib.attributes.at(long_path.substr(1))) + " " + e.date + " " +
                         e.time + " [" + e.long_name + "] " + long_path;
      if (e.directory) {
        short_folder[shown] = (directory.empty() ? "" : directory + "\\") + Upper(e.name);
      } else {
        const std::string copy_out = "mcopy -n -i " + Quoted(image) + " " + Quoted("::/" + shown) + " -";
        line += " " + std::to_string(e.size) + " " + Sha256sum(copy_out) + " " + GzipCrc32(copy_out);
      }
      expected.push_back(line);
    }
    std::vector<std::string> got;
    for (const Row& r : Files(disk)) {
      std::string line = r.at("kind") + " " + r.at("directory") + " " + r.at("name") + " " + r.at("attributes") +
                         " " + r.at("date") + " " + MdirTime(r.at("time")) + " [" + r.at("long_name") + "] " +
                         r.at("long_path");
      if (r.at("kind") == "file") line += " " + r.at("size") + " " + r.at("sha256") + " " + r.at("crc32");
      got.push_back(line);
    }
    EXPECT_EQ(got, expected);
  }
  // What the box holds, so that the comparison above compares something.
  std::map<std::string, Row> a;
  for (const Row& row : Files("a.img")) a[row.at("long_path")] = row;
  ASSERT_EQ(a.size(), 10u);  // 7 files, 3 folders
  EXPECT_EQ(a.at("\\A rather long file name.txt").at("date") + " " + a.at("\\A rather long file name.txt").at("time"),
            "2019-07-04 15:42:36");
  EXPECT_EQ(a.at("\\readme.txt").at("name") + " [" + a.at("\\readme.txt").at("long_name") + "]", "README.TXT []")
      << "a lower-case 8.3 name is no long name, and the long path shows it as it is seen";
  const Row& deeper = a.at("\\Sub Dir\\Deeper Long Folder");
  EXPECT_EQ(deeper.at("kind") + " " + deeper.at("directory") + " " + deeper.at("date") + " " + deeper.at("time"),
            "folder \\SUBDIR~1 2001-02-03 04:05:06");
  EXPECT_EQ(a.at("\\Sub Dir\\Deeper Long Folder\\in.txt").at("directory"), "\\SUBDIR~1\\DEEPER~1");
  EXPECT_EQ(a.at("\\Empty Folder").at("kind"), "folder");
}

TEST_F(ArchiveBox, DiskRowsAgreeWithMinfoMdirAndSha256sum) {
  struct Expected {
    const char* disk;
    const char* serial;
    const char* file_system;
    int files, directories;
  };
  for (const Expected& e :
       {Expected{"a.img", "1234-ABCD", "FAT12", 7, 3}, Expected{"b.img", "0BAD-F00D", "FAT16", 1, 0}}) {
    SCOPED_TRACE(e.disk);
    const std::string image = Disk(e.disk);
    const Row row = DiskRow(e.disk);
    const testing::MdirListing mdir = testing::Mdir(image, "");
    const std::string minfo = Shell("minfo -i " + Quoted(image) + " ::");
    EXPECT_EQ(row.at("status"), "ok");
    EXPECT_EQ(row.at("reason"), "");
    EXPECT_EQ(row.at("image_name"), image);
    EXPECT_EQ(row.at("image_format"), "raw");
    EXPECT_EQ(row.at("image_sha256"), Sha256sum("cat " + Quoted(image)));
    EXPECT_EQ(row.at("volume_label"), mdir.label);
    EXPECT_NE(Shell("LC_ALL=C mdir -i " + Quoted(image) + " ::").find("Serial Number is " + row.at("serial")),
              std::string::npos);
    EXPECT_EQ(row.at("serial"), e.serial);
    EXPECT_NE(minfo.find("banner:\"" + row.at("oem_name") + "\""), std::string::npos) << minfo;
    EXPECT_EQ(row.at("file_system"), e.file_system);
    EXPECT_EQ(row.at("format_bytes"), std::to_string(testing::FileBytes(image).size()));
    EXPECT_NE(minfo.find("sector size: " + row.at("bytes_per_sector") + " bytes"), std::string::npos);
    EXPECT_NE(minfo.find("cluster size: " + row.at("sectors_per_cluster") + " sectors"), std::string::npos);
    EXPECT_NE(minfo.find("size: " + row.at("total_sectors") + " sectors"), std::string::npos);
    EXPECT_EQ(row.at("free_bytes"), std::to_string(mdir.free_bytes));
    EXPECT_EQ(row.at("file_count"), std::to_string(e.files));
    EXPECT_EQ(row.at("directory_count"), std::to_string(e.directories));
    EXPECT_EQ(row.at("damage"), "");
  }
  const Row missing = DiskRow("missing.img");
  EXPECT_EQ(missing.at("status") + ": " + missing.at("reason"), "failed: no such disk");
  const Row cut = DiskRow("cut.img");
  EXPECT_EQ(cut.at("status"), "failed");
  EXPECT_EQ(cut.at("reason"), "the disk ends after 8192 bytes; its boot sector counts 1474560");
  EXPECT_EQ(cut.at("damage"), cut.at("reason"));
  EXPECT_EQ(cut.at("serial"), "1234-ABCD") << "what the boot sector says is still told";
  const Row folder = DiskRow("folder");
  EXPECT_EQ(folder.at("status") + " " + folder.at("image_format") + " [" + folder.at("serial") + "] [" +
                folder.at("image_sha256") + "] " + folder.at("format_bytes") + " " + folder.at("file_count"),
            "ok folder [] [] 1474560 2");
  // A folder's files are read a piece at a time: one larger than a piece.
  std::string got, expected;
  for (const Row& row : Files("folder"))
    got +=
        row.at("name") + " [" + row.at("long_name") + "] " + row.at("sha256") + " " + row.at("crc32") + "\n";
  for (const std::string host : {"BIG.BIN", "notes with spaces.txt"}) {
    const std::string cat = "cat " + Quoted(Disk("folder") + "/" + host);
    expected += std::string(host == "BIG.BIN" ? "BIG.BIN []" : "NOTESW~1.TXT [notes with spaces.txt]") + " " +
                Sha256sum(cat) + " " + GzipCrc32(cat) + "\n";
  }
  EXPECT_EQ(got, expected);
}

// Every value of the JSON document is the CSV's: null where the CSV field
// is empty, numbers as numbers.
TEST_F(ArchiveBox, TheJsonDocumentHoldsWhatTheCsvFilesHold) {
  std::ifstream in(*folder_ / "box.json");
  const nlohmann::json document = nlohmann::json::parse(in);
  const std::vector<Row> disks = ReadCsv(*folder_ / "box-disks.csv");
  std::vector<Row> files = ReadCsv(*folder_ / "box.csv");
  ASSERT_EQ(document.at("disks").size(), disks.size());
  // An empty string in the JSON is refused even where the CSV field is empty, because a missing
  // value must be null.
  const auto same = [](const nlohmann::json& value, const std::string& text) {
    if (value.is_null()) return text.empty();
    if (value.is_number()) return std::to_string(value.get<uint64_t>()) == text;
    return value.get<std::string>() == text && !text.empty();
  };
  // Runs on across the disks: the CSV lists the files of all disks in one sequence, while the JSON
  // nests them under each disk.
  size_t file = 0;
  for (size_t i = 0; i < disks.size(); ++i) {
    const nlohmann::json& disk = document["disks"][i];
    for (const auto& [key, text] : disks[i])
      EXPECT_TRUE(same(disk.at(key), text)) << key << ": " << disk.at(key);
    // The one extra key is the files array, which has no column in the disks file.
    EXPECT_EQ(disk.size(), disks[i].size() + 1);
    for (const nlohmann::json& entry : disk.at("files")) {
      ASSERT_LT(file, files.size());
      EXPECT_EQ(files[file].at("disk"), disk.at("disk"));
      EXPECT_TRUE(same(disk.at("volume_label"), files[file].at("volume_label")));
      // These two columns repeat the disk's own values in each CSV row. The JSON keeps them on the
      // disk only, so they are removed before the keys are counted.
      files[file].erase("disk");
      files[file].erase("volume_label");
      for (const auto& [key, text] : files[file])
        EXPECT_TRUE(same(entry.at(key), text)) << key << ": " << entry.at(key);
      EXPECT_EQ(entry.size(), files[file].size());
      ++file;
    }
  }
  // Holds only if each CSV row was matched by a JSON entry, so none is left over.
  EXPECT_EQ(file, files.size());
}

TEST_F(ArchiveBox, WithoutAFileTheJsonDocumentGoesToStandardOutput) {
  const auto run = RunZeb({"catalog", "--jobs=2", Disk("b.img"), Disk("folder")});
  EXPECT_EQ(run.status, 0) << run.err;
  const nlohmann::json document = nlohmann::json::parse(run.out);
  ASSERT_EQ(document.at("disks").size(), 2u);
  EXPECT_EQ(document["disks"][0]["files"][0]["name"], "BIG.DAT");
  EXPECT_EQ(document["disks"][1]["image_format"], "folder");
  // No disk, an option this command does not take, zero jobs and an empty file name are usage
  // errors with status 2, apart from status 1 for a disk that failed.
  for (const auto& args : std::vector<std::vector<std::string>>{{"catalog"},
                                                                {"catalog", "--stock=1", "x"},
                                                                {"catalog", "--jobs=0", "x"},
                                                                {"catalog", "--catalog=", "x"}}) {
    EXPECT_EQ(RunZeb(args).status, 2) << args[1];
  }
}

// A chain that goes on after its file's last needed cluster: the contents
// read whole, the FAT is damaged, and every form of the catalogue says so.
TEST(CatalogDamage, AChainThatLoopsAfterTheFileIsDamageInEveryForm) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  TempFolder f;
  const std::string image = f / "loop.img";
  bool ok = false;
  Shell("cd " + Quoted(f.Path()) + " && head -c 1500 /dev/urandom > A.TXT && mkfs.fat -C loop.img 1440 >/dev/null" +
            " && mcopy -i loop.img A.TXT ::",
        &ok);
  ASSERT_TRUE(ok);
  // A.TXT holds clusters 2, 3 and 4; the entry of cluster 4 (at byte 4 + 4/2
  // of each FAT, the low 12 bits) leads back to cluster 2.
  std::vector<uint8_t> bytes = testing::FileBytes(image);
  for (const size_t fat : {512u, 512u + 9 * 512u}) {
    ASSERT_EQ(bytes[fat + 6] | ((bytes[fat + 7] & 0x0F) << 8), 0xFFF) << "cluster 4 ends the chain";
    bytes[fat + 6] = 0x02;
    bytes[fat + 7] = static_cast<uint8_t>(bytes[fat + 7] & 0xF0);
  }
  testing::WriteFileBytes(image, bytes);
  EXPECT_NE(Shell("fsck.fat -n " + Quoted(image) + " 2>&1").find("Circular cluster chain"), std::string::npos);
  const std::string damage = "\\A.TXT: its cluster chain loops at cluster 2 after the file's end";
  for (const std::string name : {"c.csv", "c.json", "c.sqlite", "c.xml"}) {
    SCOPED_TRACE(name);
    const auto run = RunZeb({"catalog", "--catalog=" + f / name, image});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(image + ": damaged: " + damage + "\n1 disk catalogued, 1 damaged, 0 failed"),
              std::string::npos)
        << run.err;
  }
  const Row disk = ReadCsv(f / "c-disks.csv").at(0);
  EXPECT_EQ(disk.at("status") + ": " + disk.at("reason"), "damaged: " + damage);
  EXPECT_EQ(disk.at("damage"), damage);
  const nlohmann::json json = nlohmann::json::parse(testing::ReadFile(f / "c.json"));
  EXPECT_EQ(json["disks"][0]["status"], "damaged");
  EXPECT_EQ(json["disks"][0]["reason"], damage);
  EXPECT_EQ(Shell("sqlite3 " + Quoted(f / "c.sqlite") + " 'SELECT status, reason FROM disks'"), "damaged|" + damage + "\n");
  EXPECT_NE(testing::ReadFile(f / "c.xml")
                .find("<zeb:status>damaged</zeb:status>\n    <zeb:reason>\\A.TXT: its cluster chain loops at cluster 2 "
                      "after the file&apos;s end</zeb:reason>"),
            std::string::npos);
  const Row file = ReadCsv(f / "c.csv").at(0);
  EXPECT_EQ(file.at("sha256"), Sha256sum("cat " + Quoted(f / "A.TXT"))) << "the contents are still whole";
}

// A folder drive's host name is given as it is, tab and line end too: the
// CSV quotes it, JSON escapes it, and both give it back whole.
TEST(CatalogFiles, AFolderDrivesHostNamesAreGivenAsTheyAre) {
  TempFolder f;
  const std::string host_name = "tab\there\nand a line end.txt";
  std::filesystem::create_directory(f / "disk");
  std::ofstream(f / ("disk/" + host_name)) << "x";
  for (const std::string name : {"c.csv", "c.json"})
    ASSERT_EQ(RunZeb({"catalog", "--catalog=" + f / name, f / "disk"}).status, 0) << name;
  const std::vector<Row> rows = ReadCsv(f / "c.csv");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("long_name"), host_name);
  EXPECT_EQ(rows[0].at("long_path"), "\\" + host_name);
  const nlohmann::json json = nlohmann::json::parse(testing::ReadFile(f / "c.json"));
  EXPECT_EQ(json["disks"][0]["files"][0]["long_name"], host_name);
}

TEST(CatalogFiles, CsvQuotesJsonEscapesAndTheDisksFileSitsBeside) {
  TempFolder folder;
  DiskRecord disk;
  disk.disk = "a,b \"q\".img";
  disk.ok = true;
  disk.volume_label = "LABEL";
  CatalogFile file;
  file.directory = "\\SUB";
  file.name = "X\x82.TXT";  // code page 437 é
  file.long_name = "line\nbreak, and \"quotes\"";
  file.long_path = "\\Sub\\line\nbreak, and \"quotes\"";
  file.size = 12;
  file.attributes = 0x27;
  disk.files = {file};
  std::string error;
  ASSERT_TRUE(WriteCatalog(folder / "c.csv", {disk}, error)) << error;
  EXPECT_EQ(
      testing::ReadFile(folder / "c.csv"),
      "disk,volume_label,directory,name,size,attributes,date,time,long_name,sha256,crc32,kind,long_path\n"
      "\"a,b \"\"q\"\".img\",LABEL,\\SUB,X\u00e9.TXT,12,RHSA,,,\"line\nbreak, and \"\"quotes\"\"\",,,file,"
      "\"\\Sub\\line\nbreak, and \"\"quotes\"\"\"\n");
  EXPECT_EQ(ReadCsv(folder / "c-disks.csv").at(0).at("disk"), disk.disk);
  ASSERT_TRUE(WriteCatalog(folder / "c.json", {disk}, error)) << error;
  const nlohmann::json json = nlohmann::json::parse(testing::ReadFile(folder / "c.json"));
  EXPECT_EQ(json["disks"][0]["disk"], disk.disk);
  EXPECT_EQ(json["disks"][0]["files"][0]["long_name"], file.long_name);
  EXPECT_EQ(json["disks"][0]["files"][0]["directory"], "\\SUB");
  EXPECT_FALSE(WriteCatalog(folder / "no/such/dir/c.csv", {disk}, error));
  EXPECT_EQ(error, "cannot write the catalogue " + folder / "no/such/dir/c.csv: No such file or directory");

  const std::pair<const char*, const char*> paths[] = {{"box.csv", "box-disks.csv"},
                                                       {"dir.v2/box", "dir.v2/box-disks"},
                                                       {"a/.csv", "a/.csv-disks"},
                                                       {"box.CSV", "box-disks.CSV"}};
  for (const auto& [path, disks] : paths) EXPECT_EQ(DisksCsvPath(path), disks) << path;
}

// The temporary file is made anew: a link left at its name (in a folder
// others may write to) leads the catalogue nowhere else.
TEST(CatalogFiles, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
  TempFolder folder;
  const std::string victim = folder / "victim.txt";
  std::ofstream(victim) << "keep me";
  // WriteCatalog runs inside this process, so getpid gives the number it will use and the link
  // sits exactly where the temporary file is to be made.
  const std::string temporary = folder / "c.json" + ".tmp-" + std::to_string(getpid());
  ASSERT_EQ(symlink(victim.c_str(), temporary.c_str()), 0);
  DiskRecord disk;
  disk.disk = "a.img";
  std::string error;
  ASSERT_TRUE(WriteCatalog(folder / "c.json", {disk}, error)) << error;
  EXPECT_EQ(testing::ReadFile(victim), "keep me");
  struct stat info {};
  // lstat looks at the name itself, where stat would follow a link and report a regular file even
  // if the link had been moved into place.
  ASSERT_EQ(lstat((folder / "c.json").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(nlohmann::json::parse(testing::ReadFile(folder / "c.json"))["disks"][0]["disk"], "a.img");
}

// A file that is no diskette in any form is told so without being read
// for its checksum: a big sparse file named as an image costs nothing.
TEST(CatalogDisks, OnlyAFileReadAsADiskIsHashed) {
  TempFolder folder;
  const std::string sparse = folder / "x.img";
  ASSERT_EQ(truncate((std::ofstream(sparse), sparse.c_str()), off_t{1} << 30), 0);
  const auto run = RunZeb({"catalog", sparse});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("x.img: failed: not a diskette image"), std::string::npos) << run.err;
  const nlohmann::json disk = nlohmann::json::parse(run.out)["disks"].at(0);
  EXPECT_TRUE(disk["image_sha256"].is_null()) << disk;
}

// Files in pieces across the disk (a hole left by a file deleted, filled
// by the next one), of one cluster, of runs longer than one read, and
// cut at a run's end: their checksums are those of the files copied in.
TEST(CatalogDisks, FragmentedFilesAreHashedWhole) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  TempFolder folder;
  const std::string image = folder / "f.img";
  bool ok = false;
  Shell("set -e; cd " + Quoted(folder.Path()) +
            "; head -c 3000 /dev/urandom > A; head -c 512 /dev/urandom > B; head -c 70000 /dev/urandom > C"
            "; head -c 200000 /dev/urandom > D; head -c 65537 /dev/urandom > E"
            "; mkfs.fat -C f.img 1440 >/dev/null; mcopy -i f.img A B ::; mdel -i f.img ::A"
            "; mcopy -i f.img C D E ::",
        &ok);
  ASSERT_TRUE(ok);
  const auto run = RunZeb({"catalog", image});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json files = nlohmann::json::parse(run.out)["disks"].at(0)["files"];
  ASSERT_EQ(files.size(), 4u);
  for (const auto& file : files) {
    const std::string name = file["name"];
    EXPECT_EQ(file["sha256"], Sha256sum("cat " + Quoted(folder / name))) << name;
    EXPECT_EQ(file["crc32"], GzipCrc32("cat " + Quoted(folder / name))) << name;
  }
}

// A box of records for the writers: an ok disk whose name needs quoting in
// CSV, a failed one, and an ok one with enough files that its rows span
// several writes.
std::vector<DiskRecord> WriterBox() {
  std::vector<DiskRecord> disks(3);
  disks[0].disk = "a,b \"ok\",.img";
  disks[0].ok = true;
  disks[1].disk = "bad.img";
  disks[1].reason = "cannot read the disk, \"here\"";
  disks[2].disk = "many.img";
  disks[2].ok = true;
  for (int i = 0; i < 3000; ++i) {
    CatalogFile file;
    file.directory = "\\";
    file.name = "F" + std::to_string(i) + ".TXT";
    file.read = true;
    file.sha256 = std::string(64, 'a' + i % 6);
    disks[2].files.push_back(file);
  }
  disks[0].files = {disks[2].files[0]};
  return disks;
}

bool IsDatabase(const std::string& file) { return file.size() > 7 && file.substr(file.size() - 7) == ".sqlite"; }

// What a catalogue file holds: a database by what the sqlite3 client dumps of it.
std::string Contents(const std::string& file) {
  return IsDatabase(file) ? Shell("sqlite3 " + Quoted(file) + " .dump") : testing::ReadFile(file);
}

// A writer stopped before its end (a run that failed or was killed)
// leaves the catalogue that was there as it was, and no temporary file; a
// database is rolled back, and one the run made is not left behind.
TEST(CatalogWriters, AWriterNotEndedLeavesWhatWasThere) {
  for (const std::string name : {"c.csv", "c.json", "c.xml", "c.sqlite", "new.sqlite"}) {
    TempFolder folder;
    std::vector<std::string> files = CatalogFiles(folder / name);
    for (const std::string& file : files) {
      if (!IsDatabase(file)) std::ofstream(file) << "mine\n";
      if (name == "c.sqlite") Shell("sqlite3 " + Quoted(file) + " \"CREATE TABLE mine (x); INSERT INTO mine VALUES (1)\"");
    }
    if (name == "new.sqlite") files.clear();
    std::vector<std::string> before;
    for (const std::string& file : files) before.push_back(Contents(file));
    {
      const std::unique_ptr<CatalogWriter> writer = OpenCatalogWriter(folder / name);
      ASSERT_TRUE(writer->Begin()) << writer->Error();
      for (const DiskRecord& disk : WriterBox()) ASSERT_TRUE(writer->Add(disk)) << writer->Error();
    }
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Contents(files[i]), before[i]) << files[i];
    EXPECT_EQ(Shell("ls -A " + Quoted(folder.Path()) + " | wc -l"), std::to_string(files.size()) + "\n") << name;
  }
}

// FailEveryOk mends the rows already written: the catalogue is then the
// one the same disks would give had each ok disk failed for the reason.
TEST(CatalogWriters, FailEveryOkGivesTheRowsOfFailedDisks) {
  const std::string reason = "printer failed after the last disk: the command ended with status 3, \"x\"";
  std::vector<DiskRecord> failed = WriterBox();
  for (DiskRecord& disk : failed) {
    if (!disk.ok) continue;
    disk.ok = false;
    disk.reason = reason;
  }
  for (const std::string name : {"c.csv", "c.json", "c.xml", "c.sqlite"}) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(WriteCatalog(folder / ("expected-" + name), failed, error)) << error;
    const std::unique_ptr<CatalogWriter> writer = OpenCatalogWriter(folder / name);
    ASSERT_TRUE(writer->Begin()) << writer->Error();
    for (const DiskRecord& disk : WriterBox()) ASSERT_TRUE(writer->Add(disk)) << writer->Error();
    writer->FailEveryOk(reason);
    ASSERT_TRUE(writer->End()) << writer->Error();
    const std::vector<std::string> written = CatalogFiles(folder / name);
    const std::vector<std::string> expected = CatalogFiles(folder / ("expected-" + name));
    for (size_t i = 0; i < written.size(); ++i)
      EXPECT_TRUE(Contents(written[i]) == Contents(expected[i])) << written[i];
    EXPECT_EQ(Shell("ls -A " + Quoted(folder.Path()) + " | wc -l"), std::to_string(2 * written.size()) + "\n");
  }
}

// zeb catalog says why a catalogue cannot be written, in the system's
// words, and counts no disk as catalogued then: neither when the file
// cannot be made, nor when it fills up on the way (the file left as it was).
TEST(CatalogWriters, ACatalogueThatCannotBeWrittenSaysWhy) {
  TempFolder folder;
  const std::string sample = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
  const auto missing = RunZeb({"catalog", "--catalog=" + folder / "no/c.json", sample});
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_EQ(missing.err, "zeb: cannot write the catalogue " + folder / "no/c.json: No such file or directory\n");

  const std::string catalog = folder / "c.csv";
  std::ofstream(catalog) << "mine\n";
  std::string disks;
  for (int i = 0; i < 40; ++i) disks += " " + Quoted(sample);
  bool ok = false;
  const std::string out = Shell("bash -c " + Quoted("trap '' XFSZ; ulimit -f 4; exec " ZEB_BINARY
                                                    " catalog --force --catalog=" +
                                                    catalog + disks + " 2>&1"),
                                &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, "zeb: cannot write the catalogue " + catalog + ": File too large\n");
  EXPECT_EQ(testing::ReadFile(catalog), "mine\n");
  EXPECT_EQ(Shell("ls -A " + Quoted(folder.Path())), "c.csv\n");

  // The JSON document on a standard output that is full.
  const std::string full =
      Shell("bash -c " + Quoted("exec " ZEB_BINARY " catalog " + Quoted(sample) + " 2>&1 >/dev/full"), &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(full, "zeb: cannot write the catalogue to the output: No space left on device\n");
}

}  // namespace
}  // namespace zeb
