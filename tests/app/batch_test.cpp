#include "app/batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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

  // The catalogue holds what mdir lists, disk by disk, in the order given:
  // a folder's row (its size its directory's one cluster) among the files.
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
        if (entry.name == "." || entry.name == "..") continue;
        expected.push_back("D" + std::to_string(i) + ",\\" + dir + "," + entry.name + "," +
                           (entry.directory ? "512," : std::to_string(entry.size) + ",A"));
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
  const std::pair<const char*, const char*> printers[] = {{"fail:paper", "printer failed: out of paper"},
                                                          {"fail:io", "printer failed: I/O error"},
                                                          {"fail:timeout", "printer failed: time-out"}};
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

// A printer that gives up by throwing, in the middle of the disks: the
// pool of threads ends cleanly and the throw reaches the caller.
TEST(Batch, APrinterThatThrowsEndsThePoolAndReachesTheCaller) {
  struct ThrowingPrinter : PrinterPort {
    uint8_t Send(uint8_t) override { throw std::runtime_error("gone"); }
  } printer;
  BatchOptions options;
  const char* const args[] = {"--jobs=4", "--stock=4", "--kind=1", kSample.c_str()};
  std::string error;
  ASSERT_TRUE(ParseBatchCommandLine(4, args, options, error)) << error;
  options.logo = kLogo;
  options.date = {1994, 3, 7};
  options.disks.assign(12, kSample);
  std::ostringstream err;
  EXPECT_THROW(RunBatch(options, printer, err, false), std::runtime_error);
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

// A row of the titles file prints what a person who types its answers
// gets: on a disk without a notes file its title, code and notes; on one
// with a notes file only its title, the code and notes of the file kept.
TEST(Batch, ATitlesRowPrintsWhatAPersonTypingItsAnswersGets) {
  TempFolder folder;
  const std::string bare = folder / "bare";
  std::filesystem::create_directory(bare);
  std::ofstream(bare + "/A.TXT") << "hi";
  const std::string titles = folder / "titles.csv";
  std::ofstream(titles) << "disk,title,code,notes\n"
                        << "bare,\"Letters, 1994\",LET094,first note,\"second, with a comma\"\n"
                        << "sample-diskette,Recipes,XYZ123,a note the notes file overrules\n";
  const struct {
    std::string disk;
    std::string typed;  // from the title entry to the last note line
  } cases[] = {
      // The sixth character of the code ends its field.
      {bare,
       "<A-C>Letters, 1994<Enter><Enter><Enter>LET094<Enter>first note<Enter>"
       "second, with a comma<Enter>" +
           Repeat("<Enter>", 2)},
      {kSample, "<A-C>Recipes<Enter><Enter><Enter><Enter><Enter>" + Repeat("<Enter>", 9)},
  };
  for (const auto& c : cases) {
    const auto interactive = RunHeadlessZeb(
        "<End><Enter><Enter><Enter>" + c.typed + "2<Enter>y<Enter>nn<Enter>", {"--drive-a=" + c.disk});
    ASSERT_EQ(interactive.status, 0) << c.disk << "\n" << interactive.err;
    const std::string batch =
        BatchPrinted({"--stock=4", "--kind=1", "--copies=2", "--master", "--titles=" + titles, c.disk});
    EXPECT_EQ(FirstDifference(batch, interactive.printed), "") << c.disk;
  }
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
      {"--stock=4", "--start-at=1", "--copies=16", "2", "said: labels 3 in tall are drawn at 66.7 % to fit"}};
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

// Every way labels can fail to reach the printer fails the disk, with the
// reason on its line, in the counts and in the exit status.
TEST(Batch, ADiskWhoseLabelsDidNotReachThePrinterFailed) {
  TempFolder folder;
  struct Case {
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {"fail:io", "printer failed: I/O error"},
      {"fail:paper", "printer failed: out of paper"},
      {"fail:timeout", "printer failed: time-out"},
      {"file:/dev/full", "printer failed: cannot write /dev/full: No space left on device"},
      {"file:" + folder / "missing/labels.prn",
       "printer failed: cannot open " + folder / "missing/labels.prn: No such file or directory"},
      {"pipe:sleep 0.1; exit 3", "printer failed after the last disk: the command ended with status 3"},
      {"pipe:sleep 0.1", "printer failed after the last disk: the command ended without reading the last "},
      {"pdf:" + folder / "missing/labels.pdf",
       "printer failed: cannot write " + folder / "missing/labels.pdf"},
      {"device:/nonexistent/lp0", "printer failed: /nonexistent/lp0 never appeared"},
  };
  for (const Case& c : cases) {
    // The disks' rows in the catalogue say what their lines say.
    const std::string catalog = folder / "c.json";
    const auto run = RunZeb({"batch", "--logo=" + kLogo, "--stock=4", "--kind=5", "--printer=" + c.target,
                             "--force", "--catalog=" + catalog, kSample, kSample});
    EXPECT_EQ(run.status, 1) << c.target << "\n" << run.err;
    const std::string line =
        c.target.starts_with("pipe:") ? "zeb: " + c.reason : kSample + ": failed: " + c.reason;
    EXPECT_NE(run.err.find(line), std::string::npos) << c.target << "\n" << run.err;
    EXPECT_NE(run.err.find("0 disks labelled, 2 failed"), std::string::npos) << c.target << "\n" << run.err;
    const nlohmann::json disks = nlohmann::json::parse(testing::ReadFile(catalog))["disks"];
    ASSERT_EQ(disks.size(), 2u) << c.target;
    for (const auto& disk : disks) {
      EXPECT_EQ(disk["status"], "failed") << c.target;
      EXPECT_EQ(disk["reason"].get<std::string>().rfind(c.reason, 0), 0u) << c.target << ": " << disk["reason"];
    }
  }
}

// A printer file whose disk fills up after the first of three labels: the
// disk failed, and its line says how many labels were written whole.
TEST(Batch, APrinterFileThatFillsUpSaysHowManyLabelsWereWhole) {
  TempFolder folder;
  const std::string one = BatchPrinted({"--stock=4", "--kind=5", "--copies=1", kSample});
  const std::string three = BatchPrinted({"--stock=4", "--kind=5", "--copies=3", kSample});
  const size_t label = (three.size() - one.size()) / 2;
  // Room for the set-up, one label and half of the next, in blocks of 1024
  // bytes; the file-size signal ignored, so that the write fails instead.
  const size_t blocks = (one.size() + label / 2 + 1023) / 1024;
  ASSERT_GE(blocks * 1024, one.size());
  ASSERT_LT(blocks * 1024, one.size() + label);
  const std::string printed = folder / "labels.prn";
  bool ok = false;
  const std::string out =
      testing::Shell("bash -c " + testing::Quoted("trap '' XFSZ; ulimit -f " + std::to_string(blocks) +
                                                  "; exec " + ZEB_BINARY + " batch --logo=" + kLogo +
                                                  " --date=1994-03-07 --stock=4 --kind=5 --copies=3" +
                                                  " --printer=file:" + printed + " " + kSample + " 2>&1"),
                     &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(out.find(kSample + ": failed: printer failed: cannot write " + printed +
                     ": File too large (1 of 3 "
                     "labels written whole)"),
            std::string::npos)
      << out;
}

// The damage the scan found is told on the line of a disk that still gave
// its labels; a disk with one file says "1 file"; a blank one is skipped,
// which still makes the exit status 1. A damaged image fails as damaged, a
// file that is no image at all fails as just that.
TEST(Batch, TheDiskLineTellsDamageBlanksAndCountsRight) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  TempFolder folder;
  const std::string blank = folder / "blank.img";
  const std::string one = folder / "one.img";
  const std::string looping = folder / "looping.img";
  std::ofstream(folder / "A.TXT") << "a\n";
  std::ofstream(folder / "THIS350.TXT") << std::string(3000, 'n') << "\n";
  bool ok = false;
  testing::Shell("mkfs.fat -C " + testing::Quoted(blank) + " 1440 >/dev/null && mkfs.fat -C " +
                     testing::Quoted(one) + " 1440 >/dev/null && mcopy -i " + testing::Quoted(one) + " " +
                     testing::Quoted(folder / "A.TXT") + " :: && cp " + testing::Quoted(one) + " " +
                     testing::Quoted(looping) + " && mcopy -i " + testing::Quoted(looping) + " " +
                     testing::Quoted(folder / "THIS350.TXT") + " ::",
                 &ok);
  ASSERT_TRUE(ok);
  // THIS350.TXT's chain (clusters 3-8) made to lead back to its start.
  std::vector<uint8_t> bytes = testing::FileBytes(looping);
  const auto set_fat12 = [&](uint32_t n, uint32_t value) {
    for (const size_t fat : {512u, 512u + 9 * 512u}) {
      uint8_t* at = &bytes[fat + n * 3 / 2];
      if (n & 1) {
        at[0] = static_cast<uint8_t>((at[0] & 0x0F) | (value << 4));
        at[1] = static_cast<uint8_t>(value >> 4);
      } else {
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>((at[1] & 0xF0) | (value >> 8));
      }
    }
  };
  set_fat12(4, 3);
  testing::WriteFileBytes(looping, bytes);
  const std::string bad_image = folder / "bad.imd";
  std::ofstream(bad_image) << "IMD cut short\x1a";

  const auto run = RunZeb({"batch", "--logo=" + kLogo, "--stock=4", "--kind=1",
                           "--printer=file:" + folder / "l.prn", one, blank, looping, folder / "A.TXT",
                           bad_image});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find(one + ": labelled, 1 file\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(blank + ": skipped: blank\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(looping + ": labelled, 2 files (damaged: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(folder / "A.TXT: failed: not a diskette image ("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(bad_image + ": failed: damaged: the image cannot be read: "), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("2 disks labelled, 1 skipped, 2 failed"), std::string::npos) << run.err;
}

// An existing catalogue is kept unless --force; the message names the file.
TEST(Batch, TheCatalogueReplacesAFileOnlyWithForce) {
  TempFolder folder;
  const std::string catalog = folder / "catalog.csv";
  std::ofstream(catalog) << "mine\n";
  const std::vector<std::string> args = {"batch",
                                         "--logo=" + kLogo,
                                         "--stock=4",
                                         "--kind=5",
                                         "--printer=file:" + folder / "l.prn",
                                         "--catalog=" + catalog,
                                         kSample};
  const auto kept = RunZeb(args);
  EXPECT_EQ(kept.status, 2) << kept.err;
  EXPECT_NE(kept.err.find(catalog + " exists already (--force replaces it)"), std::string::npos) << kept.err;
  EXPECT_EQ(testing::ReadFile(catalog), "mine\n");
  EXPECT_EQ(testing::ReadFile(folder / "l.prn"), "");

  std::vector<std::string> forced = args;
  forced.insert(forced.begin() + 1, "--force");
  const auto replaced = RunZeb(forced);
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_NE(replaced.err.find("catalogue written to " + catalog + " and " + folder / "catalog-disks.csv"),
            std::string::npos)
      << replaced.err;
  EXPECT_EQ(testing::ReadFile(catalog).rfind("disk,volume_label,", 0), 0u);

  // zeb catalog keeps to the same rule, for the disks file beside it too.
  const std::string json = folder / "catalog.json";
  std::ofstream(json) << "mine\n";
  const auto catalogued = RunZeb({"catalog", "--catalog=" + json, kSample});
  EXPECT_EQ(catalogued.status, 2) << catalogued.err;
  EXPECT_EQ(testing::ReadFile(json), "mine\n");
  const auto disks_file = RunZeb({"catalog", "--catalog=" + catalog, kSample});
  EXPECT_EQ(disks_file.status, 2) << disks_file.err;
  const auto forced_json = RunZeb({"catalog", "--force", "--catalog=" + json, kSample});
  EXPECT_EQ(forced_json.status, 0) << forced_json.err;
  EXPECT_NE(forced_json.err.find("catalogue written to " + json + "\n"), std::string::npos) << forced_json.err;
}

// With few files allowed open, a big pool asked for is cut to what the
// limit allows, and said so: every disk of a box of raw, compressed and
// ImageDisk images is labelled and catalogued, none failing for want of a
// descriptor, and the logo file is not taken for a missing one.
TEST(Batch, ThePoolStaysWithinTheLimitOfOpenFiles) {
  if (!testing::HaveImageTools()) GTEST_SKIP() << "mkfs.fat and the mtools are needed";
  TempFolder folder;
  bool ok = false;
  testing::Shell("set -e; cd " + testing::Quoted(folder.Path()) +
                     "; mkdir box; echo a > A.TXT; mkfs.fat -C d.img 1440 >/dev/null; mcopy -i d.img A.TXT ::"
                     "; gzip -k d.img; dsktrans -itype raw -otype imd d.img d.imd >/dev/null 2>&1"
                     "; for i in $(seq 100 199); do ln d.img box/r$i.img; ln d.img.gz box/g$i.img.gz;"
                     " ln d.imd box/i$i.imd; done",
                 &ok);
  ASSERT_TRUE(ok);
  for (const char* jobs : {"64", "256"}) {
    for (const char* command : {"batch", "catalog"}) {
      const std::string args = std::string(command) + " --jobs=" + jobs + " --force --catalog=" + folder / "c.csv" +
                               (command == std::string("batch")
                                    ? " --logo=" + kLogo + " --stock=4 --kind=1 --printer=file:/dev/null"
                                    : "") +
                               " " + folder / "box";
      const std::string out = testing::Shell("bash -c " + testing::Quoted("ulimit -n 64; exec " ZEB_BINARY " " +
                                                                          args + " 2>&1"),
                                             &ok);
      EXPECT_TRUE(ok) << args << "\n" << out;
      EXPECT_NE(out.find(command == std::string("batch") ? "300 disks labelled, 0 failed\n"
                                                          : "300 disks catalogued, 0 failed\n"),
                std::string::npos)
          << args << "\n" << out.substr(0, 2000);
      EXPECT_NE(out.find("zeb: --jobs=" + std::string(jobs) + " is cut to "), std::string::npos) << out.substr(0, 300);
    }
  }
}

// Control bytes of a disk path never reach the terminal raw, and a path
// that is no UTF-8 still gives a valid JSON catalogue.
TEST(Batch, StrangeDiskPathsAreEscapedAndTheJsonStaysUtf8) {
  TempFolder folder;
  const std::string disk = folder / "box\x1b]2;owned\x07\xff";
  std::filesystem::copy(kSample, disk, std::filesystem::copy_options::recursive);
  const auto run = RunZeb({"batch", "--logo=" + kLogo, "--stock=4", "--kind=5",
                           "--printer=file:" + folder / "l.prn", "--catalog=" + folder / "c.json", disk});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("box\\x1b]2;owned\\x07\\xff: labelled"), std::string::npos) << run.err;
  const std::string json = testing::ReadFile(folder / "c.json");
  EXPECT_NE(json.find("box\\u001b]2;owned\\u0007\xEF\xBF\xBD\""), std::string::npos) << json;
  EXPECT_EQ(json.find('\xff'), std::string::npos);
}

}  // namespace
}  // namespace zeb
