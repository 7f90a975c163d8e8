#include "platform/printer/printer_targets.h"

#include <cstdio>

namespace zeb {

FilePrinter::~FilePrinter() { Finish(); }

uint8_t FilePrinter::Send(uint8_t byte) {
  if (!file_) file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) return kPrinterIoError | kPrinterSelected;
  if (std::fputc(byte, file_) == EOF) {
    std::fclose(file_);
    file_ = nullptr;
    return kPrinterIoError | kPrinterSelected;
  }
  // Whole lines and pages reach the file as they are printed.
  if ((byte == 0x0A || byte == 0x0C) && std::fflush(file_) != 0) {
    return kPrinterIoError | kPrinterSelected;
  }
  return kPrinterReady;
}

void FilePrinter::Finish() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

std::unique_ptr<PrinterPort> OpenPrinterTarget(const std::string& target, std::string& error,
                                               const RenderedLayout& layout) {
  const size_t colon = target.find(':');
  const std::string kind = target.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : target.substr(colon + 1);
  if (colon != std::string::npos && (kind == "pdf" || kind == "png") && !rest.empty())
    return OpenRenderedPrinter(kind, rest, layout, error);
  if (layout.Given()) {
    error = "--sheet, --start-at, --offset and --outline are for the pdf: and png: printer targets";
    return nullptr;
  }
  if (colon != std::string::npos && kind == "file" && !rest.empty()) {
    return std::make_unique<FilePrinter>(rest);
  }
  if (colon != std::string::npos && kind == "device" && !rest.empty()) return OpenDevicePrinter(rest, error);
  if (colon != std::string::npos && kind == "pipe" && !rest.empty()) return OpenPipePrinter(rest, error);
  if (kind == "fail") {
    if (rest == "timeout") return std::make_unique<FailingPrinter>(kPrinterTimeout);
    if (rest == "paper") return std::make_unique<FailingPrinter>(kPrinterOutOfPaper | kPrinterSelected);
    if (rest == "io") return std::make_unique<FailingPrinter>(kPrinterIoError | kPrinterSelected);
  }
  error = "bad printer target '" + target +
          "' (file:PATH, device:PATH, pipe:COMMAND, pdf:PATH, png:PATH or fail:timeout|paper|io)";
  return nullptr;
}

}  // namespace zeb
