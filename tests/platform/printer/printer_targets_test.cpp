#include "platform/printer/printer_targets.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/printer/printer_device.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::ReadFile;
using Clock = std::chrono::steady_clock;


std::unique_ptr<PrinterPort> Open(const std::string& target) {
  std::string error;
  auto port = OpenPrinterTarget(target, error);
  EXPECT_TRUE(port) << target << ": " << error;
  return port;
}

// The status of each byte of the text.
std::vector<uint8_t> SendAll(PrinterPort& port, const std::string& text) {
  std::vector<uint8_t> statuses;
  for (const char byte : text) statuses.push_back(port.Send(static_cast<uint8_t>(byte)));
  return statuses;
}

bool Fails(uint8_t status) { return status & (kPrinterTimeout | kPrinterIoError | kPrinterOutOfPaper); }

TEST(PrinterTargets, PortStatusBecomesTheBiosStatus) {
  struct Case {
    int port;
    uint8_t bios;
  };
  // Ready: not busy, selected, no error (bit 3 high), no acknowledge (bit 6 high).
  for (const Case& c : {Case{0xD8, 0x90}, Case{0x58, 0x10}, Case{0xF8, 0xB0},  // out of paper
                        Case{0xD0, 0x98},                                      // error line low: I/O error
                        Case{0x98, 0xD0},                                      // acknowledge
                        Case{0xDF, 0x90}}) {                                   // unused bits dropped
    EXPECT_EQ(BiosStatusFromPortStatus(c.port), c.bios) << "port status " << c.port;
  }
}

TEST(PrinterTargets, FileTargetsAppendAndReportWhatCannotBeWritten) {
  const testing::TempFolder folder;
  const std::string path = folder / "labels.prn";
  std::ofstream(path, std::ios::binary) << "old\n";
  {
    auto port = Open("file:" + path);
    for (const uint8_t status : SendAll(*port, "new\r\n\x0C")) EXPECT_EQ(status, kPrinterReady);
    port->Finish();
  }
  EXPECT_EQ(ReadFile(path), "old\nnew\r\n\x0C");
  std::filesystem::remove(path);

  auto nowhere = Open("file:/nonexistent/folder/labels.prn");
  for (const uint8_t status : SendAll(*nowhere, "AB")) EXPECT_TRUE(status & kPrinterIoError);

  // A device with no room: the bytes of a line wait in the buffer, the
  // line end that sends them reports the failure.
  auto full = Open("file:/dev/full");
  const auto statuses = SendAll(*full, "AB\r\n");
  EXPECT_FALSE(Fails(statuses[0]));
  EXPECT_TRUE(statuses[3] & kPrinterIoError);
}

TEST(PrinterTargets, FailTargetsFailEveryByteWithTheirStatus) {
  EXPECT_EQ(Open("fail:timeout")->Send('A') & 0x29, kPrinterTimeout);
  EXPECT_EQ(Open("fail:paper")->Send('A') & 0x29, kPrinterOutOfPaper);
  EXPECT_EQ(Open("fail:io")->Send('A') & 0x29, kPrinterIoError);
  std::string error;
  EXPECT_FALSE(OpenPrinterTarget("fail:other", error));
  EXPECT_FALSE(error.empty());
}

TEST(PrinterTargets, ADeviceTakesBytesAndAFullOneIsOutOfPaper) {
  auto null = Open("device:/dev/null");
  for (const uint8_t status : SendAll(*null, "label\r\n")) EXPECT_EQ(status, kPrinterReady);
  // The kernel's "no space" of a printer device is its paper-out report.
  auto full = Open("device:/dev/full");
  EXPECT_TRUE(full->Send('A') & kPrinterOutOfPaper);
}

// A label's worth of bytes to a printer that does not answer: the first
// byte waits for the time-out, the others fail at once, so that the whole
// label costs about a second, not a second a byte.
TEST(PrinterTargets, APrinterThatDoesNotAnswerCostsOneTimeOutNotOneAByte) {
  const testing::TempFolder folder;
  const std::string fifo = folder / "unread-fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& target :
       std::vector<std::string>{"device:/nonexistent/lp0", "device:" + fifo, "file:" + fifo}) {
    auto port = Open(target);
    const auto start = Clock::now();
    const std::vector<uint8_t> statuses = SendAll(*port, std::string(1500, 'x'));
    const auto waited = Clock::now() - start;
    for (const uint8_t status : statuses) ASSERT_EQ(status & 0x29, kPrinterTimeout) << target;
    EXPECT_GE(waited, std::chrono::milliseconds(800)) << target;
    EXPECT_LT(waited, std::chrono::milliseconds(2500)) << target;
  }
  std::filesystem::remove(fifo);
}

TEST(PrinterTargets, TheProblemNamesWhatWentWrong) {
  const testing::TempFolder folder;
  auto absent = Open("device:/nonexistent/lp0");
  absent->Send('A');
  EXPECT_EQ(absent->Problem(), "/nonexistent/lp0 never appeared (is the printer switched on?)");
  const std::string fifo = folder / "fifo-problem";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto unread = Open("file:" + fifo);
  unread->Send('A');
  EXPECT_EQ(unread->Problem(), "nothing reads from " + fifo);
  std::filesystem::remove(fifo);
  auto nowhere = Open("file:/nonexistent/folder/labels.prn");
  nowhere->Send('A');
  EXPECT_EQ(nowhere->Problem(), "cannot open /nonexistent/folder/labels.prn: No such file or directory");
}

// A path that names a folder, or a device path that is neither a device, a
// FIFO nor a file, is refused before anything is printed.
TEST(PrinterTargets, AFolderIsNoPrinter) {
  const testing::TempFolder temp;
  const std::string folder = temp / "folder";
  std::filesystem::create_directory(folder);
  for (const std::string& target : std::vector<std::string>{
           "file:" + folder, "pdf:" + folder, "png:" + folder, "pdf:/tmp/", "device:" + folder}) {
    std::string error;
    EXPECT_FALSE(OpenPrinterTarget(target, error)) << target;
    EXPECT_NE(error.find(target.substr(target.find(':') + 1)), std::string::npos) << error;
  }
  std::filesystem::remove(folder);
}

TEST(PrinterTargets, ADeviceThatIsAFifoReachesItsReaderAndSurvivesItsGoing) {
  const testing::TempFolder folder;
  const std::string path = folder / "fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  auto port = Open("device:" + path);
  // No reader yet: the device is not ready.
  EXPECT_EQ(port->Send('A') & 0x29, kPrinterTimeout);

  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Until the next look the bytes fail at once; then the reader gets them.
  EXPECT_EQ(port->Send('A') & 0x29, kPrinterTimeout);
  std::this_thread::sleep_for(kPrinterLookAgain);
  for (const uint8_t status : SendAll(*port, "label\r\n")) EXPECT_EQ(status, kPrinterReady);
  char got[16] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 7);
  EXPECT_EQ(std::string(got, 7), "label\r\n");

  // The reader goes away in the middle of the run: a status, no signal.
  close(reader);
  EXPECT_EQ(port->Send('B') & 0x29, kPrinterTimeout);
  port->Finish();
  std::filesystem::remove(path);
}

TEST(PrinterTargets, APipeCommandGetsTheBytesAndEndsWithTheProgram) {
  const testing::TempFolder folder;
  const std::string path = folder / "piped.prn";
  {
    auto port = Open("pipe:cat > '" + path + "'");
    for (const uint8_t status : SendAll(*port, "label one\r\n\x0C")) EXPECT_EQ(status, kPrinterReady);
    port->Finish();  // closes its input and waits for it
  }
  EXPECT_EQ(ReadFile(path), "label one\r\n\x0C");
  std::filesystem::remove(path);
}

// The file that keeps what the command says is its standard error and
// nothing else: no other program the run starts inherits it.
TEST(PrinterTargets, APipeCommandHoldsItsErrorFileOnlyAsItsStandardError) {
  auto port = Open(
      "pipe:cat >/dev/null; t=$(readlink /proc/$$/fd/2); n=0; for f in /proc/$$/fd/*; do "
      "[ \"$(readlink \"$f\")\" = \"$t\" ] && n=$((n + 1)); done; echo $n >&2");
  port->Send('A');
  port->Finish();
  EXPECT_EQ(port->Remarks(), "1\n");
}

TEST(PrinterTargets, APipeCommandThatDiesGivesTheIoErrorStatus) {
  for (const std::string command : {"exit 0", "exit 3", "/nonexistent/command"}) {
    auto port = Open("pipe:" + command);
    port->Send('A');  // starts it; the byte may still fit the pipe
    uint8_t status = kPrinterReady;
    const auto give_up = Clock::now() + std::chrono::seconds(5);
    while (!Fails(status) && Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      status = port->Send('B');
    }
    EXPECT_EQ(status & 0x29, kPrinterIoError) << command;
    EXPECT_EQ(port->Send('C') & 0x29, kPrinterIoError) << command;  // and stays so
    port->Finish();
  }
}

// Bytes a command never read are lost labels, whatever its exit status
// says: a command that ended with bytes still in its input failed.
TEST(PrinterTargets, BytesACommandNeverReadAreAPrinterFailure) {
  const std::string label(3000, 'x');
  struct Case {
    std::string command;
    std::string problem;  // empty: it read everything
  };
  for (const Case& c : std::vector<Case>{
           // Each waits until every byte is in its input before it reads.
           {"sleep 0.1; head -c 100 >/dev/null", "the command ended without reading the last 2,900 bytes"},
           {"sleep 0.1", "the command ended without reading the last 3,000 bytes"},
           {"sleep 0.1; head -c 2999 >/dev/null", "the command ended without reading the last 1 byte"},
           {"sleep 0.1; cat >/dev/null", ""},
           {"sleep 0.1; head -c 100 >/dev/null; exit 4", "the command ended with status 4"}}) {
    auto port = Open("pipe:" + c.command);
    for (const uint8_t status : SendAll(*port, label)) ASSERT_EQ(status, kPrinterReady) << c.command;
    port->Finish();
    EXPECT_EQ(port->Problem(), c.problem) << c.command;
  }
}

// The same when the program finds the command gone by a write that meets
// no reader: what still lay in its input was lost, and is counted so,
// whether the command is still running or has ended by then.
TEST(PrinterTargets, BytesLeftInTheInputOfACommandThatStoppedReadingAreAPrinterFailure) {
  const testing::TempFolder folder;
  const std::string label(3000, 'x');
  for (const std::string then : {"exit 0", "sleep 0.3"}) {
    const std::string closed = folder / ("closed-" + std::to_string(then.size()));
    // It waits until every byte is in its input, then closes it unread.
    auto port = Open("pipe:sleep 0.1; exec 0<&-; : > '" + closed + "'; " + then);
    for (const uint8_t status : SendAll(*port, label)) ASSERT_EQ(status, kPrinterReady) << then;
    const auto give_up = Clock::now() + std::chrono::seconds(5);
    while (!std::filesystem::exists(closed) && Clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(port->Send('y') & 0x29, kPrinterIoError) << then;
    port->Finish();
    EXPECT_TRUE(port->LostWhatItTook()) << then;
    EXPECT_EQ(port->Problem(), "the command ended without reading the last 3,000 bytes") << then;
  }
}

// The interactive program ends the command after each print run: each run
// is a command of its own (one job for lp), and the next byte starts the
// next one. The run's end does not wait for a command that reads slowly.
TEST(PrinterTargets, EachPrintRunIsACommandOfItsOwn) {
  const testing::TempFolder temp;
  const std::string& folder = temp.Path();
  auto port = Open("pipe:cat > \"" + folder + "/run-$$\"; sleep 0.3");
  for (const std::string run : {"first run\x0C", "second run\x0C"}) {
    for (const uint8_t status : SendAll(*port, run)) ASSERT_EQ(status, kPrinterReady);
    const auto start = Clock::now();
    port->EndOfPrintRun();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(250)) << "the run's end waited for the command";
  }
  SendAll(*port, "\x1B@");
  port->Finish();
  EXPECT_EQ(port->Problem(), "");
  std::vector<std::string> runs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) runs.push_back(ReadFile(entry.path()));
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(runs, (std::vector<std::string>{"\x1B@", "first run\x0C", "second run\x0C"}));
}

// The printer wake-up is the first thing the program prints: one write of
// ESC O, before the logo file is read.
TEST(PrinterTargetsInTheProgram, APipeCommandHasAllBytesWhenTheProgramHasEnded) {
  const testing::TempFolder folder;
  const std::string path = folder / "woken.prn";
  const auto run = testing::RunHeadlessZeb("", {"--printer=pipe:cat > '" + path + "'"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(ReadFile(path), "\x1B\x4F");
  std::filesystem::remove(path);
}

// Two print runs of one session, the second of two labels, then the end:
// stock 3 in., drive A:, only files, title, code and notes as they come.
const std::string kTwoRuns =
    "<Down><Down><Down><Enter><Enter><Down><Down><Down><Down><Enter>"
    "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
    "1<Enter>nx"
    "y2<Enter>nx"
    "nnz";

// Interactive, a command for each print run: each gets what the file:
// target gets from the end of the run before up to its run's last label,
// and the reset as the program ends is the last one's.
TEST(PrinterTargetsInTheProgram, EachPrintRunOfASessionIsOneCommand) {
  const testing::TempFolder temp;
  const std::string& folder = temp.Path();
  const std::string drive = "--drive-a=" + std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
  const auto file = testing::RunHeadlessZeb(kTwoRuns, {drive});
  ASSERT_EQ(file.status, 0) << file.err;
  const auto piped = testing::RunHeadlessZeb(
      kTwoRuns, {drive, "--printer=pipe:n=$(ls '" + folder + "' | wc -l); cat > '" + folder + "'/run-$n"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  std::vector<std::string> runs;
  for (int n = 0; std::filesystem::exists(folder + "/run-" + std::to_string(n)); ++n)
    runs.push_back(ReadFile(folder + "/run-" + std::to_string(n)));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0] + runs[1] + runs[2], file.printed);
  EXPECT_EQ(runs[2], "\x1B@") << "the reset as the program ends";
  // The first run's command holds the wake-up, the set-up and its one
  // label, the second's two labels.
  const auto labels = [](const std::string& bytes) {
    size_t n = 0;
    for (size_t at = bytes.find(" Bytes:"); at != std::string::npos; at = bytes.find(" Bytes:", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(labels(runs[0]), 1u);
  EXPECT_EQ(labels(runs[1]), 2u);
  EXPECT_EQ(runs[0].rfind("\x1BO", 0), 0u) << "the wake-up comes with the first run";
}

// F8 at the printer-ready screen ends the command too, so that lp prints
// the paper's feed while the person watches.
TEST(PrinterTargetsInTheProgram, AFeedOfThePaperEndsItsCommand) {
  const testing::TempFolder temp;
  const std::string& folder = temp.Path();
  std::string keys = kTwoRuns;
  keys.replace(keys.find("1<Enter>nx"), 10, "1<Enter>n<F8><F8>x");
  const std::string drive = "--drive-a=" + std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
  const auto file = testing::RunHeadlessZeb(keys, {drive});
  ASSERT_EQ(file.status, 0) << file.err;
  const auto piped = testing::RunHeadlessZeb(
      keys, {drive, "--printer=pipe:n=$(ls '" + folder + "' | wc -l); cat > '" + folder + "'/run-$n"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  std::string joined;
  int commands = 0;
  for (; std::filesystem::exists(folder + "/run-" + std::to_string(commands)); ++commands)
    joined += ReadFile(folder + "/run-" + std::to_string(commands));
  // Up to the first feed, the second feed, each run, the reset.
  EXPECT_EQ(commands, 5);
  EXPECT_EQ(joined, file.printed);
}

TEST(PrinterTargetsInTheProgram, AnAbsentDeviceOrADeadCommandDoesNotHoldTheProgramUp) {
  for (const std::string target : {"device:/nonexistent/lp0", "pipe:exit 1"}) {
    const auto run = testing::RunHeadlessZeb("", {"--printer=" + target});
    EXPECT_EQ(run.status, 3) << target << ": " << run.err;
  }
}

}  // namespace
}  // namespace zeb
