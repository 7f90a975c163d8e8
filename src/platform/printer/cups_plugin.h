#pragma once
// The entry points of the zeb-cups plug-in (kCupsPlugin), which holds every
// use of the print service's library (libcups): the printer targets cups:
// and cups:NAME, `zeb printers`, and the page of `zeb calibrate`.

#include <string>

#include "platform/plugins.h"

namespace zeb {

class PrinterPort;
struct RenderedLayout;

inline constexpr const char* kCupsPlugin = "zeb-cups";

/// zeb_cups_open_printer(destination, layout, error): the printer target of
/// a destination of the print service ("" the default one, a queue's name,
/// or an IPP printer's URI), made with new and owned by the caller; null
/// with a message in *error for a layout it cannot use.
using CupsOpenPrinter = PrinterPort*(const char* destination, const RenderedLayout* layout,
                                     std::string* error);
ZEB_PLUGIN_ENTRY CupsOpenPrinter zeb_cups_open_printer;
inline constexpr const char* kCupsOpenPrinter = "zeb_cups_open_printer";

/// zeb_cups_list_printers(out, err): every destination and what it takes,
/// as `zeb printers` shows them, in *out; 0 when the print service answered
/// (even with no destination), 1 with a message in *err when it did not.
using CupsListPrinters = int(std::string* out, std::string* err);
ZEB_PLUGIN_ENTRY CupsListPrinters zeb_cups_list_printers;
inline constexpr const char* kCupsListPrinters = "zeb_cups_list_printers";

/// zeb_cups_print_page(destination, paper_width, paper_height, pdf, said,
/// error): PrintPageOnCups in the plug-in.
using CupsPrintPage = bool(const char* destination, double paper_width, double paper_height, const std::string* pdf,
                           std::string* said, std::string* error);
ZEB_PLUGIN_ENTRY CupsPrintPage zeb_cups_print_page;
inline constexpr const char* kCupsPrintPage = "zeb_cups_print_page";

}  // namespace zeb
