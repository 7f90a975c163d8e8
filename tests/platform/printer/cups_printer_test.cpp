// The cups: targets against a real CUPS scheduler the test starts itself:
// a raw queue, a queue with a driver, a label printer's queue, and queues
// that fail.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "support/disk_images.h"
#include "support/private_cups.h"
#include "support/pty_zeb.h"
#include "support/run_zeb.h"
#include "support/scoped_environment.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::PrivateCups;
using testing::Quoted;
using testing::RunZeb;
using testing::TempFolder;
using Clock = std::chrono::steady_clock;

const std::string kSample = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
const std::string kLogo = std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT";
const std::string kLw450 = "dymo:0/cups/model/lw450.ppd";
const std::string kGeneric = "drv:///sample.drv/generic.ppd";

#define START_CUPS(cups)                                                 \
  PrivateCups cups;                                                      \
  if (!cups.Missing().empty()) GTEST_SKIP() << cups.Missing();

testing::ZebRun Batch(const std::string& target, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"batch", "--logo=" + kLogo, "--date=1994-03-07", "--printer=" + target};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(kSample);
  return RunZeb(args);
}

bool Says(const testing::ZebRun& run, const std::string& text) { return run.err.find(text) != std::string::npos; }

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The job id a line such as "1 label sent to raw as job 7: completed" names.
int JobId(const std::string& err, const std::string& queue) {
  std::smatch match;
  if (!std::regex_search(err, match, std::regex("sent to " + queue + " as job ([0-9]+)"))) return 0;
  return std::stoi(match[1]);
}

// A batch's labels on a raw queue: one job, the very bytes file: gets.
TEST(CupsPrinter, ARawQueueGetsTheBytesAFileGetsInOneJob) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.AddQueue("raw", "raw"));
  TempFolder folder;
  const auto file = Batch("file:" + folder / "labels.prn", {"--stock=4", "--kind=1", "--copies=2"});
  ASSERT_EQ(file.status, 0) << file.err;
  const auto run = Batch("cups:raw", {"--stock=4", "--kind=1", "--copies=2"});
  EXPECT_EQ(run.status, 0) << run.err;
  const int id = JobId(run.err, "raw");
  EXPECT_TRUE(Says(run, "zeb: 2 labels sent to raw as job " + std::to_string(id) + ": completed\n")) << run.err;
  EXPECT_EQ(cups.PrintedJobs("raw"), std::vector<int>{id});
  EXPECT_EQ(cups.Printed("raw", id), testing::ReadFile(folder / "labels.prn"));
}

// F8 at the printer-ready screen feeds the paper while the person
// watches: on a raw queue each feed is a job of its own, at once; the
// labels still come in their run's job, and nothing is lost or doubled.
TEST(CupsPrinter, AFeedOfThePaperIsAJobOfItsOwnOnARawQueue) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.AddQueue("raw", "raw"));
  const std::string keys =
      "<Down><Down><Down><Enter><Enter><Down><Down><Down><Down><Enter>"
      "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
      "1<Enter>n<F8><F8>x" "nnz";
  const auto file = testing::RunHeadlessZeb(keys, {"--drive-a=" + kSample});
  ASSERT_EQ(file.status, 0) << file.err;
  const auto run = testing::RunHeadlessZeb(keys, {"--drive-a=" + kSample, "--printer=cups:raw"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<int> jobs = cups.PrintedJobs("raw");
  ASSERT_EQ(jobs.size(), 3u) << run.err;
  std::string printed;
  for (const int id : jobs) printed += cups.Printed("raw", id);
  EXPECT_EQ(printed + "\x1B@", file.printed);
  EXPECT_EQ(cups.Printed("raw", jobs[1]).find(" Bytes:"), std::string::npos) << "the second feed holds no label";
  // Only the labels' job is told; the feeds were fine.
  EXPECT_TRUE(Says(run, "zeb: 1 label sent to raw as job " + std::to_string(jobs[2]) + ": completed\n")) << run.err;
  EXPECT_FALSE(Says(run, "feed")) << run.err;
}

// Keys typed one at a time into zeb on a terminal, as a person would.
void Type(testing::PtyZeb& zeb, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    zeb.Type(key);
    zeb.WaitForText("\x01", 0.03);  // reads what it drew meanwhile
  }
}

std::vector<std::string> Keys(const std::string& typed) {
  std::vector<std::string> keys;
  for (const char c : typed) keys.push_back(c == 'v' ? "\x1b[B" : c == '\n' ? "\r" : std::string(1, c));
  return keys;
}

// The labels printed for a print run, within a few seconds.
bool JobsArrive(const PrivateCups& cups, size_t count) {
  for (const auto give_up = Clock::now() + std::chrono::seconds(10); Clock::now() < give_up;) {
    if (cups.PrintedJobs("raw").size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Interactive, each print run is a job, handed over at its last label:
// it has printed while zeb still asks whether more labels are wanted.
TEST(CupsPrinter, EachPrintRunIsAJobPrintedWhileZebWaitsAtTheQuestions) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.AddQueue("raw", "raw"));
  const std::string more = "Would you like to print more Labels";
  // Stock 3 in., drive A:, only files, title, code and notes as they come.
  const std::string to_count = "vvv\n\nvvvv\n" + std::string(14, '\n');
  const auto file = testing::RunHeadlessZeb(
      "<Down><Down><Down><Enter><Enter><Down><Down><Down><Down><Enter>"
      "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
      "1<Enter>nx" "y2<Enter>nx" "nnz",
      {"--drive-a=" + kSample});
  ASSERT_EQ(file.status, 0) << file.err;

  testing::PtyZeb zeb({"--clock=virtual", "--sound=none", "--drive-a=" + kSample, "--printer=cups:raw"}, {});
  ASSERT_TRUE(zeb.WaitForText("3 in. Wraparound"));
  Type(zeb, Keys(to_count + "1\nnx"));
  ASSERT_TRUE(zeb.WaitForText(more));
  EXPECT_TRUE(JobsArrive(cups, 1)) << "the first run's job did not print while zeb waited";
  Type(zeb, Keys("y"));
  ASSERT_TRUE(zeb.WaitForText("How many labels"));
  Type(zeb, Keys("2\nnx"));
  ASSERT_TRUE(zeb.WaitForText(more));
  EXPECT_TRUE(JobsArrive(cups, 2)) << "the second run's job did not print while zeb waited";
  Type(zeb, Keys("nnz"));
  EXPECT_EQ(zeb.WaitForExit(), 0);

  const std::vector<int> jobs = cups.PrintedJobs("raw");
  ASSERT_EQ(jobs.size(), 2u) << zeb.Errors();
  const std::string first = cups.Printed("raw", jobs[0]), second = cups.Printed("raw", jobs[1]);
  // The set-up goes with the first run; the reset at the end, which holds
  // no label, makes no job.
  EXPECT_EQ(first + second + "\x1B@", file.printed);
  EXPECT_EQ(first.rfind("\x1BO", 0), 0u);
  const std::string errors = zeb.Errors();
  EXPECT_NE(errors.find("zeb: 1 label sent to raw as job " + std::to_string(jobs[0]) + ": completed"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("zeb: 2 labels sent to raw as job " + std::to_string(jobs[1]) + ": completed"),
            std::string::npos)
      << errors;
}

// The print service goes away between two print runs: the second run's
// labels are told as not sent, in words that name it.
TEST(CupsPrinter, APrintServiceGoneBetweenRunsIsNamed) {
  auto cups = std::make_unique<PrivateCups>();
  if (!cups->Missing().empty()) GTEST_SKIP() << cups->Missing();
  ASSERT_TRUE(cups->AddQueue("raw", "raw"));
  const std::string more = "Would you like to print more Labels";
  testing::PtyZeb zeb({"--clock=virtual", "--sound=none", "--drive-a=" + kSample, "--printer=cups:raw"}, {});
  ASSERT_TRUE(zeb.WaitForText("3 in. Wraparound"));
  Type(zeb, Keys("vvv\n\nvvvv\n" + std::string(14, '\n') + "1\nnx"));
  ASSERT_TRUE(zeb.WaitForText(more));
  ASSERT_TRUE(JobsArrive(*cups, 1));
  // zeb looks at a young job every 10 ms: time to see it end, or the end
  // of the run waits its 30 s for a job it cannot follow any more.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  cups.reset();
  Type(zeb, Keys("y"));
  ASSERT_TRUE(zeb.WaitForText("How many labels"));
  Type(zeb, Keys("2\nnx"));
  ASSERT_TRUE(zeb.WaitForText(more));
  Type(zeb, Keys("nnz"));
  EXPECT_EQ(zeb.WaitForExit(), 0);
  const std::string errors = zeb.Errors();
  // The first job printed; whether zeb saw it end before the service went
  // is a matter of milliseconds.
  EXPECT_NE(errors.find("zeb: 1 label sent to raw as job "), std::string::npos) << errors;
  EXPECT_NE(errors.find("zeb: 2 labels for raw were not sent: the print service at "), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("cannot be reached (is cupsd running?)"), std::string::npos) << errors;
}

// The page size and one word's box of the first page of a PDF, in points.
struct Page {
  double width = 0, height = 0;
  double word_left = 0, word_top = 0, word_width = 0, word_height = 0;
};

Page FirstPage(const std::string& pdf, const std::string& word) {
  TempFolder folder;
  const std::string path = folder / "document.pdf";
  testing::WriteFileBytes(path, std::vector<uint8_t>(pdf.begin(), pdf.end()));
  Page page;
  const std::string info = testing::Shell("pdfinfo " + Quoted(path));
  std::smatch match;
  if (std::regex_search(info, match, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts"))) {
    page.width = std::stod(match[1]);
    page.height = std::stod(match[2]);
  }
  const std::string boxes = testing::Shell("pdftotext -f 1 -l 1 -bbox " + Quoted(path) + " -");
  if (std::regex_search(boxes, match,
                        std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" +
                                   word + "<"))) {
    page.word_left = std::stod(match[1]);
    page.word_top = std::stod(match[2]);
    page.word_width = std::stod(match[3]) - std::stod(match[1]);
    page.word_height = std::stod(match[4]) - std::stod(match[2]);
  }
  return page;
}

// Drawn for a queue with a driver: on the media that holds the label, at
// true size (a word's box as on the pdf: target's page of the label's own
// size), sent with no scaling; the label printer's 30258 roll holds the
// 2 in. label turned.
TEST(CupsPrinter, DrawnLabelsGoOnTheMediaThatHoldsThemAtTrueSize) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.AddQueue("generic", kGeneric));
  ASSERT_TRUE(cups.AddQueue("lw450", kLw450));
  TempFolder folder;
  const auto own = Batch("pdf:" + folder / "labels.pdf", {"--stock=1", "--kind=1"});
  ASSERT_EQ(own.status, 0) << own.err;
  const std::string pdf = testing::ReadFile(folder / "labels.pdf");
  const Page label = FirstPage(pdf, "Sample");
  ASSERT_GT(label.word_width, 0) << "no word 'Sample' on the label";
  struct Case {
    std::string queue;
    std::vector<std::string> options;
    double width, height;  // of the page, in points
    bool turned;
    std::string said;
  };
  const Case cases[] = {
      {"generic", {}, 612, 792, false, "on US Letter (215.9 x 279.4 mm): its default paper, as plain paper"},
      {"lw450", {}, 153.1, 198, true, "on 30258 Diskette (54.02 x 69.85 mm): the smallest label it offers"},
      {"generic", {"--sheet=avery-5196"}, 612, 792, false, "on US Letter (215.9 x 279.4 mm): the paper of avery-5196"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = {"--stock=1", "--kind=1"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const auto run = Batch("cups:" + c.queue, options);
    SCOPED_TRACE(c.queue + "\n" + run.err);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Says(run, "zeb: labels drawn for " + c.queue + " " + c.said));
    const int id = JobId(run.err, c.queue);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Says(run, "as job " + std::to_string(id) + ": completed"));
    const Page page = FirstPage(cups.Document(id), "Sample");
    EXPECT_NEAR(page.width, c.width, 0.5);
    EXPECT_NEAR(page.height, c.height, 0.5);
    EXPECT_NEAR(c.turned ? page.word_height : page.word_width, label.word_width, 0.05);
    EXPECT_NEAR(c.turned ? page.word_width : page.word_height, label.word_height, 0.05);
    EXPECT_FALSE(cups.Printed(c.queue, id).empty()) << "the driver printed nothing";
    // No scaling was asked of the print service, and the media by name.
    const std::string control = cups.Control(id);
    EXPECT_NE(control.find("print-scaling"), std::string::npos);
    EXPECT_NE(control.find("fit-to-page"), std::string::npos);
  }
}

// Every left edge of a word on the first page of a PDF, in points.
std::vector<double> WordLefts(const std::string& pdf, const std::string& word) {
  TempFolder folder;
  const std::string path = folder / "document.pdf";
  testing::WriteFileBytes(path, std::vector<uint8_t>(pdf.begin(), pdf.end()));
  const std::string boxes = testing::Shell("pdftotext -f 1 -l 1 -bbox " + Quoted(path) + " -");
  std::vector<double> lefts;
  const std::regex box("xMin=\"([0-9.]+)\"[^>]*>" + word + "<");
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), box); it != std::sregex_iterator(); ++it)
    lefts.push_back(std::stod((*it)[1]));
  return lefts;
}

// Interactive on a sheet: the second print run's job goes on at the first
// free label of the sheet the first one began, and the end says where the
// next would.
TEST(CupsPrinter, TheNextPrintRunOnASheetGoesOnAtTheNextFreeLabel) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.AddQueue("office", kGeneric));
  const auto run = testing::RunHeadlessZeb(
      "<Down><Down><Down><Enter><Enter><Down><Down><Down><Down><Enter>"
      "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
      "1<Enter>nx" "y2<Enter>nx" "nnz",
      {"--drive-a=" + kSample, "--printer=cups:office", "--sheet=avery-5196"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Says(run, "zeb: next free label on the sheet: 4, --start-at=4\n")) << run.err;
  const std::vector<int> jobs = cups.PrintedJobs("office");
  ASSERT_EQ(jobs.size(), 2u) << run.err;
  const std::vector<double> first = WordLefts(cups.Document(jobs[0]), "PORRIDGE.TXT");
  const std::vector<double> second = WordLefts(cups.Document(jobs[1]), "PORRIDGE.TXT");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 2u);
  // The sheet's labels are 2.75 in apart across: places 2 and 3 of its first row.
  EXPECT_NEAR(second[0] - first[0], 198, 0.1);
  EXPECT_NEAR(second[1] - first[0], 396, 0.1);
}

// A session of two print runs on paper zeb chose: what it notes about the
// paper is said once, not once a job, and the next free label is told
// with the options that go on there (plain paper needs its sheet named).
TEST(CupsPrinter, TheEndOfASessionSaysEachNoteOnceAndOptionsThatCanBeGiven) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.AddQueue("generic", kGeneric));
  ASSERT_TRUE(cups.AddQueue("lw450", kLw450));
  // Stock 3 in., two print runs.
  const std::string keys =
      "<Down><Down><Down><Enter><Enter><Down><Down><Down><Down><Enter>"
      "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
      "1<Enter>nx" "y2<Enter>nx" "nnz";
  struct Case {
    std::string queue, note, next_free;
  };
  const Case cases[] = {
      {"lw450", "zeb: labels 3 in tall are drawn at 92.8 %", ""},
      {"generic", "zeb: labels drawn for generic on US Letter",
       "zeb: next free label on the sheet: 4, --sheet=letter --start-at=4\n"},
  };
  for (const Case& c : cases) {
    const auto run = testing::RunHeadlessZeb(keys, {"--drive-a=" + kSample, "--printer=cups:" + c.queue});
    SCOPED_TRACE(c.queue + "\n" + run.err);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(Count(run.err, "completed"), 2u);
    EXPECT_EQ(Count(run.err, c.note), 1u);
    if (c.next_free.empty()) {
      EXPECT_FALSE(Says(run, "next free"));
    } else {
      EXPECT_TRUE(Says(run, c.next_free));
    }
  }
}

// The correction printers.conf keeps under a destination's name is used
// for it without any option; --correction=none leaves it out.
TEST(CupsPrinter, ADestinationUsesTheCorrectionKeptUnderItsName) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.AddQueue("office", kGeneric));
  TempFolder config;
  std::filesystem::create_directories(config / "zeb");
  std::ofstream(config / "zeb/printers.conf") << "[Office]\ncorrection = 2.54mm,-2.54mm,100%,100%\n";
  const testing::ScopedEnvironment config_home("XDG_CONFIG_HOME", config.Path());
  const auto corrected = Batch("cups:office", {"--stock=1", "--kind=1"});
  const auto plain = Batch("cups:office", {"--stock=1", "--kind=1", "--correction=none"});
  EXPECT_EQ(corrected.status, 0) << corrected.err;
  EXPECT_TRUE(Says(corrected, "zeb: labels for office corrected by 2.54mm,-2.54mm,100%,100%, kept for it in " +
                                  config / "zeb/printers.conf"))
      << corrected.err;
  EXPECT_FALSE(Says(plain, "corrected")) << plain.err;
  const Page moved = FirstPage(cups.Document(JobId(corrected.err, "office")), "Sample");
  const Page kept = FirstPage(cups.Document(JobId(plain.err, "office")), "Sample");
  ASSERT_GT(kept.word_width, 0);
  EXPECT_NEAR(moved.word_left - kept.word_left, 7.2, 0.05) << "0.1 in to the right";
  EXPECT_NEAR(moved.word_top - kept.word_top, -7.2, 0.05) << "0.1 in up";
}

// A stopped queue, one that does not exist, one whose printer fails: told
// in words, every disk failed, nothing said to have printed.
TEST(CupsPrinter, AQueueThatCannotPrintFailsTheBatchInWords) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.AddQueue("stopped", "raw"));
  ASSERT_TRUE(cups.Run("cupsdisable stopped"));
  ASSERT_TRUE(cups.AddQueue("broken", "raw", true));
  ASSERT_TRUE(cups.AddQueue("refusing", "raw"));
  ASSERT_TRUE(cups.Run("cupsreject refusing"));
  struct Case {
    std::string queue;
    std::string said;
  };
  const Case cases[] = {
      {"stopped", "sample-diskette: failed: printer failed: the CUPS destination stopped is stopped (cupsenable "
                  "stopped starts it)"},
      {"refusing", "sample-diskette: failed: printer failed: the CUPS destination refusing is not accepting jobs"},
      {"nowhere", "sample-diskette: failed: printer failed: there is no CUPS destination nowhere"},
      {"broken", "zeb: printer failed after the last disk: job "},
  };
  for (const Case& c : cases) {
    const auto run = Batch("cups:" + c.queue, {"--stock=1", "--kind=5"});
    SCOPED_TRACE(c.queue + "\n" + run.err);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Says(run, c.said));
    EXPECT_TRUE(Says(run, "0 disks labelled, 1 failed"));
    EXPECT_FALSE(Says(run, "completed"));
    // The stop is said once, not again as one of the printer's reasons.
    EXPECT_EQ(Count(run.err, "cupsenable"), c.queue == "stopped" ? 1 : 0);
  }
  const auto broken = Batch("cups:broken", {"--stock=1", "--kind=5"});
  EXPECT_TRUE(Says(broken, "aborted: the test printer refuses every job")) << broken.err;
  // A queue that stops itself when its printer fails: the job waits on it,
  // and the stop is said once a line, with what the printer said.
  ASSERT_TRUE(cups.AddQueue("stopping", "raw", true));
  ASSERT_TRUE(cups.Run("lpadmin -p stopping -o printer-error-policy=stop-printer"));
  const auto stopping = Batch("cups:stopping", {"--stock=1", "--kind=5"});
  EXPECT_EQ(stopping.status, 1) << stopping.err;
  EXPECT_TRUE(Says(stopping, " stopped: the printer is stopped (cupsenable starts it again); the test printer "
                             "refuses every job\n"))
      << stopping.err;
  EXPECT_EQ(Count(stopping.err, "the printer is stopped"), 2u) << stopping.err;
  EXPECT_TRUE(cups.PrintedJobs("broken").empty());
  // The interactive program says the same when it ends.
  const std::string two_labels =
      "<Down><Down><Down><Enter><Enter><Down><Down><Down><Down><Enter>"
      "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
      "2<Enter>nxnnz";
  const Case interactive[] = {
      {"broken", "zeb: 2 labels sent to broken as job "},
      {"stopped", "zeb: 0 labels printed to stopped, 2 did not reach it: the CUPS destination stopped is stopped"},
      {"nowhere", "zeb: 0 labels printed to nowhere, 2 did not reach it: there is no CUPS destination nowhere"},
  };
  for (const Case& c : interactive) {
    const auto run = testing::RunHeadlessZeb(two_labels, {"--drive-a=" + kSample, "--printer=cups:" + c.queue});
    SCOPED_TRACE(c.queue + "\n" + run.err);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Says(run, c.said));
    EXPECT_FALSE(Says(run, "completed"));
  }
  EXPECT_TRUE(cups.PrintedJobs("broken").empty());
}

// No print service at all: said as such, not as a missing destination.
TEST(CupsPrinter, APrintServiceThatCannotBeReachedIsSaid) {
  TempFolder folder;
  const std::string env = "CUPS_SERVER=" + folder / "no-cups.sock";
  const std::string said = "the print service at " + folder / "no-cups.sock" + " cannot be reached";
  const auto listed = RunZeb({"printers"}, env);
  EXPECT_EQ(listed.status, 1);
  EXPECT_TRUE(Says(listed, "zeb printers: " + said)) << listed.err;
  const auto batch =
      RunZeb({"batch", "--logo=" + kLogo, "--stock=1", "--kind=5", "--printer=cups:labels", kSample}, env);
  EXPECT_EQ(batch.status, 1);
  EXPECT_TRUE(Says(batch, "sample-diskette: failed: printer failed: " + said)) << batch.err;
}

// zeb printers: every queue, the default marked, raw or drawn, and what
// media takes each stock.
TEST(CupsPrinter, ZebPrintersListsEachQueueWithWhatItTakes) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.AddQueue("raw", "raw"));
  ASSERT_TRUE(cups.AddQueue("generic", kGeneric));
  ASSERT_TRUE(cups.AddQueue("lw450", kLw450));
  ASSERT_TRUE(cups.Run("lpadmin -d lw450"));
  const auto run = RunZeb({"printers"});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string line : {
           "raw: idle; takes the printer's own bytes; Local Raw Printer\n",
           "generic: idle; ZEB draws the labels (PDF); Generic PostScript Printer\n"
           "  stocks 1 and 2 (2 in.): US Letter (215.9 x 279.4 mm), several to a sheet, true size\n",
           "lw450 (default): idle; ZEB draws the labels (PDF); DYMO LabelWriter 450\n"
           "  stocks 1 and 2 (2 in.): 30258 Diskette (54.02 x 69.85 mm), turned, true size\n"
           "  stock 3 (2 7/8 in.): 30856 Badge Card Label (61.89 x 102.9 mm), at 92.8 %\n"
           "  stock 4 (3 in.): 30856 Badge Card Label (61.89 x 102.9 mm), at 92.8 %\n",
       })
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin\n" << run.out;
}

}  // namespace
}  // namespace zeb
