// The printer targets pdf:PATH and png:PATH: the bytes go through the ESC/P
// interpreter and every finished label is drawn at once, so that the file
// is complete after each label. The PDF grows by one incremental update a
// label; a PNG is one label, or one sheet, written when the sheet is full
// and when the run ends (a sheet's image takes a fifth of a second).

#include <algorithm>
#include <iostream>

#include "platform/printer/printer_targets.h"
#include "render/escp_interpreter.h"
#include "render/label_drawing.h"
#include "render/label_pdf.h"
#include "render/rendered_files.h"
#include "render/sheet_layout.h"

namespace zeb {

namespace {

/// A printer that is always ready. A label that cannot be written answers
/// the I/O-error status on the byte that finished it; the next label tries again.
class RenderedPrinter : public PrinterPort {
 public:
  RenderedPrinter(bool pdf, std::string asked_path, render::SheetOptions layout)
      : pdf_(pdf),
        asked_path_(std::move(asked_path)),
        path_(pdf ? UnusedPath(asked_path_) : asked_path_),
        placer_(std::move(layout)) {}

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
    if (interpreter_.Pages().size() > placed_ || !ok_ || !unwritten_pages_.empty()) WriteNewPages();
    if (finished_) return;
    finished_ = true;
    for (const std::string& note : notes_) std::cerr << "zeb: " << note << "\n";
    if (!error_.empty()) std::cerr << "zeb: " << error_ << "\n";
    if (pdf_ && file_.Open() && path_ != asked_path_)
      std::cerr << "zeb: " << asked_path_ << " already exists; the labels are in " << path_ << "\n";
  }

 private:
  bool WriteNewPages() {
    const auto& pages = interpreter_.Pages();
    std::vector<size_t> touched;  // the layout's pages that changed
    for (; placed_ < pages.size(); ++placed_) {
      const size_t page = placer_.Place(pages[placed_].length);
      if (touched.empty() || touched.back() != page) touched.push_back(page);
    }
    for (std::string& note : placer_.TakeNotes()) notes_.push_back(std::move(note));
    for (const size_t page : touched)
      if (!pdf_ &&
          std::find(unwritten_pages_.begin(), unwritten_pages_.end(), page) == unwritten_pages_.end())
        unwritten_pages_.push_back(page);
    ok_ = pdf_ ? WritePdf() : WritePngs();
    if (ok_) error_.clear();
    return ok_;
  }

  bool WritePdf() {
    document_.Paint(placer_.Pages(), interpreter_.Pages());
    unwritten_ += document_.TakeUpdate();
    bool exists = false;
    while (!file_.Append(path_, unwritten_, error_, exists)) {
      // A file made under the name meanwhile is left alone.
      if (!exists || file_.Open()) return false;
      path_ = UnusedPath(asked_path_);
    }
    unwritten_.clear();
    return true;
  }

  bool WritePngs() {
    const auto& layout = placer_.Pages();
    while (!unwritten_pages_.empty()) {
      const size_t page = unwritten_pages_.front();
      if (!finishing_ && !placer_.Filled(page)) break;
      std::string bytes;
      if (!render::DrawSheetPng(layout[page], interpreter_.Pages(), 300, bytes))
        return Failed("cannot draw the labels");
      // Each page's file is named when it is first written; numbers already
      // taken by other files are passed over.
      if (files_.size() <= page) {
        std::string file;
        do file = NumberedPath(path_, ++number_);
        while (PathExists(file) && number_ < 1000000);
        if (!WriteFileWhole(file, bytes, error_)) {
          --number_;
          return false;
        }
        files_.push_back(file);
      } else if (!WriteFileWhole(files_[page], bytes, error_)) {
        return false;
      }
      unwritten_pages_.erase(unwritten_pages_.begin());
    }
    return true;
  }

  bool Failed(const std::string& message) {
    error_ = message;
    return false;
  }

  bool pdf_;
  std::string asked_path_;
  std::string path_;
  render::EscpInterpreter interpreter_;
  render::SheetPlacer placer_;
  render::LabelPdf document_;
  GrowingFile file_;
  std::string unwritten_;                // PDF bytes not yet in the file
  std::vector<size_t> unwritten_pages_;  // pages of PNG not yet written
  std::vector<std::string> files_;       // the PNG of each page
  std::vector<std::string> notes_;
  size_t placed_ = 0;
  bool ok_ = true;
  bool finishing_ = false;
  int number_ = 0;
  std::string error_;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<PrinterPort> OpenRenderedPrinter(const std::string& kind, const std::string& path,
                                                 const RenderedLayout& layout, std::string& error) {
  if (kind != "pdf" && kind != "png") {
    error = "unknown rendered printer " + kind;
    return nullptr;
  }
  render::SheetOptions options;
  if (!render::MakeSheetOptions(layout.sheet, layout.start_at, layout.offset, layout.outline, options, error))
    return nullptr;
  return std::make_unique<RenderedPrinter>(kind == "pdf", path, std::move(options));
}

}  // namespace zeb
