/*
 * Turns the label recipes' requests into bytes for the printer port. Everything goes through
 * PrinterWrite, where a refused byte is tallied, reported to ErrorTrap and ends that one write.
 * Mode functions leave their settings in the printer, so the order of calls decides how the
 * following lines look. Commands are read from PrinterCmd when written, so SelectLqPrinter has to
 * come before the spacings it changes are sent.
 */
#include "printing/printer_output.h"

#include <cstdio>

#include "state/error_trap.h"
#include "state/event_pump.h"

namespace zeb {

namespace {

// False when the byte failed; its error then went to ErrorTrap, and the
// tally keeps it for the words at the end of the run.
bool SendByte(ProgramState& s, uint8_t byte) {
  const uint8_t status = s.pf.printer.Send(byte);
  if (TallyByte(s.Labels, status)) return true;
  ErrorTrap(s, status & kPrinterOutOfPaper ? kErrorOutOfPaper
               : status & kPrinterIoError  ? kErrorIoError
                                           : kErrorPrinterTimeout);
  return false;
}

void Command(ProgramState& s, int entry) { PrinterWrite(s, s.PrinterCmd[entry], false); }

void EmptyLine(ProgramState& s) { PrinterWrite(s, {}, true); }

std::string_view LabelWidth(const std::string& line) {
  return std::string_view(line).substr(0, kLabelLineWidth);
}

}  // namespace

bool TallyByte(LabelTally& tally, uint8_t status) {
  if (!(status & (kPrinterOutOfPaper | kPrinterIoError | kPrinterTimeout))) return true;
  ++tally.failed_bytes;
  // Zero means no failure yet; a status that gets here has at least one error bit set, so it is
  // never zero.
  if (!tally.first_failure) tally.first_failure = status;
  return false;
}

void TallyLabel(LabelTally& tally, PrinterPort& printer, bool whole) {
  ++(whole ? tally.whole : tally.broken);
  printer.LabelDone(whole);
}

std::string RuleOf(const std::string& rule_character) {
  std::string rule;
  for (size_t i = 0; i < kLabelLineWidth; ++i) rule += rule_character;
  return rule;
}

void PrinterWrite(ProgramState& s, std::string_view bytes, bool end_line) {
  // A printer that keeps the program waiting must not keep the screen
  // from showing what was drawn before.
  if (s.pf.printer.MayWait()) s.pf.console.Refresh();
  // A lambda, so that a refused byte skips the rest and the line end but still reaches
  // ServeKeyTraps.
  const auto send_all = [&] {
    for (const char byte : bytes)
      if (!SendByte(s, static_cast<uint8_t>(byte))) return;
    if (end_line && SendByte(s, 0x0D)) SendByte(s, 0x0A);
  };
  send_all();
  ServeKeyTraps(s);
}

void InitialisePrinter(ProgramState& s) {
  Command(s, CmdReset);
  // The page length counts lines at the spacing in force, so this goes first: 8 lines make 1 inch
  // here, but 1 1/3 inches at 1/6-inch spacing.
  Command(s, CmdEighthInch);
  PrinterWrite(s, s.PrinterCmd[CmdPageLength] + s.PageLength, false);
}

void NudgeLabels(ProgramState& s) {
  PrinterWrite(s, s.PrinterCmd[CmdNudgeSpacing], true);
  InitialisePrinter(s);
  // InitialisePrinter left 1/8-inch spacing, so the nudge is set again; otherwise this line end
  // would feed 1/8 inch.
  PrinterWrite(s, s.PrinterCmd[CmdNudgeSpacing], true);
  Command(s, CmdFineSpacing);
  // The paper moves while the person watches, not with the labels.
  s.pf.printer.FeedNow();
}

void SelectLqPrinter(ProgramState& s) {
  s.PrinterModel = 2;
  s.pf.printer.SetPrinterModel(2);
  // The same distances in 1/180 inch: 12/216 is 10/180 and 18/216 is 15/180; 8/216 comes to 6.67,
  // rounded to 7.
  s.PrinterCmd[CmdLogoSpacing] = "\x1B\x33\x0A";
  s.PrinterCmd[CmdBodySpacing] = "\x1B\x33\x0F";
  s.PrinterCmd[CmdFineSpacing] = "\x1B\x33\x07";
}

void ColourWrite(ProgramState& s, int colour) {
  if (s.PrinterModel != 2) return;
  // Colour 0 adds a NUL byte, which is still sent because the view carries its length.
  PrinterWrite(s, s.PrinterCmd[CmdColour] + static_cast<char>(colour), false);
}

void SetLogoMode(ProgramState& s) {
  Command(s, CmdLogoSpacing);
  Command(s, CmdSubscript);
  Command(s, CmdCondensed);
  ColourWrite(s, s.LogoColour);
}

// Leaves condensed as it is: after SetLogoMode the body text stays condensed until CmdCondensedOff
// is sent.
void SetBodyMode(ProgramState& s) {
  Command(s, CmdBodySpacing);
  Command(s, CmdSubscript);
  ColourWrite(s, s.BodyColour);
}

void PrintLine(ProgramState& s, std::string_view text) { PrinterWrite(s, text, true); }

void PrintLogoLines(ProgramState& s) {
  for (int i = 1; i <= s.LogoRowCount; ++i) PrintLine(s, LabelWidth(s.LogoLine[i]));
}

void PrintNotesBlock(ProgramState& s) {
  if (s.LabelStock == 2 && s.ContentKind == 5) return;
  for (int i = 1; i <= s.NoteRowCount; ++i) PrintLine(s, LabelWidth(s.NoteLine[i]));
  if (s.ContentKind == 2 || s.ContentKind == 6) {
    PrintLine(s, " ");
  } else {
    PrintLine(s, RuleOf(s.HLine));
  }
}

void PrintFileLines(ProgramState& s) {
  for (int i = 1; i <= s.FileRowCount; ++i) PrintLine(s, s.FileLine[i]);
}

void PrintEdgeTitleLine(ProgramState& s) {
  if (s.EdgeTitle == 1) {
    // A 10-character date, 11 blanks and an 18-character title with its 3-character marker fill
    // exactly 42.
    PrintLine(s, PrintedDate(s) + std::string(11, ' ') + s.Title);
  } else {
    EmptyLine(s);
  }
}

void WideOn(ProgramState& s) {
  Command(s, CmdWide);
  ColourWrite(s, s.TitleColour);
}

void WideOff(ProgramState& s) {
  Command(s, CmdWideOff);
  ColourWrite(s, s.BodyColour);
}

void PrintTitleLine(ProgramState& s) {
  WideOn(s);
  PrintLine(s, s.Title);
  WideOff(s);
}

void PrintTotalsLines(ProgramState& s) {
  PrinterWrite(s, s.LibraryCode, false);
  // With a six-character library code, the counts and byte figures of both lines stand in the same
  // columns.
  PrintLine(s, "     Files " + CountField(s.FileCount) + " Bytes:" + BytesField(s.TotalBytes) + " Total");
  PrinterWrite(s, PrintedDate(s), false);
  PrintLine(s, " Dirs  " + CountField(s.DirCount) + "       " + BytesField(s.FreeBytes) + " Free");
  if (s.LabelStock == 1) {
    Command(s, CmdSubscript);
  } else {
    Command(s, CmdLogoSpacing);
    Command(s, CmdCondensedOff);
  }
}

std::string PrintedDate(ProgramState& s) {
  const DosDate today = s.pf.dos.Today();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", today.month, today.day, today.year);
  return text;
}

std::string CountField(long long count) {
  std::string digits = std::to_string(count);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return digits;
}

std::string BytesField(uint64_t bytes) {
  const std::string digits = std::to_string(bytes);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three, but not in front: 1234567 gets
    // them at i = 1 and 4, making "1,234,567", exactly 9 characters.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  if (grouped.size() < 9) grouped.insert(0, 9 - grouped.size(), ' ');
  return grouped;
}

}  // namespace zeb
