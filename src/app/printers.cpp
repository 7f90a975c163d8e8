/*
 * Answers the printers command by handing the listing to a plug-in, loaded only once the arguments
 * have been accepted. The plug-in's return value becomes the exit status.
 */
#include "app/printers.h"

#include "platform/plugins.h"
#include "platform/printer/cups_plugin.h"

namespace zeb {

std::string PrintersHelpText() {
  return R"(Usage: zeb printers
List every destination of the print service (CUPS), the default one
marked: its state; whether it takes the printer's own bytes (a raw queue,
an Epson 9-pin or 24-pin driver) or ZEB draws the labels for it as PDF; and
for a drawn one, the media that takes each label stock at true size, or
the scale the stock is drawn at on the media that shows it largest. Print
to one with --printer=cups:NAME (cups: alone is the default one).

Exit status: 0 listed, 1 the print service did not answer, 2 a usage error.
)";
}

int RunPrintersCommand(int argc, const char* const* argv, std::string& out, std::string& err) {
  // The first argument already decides, since both branches return: --help succeeds only in first
  // place.
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      out = PrintersHelpText();
      return 0;
    }
    err = "zeb printers: unexpected argument " + arg + " (zeb printers --help)\n";
    return 2;
  }
  std::string error;
  // The entry comes back untyped, so CupsListPrinters must match the signature the plug-in really
  // exports; a null entry leaves the reason in error.
  auto* list = reinterpret_cast<CupsListPrinters*>(PluginEntry(kCupsPlugin, kCupsListPrinters, error));
  if (!list) {
    err = "zeb printers: " + error + "\n";
    return 2;
  }
  return list(&out, &err);
}

}  // namespace zeb
