#include "app/batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/disk_images.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::RunHeadlessZeb;
using testing::RunZeb;
using testing::TempFolder;

const std::string kSample = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
const std::string kLogo = std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT";

std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}

// The keys a person types for one job: the stock and the kind picked in
// their menus, title and code accepted as offered, every note line kept,
// two labels with one for the master disk, then no more labels and the end.
std::string InteractiveJob(int stock, int kind) {
  return Repeat("<Down>", stock - 1) + "<Enter>" + "<Enter>" + Repeat("<Down>", kind - 1) + "<Enter>" +
         "<Enter><Enter><Enter><Enter><Enter>" + Repeat("<Enter>", 9) + "2<Enter>y" + "<Enter>" + "nn" +
         "<Enter>";
}

std::string BatchPrinted(const std::vector<std::string>& args, int status = 0) {
  TempFolder folder;
  const std::string printed = folder / "batch.prn";
  std::vector<std::string> all = {"batch", "--logo=" + kLogo, "--date=1994-03-07",
                                  "--printer=file:" + printed};
  all.insert(all.end(), args.begin(), args.end());
  const auto run = RunZeb(all);
  EXPECT_EQ(run.status, status) << run.err;
  return testing::ReadFile(printed);
}

// Where two printer streams first differ, for a short failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "";
  return "they differ from byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " +
         std::to_string(b.size());
}

// Labels in a printer stream: form feeds that are not the argument of ESC 3.
int CountLabels(const std::string& bytes) {
  int labels = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x0C' && !(i >= 2 && bytes[i - 2] == '\x1B' && bytes[i - 1] == '3')) ++labels;
  }
  return labels;
}

TEST(Batch, PrintsTheSameBytesAsTheInteractiveJob) {
  const std::pair<int, int> jobs[] = {{1, 1}, {1, 4}, {2, 5}, {2, 6}, {3, 2}, {3, 3}, {4, 5}, {4, 1}};
  for (auto [stock, kind] : jobs) {
    const auto interactive = RunHeadlessZeb(InteractiveJob(stock, kind), {"--drive-a=" + kSample});
    ASSERT_EQ(interactive.status, 0) << "stock " << stock << " kind " << kind << "\n" << interactive.err;
    ASSERT_FALSE(interactive.printed.empty());
    const std::string batch =
        BatchPrinted({"--stock=" + std::to_string(stock), "--kind=" + std::to_string(kind), "--copies=2",
                      "--master", kSample});
    EXPECT_EQ(FirstDifference(batch, interactive.printed), "") << "stock " << stock << " kind " << kind;
  }
}

TEST(Batch, TheOptionStringChoosesModelStockAndKind) {
  const auto interactive = RunHeadlessZeb(
      "<Enter><Enter><Enter><Enter><Enter><Enter>" + Repeat("<Enter>", 9) + "2<Enter>y<Enter>nn<Enter>",
      {"--drive-a=" + kSample, "/q3a04"});
  ASSERT_EQ(interactive.status, 0) << interactive.err;
  EXPECT_EQ(FirstDifference(BatchPrinted({"--options=/q3a04", "--copies=2", "--master", kSample}),
                            interactive.printed),
            "");
}

TEST(Batch, FiftyImagesWithTwoDamagedOnes) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  TempFolder folder;
  std::vector<std::string> disks;
  for (int i = 1; i <= 50; ++i) {
    const std::string image = folder / ("disk" + std::to_string(i) + ".img");
    const std::string name = "D" + std::to_string(i);
    std::ofstream(folder / "A.TXT") << "disk " << i << "\n";
    std::ofstream(folder / "B.DAT") << std::string(i * 100, 'b');
    bool ok = false;
    testing::Shell("mkfs.fat -C -n " + name + " " + testing::Quoted(image) + " 1440 >/dev/null && mcopy -i " +
                       testing::Quoted(image) + " " + testing::Quoted(folder / "A.TXT") + " " +
                       testing::Quoted(folder / "B.DAT") + " :: && mmd -i " + testing::Quoted(image) +
                       " ::SUB && mcopy -i " + testing::Quoted(image) + " " +
                       testing::Quoted(folder / "A.TXT") + " ::SUB/C.TXT",
                   &ok);
    ASSERT_TRUE(ok) << image;
    disks.push_back(image);
  }
  // Two damaged: one cut short, one whose boot sector is nonsense.
  std::vector<uint8_t> bytes = testing::FileBytes(disks[9]);
  ASSERT_EQ(bytes.size(), 1474560u);
  bytes.resize(4096);
  testing::WriteFileBytes(disks[9], bytes);
  bytes = testing::FileBytes(disks[29]);
  for (int i = 11; i < 30; ++i) bytes[i] = 0xFF;
  testing::WriteFileBytes(disks[29], bytes);

  // Once on one thread, once on the default pool ("N"): the same bytes.
  for (const std::string jobs : {"1", "N"}) {
    const std::string printed = folder / ("labels-" + jobs + ".prn");
    std::vector<std::string> args = {
        "batch",    "--logo=" + kLogo,           "--stock=4",
        "--kind=5", "--printer=file:" + printed, "--catalog=" + folder / ("catalog-" + jobs + ".csv")};
    if (jobs == "1") args.push_back("--jobs=1");
    args.insert(args.end(), disks.begin(), disks.end());
    const auto run = RunZeb(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("48 disks labelled, 2 failed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(disks[9] + ": failed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(disks[29] + ": failed"), std::string::npos) << run.err;
    EXPECT_EQ(CountLabels(testing::ReadFile(printed)), 48);
  }
  for (const std::string output : {"labels-?.prn", "catalog-?.csv", "catalog-?-disks.csv"}) {
    std::string one = output, many = output;
    one[one.find('?')] = '1';
    many[many.find('?')] = 'N';
    EXPECT_EQ(FirstDifference(testing::ReadFile(folder / one), testing::ReadFile(folder / many)), "")
        << output;
  }

  // The catalogue holds what mdir lists, disk by disk, in the order given.
  std::stringstream rows(testing::ReadFile(folder / "catalog-1.csv"));
  std::string line;
  std::getline(rows, line);
  EXPECT_EQ(line.substr(0, 45), "disk,volume_label,directory,name,size,attribu");
  std::map<std::string, std::vector<std::string>> listed;
  std::vector<std::string> order;
  while (std::getline(rows, line)) {
    const auto comma = line.find(',');
    const std::string disk = line.substr(0, comma);
    if (order.empty() || order.back() != disk) order.push_back(disk);
    size_t end = comma;
    for (int field = 0; field < 5; ++field) end = line.find(',', end + 1);
    listed[disk].push_back(line.substr(comma + 1, end - comma - 1));
  }
  EXPECT_EQ(listed.size(), 48u);
  EXPECT_EQ(order.size(), 48u) << "the rows of a disk stay together";
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
    return std::find(disks.begin(), disks.end(), a) < std::find(disks.begin(), disks.end(), b);
  }));
  for (int i : {1, 2, 25, 50}) {
    const std::string& disk = disks[i - 1];
    std::vector<std::string> expected;
    for (const std::string dir : {"", "SUB"}) {
      const auto mdir = testing::Mdir(disk, dir);
      ASSERT_TRUE(mdir.ok);
      for (const auto& entry : mdir.entries) {
        if (entry.directory) continue;
        expected.push_back("D" + std::to_string(i) + ",\\" + dir + "," + entry.name + "," +
                           std::to_string(entry.size) + ",A");
      }
    }
    EXPECT_EQ(listed[disk], expected) << disk;
  }
  // A row for every disk, the two that failed with their reasons.
  const std::string disk_rows = testing::ReadFile(folder / "catalog-1-disks.csv");
  EXPECT_EQ(std::count(disk_rows.begin(), disk_rows.end(), '\n'), 51);
  EXPECT_NE(disk_rows.find(disks[9] + ",failed,damaged: the disk ends after 4096 bytes"), std::string::npos);
  EXPECT_NE(disk_rows.find(disks[29] + ",failed,"), std::string::npos);
  EXPECT_NE(disk_rows.find(disks[49] + ",ok,,"), std::string::npos);
}

// A printer that fails is the disk's failure, not a label printed: the
// stream stops at the byte it refused.
TEST(Batch, APrinterThatFailsFailsEachDisk) {
  const std::pair<const char*, const char*> printers[] = {{"fail:paper", "the printer is out of paper"},
                                                          {"fail:io", "the printer reports an I/O error"},
                                                          {"fail:timeout", "the printer does not answer"}};
  for (const auto& [printer, reason] : printers) {
    const auto run = RunZeb({"batch", "--logo=" + kLogo, "--stock=4", "--kind=1",
                             std::string("--printer=") + printer, kSample, kSample});
    EXPECT_EQ(run.status, 1) << printer;
    EXPECT_NE(run.err.find(kSample + ": failed: " + reason + "\n" + kSample + ": failed: " + reason),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("0 disks labelled, 2 failed"), std::string::npos) << run.err;
  }
}

// The wake-up and set-up that open the stream go out once, before the
// first disk labelled, however many disks before it fail.
TEST(Batch, DisksThatFailFirstLeaveNoTraceInTheStream) {
  TempFolder folder;
  const std::string empty = folder / "empty";
  ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
  const std::string alone = BatchPrinted({"--stock=2", "--kind=1", kSample});
  ASSERT_FALSE(alone.empty());
  EXPECT_EQ(
      FirstDifference(
          BatchPrinted({"--stock=2", "--kind=1", "--jobs=3", folder / "missing", empty, kSample}, 1), alone),
      "");
}

TEST(Batch, TitlesFileGivesTitleCodeAndNotes) {
  TempFolder folder;
  const std::string titles = folder / "titles.csv";
  std::ofstream(titles) << "disk,title,code,n1\n"
                        << "sample-diskette,\"Letters, 1994\",LET094,first note\n";
  const std::string printed = BatchPrinted({"--stock=4", "--kind=1", "--titles=" + titles, kSample});
  EXPECT_NE(printed.find("\x0E"
                         "Letters, 1994       *\r\n"),
            std::string::npos);
}

// zeb batch onto sheets of labels: the sheet's paper, the pages that
// the first label's place and the count make, the scale said once on
// standard error when the labels are too tall for the sheet's.
TEST(Batch, LabelsOnSheets) {
  TempFolder folder;
  struct Case {
    const char* stock;
    const char* start_at;
    const char* copies;
    const char* pages;
    const char* said;  // nullptr: nothing
  } cases[] = {
      {"--stock=1", "--start-at=14", "--copies=3", "2", nullptr},
      {"--stock=4", "--start-at=1", "--copies=16", "2", "zeb: labels 3 in tall are drawn at 66.7 % to fit"}};
  for (const Case& c : cases) {
    const std::string pdf = folder / (std::string(c.stock).substr(2) + ".pdf");
    const auto run = RunZeb({"batch", "--logo=" + kLogo, "--date=1994-03-07", "--printer=pdf:" + pdf,
                             "--sheet=avery-6490", c.start_at, c.copies, c.stock, "--kind=4", kSample});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing::Shell("pdfinfo '" + pdf + "' | grep -E '^(Pages|Page size)'"),
              std::string("Pages:           ") + c.pages + "\nPage size:       612 x 792 pts (letter)\n");
    const size_t said = run.err.find("drawn at");
    EXPECT_EQ(said != std::string::npos, c.said != nullptr) << run.err;
    if (c.said) {
      EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("drawn at", said + 1), std::string::npos) << "said twice: " << run.err;
    }
  }
}

TEST(Batch, UsageErrors) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"batch"},
           {"batch", "--stock=5", "x"},
           {"batch", "--copies=0", "x"},
           {"batch", "--colours=1,2", "x"},
           {"batch", "--frob", "x"},
           {"batch", "--kind=7", "x"},
           {"batch", "--jobs=0", "x"},
           {"batch", "--jobs=x", "x"},
           {"batch", "--stock=4", "--sheet=avery-5196", "--printer=file:x.prn", kSample},
           {"batch", "--stock=4", "--sheet=avery-5196", "--start-at=0", "--printer=pdf:x.pdf", kSample},
           {"batch", "--stock=4", "--sheet=no-such", "--printer=pdf:x.pdf", kSample}}) {
    const auto run = RunZeb(args);
    EXPECT_EQ(run.status, 2) << args.back() << ": " << run.err;
  }
  const auto no_stock = RunZeb({"batch", "--logo=" + kLogo, kSample});
  EXPECT_EQ(no_stock.status, 2);
  EXPECT_NE(no_stock.err.find("stock"), std::string::npos) << no_stock.err;
}

}  // namespace
}  // namespace zeb
