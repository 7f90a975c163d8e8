#pragma once
// What zeb says on standard error: one line a message, whatever the
// arguments, file names and key scripts it echoes hold.

#include <string>
#include <string_view>
#include <vector>

#include "platform/printer_port.h"
#include "state/program_state.h"

namespace zeb {

/// The text made safe for a terminal, on one line: control bytes (line
/// ends, ESC, DEL, the C1 controls) and bytes that are no UTF-8 are shown
/// as \xNN; everything else stays as it is.
std::string Escaped(std::string_view text);

/// Why the printer failed, in words: the target's own account of its first
/// failure, else what the status of the first failed byte the tally kept
/// says; empty when it did not fail.
std::string PrinterFailure(const PrinterPort& printer, const LabelTally& labels);

/// What the interactive program says of its printer once the terminal is
/// given back: how many labels went where, how many did not and why, and
/// what a command said on its standard error, from the printer and the
/// tally of its labels. Nothing when nothing was printed and nothing
/// failed. Call after the printer's Finish.
std::vector<std::string> PrinterReport(const PrinterPort& printer, const LabelTally& labels);

/// What the printer target said besides, a line each ("the command 'lp'
/// said: ..."), escaped. Call after the printer's Finish.
std::vector<std::string> PrinterRemarks(const PrinterPort& printer);

/// Which logo file was looked at and what was wrong with it, for the line
/// that follows the message of a missing or altered logo file: path is the
/// file given with --logo or the one found, empty when none was found.
std::string LogoFileAccount(const std::string& path);

/// "1 label", "3 labels".
std::string Labels(int count);

}  // namespace zeb
