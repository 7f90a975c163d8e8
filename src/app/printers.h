#pragma once
// `zeb printers`: every destination of the print service, and what ZEB
// sends it. The print service is asked through the zeb-cups plug-in,
// loaded only by this command and by the cups: targets.

#include <string>

namespace zeb {

std::string PrintersHelpText();

/// The command's arguments after "printers": the list on `out`, messages on
/// `err`; the exit status (0 listed, 1 the print service did not answer, 2
/// a usage error or no plug-in).
int RunPrintersCommand(int argc, const char* const* argv, std::string& out, std::string& err);

}  // namespace zeb
