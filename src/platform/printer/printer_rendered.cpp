// The printer targets pdf:PATH and png:PATH: the bytes go through the ESC/P
// interpreter and every finished label is drawn at once, so that the file
// is complete after each label.

#include <iostream>

#include "platform/printer/printer_targets.h"
#include "render/escp_interpreter.h"
#include "render/label_drawing.h"
#include "render/rendered_files.h"

namespace zeb {

namespace {

/// A printer that is always ready. A label that cannot be written answers
/// the I/O-error status on the byte that finished it; the next label tries again.
class RenderedPrinter : public PrinterPort {
 public:
  RenderedPrinter(bool pdf, std::string asked_path)
      : pdf_(pdf), asked_path_(std::move(asked_path)), path_(pdf ? UnusedPath(asked_path_) : asked_path_) {}

  uint8_t Send(uint8_t byte) override {
    interpreter_.Feed(byte);
    // Only a byte that finished a label writes (and a failed label is tried
    // again with the next one).
    const size_t finished = interpreter_.Pages().size();
    if (finished == seen_) return kPrinterReady;
    seen_ = finished;
    return WriteNewPages() ? kPrinterReady : kPrinterIoError | kPrinterSelected;
  }

  void SetPrinterModel(int model) override {
    interpreter_.SetProfile(model == 2 ? render::PrinterProfile::kLq : render::PrinterProfile::kFx);
  }

  void Finish() override {
    interpreter_.Finish();
    if (interpreter_.Pages().size() > written_) WriteNewPages();
    if (finished_) return;
    finished_ = true;
    if (!error_.empty()) std::cerr << "zeb: " << error_ << "\n";
    if (pdf_ && written_ > 0 && path_ != asked_path_)
      std::cerr << "zeb: " << asked_path_ << " already exists; the labels are in " << path_ << "\n";
  }

 private:
  bool WriteNewPages() {
    const auto& pages = interpreter_.Pages();
    std::string bytes;
    if (pdf_) {
      // The whole document again: a PDF is only complete with its last page.
      if (!render::DrawPdf(pages, options_, bytes)) return Failed("cannot draw the labels");
      if (!WriteFileWhole(path_, bytes, error_)) return false;
      written_ = pages.size();
      error_.clear();
      return true;
    }
    for (; written_ < pages.size(); ++written_) {
      if (!render::DrawPng(pages[written_], options_, bytes)) return Failed("cannot draw the labels");
      // Numbers already taken by other files are passed over.
      std::string file;
      do file = NumberedPath(path_, ++number_);
      while (PathExists(file) && number_ < 1000000);
      if (!WriteFileWhole(file, bytes, error_)) {
        --number_;
        return false;
      }
    }
    error_.clear();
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
  render::DrawOptions options_;
  size_t written_ = 0;
  size_t seen_ = 0;
  int number_ = 0;
  std::string error_;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<PrinterPort> OpenRenderedPrinter(const std::string& kind, const std::string& path,
                                                 std::string& error) {
  if (kind != "pdf" && kind != "png") {
    error = "unknown rendered printer " + kind;
    return nullptr;
  }
  return std::make_unique<RenderedPrinter>(kind == "pdf", path);
}

}  // namespace zeb
