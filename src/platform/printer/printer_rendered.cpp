// The printer targets pdf:PATH and png:PATH: the bytes go through the ESC/P
// interpreter and every finished label is drawn at once, so that the file
// is complete after each label.

#include "platform/printer/printer_targets.h"
#include "render/escp_interpreter.h"
#include "render/label_drawing.h"
#include "render/rendered_files.h"

namespace zeb {

namespace {

std::string ExistsMessage(const std::string& path) { return path + " exists already (--force replaces it)"; }

/// A printer that is always ready. A label that cannot be written answers
/// the I/O-error status on the byte that finished it; the next label tries
/// again. A file that exists is replaced only when replace_files is set.
class RenderedPrinter : public PrinterPort {
 public:
  RenderedPrinter(bool pdf, std::string path, bool replace_files)
      : pdf_(pdf), path_(std::move(path)), replace_files_(replace_files) {}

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
  }

  std::string Name() const override {
    if (pdf_ || number_ == 0) return pdf_ ? path_ : NumberedPath(path_, 1);
    if (number_ == 1) return NumberedPath(path_, 1);
    return NumberedPath(path_, 1) + " to " + NumberedPath(path_, number_);
  }

  std::string Problem() const override { return problem_; }

 private:
  bool WriteNewPages() {
    const auto& pages = interpreter_.Pages();
    std::string bytes;
    if (pdf_) {
      // The whole document again: a PDF is only complete with its last page.
      if (!render::DrawPdf(pages, options_, bytes)) return Failed("cannot draw the labels");
      std::string error;
      if (!WriteFileWhole(path_, bytes, error)) return Failed(error);
      written_ = pages.size();
      return true;
    }
    for (; written_ < pages.size(); ++written_) {
      if (!render::DrawPng(pages[written_], options_, bytes)) return Failed("cannot draw the labels");
      const std::string file = NumberedPath(path_, number_ + 1);
      if (!replace_files_ && PathExists(file)) return Failed(ExistsMessage(file));
      std::string error;
      if (!WriteFileWhole(file, bytes, error)) return Failed(error);
      ++number_;
    }
    return true;
  }

  // The first failure is the one told.
  bool Failed(const std::string& message) {
    if (problem_.empty()) problem_ = message;
    return false;
  }

  bool pdf_;
  std::string path_;
  bool replace_files_;
  render::EscpInterpreter interpreter_;
  render::DrawOptions options_;
  size_t written_ = 0;
  size_t seen_ = 0;
  int number_ = 0;
  std::string problem_;
};

}  // namespace

std::unique_ptr<PrinterPort> OpenRenderedPrinter(const std::string& kind, const std::string& path,
                                                 bool replace_files, std::string& error) {
  if (kind != "pdf" && kind != "png") {
    error = "unknown rendered printer " + kind;
    return nullptr;
  }
  const bool pdf = kind == "pdf";
  const std::string first = pdf ? path : NumberedPath(path, 1);
  if (!replace_files && PathExists(first)) {
    error = ExistsMessage(first);
    return nullptr;
  }
  return std::make_unique<RenderedPrinter>(pdf, path, replace_files);
}

}  // namespace zeb
