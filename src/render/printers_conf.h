#pragma once
// printers.conf: the corrections of the user's printers, kept by name in
// $XDG_CONFIG_HOME/zeb/printers.conf (~/.config/zeb/printers.conf), a
// plain text file of blocks:
//
//   [office-laser]
//   correction = 0.42mm,-0.31mm,100.21%,99.87%
//
// Names are matched in any letter case, as the print service matches its
// destinations'. Lines starting with # are comments, and are kept.

#include <map>
#include <optional>
#include <string>

#include "render/printer_correction.h"

namespace zeb::render {

/// Where the file is: $XDG_CONFIG_HOME/zeb/printers.conf, else
/// $HOME/.config/zeb/printers.conf; empty when neither is set.
std::string PrintersConfPath();

/// A name printers.conf can keep: letters, digits and "-_.@+:/" (the names
/// of print queues and the paths of IPP printers' addresses), 1-127 bytes.
bool IsPrinterName(const std::string& name);

/// Every printer of a printers.conf text, by name in lower case. False
/// with a message naming the line for a text that is not one.
bool ReadPrinterCorrections(const std::string& text, std::map<std::string, PrinterCorrection>& corrections,
                            std::string& error);

/// The text with the printer's correction in it: its block's correction
/// line replaced, or a block added at the end; every other line kept.
std::string WithCorrection(const std::string& text, const std::string& printer,
                           const PrinterCorrection& correction);

/// The correction kept for a printer: nullopt with an empty message when
/// there is none (no file, no such printer), nullopt with a message when
/// the file cannot be read or is not a printers.conf.
std::optional<PrinterCorrection> StoredCorrection(const std::string& printer, std::string& error);

/// Keeps a printer's correction in the file, made with its folders when
/// missing: the new file is written whole beside the old one and put in its
/// place, so the file is whole or unchanged whatever happens, and two runs
/// at once do not lose each other's printers. False with a message.
bool StoreCorrection(const std::string& printer, const PrinterCorrection& correction, std::string& error);

}  // namespace zeb::render
