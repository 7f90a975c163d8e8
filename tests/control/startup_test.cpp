/*
 * Checks what the program has in place before its first menu, and what its opening steps send to
 * the printer and the screen. StartedState supplies the settings and constant tables;
 * PrinterWakeUp, PrinterSetUp and StartScreen are then called on that state one at a time, each on
 * a machine of its own, so the printer bytes can be compared whole. The last test covers
 * PrinterWrite when the printer reports a failure.
 */
#include <gtest/gtest.h>

#include "control/stage_sequence.h"
#include "printing/printer_output.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::TestMachine;

TEST(Startup, SettingsStartAtTheirValuesAndTheDisplayIsDetected) {
  for (const bool mono : {false, true}) {
    MachineOptions options;
    options.mono = mono;
    TestMachine m(std::move(options));
    ProgramState& s = m.StartedState();
    EXPECT_EQ(s.ColourDisplay, mono ? 0 : 1);
    EXPECT_EQ(s.ColourScheme, mono ? -1 : 1);
    EXPECT_EQ(s.SoundOn, 0);
    EXPECT_EQ(s.SortFiles, 1);
    EXPECT_EQ(s.EdgeTitle, 1);
    EXPECT_EQ(s.PrinterModel, 1);
    EXPECT_EQ(s.PrintStageReached, 1);
    EXPECT_EQ(s.HLine, "\xC4");
    EXPECT_EQ(s.VLine, "\xB3");
    // The page length is held as a single character whose code is the number of lines, here 24,
    // the value that goes with stock 4.
    EXPECT_EQ(s.PageLength, "\x18");
    EXPECT_EQ(m.console.Attribute(), 0x17);
    EXPECT_EQ(m.Row(13), std::string(80, ' '));
  }
}

// The entries are taken from within the tables, so that a value missing or added ahead of one of
// them is likely to show up as a wrong entry here.
TEST(Startup, ConstantTablesAreReadInTheirOrder) {
  TestMachine m("");
  ProgramState& s = m.StartedState();
  EXPECT_EQ(s.PrinterCmd[CmdReset], "\x1B@");
  EXPECT_EQ(s.PrinterCmd[CmdNudgeSpacing], "\x1B\x33\x02");
  EXPECT_EQ(s.PrinterCmd[CmdColour], "\x1B\x72");
  EXPECT_EQ(s.StockName[3], " 2 7/8 Wraparound");
  EXPECT_EQ(s.DriveMenuItem[4], " Special Setups     ");
  EXPECT_EQ(s.KindMenuItem[7], "      View  Files     ");
  EXPECT_EQ(s.ColourName[8], "  Brown ");
  EXPECT_EQ(s.LogoRowTable[2][3], 10);
  EXPECT_EQ(s.NoteRowTable[2][2], 5);
  EXPECT_EQ(s.FileRowTable[1][5], 16);
  EXPECT_EQ(s.FileRowTable[4][4], 19);
  EXPECT_EQ(s.PadLineTable[2][3], 7);
  EXPECT_EQ(s.PadLineTable[1][2], 2);
}

TEST(StageSequence, PrinterWakeUpSendsOnlyTheNoPerforationSkip) {
  TestMachine m("");
  ProgramState& s = m.StartedState();
  PrinterWakeUp(s);
  // Comparing all the bytes also shows that nothing was sent to the printer during the start
  // itself.
  EXPECT_EQ(m.printer.bytes, "\x1B\x4F");
  EXPECT_FALSE(m.console.CursorShown());
}

TEST(StageSequence, PrinterSetUpSendsThePageLengthOfTheStock) {
  // ESC 0 sets 8 lines to the inch, so 16 lines are 2 in., 23 are 2 7/8 in. and 24 are 3 in. It
  // has to come before ESC C, which measures the page in the line spacing then in force.
  const std::pair<int, char> stocks[] = {{1, 16}, {2, 16}, {3, 23}, {4, 24}};
  for (auto [stock, pitch] : stocks) {
    TestMachine m("");
    ProgramState& s = m.StartedState();
    s.LabelStock = stock;
    PrinterSetUp(s);
    EXPECT_EQ(m.printer.bytes, std::string("\x1B\x40\x1B\x30\x1B\x43") + pitch + "\x1B\x33\x02\r\n")
        << "stock " << stock;
    EXPECT_EQ(m.Text(6, 36, 15), "Turn printer ON");
    // The saved copy must match the screen with the printer prompt already on it.
    EXPECT_EQ(s.StartScreenBuf, m.console.Cells());
  }
}

TEST(StageSequence, StartScreenWindowShadowAndBanner) {
  for (const bool mono : {false, true}) {
    MachineOptions options;
    options.mono = mono;
    TestMachine m(std::move(options));
    ProgramState& s = m.StartedState();
    StartScreen(s);
    // An attribute holds the background in its high digit and the foreground in its low one; 0x30
    // is black on cyan.
    EXPECT_EQ(m.AttributeAt(20, 9), mono ? 0x70 : 0x00);
    EXPECT_EQ(m.AttributeAt(3, 11), 0x30);
    EXPECT_EQ(m.AttributeAt(19, 71), 0x30);
    EXPECT_EQ(m.AttributeAt(2, 73), mono ? 0x70 : 0x17);
    EXPECT_EQ(m.AttributeAt(8, 42), mono ? 0x07 : 0x39);
    EXPECT_EQ(m.AttributeAt(12, 42), mono ? 0x0F : 0x30);
    EXPECT_NE(m.Text(12, 42, 26), std::string(26, ' '));
  }
}

TEST(PrinterWrite, AFailureDropsTheRestOfThatWriteOnly) {
  struct Case {
    uint8_t status;
    int error;
  };
  // The status bits can be set together, and the order of the tests decides: out of paper wins
  // over an I/O error, which wins over a timeout. All three bits at once thus give 27.
  const Case cases[] = {{kPrinterOutOfPaper | kPrinterIoError | kPrinterTimeout, 27},
                        {kPrinterIoError | kPrinterTimeout, 57},
                        {kPrinterTimeout, 24}};
  for (const Case& c : cases) {
    TestMachine m("");
    ProgramState& s = m.StartedState();
    m.printer.status = c.status;
    PrinterWrite(s, "ABC", true);
    EXPECT_EQ(s.LastError, c.error);
    EXPECT_EQ(m.printer.bytes, "");
    m.printer.status = kPrinterReady;
    // The failure is recorded in LastError but does not block the printer: the next write goes out
    // in full, with the CR LF that the first one lost along with its text.
    PrinterWrite(s, "DE", true);
    EXPECT_EQ(m.printer.bytes, "DE\r\n");
  }
}

}  // namespace
}  // namespace zeb
