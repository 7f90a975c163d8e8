/*
 * These tests compare what the printing routines send, byte for byte, with the expected strings.
 * The lowest layer, PrinterWrite, is tried on ports that refuse chosen bytes or may keep the
 * program waiting; the layers above it, from fixed sequences to a whole label, run on the
 * recording printer of a TestMachine. Printer model, stock, content kind and figures are set in
 * the ProgramState before each call, since the routines take their choices from there. The bytes
 * pile up from call to call, so a test that reuses a machine has to clear them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "control/startup.h"
#include "platform/console/cell_console.h"
#include "printing/label_fixture.h"
#include "state/error_trap.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::PrepareLabelJob;
using testing::TestMachine;

// A printer that fails chosen bytes (counted from 0 over all sends) with a
// status and keeps every byte it takes.
class FailingAt : public PrinterPort {
 public:
  FailingAt(std::set<int> failing, uint8_t status) : failing_(std::move(failing)), status_(status) {}
  uint8_t Send(uint8_t byte) override {
    // The counter also advances for a refused byte, but not for bytes the writer never sends. With
    // {1, 3}, A is send 0 and B fails as send 1, so the rest of that write is dropped; D is then
    // send 2 and E fails as send 3, which leaves "AD".
    if (failing_.count(sends_++)) return status_;
    bytes += static_cast<char>(byte);
    return kPrinterReady;
  }
  std::string bytes;

 private:
  std::set<int> failing_;
  uint8_t status_;
  int sends_ = 0;
};

// A started program whose printer is the given port, with the other devices borrowed from a
// TestMachine. The port has to outlive it.
struct Machine {
  explicit Machine(PrinterPort& port) : platform{m.console, m.keyboard, m.speaker, port, m.dos}, s(platform) {
    // The start must send nothing to the printer, or the A of the first write would no longer be
    // send 0 and the failing numbers would shift.
    StartupInitialisation(s);
  }
  // The order of these members matters: platform is built from the devices of m, and s from
  // platform.
  TestMachine m{""};
  Platform platform;
  ProgramState s;
};

TEST(PrinterWrite, AFailedByteDropsTheRestOfItsWriteAndTheNextWriteIsWhole) {
  struct Case {
    std::set<int> failing;
    const char* printed;
  };
  // Writes: "ABC" + CR LF, then "DE" + CR LF; sends 0-4 are the first write.
  for (const Case& c : {Case{{}, "ABC\r\nDE\r\n"}, Case{{1}, "ADE\r\n"}, Case{{0}, "DE\r\n"},
                        Case{{3}, "ABCDE\r\n"},  // the CR failed: no LF either
                        Case{{4}, "ABC\rDE\r\n"}, Case{{1, 3}, "AD"}}) {
    FailingAt port(c.failing, kPrinterTimeout);
    Machine machine(port);
    PrinterWrite(machine.s, "ABC", true);
    PrinterWrite(machine.s, "DE", true);
    EXPECT_EQ(port.bytes, c.printed) << "failing send " << *c.failing.begin();
    // The error outlasts a later write that succeeds: with {1} the second write is printed whole
    // and LastError still holds the timeout of the first.
    EXPECT_EQ(machine.s.LastError, c.failing.empty() ? 0 : kErrorPrinterTimeout);
  }
}

TEST(PrinterWrite, StatusBitsAreTestedPaperThenIoErrorThenTimeOut) {
  struct Case {
    uint8_t status;
    int error;
  };
  // The five failing values have bit 0x01 set. Together with it 0x20 gives out of paper, even when
  // 0x08 is set too as in 0x29; without 0x20, 0x08 gives the I/O error; 0x01 without either gives
  // the timeout. 0xD6 sets the five remaining bits and is no error.
  for (const Case& c : {Case{0x29, kErrorOutOfPaper}, Case{0x21, kErrorOutOfPaper}, Case{0x09, kErrorIoError},
                        Case{0x19, kErrorIoError}, Case{0x01, kErrorPrinterTimeout}, Case{0x90, 0},
                        Case{0x00, 0}, Case{0xD6, 0}}) {
    FailingAt port({0}, c.status);
    Machine machine(port);
    PrinterWrite(machine.s, "XY", false);
    EXPECT_EQ(machine.s.LastError, c.error) << "status " << int(c.status);
    // The port never stores the X, whatever the status. Where the status is no error the writer
    // goes on and Y arrives; otherwise Y is dropped with the rest of the write.
    EXPECT_EQ(port.bytes, c.error ? "" : "Y") << "status " << int(c.status);
  }
}

TEST(PrinterOutput, FixedSequencesAndPrintModesOnBothModels) {
  struct Case {
    int model;
    void (*operation)(ProgramState&);
    const char* name;
    std::string bytes;
  };
  // Sequences that end in a zero byte need the explicit length, because a string built from the
  // bare literal would stop before that byte. The last case counts 4 + 5 + 2 + 1 + 3 = 15 bytes.
  const std::vector<Case> cases = {
      {1, InitialisePrinter, "InitialisePrinter", std::string("\x1B\x40\x1B\x30\x1B\x43\x10", 7)},
      {1, NudgeLabels, "NudgeLabels",
       std::string("\x1B\x33\x02\r\n\x1B\x40\x1B\x30\x1B\x43\x10\x1B\x33\x02\r\n\x1B\x33\x08", 20)},
      {2, NudgeLabels, "NudgeLabels",
       std::string("\x1B\x33\x02\r\n\x1B\x40\x1B\x30\x1B\x43\x10\x1B\x33\x02\r\n\x1B\x33\x07", 20)},
      {1, SetLogoMode, "SetLogoMode", "\x1B\x33\x0C\x1B\x53\x31\x0F"},
      {2, SetLogoMode, "SetLogoMode", std::string("\x1B\x33\x0A\x1B\x53\x31\x0F\x1B\x72\x05", 10)},
      {1, SetBodyMode, "SetBodyMode", "\x1B\x33\x12\x1B\x53\x31"},
      {2, SetBodyMode, "SetBodyMode", std::string("\x1B\x33\x0F\x1B\x53\x31\x1B\x72\x00", 9)},
      {1, PrintTitleLine, "PrintTitleLine", "\x0ETITLE\r\n\x14"},
      {2, PrintTitleLine, "PrintTitleLine", std::string("\x0E\x1B\x72\x06TITLE\r\n\x14\x1B\x72\x00", 15)},
  };
  for (const Case& c : cases) {
    TestMachine m("");
    ProgramState& s = m.StartedState();
    if (c.model == 2) SelectLqPrinter(s);
    s.PageLength = "\x10";
    s.LogoColour = 5;  // sent on the LQ model only
    // Three different colours show which one each routine sends. On model 2 the title line starts
    // with 6 and ends by going back to the body colour 0.
    s.TitleColour = 6;
    s.BodyColour = 0;
    s.Title = "TITLE";
    c.operation(s);
    EXPECT_EQ(m.printer.bytes, c.bytes) << c.name << " on model " << c.model;
  }
}

TEST(PrinterOutput, TheLqPrinterReplacesOnlyTheThreeSpacings) {
  TestMachine fx(""), lq("");
  ProgramState& f = fx.StartedState();
  ProgramState& l = lq.StartedState();
  SelectLqPrinter(l);
  EXPECT_EQ(l.PrinterModel, 2);
  // Both tables are filled by the same start, so a difference in an entry can only come from
  // SelectLqPrinter. The nudge spacing is among the entries that must stay equal.
  for (int entry = 1; entry <= 23; ++entry) {
    if (entry == CmdLogoSpacing || entry == CmdBodySpacing || entry == CmdFineSpacing) continue;
    EXPECT_EQ(l.PrinterCmd[entry], f.PrinterCmd[entry]) << "entry " << entry;
  }
  EXPECT_EQ(l.PrinterCmd[CmdLogoSpacing], "\x1B\x33\x0A");
  EXPECT_EQ(l.PrinterCmd[CmdBodySpacing], "\x1B\x33\x0F");
  EXPECT_EQ(l.PrinterCmd[CmdFineSpacing], "\x1B\x33\x07");
  EXPECT_EQ(l.PrinterCmd[CmdNudgeSpacing], "\x1B\x33\x02");
}

TEST(PrinterOutput, LogoAndNotesWritersFollowTheirCounts) {
  TestMachine m("");
  ProgramState& s = m.StartedState();
  PrepareLabelJob(s, 4, 4);  // no logo lines
  PrintLogoLines(s);
  EXPECT_EQ(m.printer.bytes, "");  // not even a line end
  struct Case {
    int stock, kind;
    std::string closing;
  };
  // The block closes with a rule of 42 characters, with a line of one space, or, for stock 2 with
  // kind 5, prints nothing at all. Stock 2 with kind 1 shows that the stock alone does not
  // suppress it.
  for (const Case& c : {Case{4, 5, std::string(42, '\xC4')}, Case{2, 5, ""}, Case{3, 6, " "}, Case{1, 2, " "},
                        Case{2, 1, std::string(42, '\xC4')}}) {
    m.printer.bytes.clear();
    PrepareLabelJob(s, c.stock, c.kind);
    PrintNotesBlock(s);
    std::string want;
    if (c.stock != 2 || c.kind != 5) {
      // The number of rows is read from the state that PrepareLabelJob has just filled, so the
      // expected text follows the fixture.
      for (int i = 1; i <= s.NoteRowCount; ++i) want += "Note " + std::to_string(i) + "\r\n";
      want += c.closing + "\r\n";
    }
    EXPECT_EQ(m.printer.bytes, want) << "stock " << c.stock << " kind " << c.kind;
  }
}

TEST(PrinterOutput, TheDateIsMonthDayAndFourDigitYear) {
  for (const auto& [date, text] : std::vector<std::pair<DosDate, std::string>>{
           {{1994, 3, 7}, "03-07-1994"}, {{2026, 12, 31}, "12-31-2026"}, {{1980, 1, 1}, "01-01-1980"}}) {
    testing::MachineOptions options;
    // The date comes from the machine's options, so the result does not depend on the day of the
    // test. In the edge line, 10 characters of date and 11 spaces put the title in column 22.
    options.date = date;
    TestMachine m(std::move(options));
    ProgramState& s = m.StartedState();
    EXPECT_EQ(PrintedDate(s), text);
    s.Title = "T";
    PrintEdgeTitleLine(s);
    EXPECT_EQ(m.printer.bytes, text + std::string(11, ' ') + "T\r\n");
  }
}

TEST(PrinterOutput, TotalsFieldsAreRightAlignedWithGroupedDigits) {
  struct Case {
    int files, dirs;
    uint32_t total, free;
    const char* first;
    const char* second;
  };
  // Counts are padded to 3 characters and byte figures to 9, just enough for 9,999,999. A wider
  // figure is not cut but pushes the rest of its line to the right: 10,000,000 takes 10 characters
  // and moves "Total" by one.
  for (const Case& c : {
           Case{12, 3, 1457664, 654321, "CODE01     Files  12 Bytes:1,457,664 Total",
                "05-06-1994 Dirs    3         654,321 Free"},
           Case{0, 0, 0, 0, "CODE01     Files   0 Bytes:        0 Total",
                "05-06-1994 Dirs    0               0 Free"},
           Case{999, 999, 9999999, 1000, "CODE01     Files 999 Bytes:9,999,999 Total",
                "05-06-1994 Dirs  999           1,000 Free"},
           // Figures too wide for their fields are printed in full.
           Case{1000, 12345, 10000000, 123456789, "CODE01     Files 1000 Bytes:10,000,000 Total",
                "05-06-1994 Dirs  12345       123,456,789 Free"},
       }) {
    testing::MachineOptions options;
    options.date = {1994, 5, 6};
    TestMachine m(std::move(options));
    ProgramState& s = m.StartedState();
    s.LibraryCode = "CODE01";
    s.FileCount = c.files;
    s.DirCount = c.dirs;
    s.TotalBytes = c.total;
    s.FreeBytes = c.free;
    s.LabelStock = 3;
    PrintTotalsLines(s);
    // After the two lines come a line spacing of 0x0C and the byte 0x12, which ends condensed
    // print; neither is followed by a line end.
    EXPECT_EQ(m.printer.bytes, std::string(c.first) + "\r\n" + c.second + "\r\n\x1B\x33\x0C\x12");
  }
  EXPECT_EQ(CountField(12), " 12");
  EXPECT_EQ(BytesField(654321), "  654,321");
  EXPECT_EQ(BytesField(1457664), "1,457,664");
}

TEST(PrinterOutput, NoLineReachesEightyBytesWhateverTheFigures) {
  TestMachine m("");
  ProgramState& s = m.StartedState();
  SelectLqPrinter(s);
  PrepareLabelJob(s, 2, 1);
  // The largest values of their types give the longest figures that can occur, 10 digits each,
  // with three commas more in the byte figures.
  s.FileCount = INT_MAX;
  s.DirCount = INT_MAX;
  s.TotalBytes = UINT32_MAX;
  s.FreeBytes = UINT32_MAX;
  PrintWraparoundLabel(s);
  EXPECT_NE(m.printer.bytes.find("Files 2147483647 Bytes:4,294,967,295 Total\r\n"), std::string::npos);
  size_t start = 0;
  // Each length runs from the end of the previous line through this line's own CR LF, so control
  // sequences count as well as visible characters.
  for (size_t end; (end = m.printer.bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_LT(end + 2 - start, 80u) << m.printer.bytes.substr(start, end - start);
}

// A console that keeps the character of the top left cell as it was shown
// at its last refresh.
class ShowingConsole : public CellConsole {
 public:
  ShowingConsole() : CellConsole(kEquipmentColour, nullptr) {}
  // Only a refresh updates shown. Drawing into the cells alone leaves the old character there,
  // which is how the test notices a missing refresh.
  void Refresh() override { shown = static_cast<char>(Cells()[0] & 0xFF); }
  char shown = 0;
};

// A printer that may keep the program waiting, and notes what the screen
// showed when each byte came.
class SlowPrinter : public PrinterPort {
 public:
  explicit SlowPrinter(const ShowingConsole& console) : console_(console) {}
  uint8_t Send(uint8_t) override {
    seen += console_.shown;
    return kPrinterReady;
  }
  // This answer makes PrinterWrite refresh the console before it sends.
  bool MayWait() const override { return true; }
  std::string seen;

 private:
  const ShowingConsole& console_;
};

// What the program drew is on the screen before a write that may wait.
TEST(PrinterWrite, TheScreenIsShownBeforeAWriteThatMayWait) {
  TestMachine m{""};
  ShowingConsole console;
  SlowPrinter printer(console);
  Platform platform{console, m.keyboard, m.speaker, printer, m.dos};
  ProgramState s(platform);
  console.Cells()[0] = 0x0700 | 'X';
  PrinterWrite(s, "AB", false);
  console.Cells()[0] = 0x0700 | 'Y';
  PrinterWrite(s, "C", true);
  // Two bytes of the first write see the X. The second write sends C, CR and LF, so the Y is seen
  // three times.
  EXPECT_EQ(printer.seen, "XXYYY");
}

}  // namespace
}  // namespace zeb
