// The printer targets pdf:PATH and png:PATH, part of the plug-ins zeb-pdf
// and zeb-drawing (which gives the drawing of PNGs): the bytes go through
// the ESC/P interpreter and every finished label is drawn at once, so that
// the file is complete after each label. The PDF grows by one incremental
// update a label; a PNG is one label, or one sheet, written when the sheet
// is full and when the run ends.

#include <algorithm>

#include "platform/printer/printer_targets.h"
#include "render/escp_interpreter.h"
#include "render/label_pdf.h"
#include "render/rendered_files.h"
#include "render/sheet_layout.h"

namespace zeb {

namespace {

/// A printer that is always ready. A label that cannot be written answers
/// the I/O-error status on the byte that finished it; the next label tries
/// again. A file that exists is replaced only when replace_files is set.
class RenderedPrinter : public PrinterPort {
 public:
  RenderedPrinter(bool pdf, std::string path, bool replace_files, render::SheetOptions layout,
                  SheetPngDrawer draw_png)
      : pdf_(pdf),
        draw_png_(draw_png),
        path_(std::move(path)),
        replace_files_(replace_files),
        placer_(std::move(layout)),
        file_(path_, replace_files) {}

  uint8_t Send(uint8_t byte) override {
    interpreter_.Feed(byte);
    // Only a byte that finished a label writes (and a failed label is tried
    // again with the next one).
    if (interpreter_.Pages().size() == placed_) return kPrinterReady;
    return WriteNewPages() ? kPrinterReady : kPrinterIoError | kPrinterSelected;
  }

  void SetPrinterModel(int model) override {
    interpreter_.SetProfile(model == 2 ? render::PrinterProfile::kLq : render::PrinterProfile::kFx);
  }

  void Finish() override {
    interpreter_.Finish();
    finishing_ = true;
    if (interpreter_.Pages().size() > placed_ || !unwritten_.empty() || !unwritten_pages_.empty())
      WriteNewPages();
  }

  std::string Name() const override {
    if (pdf_ || number_ == 0) return pdf_ ? path_ : NumberedPath(path_, 1);
    if (number_ == 1) return NumberedPath(path_, 1);
    return NumberedPath(path_, 1) + " to " + NumberedPath(path_, number_);
  }

  std::string Problem() const override { return problem_; }

  /// The scale of labels drawn smaller to fit a sheet's.
  std::string Remarks() const override { return remarks_; }

 private:
  bool WriteNewPages() {
    const auto& pages = interpreter_.Pages();
    for (; placed_ < pages.size(); ++placed_) {
      const size_t page = placer_.Place(pages[placed_].length);
      if (!pdf_ && std::find(unwritten_pages_.begin(), unwritten_pages_.end(), page) == unwritten_pages_.end())
        unwritten_pages_.push_back(page);
    }
    for (const std::string& note : placer_.TakeNotes()) remarks_ += note + "\n";
    return pdf_ ? WritePdf() : WritePngs();
  }

  bool WritePdf() {
    document_.Paint(placer_.Pages(), interpreter_.Pages());
    unwritten_ += document_.TakeUpdate();
    std::string error;
    if (!file_.AppendUpdate(unwritten_, render::PdfFile::kEndMarkSize, error)) return Failed(error);
    unwritten_.clear();
    return true;
  }

  bool WritePngs() {
    const auto& layout = placer_.Pages();
    while (!unwritten_pages_.empty()) {
      // A page of the layout is one file, written once its last label is there.
      const size_t page = unwritten_pages_.front();
      if (!finishing_ && !placer_.Filled(page)) break;
      std::string bytes;
      if (!draw_png_ || !draw_png_(layout[page], interpreter_.Pages(), 300, bytes))
        return Failed("cannot draw the labels");
      const std::string file = NumberedPath(path_, static_cast<int>(page) + 1);
      if (!replace_files_ && PathExists(file)) return Failed(ExistsAlreadyMessage(file));
      std::string error;
      if (!WriteFileWhole(file, bytes, error)) return Failed(error);
      number_ = std::max(number_, static_cast<int>(page) + 1);
      unwritten_pages_.erase(unwritten_pages_.begin());
    }
    return true;
  }

  // The first failure is the one told.
  bool Failed(const std::string& message) {
    if (problem_.empty()) problem_ = message;
    return false;
  }

  bool pdf_;
  SheetPngDrawer draw_png_;
  std::string path_;
  bool replace_files_;
  render::EscpInterpreter interpreter_;
  render::SheetPlacer placer_;
  render::LabelPdf document_;
  GrowingFile file_;
  std::string unwritten_;                // PDF bytes not yet in the file
  std::vector<size_t> unwritten_pages_;  // pages of PNG not yet written
  size_t placed_ = 0;
  bool finishing_ = false;
  int number_ = 0;
  std::string problem_;
  std::string remarks_;
};

}  // namespace

std::unique_ptr<PrinterPort> OpenRenderedPrinter(const std::string& kind, const std::string& path,
                                                 bool replace_files, const RenderedLayout& layout,
                                                 SheetPngDrawer draw_png, std::string& error) {
  if (kind != "pdf" && kind != "png") {
    error = "unknown rendered printer " + kind;
    return nullptr;
  }
  const bool pdf = kind == "pdf";
  const std::string first = pdf ? path : NumberedPath(path, 1);
  if (!replace_files && PathExists(first)) {
    error = ExistsAlreadyMessage(first);
    return nullptr;
  }
  render::SheetOptions options;
  if (!render::MakeSheetOptions(layout.sheet, layout.start_at, layout.offset, layout.outline, options, error) ||
      !render::ResolveCorrection(layout.correction, options.correction, error))
    return nullptr;
  return std::make_unique<RenderedPrinter>(pdf, path, replace_files, std::move(options), draw_png);
}

}  // namespace zeb
