#include "platform/printer_targets.h"

namespace zeb {

// Stand-ins until the device and pipe targets are built.
std::unique_ptr<PrinterPort> OpenDevicePrinter(const std::string& path, std::string& error) {
  error = "device printers are not available yet: " + path;
  return nullptr;
}

std::unique_ptr<PrinterPort> OpenPipePrinter(const std::string& command, std::string& error) {
  error = "pipe printers are not available yet: " + command;
  return nullptr;
}

}  // namespace zeb
