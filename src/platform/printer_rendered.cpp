#include "platform/printer_targets.h"

namespace zeb {

// Stand-in until the label renderer is built.
std::unique_ptr<PrinterPort> OpenRenderedPrinter(const std::string& kind, const std::string& path,
                                                 std::string& error) {
  error = kind + " printing is not available yet: " + path;
  return nullptr;
}

}  // namespace zeb
