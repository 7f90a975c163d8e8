#pragma once
// The printer command table's entries, the printer port as the program
// writes to it, and the print modes and line writers the label recipes
// string together.

#include <string>
#include <string_view>

#include "state/program_state.h"

namespace zeb {

/// The entries of PrinterCmd, in the order the data list fills them.
enum PrinterCommand : int {
  CmdReset = 1,        ///< ESC @: initialise; the paper position becomes the top of form
  CmdPaperOutOff,      ///< ESC 8: ignore the paper-out sensor (not sent)
  CmdEighthInch,       ///< ESC 0: 1/8-inch line spacing
  CmdSixthInch,        ///< ESC 2: 1/6-inch line spacing (not sent)
  CmdPageLength,       ///< ESC C: page length in lines; one byte follows
  CmdNudgeSpacing,     ///< ESC 3 2: 2/216-inch spacing (2/180 on LQ)
  CmdCondensed,        ///< SI
  CmdCondensedOff,     ///< DC2
  CmdSuperscript,      ///< ESC S 0 (not sent)
  CmdSubscript,        ///< ESC S 1: half-height characters
  CmdScriptOff,        ///< ESC T
  CmdDoubleStrike,     ///< ESC G
  CmdDoubleStrikeOff,  ///< ESC H (not sent)
  CmdWide,             ///< SO: double width for one line
  CmdWideOff,          ///< DC4
  CmdColourSpare,      ///< ESC r (not sent)
  CmdFormFeed,         ///< FF
  CmdLogoSpacing,      ///< ESC 3 12 (LQ: ESC 3 10)
  CmdBodySpacing,      ///< ESC 3 18 (LQ: ESC 3 15)
  CmdFineSpacing,      ///< ESC 3 8 (LQ: ESC 3 7)
  CmdNoPerfSkip,       ///< ESC O: cancel skip-over-perforation
  CmdReverseFeed,      ///< ESC j 12 (not sent)
  CmdColour,           ///< ESC r: ribbon colour; one byte 0-7 follows
};

/// The most printable characters of one label line.
inline constexpr size_t kLabelLineWidth = 42;

/// One write to the printer: the bytes, then CR LF when end_line is set.
/// The first byte whose status shows out of paper (27), an I/O error (57)
/// or a time-out (24), tested in that order, ends the write: the rest of it
/// and its line end are dropped and the failure goes to ErrorTrap.
void PrinterWrite(ProgramState& s, std::string_view bytes, bool end_line);

/// Keeps a byte's status in the tally: false when it shows that the printer
/// refused the byte (out of paper, an I/O error, a time-out), the byte then
/// counted as failed and its status kept when it is the first. The one
/// place a printer failure is recorded.
bool TallyByte(LabelTally& tally, uint8_t status);

/// A label finished: counted in the tally as whole or broken, then told to
/// the printer.
void TallyLabel(LabelTally& tally, PrinterPort& printer, bool whole);

/// Printer reset, 1/8-inch spacing, page length PageLength: three writes.
void InitialisePrinter(ProgramState& s);

/// The F8 alignment step: moves the paper by two nudge spacings and makes
/// the top of form one nudge spacing above the new print position.
void NudgeLabels(ProgramState& s);

/// The LQ model: PrinterModel 2, and the three spacings that ESC 3 n
/// counts in 1/216 inch rewritten for a printer that counts in 1/180.
void SelectLqPrinter(ProgramState& s);

/// ESC r and the colour number as one write; nothing on the FX model.
void ColourWrite(ProgramState& s, int colour);

/// Logo spacing, subscript and condensed, then the logo colour.
void SetLogoMode(ProgramState& s);
/// Body spacing and subscript, then the body colour.
void SetBodyMode(ProgramState& s);

/// The text and a line end, as one write.
void PrintLine(ProgramState& s, std::string_view text);
/// The first LogoRowCount logo lines, each cut to 42 characters.
void PrintLogoLines(ProgramState& s);
/// The first NoteRowCount notes lines, each cut to 42 characters, and a
/// closing line (a space for kinds 2 and 6, otherwise a rule); nothing at
/// all for Only Files on the 2 in. wraparound stock.
void PrintNotesBlock(ProgramState& s);
/// The first FileRowCount file-name lines as they stand.
void PrintFileLines(ProgramState& s);
/// The date, 11 blanks and the title when EdgeTitle is on; otherwise an
/// empty line, so that the label keeps its height.
void PrintEdgeTitleLine(ProgramState& s);
/// Double width on for one line, in the title colour.
void WideOn(ProgramState& s);
/// Double width off, back to the body colour.
void WideOff(ProgramState& s);
/// The title in double width.
void PrintTitleLine(ProgramState& s);
/// The library code, files, directories, total and free bytes in two
/// lines, then the mode the rest of the label needs.
void PrintTotalsLines(ProgramState& s);

/// Today's date as DOS reports it, mm-dd-yyyy.
std::string PrintedDate(ProgramState& s);
/// A count right-aligned in 3 characters; a wider one in full.
std::string CountField(long long count);
/// A byte figure with a comma every three digits, right-aligned in 9
/// characters; a wider one in full.
std::string BytesField(uint64_t bytes);
/// A rule line: 42 copies of the rule character.
std::string RuleOf(const std::string& rule_character);

}  // namespace zeb
