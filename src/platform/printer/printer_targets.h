#pragma once
// The places printer bytes can go: --printer=TARGET.

#include <memory>
#include <string>

#include "platform/printer_port.h"

namespace zeb {

/// How the pdf: and png: targets put the labels on paper: --sheet=NAME|FILE
/// (empty: one page a label), --start-at=N, --offset=X,Y, --outline.
struct RenderedLayout {
  std::string sheet;
  int start_at = 1;
  std::string offset;
  bool outline = false;
  bool Given() const { return !sheet.empty() || start_at != 1 || !offset.empty() || outline; }
};

/// Opens a printer target: file:PATH, device:PATH, pipe:COMMAND, pdf:PATH,
/// png:PATH, fail:timeout|paper|io. Null with a one-line message for an
/// unknown or unusable target, a layout for a target that draws nothing, or
/// a bad layout.
std::unique_ptr<PrinterPort> OpenPrinterTarget(const std::string& target, std::string& error,
                                               const RenderedLayout& layout = {});

/// A printer device such as /dev/usb/lp0 or /dev/lp0.
std::unique_ptr<PrinterPort> OpenDevicePrinter(const std::string& path, std::string& error);
/// A command that reads the bytes on its standard input, started on the first byte.
std::unique_ptr<PrinterPort> OpenPipePrinter(const std::string& command, std::string& error);
/// The labels drawn as they would come out of the printer: kind "pdf" or "png".
std::unique_ptr<PrinterPort> OpenRenderedPrinter(const std::string& kind, const std::string& path,
                                                 const RenderedLayout& layout, std::string& error);

/// Raw bytes appended to a file. A file that cannot be opened or written
/// answers the I/O-error status for that byte.
class FilePrinter : public PrinterPort {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override;
  uint8_t Send(uint8_t byte) override;
  void Finish() override;

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

/// A printer that fails every byte with the same status.
class FailingPrinter : public PrinterPort {
 public:
  explicit FailingPrinter(uint8_t status) : status_(status) {}
  uint8_t Send(uint8_t) override { return status_; }

 private:
  uint8_t status_;
};

}  // namespace zeb
