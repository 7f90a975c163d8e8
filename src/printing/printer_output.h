#pragma once
// The printer command table's entries and the printer port as the program
// writes to it.

#include <string_view>

#include "control/program_state.h"

namespace zeb {

/// The entries of PrinterCmd, in the order the data list fills them.
enum PrinterCommand : int {
  CmdReset = 1,          ///< ESC @: initialise; the paper position becomes the top of form
  CmdPaperOutOff,        ///< ESC 8: ignore the paper-out sensor (not sent)
  CmdEighthInch,         ///< ESC 0: 1/8-inch line spacing
  CmdSixthInch,          ///< ESC 2: 1/6-inch line spacing (not sent)
  CmdPageLength,         ///< ESC C: page length in lines; one byte follows
  CmdNudgeSpacing,       ///< ESC 3 2: 2/216-inch spacing (2/180 on LQ)
  CmdCondensed,          ///< SI
  CmdCondensedOff,       ///< DC2
  CmdSuperscript,        ///< ESC S 0 (not sent)
  CmdSubscript,          ///< ESC S 1: half-height characters
  CmdScriptOff,          ///< ESC T
  CmdDoubleStrike,       ///< ESC G
  CmdDoubleStrikeOff,    ///< ESC H (not sent)
  CmdWide,               ///< SO: double width for one line
  CmdWideOff,            ///< DC4
  CmdColourSpare,        ///< ESC r (not sent)
  CmdFormFeed,           ///< FF
  CmdLogoSpacing,        ///< ESC 3 12 (LQ: ESC 3 10)
  CmdBodySpacing,        ///< ESC 3 18 (LQ: ESC 3 15)
  CmdFineSpacing,        ///< ESC 3 8 (LQ: ESC 3 7)
  CmdNoPerfSkip,         ///< ESC O: cancel skip-over-perforation
  CmdReverseFeed,        ///< ESC j 12 (not sent)
  CmdColour,             ///< ESC r: ribbon colour; one byte 0-7 follows
};

/// One write to the printer: the bytes, then CR LF when end_line is set.
/// The first byte whose status shows out of paper (27), an I/O error (57)
/// or a time-out (24), tested in that order, ends the write: the rest of it
/// and its line end are dropped and the failure goes to ErrorTrap.
void PrinterWrite(ProgramState& s, std::string_view bytes, bool end_line);

/// Printer reset, 1/8-inch spacing, page length PageLength: three writes.
void InitialisePrinter(ProgramState& s);

}  // namespace zeb
