#include "platform/printer/printer_targets.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/plugins.h"
#include "platform/printer/cups_plugin.h"
#include "platform/printer/drawing_plugin.h"
#include "platform/printer/printer_device.h"
#include "platform/printer/printer_pipe.h"

namespace zeb {

namespace {

// The pdf: and png: targets are made by their plug-ins, loaded here and only
// here, so that runs that print otherwise never map zlib or cairo, and a
// PDF never maps cairo.
std::unique_ptr<PrinterPort> LoadRenderedPrinter(const std::string& kind, const std::string& path,
                                                 bool replace_files, const RenderedLayout& layout,
                                                 std::string& error) {
  const bool pdf = kind == "pdf";
  auto* open = reinterpret_cast<DrawingOpenPrinter*>(
      PluginEntry(pdf ? kPdfPlugin : kDrawingPlugin, pdf ? kPdfOpenPrinter : kDrawingOpenPrinter, error));
  if (!open) {
    error = "cannot draw labels: " + error;
    return nullptr;
  }
  return std::unique_ptr<PrinterPort>(open(kind.c_str(), path.c_str(), replace_files, &layout, &error));
}

// The cups: targets are made by the print service's plug-in, loaded here
// and only here, so that runs that print otherwise never map libcups.
std::unique_ptr<PrinterPort> LoadCupsPrinter(const std::string& destination, const RenderedLayout& layout,
                                             std::string& error) {
  auto* open = reinterpret_cast<CupsOpenPrinter*>(PluginEntry(kCupsPlugin, kCupsOpenPrinter, error));
  if (!open) {
    error = "cannot print through CUPS: " + error;
    return nullptr;
  }
  return std::unique_ptr<PrinterPort>(open(destination.c_str(), &layout, &error));
}

}  // namespace

bool WriteCalibrationPage(const std::string& sheet, const render::PrinterCorrection& correction,
                          const std::string& path, bool replace_files, render::CalibrationMarks& marks,
                          std::string& error) {
  auto* write =
      reinterpret_cast<DrawingWriteCalibration*>(PluginEntry(kDrawingPlugin, kDrawingWriteCalibration, error));
  if (!write) return error = "cannot draw the calibration page: " + error, false;
  return write(sheet.c_str(), &correction, path.c_str(), replace_files, &marks, &error);
}

bool PrintPage(const std::string& destination, double paper_width, double paper_height, const std::string& pdf,
               std::string& said, std::string& error) {
  auto* print = reinterpret_cast<CupsPrintPage*>(PluginEntry(kCupsPlugin, kCupsPrintPage, error));
  if (!print) return error = "cannot print through CUPS: " + error, false;
  return print(destination.c_str(), paper_width, paper_height, &pdf, &said, &error);
}

FilePrinter::~FilePrinter() { Finish(); }

uint8_t FilePrinter::Failed(const std::string& what) {
  if (problem_.empty()) problem_ = "cannot " + what + " " + path_ + ": " + std::strerror(errno);
  return kPrinterIoError | kPrinterSelected;
}

uint8_t FilePrinter::Send(uint8_t byte) {
  if (!file_) file_ = std::fopen(path_.c_str(), "abe");  // closed on exec: no child may write to it
  if (!file_) return Failed("open");
  if (std::fputc(byte, file_) == EOF) {
    const uint8_t status = Failed("write");
    std::fclose(file_);
    file_ = nullptr;
    return status;
  }
  // Whole lines and pages reach the file as they are printed.
  if ((byte == 0x0A || byte == 0x0C) && std::fflush(file_) != 0) return Failed("write");
  return kPrinterReady;
}

void FilePrinter::Finish() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

std::string PrinterStatusText(uint8_t status) {
  if (status & kPrinterOutOfPaper) return "out of paper";
  if (status & kPrinterIoError) return "I/O error";
  if (status & kPrinterTimeout) return "time-out";
  return {};
}

namespace {

// A path written with a slash at its end, or one that names a folder, is no
// file to print into.
bool NamesFolder(const std::string& path) {
  struct stat info {};
  return path.back() == '/' || (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

bool IsFifo(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

std::unique_ptr<PrinterPort> OpenPrinterTarget(const std::string& target, std::string& error,
                                               bool replace_files, const RenderedLayout& layout) {
  const size_t colon = target.find(':');
  const std::string kind = target.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : target.substr(colon + 1);
  const bool to_file = kind == "file" || kind == "pdf" || kind == "png";
  if (colon != std::string::npos && to_file && !rest.empty() && NamesFolder(rest)) {
    error = "the printer target " + target + " names a folder, not a file";
    return nullptr;
  }
  const bool drawn = colon != std::string::npos && (kind == "pdf" || kind == "png") && !rest.empty();
  if (drawn) return LoadRenderedPrinter(kind, rest, replace_files, layout, error);
  if (colon != std::string::npos && kind == "cups") return LoadCupsPrinter(rest, layout, error);
  if (layout.Given()) {
    error = "--sheet, --start-at, --offset, --correction and --outline are for the pdf: and png: printer targets";
    return nullptr;
  }
  if (colon != std::string::npos && kind == "file" && !rest.empty()) {
    // A FIFO is read by another program, which may not be there: it waits
    // no longer than a device does.
    if (IsFifo(rest)) return OpenDevicePrinter(rest, error);
    return std::make_unique<FilePrinter>(rest);
  }
  if (colon != std::string::npos && kind == "device" && !rest.empty()) return OpenDevicePrinter(rest, error);
  if (colon != std::string::npos && kind == "pipe" && !rest.empty()) return OpenPipePrinter(rest, error);
  if (kind == "fail") {
    if (rest == "timeout") return std::make_unique<FailingPrinter>(kPrinterTimeout, target);
    if (rest == "paper")
      return std::make_unique<FailingPrinter>(kPrinterOutOfPaper | kPrinterSelected, target);
    if (rest == "io") return std::make_unique<FailingPrinter>(kPrinterIoError | kPrinterSelected, target);
  }
  error = "bad printer target '" + target +
          "' (file:PATH, device:PATH, pipe:COMMAND, cups:, cups:NAME, pdf:PATH, png:PATH or "
          "fail:timeout|paper|io)";
  return nullptr;
}

}  // namespace zeb
