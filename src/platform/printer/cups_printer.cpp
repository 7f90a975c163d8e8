// The printer targets cups: and cups:NAME, the entry points of the zeb-cups
// plug-in. A destination that takes the printer's bytes gets them as they
// are; for any other ZEB draws the labels as PDF at their true size, on the
// media the destination offers that holds them, sent with no scaling. The
// labels go in jobs: one for each interactive print run, handed over as
// soon as its last label is made, and one for a whole batch.

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/plugins.h"
#include "platform/printer/cups_destination.h"
#include "platform/printer/cups_jobs.h"
#include "platform/printer/cups_plugin.h"
#include "platform/printer/printer_targets.h"
#include "render/escp_interpreter.h"
#include "render/label_pdf.h"
#include "render/media_choice.h"
#include "render/printer_correction.h"
#include "render/printers_conf.h"
#include "render/sheet_layout.h"

namespace zeb::cups {

namespace {

using Clock = std::chrono::steady_clock;

// The longest the end of the program waits for its jobs to end, in all.
constexpr auto kLongestEnd = std::chrono::seconds(30);
constexpr uint8_t kRefused = kPrinterIoError | kPrinterSelected;

class CupsPrinter : public PrinterPort {
 public:
  /// A destination that takes jobs; drawn with `layout` (its sheet, when
  /// one was named) unless it takes the printer's bytes.
  CupsPrinter(Destination destination, render::SheetOptions layout, std::vector<std::string> said)
      : destination_(std::move(destination)),
        layout_(std::move(layout)),
        next_free_(layout_.start_at),
        sheet_given_(layout_.sheet.has_value()),
        said_(std::move(said)) {
    spooler_ = std::make_unique<Spooler>(destination_.dest.get(),
                                         destination_.name.find("://") == std::string::npos);
  }
  /// A destination that cannot be had, or takes no jobs: every byte fails.
  explicit CupsPrinter(std::string name, std::string refusal)
      : name_(std::move(name)), refusal_(std::move(refusal)) {}
  ~CupsPrinter() override { Finish(); }

  uint8_t Send(uint8_t byte) override {
    if (!refusal_.empty()) return kRefused;
    bytes_ += static_cast<char>(byte);
    if (!destination_.raw) interpreter_.Feed(byte);
    return kPrinterReady;
  }

  void LabelDone(bool /*whole*/) override { ++labels_in_job_; }

  void EndOfPrintRun() override { HandOver(); }

  /// Raw, the paper feed goes as a job of its own; drawn, it moves nothing.
  void FeedNow() override {
    if (!spooler_ || !destination_.raw || bytes_.empty() || labels_in_job_ > 0) return;
    Job job;
    job.document = std::move(bytes_);
    bytes_.clear();
    spooler_->Add(std::move(job));
  }

  /// The last job goes (bytes that hold no label make none), and every job
  /// is followed to its end, at most 30 seconds in all.
  void Finish() override {
    if (!spooler_ || finished_) return;
    finished_ = true;
    HandOver();
    spooler_->Finish(kLongestEnd);
    jobs_ = spooler_->Jobs();
  }

  void SetPrinterModel(int model) override {
    interpreter_.SetProfile(model == 2 ? render::PrinterProfile::kLq : render::PrinterProfile::kFx);
  }

  std::string Name() const override { return spooler_ ? destination_.name : name_; }

  std::string Problem() const override {
    if (!refusal_.empty()) return refusal_;
    for (const Job& job : jobs_)
      if (job.failed) return job.Failure();
    return {};
  }

  std::vector<std::string> JobReport() const override {
    std::vector<std::string> lines = said_;
    for (const Job& job : jobs_)
      if (job.labels > 0 || job.failed) lines.push_back(job.Line(Name()));
    if (layout_.sheet && !layout_.sheet->roll && !jobs_.empty()) lines.push_back(NextFreeLine());
    return lines;
  }

 private:
  // Where the next run would go on, and the options that go on there:
  // plain paper ZEB chose needs its sheet named, when it is one of ours.
  std::string NextFreeLine() const {
    const std::string at = std::to_string(next_free_);
    const std::string line = "next free label on the sheet: " + at;
    if (sheet_given_) return line + ", --start-at=" + at;
    const auto near = [](double a, double b) { return std::abs(a - b) < render::kUnitsPerInch / 100.0; };
    for (const render::LabelSheet& known : render::KnownSheets())
      if (known.fit && near(known.paper_width, layout_.sheet->paper_width) &&
          near(known.paper_height, layout_.sheet->paper_height))
        return line + ", --sheet=" + known.name + " --start-at=" + at;
    return line;
  }

  // The bytes since the last job, when they hold a label, as a job of
  // their own; bytes without a label wait for the next one.
  void HandOver() {
    if (!spooler_ || labels_in_job_ == 0) return;
    Job job;
    job.labels = labels_in_job_;
    if (destination_.raw) {
      job.document = std::move(bytes_);
    } else {
      Draw(job);
    }
    bytes_.clear();
    labels_in_job_ = 0;
    if (!job.document.empty()) spooler_->Add(std::move(job));
  }

  // The labels drawn since the last job, as a PDF of their own pages, on
  // the media chosen for the first; a sheet goes on at its next free label.
  void Draw(Job& job) {
    const std::vector<render::PrintedPage>& printed = interpreter_.Pages();
    const std::vector<render::PrintedPage> pages(printed.begin() + static_cast<long>(drawn_), printed.end());
    drawn_ = printed.size();
    if (pages.empty()) return;
    if (!media_chosen_) ChooseMedia(pages.front().length);
    render::SheetOptions options = layout_;
    options.start_at = next_free_;
    render::SheetPlacer placer(options);
    for (const render::PrintedPage& page : pages) placer.Place(page.length);
    next_free_ = placer.NextFree();
    // A placer for each job: what it notes about the sheet is said once.
    for (std::string& note : placer.TakeNotes())
      if (std::find(said_.begin(), said_.end(), note) == said_.end()) said_.push_back(std::move(note));
    render::LabelPdf pdf;
    pdf.Paint(placer.Pages(), pages);
    job.document = pdf.TakeUpdate();
    job.format = CUPS_FORMAT_PDF;
    job.options = {{"print-scaling", "none"}, {"fit-to-page", "false"}};
    if (!media_.empty()) job.options.emplace_back("media", media_);
  }

  // Said once: which media, and why.
  void ChooseMedia(double length) {
    media_chosen_ = true;
    const std::string to = "labels drawn for " + destination_.name + " on ";
    if (layout_.sheet) {
      if (const render::Media* media =
              MediaOfPaper(destination_.media, layout_.sheet->paper_width, layout_.sheet->paper_height)) {
        media_ = media->name;
        said_.push_back(to + media->Shown() + ": the paper of " + layout_.sheet->name);
      } else {
        said_.push_back(destination_.name + " offers no media of the paper of " + layout_.sheet->name +
                        ": the labels are sent on its default paper");
      }
      return;
    }
    const std::optional<render::MediaChoice> choice =
        render::ChooseMedia(destination_.media, destination_.default_media, length);
    if (!choice) {
      said_.push_back(destination_.name + " names no media: the labels are sent one to a page of their size");
      return;
    }
    media_ = choice->media.name;
    layout_.sheet = choice->sheet;
    said_.push_back(to + choice->media.Shown() + ": " + choice->why);
  }

  Destination destination_;
  render::SheetOptions layout_;
  std::string name_;
  std::string refusal_;
  std::unique_ptr<Spooler> spooler_;
  std::string bytes_;
  int labels_in_job_ = 0;
  render::EscpInterpreter interpreter_;
  size_t drawn_ = 0;  // printed pages in jobs so far
  bool media_chosen_ = false;
  std::string media_;
  int next_free_ = 1;
  bool sheet_given_ = false;  // --sheet, not plain paper ZEB chose
  bool finished_ = false;
  std::vector<std::string> said_;
  std::vector<Job> jobs_;
};

// The correction for a destination's drawings: the one --correction names,
// else the one printers.conf keeps under the destination's name, said once.
bool Correct(const RenderedLayout& given, const Destination& destination, render::SheetOptions& layout,
             std::vector<std::string>& said, std::string& error) {
  if (!given.correction.empty()) return render::ResolveCorrection(given.correction, layout.correction, error);
  std::string why;
  if (const std::optional<render::PrinterCorrection> kept = render::StoredCorrection(destination.name, why)) {
    layout.correction = *kept;
    said.push_back("labels for " + destination.name + " corrected by " + render::CorrectionText(*kept) +
                   ", kept for it in " + render::PrintersConfPath());
  } else if (!why.empty()) {
    said.push_back(why + ": the labels for " + destination.name + " are not corrected");
  }
  return true;
}

PrinterPort* OpenPrinter(const char* which, const RenderedLayout* given, std::string* error) {
  render::SheetOptions layout;
  if (!render::MakeSheetOptions(given->sheet, given->start_at, given->offset, given->outline, layout, *error))
    return nullptr;
  std::string why;
  std::optional<Destination> destination = FindDestination(which, why);
  const std::string name = *which ? which : "the default CUPS destination";
  if (!destination) return new CupsPrinter(name, why);
  if (destination->raw && given->Given()) {
    *error = "--sheet, --start-at, --offset, --correction and --outline are for drawn labels: " +
             destination->name + " takes the printer's own bytes";
    return nullptr;
  }
  const std::string refusal = destination->Refusal();
  if (!refusal.empty()) return new CupsPrinter(destination->name, refusal);
  std::vector<std::string> said;
  if (!destination->raw && !Correct(*given, *destination, layout, said, *error)) return nullptr;
  return new CupsPrinter(std::move(*destination), std::move(layout), std::move(said));
}

int ListPrinters(std::string* out, std::string* err) {
  std::vector<Destination> all;
  std::string error;
  if (!AllDestinations(all, error)) {
    *err = "zeb printers: " + error + "\n";
    return 1;
  }
  if (all.empty()) *err = "zeb printers: the print service knows no destination (lpadmin makes one)\n";
  for (const Destination& destination : all) *out += DescribeDestination(destination);
  return 0;
}

static_assert(std::is_same_v<decltype(OpenPrinter), CupsOpenPrinter>);
static_assert(std::is_same_v<decltype(ListPrinters), CupsListPrinters>);

}  // namespace

}  // namespace zeb::cups

namespace zeb {

ZEB_PLUGIN_ENTRY PrinterPort* zeb_cups_open_printer(const char* which, const RenderedLayout* layout,
                                                    std::string* error) {
  return cups::OpenPrinter(which, layout, error);
}

ZEB_PLUGIN_ENTRY int zeb_cups_list_printers(std::string* out, std::string* err) {
  return cups::ListPrinters(out, err);
}

}  // namespace zeb
