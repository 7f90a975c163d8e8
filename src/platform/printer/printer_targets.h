#pragma once
// The places printer bytes can go: --printer=TARGET.

#include <memory>
#include <string>
#include <vector>

#include "platform/printer_port.h"
#include "render/printer_correction.h"

namespace zeb::render {
struct PrintedPage;
struct SheetPage;
}  // namespace zeb::render

namespace zeb {

/// How the pdf: and png: targets put the labels on paper: --sheet=NAME|FILE
/// (empty: one page a label), --start-at=N, --offset=X,Y, --outline, and
/// --correction=DX,DY,SX,SY|NAME (empty: none), the printer's correction.
struct RenderedLayout {
  std::string sheet;
  int start_at = 1;
  std::string offset;
  bool outline = false;
  std::string correction;
  bool Given() const {
    return !sheet.empty() || start_at != 1 || !offset.empty() || outline || !correction.empty();
  }
};

/// Opens a printer target: file:PATH, device:PATH, pipe:COMMAND, pdf:PATH,
/// png:PATH, fail:timeout|paper|io. Null with a one-line message for an
/// unknown or unusable target: a path that names a folder, a device path
/// that is not a device, a FIFO or a file, a drawing that would replace a
/// file that exists unless replace_files is set (--force); a layout for a
/// target that draws nothing, or a bad layout. A device, a FIFO or a
/// command whose reader is gone fails as a printer does only where the
/// process ignores SIGPIPE (IgnoreBrokenPipes), as zeb does from the start
/// of a run that prints; elsewhere the signal ends the process.
std::unique_ptr<PrinterPort> OpenPrinterTarget(const std::string& target, std::string& error,
                                               bool replace_files = false, const RenderedLayout& layout = {});

/// Draws one page of a layout as a PNG at `dpi` (render::DrawSheetPng).
using SheetPngDrawer = bool (*)(const render::SheetPage& sheet,
                                const std::vector<render::PrintedPage>& labels, int dpi, std::string& png);

/// The labels drawn as they would come out of the printer: kind "pdf" or
/// "png", laid out as `layout` says, the PNGs drawn by `draw_png`. A file
/// that exists is replaced only when replace_files is set. Defined in the
/// plug-ins that OpenPrinterTarget loads for these targets: zeb-pdf (ZEB's
/// own PDF writer) for pdf:, zeb-drawing (cairo) for png:.
std::unique_ptr<PrinterPort> OpenRenderedPrinter(const std::string& kind, const std::string& path,
                                                 bool replace_files, const RenderedLayout& layout,
                                                 SheetPngDrawer draw_png, std::string& error);

/// The calibration page of a sheet (a name or a sheet file), drawn with a
/// printer's correction into path: a PDF, or a PNG at 300 dpi where path
/// ends in .png; a file that exists is replaced only when replace_files is
/// set. `marks` receives the page's crosses. False with a message. Loads
/// the drawing plug-in, where DrawCalibrationPage does the work.
bool WriteCalibrationPage(const std::string& sheet, const render::PrinterCorrection& correction,
                          const std::string& path, bool replace_files, render::CalibrationMarks& marks,
                          std::string& error);
bool DrawCalibrationPage(const std::string& sheet, const render::PrinterCorrection& correction,
                         const std::string& path, bool replace_files, render::CalibrationMarks& marks,
                         std::string& error);

/// A drawn page (a PDF, the calibration page) printed on a destination of
/// the print service at its true size (no scaling, the media of its paper
/// where the destination offers it; a destination that takes the printer's
/// own bytes is refused), and followed to its end, at most 30 s. `said`
/// tells what became of it. False with a message when it did not print.
/// Loads the zeb-cups plug-in, where PrintPageOnCups does the work.
bool PrintPage(const std::string& destination, double paper_width, double paper_height, const std::string& pdf,
               std::string& said, std::string& error);
bool PrintPageOnCups(const std::string& destination, double paper_width, double paper_height,
                     const std::string& pdf, std::string& said, std::string& error);

/// Raw bytes appended to a file. A file that cannot be opened or written
/// answers the I/O-error status for that byte.
class FilePrinter : public PrinterPort {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override;
  uint8_t Send(uint8_t byte) override;
  void Finish() override;
  std::string Name() const override { return path_; }
  std::string Problem() const override { return problem_; }

 private:
  uint8_t Failed(const std::string& what);

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string problem_;
};

/// A printer that fails every byte with the same status.
class FailingPrinter : public PrinterPort {
 public:
  FailingPrinter(uint8_t status, std::string name) : status_(status), name_(std::move(name)) {}
  uint8_t Send(uint8_t) override { return status_; }
  std::string Name() const override { return name_; }

 private:
  uint8_t status_;
  std::string name_;
};

}  // namespace zeb
