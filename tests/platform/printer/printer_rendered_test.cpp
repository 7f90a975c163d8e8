// The pdf: and png: printer targets, as zeb drives them: byte by byte, with
// the printer model set by the program.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>

#include "platform/printer/printer_targets.h"
#include "render/rendered_files.h"
#include "support/label_streams.h"
#include "support/render_checks.h"
#include "support/temp_folder.h"

namespace zeb {
namespace {

using namespace zeb::testing;
using namespace std::string_literals;

std::unique_ptr<PrinterPort> Open(const std::string& target) {
  std::string error;
  auto printer = OpenPrinterTarget(target, error);
  EXPECT_TRUE(printer) << error;
  return printer;
}

// Sends the bytes of a run; the statuses of the bytes that end labels.
// Every other byte must find the printer ready.
std::vector<uint8_t> Send(PrinterPort& printer, const ComposedRun& run, size_t from = 0, size_t to = SIZE_MAX) {
  std::vector<uint8_t> at_label_ends;
  to = std::min(to, run.bytes.size());
  for (size_t i = from; i < to; ++i) {
    const uint8_t status = printer.Send(static_cast<uint8_t>(run.bytes[i]));
    if (std::find(run.label_ends.begin(), run.label_ends.end(), i + 1) != run.label_ends.end()) {
      at_label_ends.push_back(status);
    } else {
      EXPECT_EQ(status, kPrinterReady) << "byte " << i;
    }
  }
  return at_label_ends;
}

// After every label the PDF is whole and holds every label so far; no
// temporary file is left beside it. It grows at its end, each label
// adding about as much as the one before, not the whole document again.
TEST(RenderedPrinter, PdfIsCompleteAfterEveryLabel) {
  const TempFolder folder;
  auto printer = Open("pdf:" + folder / "labels.pdf");
  const ComposedRun run = ComposeRun(LabelJob{}, 4);
  std::vector<std::string> files;
  for (size_t i = 0; i < run.label_ends.size(); ++i) {
    EXPECT_EQ(Send(*printer, run, i == 0 ? 0 : run.label_ends[i - 1], run.label_ends[i]),
              std::vector<uint8_t>{kPrinterReady});
    EXPECT_EQ(PdfInfo(folder / "labels.pdf", "Pages"), std::to_string(i + 1));
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"labels.pdf"});
    files.push_back(ReadBytes(folder / "labels.pdf"));
    if (i > 0) {
      EXPECT_EQ(files[i].compare(0, files[i - 1].size(), files[i - 1]), 0) << "label " << i + 1 << " rewrote the file";
    }
  }
  ASSERT_EQ(files.size(), 4u);
  EXPECT_LT(files[3].size() - files[2].size(), files[0].size() / 2);
  EXPECT_LT(files[3].size() - files[2].size(), (files[2].size() - files[1].size()) * 3 / 2);
  printer->Send(0x1b);  // the end of the run resets the printer: no page
  printer->Send('@');
  printer->Finish();
  EXPECT_EQ(PdfInfo(folder / "labels.pdf", "Pages"), "4");
}

// The text of each page of a PDF, as pdftotext gives it.
std::vector<std::string> PageTexts(const std::string& pdf) {
  const CommandResult text = RunCommand("pdftotext '" + pdf + "' - 2>&1");
  std::vector<std::string> pages;
  for (size_t at = 0, end; (end = text.out.find('\f', at)) != std::string::npos; at = end + 1)
    pages.push_back(text.out.substr(at, end - at));
  return pages;
}

// A program killed while it writes a label leaves the PDF of the labels
// finished. A kill stops a write between two 4,096-byte blocks of the file;
// a limit on the file's size stops the program in the same way at the block
// chosen (the write that passes it raises SIGXFSZ, which ends the program),
// so every such moment of a run is tried, from the labels with the glyphs
// to those that add only their page.
TEST(RenderedPrinter, APdfStoppedInAnyBlockHoldsTheLabelsFinished) {
  const TempFolder folder;
  LabelJob job;
  job.kind = 1;
  const ComposedRun run = ComposeRun(job, 40);
  const auto print = [&](const std::string& pdf, rlim_t limit) {
    const pid_t child = fork();
    if (child == 0) {
      const rlimit size{limit, limit}, no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      setrlimit(RLIMIT_FSIZE, &size);
      std::signal(SIGXFSZ, SIG_DFL);
      std::string error;
      auto printer = OpenPrinterTarget("pdf:" + pdf, error);
      for (const char c : run.bytes) printer->Send(static_cast<uint8_t>(c));
      printer->Finish();
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  };
  const std::string whole = folder / "whole.pdf";
  ASSERT_EQ(print(whole, RLIM_INFINITY), 0);
  const std::vector<std::string> labels = PageTexts(whole);
  ASSERT_EQ(labels.size(), 40u);
  const size_t size = ReadBytes(whole).size();
  for (rlim_t limit = 4096; limit < size; limit += 4096) {
    const std::string pdf = folder / "stopped-" + std::to_string(limit) + ".pdf";
    const int status = print(pdf, limit);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "stopped at " << limit << ": " << status;
    if (!PathExists(pdf)) continue;  // stopped before the first label was whole
    const CommandResult check = RunCommand("qpdf --check '" + pdf + "' 2>&1");
    EXPECT_EQ(check.status, 0) << "stopped at " << limit << ": " << check.out;
    const std::vector<std::string> held = PageTexts(pdf);
    ASSERT_FALSE(held.empty()) << "stopped at " << limit;
    EXPECT_TRUE(std::equal(held.begin(), held.end(), labels.begin())) << "stopped at " << limit;
  }
}

// On a sheet the labels fill one page before the next begins, and the
// PDF is whole after every label; PNG output is one image a sheet.
TEST(RenderedPrinter, SheetsFillPageByPage) {
  const TempFolder folder;
  std::string error;
  RenderedLayout layout;
  layout.sheet = "avery-6490";
  layout.start_at = 14;
  auto pdf = OpenPrinterTarget("pdf:" + folder / "sheets.pdf", error, false, layout);
  ASSERT_TRUE(pdf) << error;
  LabelJob flat;
  flat.stock = 1;
  flat.kind = 4;
  const ComposedRun run = ComposeRun(flat, 4);
  for (size_t i = 0; i < run.label_ends.size(); ++i) {
    Send(*pdf, run, i == 0 ? 0 : run.label_ends[i - 1], run.label_ends[i]);
    EXPECT_EQ(PdfInfo(folder / "sheets.pdf", "Pages"), i < 2 ? "1" : "2") << "after label " << i + 1;
  }
  pdf->Finish();
  EXPECT_EQ(PdfInfo(folder / "sheets.pdf", "Page size", 2), "612 x 792 pts (letter)");

  // A sheet's PNG is written once it is full, the last one at the end.
  layout.start_at = 1;
  auto png = OpenPrinterTarget("png:" + folder / "sheet.png", error, false, layout);
  ASSERT_TRUE(png) << error;
  const ComposedRun sixteen = ComposeRun(flat, 16);
  Send(*png, sixteen, 0, sixteen.label_ends[14]);
  EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"sheet-1.png", "sheets.pdf"}));
  Send(*png, sixteen, sixteen.label_ends[14]);
  EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"sheet-1.png", "sheets.pdf"}));
  png->Finish();
  EXPECT_EQ(FolderNames(folder.Path()),
            (std::vector<std::string>{"sheet-1.png", "sheet-2.png", "sheets.pdf"}));

  layout.sheet = "nowhere";
  EXPECT_FALSE(OpenPrinterTarget("pdf:" + folder / "x.pdf", error, false, layout));
  EXPECT_NE(error.find("no sheet 'nowhere'"), std::string::npos) << error;
}

// A file that exists is never replaced without --force: the target is
// refused at start when its first file exists, and a later PNG whose name
// is taken fails its label, with the file named.
TEST(RenderedPrinter, FilesThatExistAreReplacedOnlyWithForce) {
  const TempFolder folder;
  WriteBytes(folder / "labels.pdf", "mine");
  WriteBytes(folder / "l-1.png", "mine");
  for (const std::string& target : {"pdf:" + folder / "labels.pdf", "png:" + folder / "l.png"}) {
    std::string error;
    EXPECT_FALSE(OpenPrinterTarget(target, error)) << target;
    EXPECT_NE(error.find(target.substr(4, target.find('.') - 4)), std::string::npos) << error;
    EXPECT_NE(error.find("--force"), std::string::npos) << error;
  }
  EXPECT_EQ(ReadBytes(folder / "labels.pdf"), "mine");

  std::string error;
  auto forced = OpenPrinterTarget("pdf:" + folder / "labels.pdf", error, true);
  ASSERT_TRUE(forced) << error;
  Send(*forced, ComposeRun(LabelJob{}, 1));
  forced->Finish();
  EXPECT_EQ(PdfInfo(folder / "labels.pdf", "Pages"), "1");
  EXPECT_EQ(forced->Name(), folder / "labels.pdf");

  WriteBytes(folder / "p-2.png", "mine");
  auto png = Open("png:" + folder / "p.png");
  const auto statuses = Send(*png, ComposeRun(LabelJob{}, 2));
  EXPECT_EQ(statuses, (std::vector<uint8_t>{kPrinterReady, kPrinterIoError | kPrinterSelected}));
  EXPECT_EQ(ReadBytes(folder / "p-2.png"), "mine");
  EXPECT_NE(png->Problem().find(folder / "p-2.png exists already"), std::string::npos) << png->Problem();
}

TEST(RenderedPrinter, PngWritesOneFileALabelNamedByNumberOrPattern) {
  const TempFolder folder;
  auto numbered = Open("png:" + folder / "l.png");
  Send(*numbered, ComposeRun(LabelJob{}, 2));
  auto patterned = Open("png:" + folder / "p%d.png");
  Send(*patterned, ComposeRun(LabelJob{}, 3));
  EXPECT_EQ(FolderNames(folder.Path()),
            (std::vector<std::string>{"l-1.png", "l-2.png", "p1.png", "p2.png", "p3.png"}));
  EXPECT_EQ(ReadBytes(folder / "l-2.png").substr(1, 3), "PNG");
  EXPECT_EQ(patterned->Name(), folder / "p1.png to " + folder / "p3.png");
}

// A file that cannot be written: the form feed answers the I/O error, every
// other byte is ready as ever.
TEST(RenderedPrinter, UnwritableFileGivesTheIoErrorStatus) {
  const TempFolder folder;
  for (const std::string kind : {"pdf", "png"}) {
    auto printer = Open(kind + ":" + folder / "no/such/folder/labels." + kind);
    const auto statuses = Send(*printer, ComposeRun(LabelJob{}, 2));
    ASSERT_EQ(statuses.size(), 2u);
    for (uint8_t status : statuses) EXPECT_TRUE(status & kPrinterIoError) << kind;
  }
}

// The model the program sets decides the units of ESC 3: ten lines of
// ESC 3 60 are 600/216 inch on the FX and 600/180 on the LQ.
TEST(RenderedPrinter, TheProgramsPrinterModelDecidesTheUnits) {
  const TempFolder folder;
  const std::string bytes = "\x1b@\x1b" "C\x00\x05\x1b" "3\x3c" "TOP\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nLOW\x0c"s;
  double gap[2] = {0, 0};
  for (int model : {1, 2}) {
    const std::string pdf = folder / "model" + std::to_string(model) + ".pdf";
    auto printer = Open("pdf:" + pdf);
    printer->SetPrinterModel(model);
    for (const char c : bytes) EXPECT_EQ(printer->Send(static_cast<uint8_t>(c)), kPrinterReady);
    double top = -1000, low = -1000;
    for (const PdfWord& w : PdfWords(pdf, 1)) {
      if (w.text == "TOP") top = w.y_min;
      if (w.text == "LOW") low = w.y_min;
    }
    ASSERT_GT(top, -1000) << "no TOP in " << pdf;
    ASSERT_GT(low, -1000) << "no LOW in " << pdf;
    gap[model - 1] = low - top;
  }
  EXPECT_NEAR(gap[0], 600.0 / 216 * 72, 0.5);
  EXPECT_NEAR(gap[1], 600.0 / 180 * 72, 0.5);
}

// A PNG is written whole under another name and renamed into place; it
// gets the mode any new file gets, a file it replaces keeps its own mode
// (a private printers.conf stays private), and nothing is left beside it.
TEST(RenderedFiles, AFileWrittenWholeHasTheUmasksModeAndNoTemporaryStays) {
  const TempFolder folder;
  const mode_t saved = umask(027);
  std::string error;
  const bool written = WriteFileWhole(folder / "a.png", "bytes", error);
  umask(saved);
  ASSERT_TRUE(written) << error;
  struct stat info {};
  ASSERT_EQ(stat((folder / "a.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadBytes(folder / "a.png"), "bytes");
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"a.png"});

  for (const mode_t mode : {0600u, 0604u, 0755u}) {
    ASSERT_EQ(chmod((folder / "a.png").c_str(), mode), 0);
    ASSERT_TRUE(WriteFileWhole(folder / "a.png", "new bytes", error)) << error;
    ASSERT_EQ(stat((folder / "a.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode) << std::oct << mode;
    EXPECT_EQ(ReadBytes(folder / "a.png"), "new bytes");
  }
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"a.png"});
}

// While it lives, a write past `limit` bytes of a file fails (EFBIG), as a
// write to a full disk fails with ENOSPC.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit lower{limit, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lower);
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*signal_)(int) = SIG_DFL;
};

// An update that cannot be written loses nothing and says why: a file
// replaced with --force stays as it was while the first update fails, a
// later update is cut off again, and each is added whole once there is room.
TEST(RenderedFiles, AnUpdateThatCannotBeWrittenLosesNothing) {
  const TempFolder folder;
  const std::string path = folder / "labels.pdf";
  WriteBytes(path, "mine");
  const std::string first = std::string(6000, 'a') + std::string(27, '1');
  const std::string second = std::string(9000, 'b') + std::string(27, '2');
  GrowingFile file(path, true);
  std::string error;
  {
    const FileSizeLimit full(4096);
    EXPECT_FALSE(file.AppendUpdate(first, 27, error));
  }
  EXPECT_NE(error.find(path + ": File too large"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(path), "mine");
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"labels.pdf"});
  ASSERT_TRUE(file.AppendUpdate(first, 27, error)) << error;
  EXPECT_EQ(ReadBytes(path), first);
  {
    const FileSizeLimit full(first.size() + 4096);
    error.clear();
    EXPECT_FALSE(file.AppendUpdate(second, 27, error));
  }
  EXPECT_NE(error.find(path + ": File too large"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(path), first);
  ASSERT_TRUE(file.AppendUpdate(second, 27, error)) << error;
  EXPECT_EQ(ReadBytes(path), first + second);
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"labels.pdf"});
}

TEST(RenderedFiles, NumberedNames) {
  EXPECT_EQ(NumberedPath("labels.png", 3), "labels-3.png");
  EXPECT_EQ(NumberedPath("out/label%d.png", 12), "out/label12.png");
  EXPECT_EQ(NumberedPath("dir.v2/labels", 1), "dir.v2/labels-1");
  EXPECT_EQ(NumberedPath(".hidden", 1), ".hidden-1");
}

}  // namespace
}  // namespace zeb
