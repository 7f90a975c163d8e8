#include "app/batch.h"

#include <map>
#include <memory>

#include "app/batch_titles.h"
#include "app/catalog.h"
#include "app/catalog_run.h"
#include "app/command_line.h"
#include "app/messages.h"
#include "app/ordered_pool.h"
#include "app/recording_printer.h"
#include "control/logo_file.h"
#include "control/unattended_job.h"
#include "platform/console/cell_console.h"
#include "platform/console/headless/headless_keyboard.h"
#include "platform/drives/disk_sources.h"
#include "platform/drives/dos_services.h"
#include "platform/sound/system_speaker.h"

namespace zeb {

namespace {

/// What happened to one disk.
struct DiskOutcome {
  DiskRecord record;
  /// Not 0: a problem of the batch's settings, so that no disk can be
  /// labelled; the exit status it ends the batch with.
  int fatal = 0;
  bool blank = false;  ///< no file and no directory: skipped, not failed
  // Stays 0 when the scan did not run to its end.
  int scanned_files = 0;
  RecordingPrinter printed;
};

/// The machine one disk is labelled on: an in-memory screen, nobody at the
/// keyboard (a key script without keys: a stage that would wait for a key
/// ends the run, and the unattended job says where), a silent speaker on a
/// virtual clock, the disk's recording of the printer.
struct BatchMachine {
  BatchMachine(std::unique_ptr<Drive> drive, PrinterPort& printer, const BatchOptions& options,
               const LogoDrive& logo)
      : console(kEquipmentColour, nullptr),
        keyboard({}, {}),
        speaker(nullptr, nullptr, false, 1),
        dos(std::move(drive), nullptr, std::make_unique<LogoDrive>(logo), options.date, options.options),
        platform{console, keyboard, speaker, printer, dos} {}
  CellConsole console;
  HeadlessKeyboard keyboard;
  SystemSpeaker speaker;
  DosServices dos;
  Platform platform;
};

// The start of the job from the batch options: 0 when they hold, else the
// exit status of what is wrong with them.
int StartJob(ProgramState& s, const BatchOptions& options, std::string& reason) {
  std::string logo_message;
  switch (StartUnattendedJob(s, {options.stock, options.kind, options.edge_title, options.colours},
                             logo_message)) {
    case JobStart::kReady:
      return 0;
    case JobStart::kBadLogoFile:
      reason = logo_message.empty() ? "the logo file is missing or altered" : logo_message;
      return kLogoFileFault;
    case JobStart::kNoStock:
      reason = "no label stock: give --stock=1..4 or an option string with one";
      return kUsageError;
    case JobStart::kNoKind:
      reason = "no content kind that prints: give --kind=1..6 or an option string with one";
      return kUsageError;
  }
  return kUsageError;
}

// Why a disk the scan found blank gave no labels: an empty root is a blank
// disk, one that cannot be listed a disk that cannot be read.
std::string WhyBlank(Drive& drive, bool& blank) {
  std::vector<DirEntry> root;
  blank = drive.Problem().empty() && drive.ListDirectory("", root);
  return blank                     ? "blank"
         : drive.Problem().empty() ? "the disk cannot be read"
         : drive.ProblemIsDamage() ? "damaged: " + drive.Problem()
                                   : drive.Problem();
}

// Scans and composes one disk on its machine, the answers from the options
// and the disk's row of the titles file; the printer stream goes to the
// outcome's recording.
void LabelDisk(BatchMachine& machine, Drive& disk_drive, const DiskSource& disk, const BatchOptions& options,
               const std::map<std::string, TitleRow>& titles, DiskOutcome& outcome) {
  DiskRecord& record = outcome.record;
  ProgramState s(machine.platform);
  outcome.fatal = StartJob(s, options, record.reason);
  if (outcome.fatal) return;
  outcome.printed.EndPreamble();
  DiskAnswers answers;
  answers.count = options.copies;
  answers.master = options.master;
  if (const TitleRow* row = FindTitle(titles, disk)) {
    answers.title = row->title;
    answers.library_code = row->library_code;
    answers.notes = row->notes;
  }
  switch (LabelDiskUnattended(s, answers)) {
    case DiskEnd::kBlank:
      record.reason = WhyBlank(disk_drive, outcome.blank);
      return;
    case DiskEnd::kScanStopped:
      record.reason = "the scan was stopped";
      return;
    case DiskEnd::kNeedsAPerson:
      outcome.scanned_files = s.FileCount;
      record.reason = "the print run asked for something the batch cannot answer";
      return;
    case DiskEnd::kLabelled:
      outcome.scanned_files = s.FileCount;
      record.ok = true;
      return;
  }
}

// One disk of a batch: labelled into its own recording of the printer
// stream, then read for the catalogue.
DiskOutcome BatchDisk(const DiskSource& disk, const BatchOptions& options,
                      const std::map<std::string, TitleRow>& titles, const LogoDrive& logo) {
  DiskOutcome outcome;
  outcome.record.disk = disk.Name();
  std::string error;
  std::unique_ptr<Drive> drive = OpenDisk(disk, nullptr, error);
  if (!drive) {
    outcome.record.reason = error.empty() ? "no such disk" : error;
    return outcome;
  }
  Drive& disk_drive = *drive;
  BatchMachine machine(std::move(drive), outcome.printed, options, logo);
  LabelDisk(machine, disk_drive, disk, options, titles, outcome);
  // Every file is read for the catalogue's checksums: only when one is asked for.
  if (outcome.fatal) return outcome;
  if (options.catalog.empty()) {
    outcome.record.damage = disk_drive.Problem();
  } else {
    CatalogDisk(disk_drive, outcome.record, CatalogWantsMd5AndSha1(options.catalog));
  }
  return outcome;
}

std::string Files(int count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

// The disks' outcomes taken in their order: each disk's labels sent on to
// the printer and a line said of it, the counts kept; then the end of the
// batch.
class BatchRun {
 public:
  BatchRun(const BatchOptions& options, PrinterPort& printer, CatalogWriter* catalog, int total,
           std::ostream& err, bool progress)
      : options_(options),
        printer_(printer),
        catalog_(catalog),
        total_(total),
        err_(err),
        progress_(progress) {}

  // Disk k's outcome in its turn: false when the batch ends there.
  bool Take(int k, DiskOutcome& outcome) {
    DiskRecord& record = outcome.record;
    if (outcome.fatal) {
      ClearProgress();
      Say("zeb: " + record.reason);
      if (outcome.fatal == kLogoFileFault) Say("zeb: " + LogoFileAccount(options_.logo));
      fatal_ = outcome.fatal;
      return false;
    }
    if (progress_)
      err_ << "\r\x1B[K"
           << "disk " << k + 1 << " of " << total_ << ": " << Escaped(record.disk) << ", "
           << Files(outcome.scanned_files) << " found" << std::flush;
    if (record.ok && !outcome.printed.Replay(printer_, tally_, labelled_ == 0, record.reason))
      record.ok = false;
    ClearProgress();
    if (record.ok) {
      ++labelled_;
      Say(record.disk + ": labelled, " + Files(outcome.scanned_files) +
          (record.damage.empty() ? "" : " (damaged: " + record.damage + ")"));
    } else if (outcome.blank) {
      ++skipped_;
      Say(record.disk + ": skipped: blank");
    } else {
      ++failed_;
      Say(record.disk + ": failed: " + record.reason);
    }
    // A catalogue that cannot be written ends there, said at the end; the
    // labels go on.
    if (catalog_) catalog_->Add(record);
    return true;
  }

  // After the last disk taken: the closing reset, the printer's last
  // words, the counts and the catalogue's end; the exit status.
  int Finish() {
    if (fatal_) return fatal_;
    if (labelled_ > 0) {
      // The reset the closing sequence sends.
      printer_.Send(0x1B);
      printer_.Send(0x40);
    }
    const std::string problem_before = printer_.Problem();
    printer_.Finish();
    for (const std::string& line : printer_.JobReport()) Say("zeb: " + line);
    // A command that ended badly says so only now: the labels it took may
    // be lost, so no disk counts as labelled.
    if (printer_.Problem() != problem_before && labelled_ > 0) {
      Say("zeb: printer failed after the last disk: " + printer_.Problem());
      if (catalog_) catalog_->FailEveryOk("printer failed after the last disk: " + printer_.Problem());
      failed_ += labelled_;
      labelled_ = 0;
    }
    for (const std::string& line : PrinterRemarks(printer_)) Say("zeb: " + line);
    err_ << labelled_ << " disk" << (labelled_ == 1 ? "" : "s") << " labelled, "
         << (skipped_ > 0 ? std::to_string(skipped_) + " skipped, " : "") << failed_ << " failed\n";
    const bool catalogued = catalog_ && catalog_->End();
    if (catalog_ && !catalogued) Say("zeb: " + catalog_->Error());
    if (catalogued) Say("zeb: catalogue written to " + CatalogFilesText(options_.catalog));
    return failed_ + skipped_ > 0 || (!options_.catalog.empty() && !catalogued) ? 1 : 0;
  }

 private:
  void Say(const std::string& line) { err_ << Escaped(line) << "\n"; }
  void ClearProgress() {
    if (progress_) err_ << "\r\x1B[K";
  }

  const BatchOptions& options_;
  PrinterPort& printer_;
  CatalogWriter* catalog_;
  const int total_;
  std::ostream& err_;
  const bool progress_;
  LabelTally tally_;
  int labelled_ = 0;
  int failed_ = 0;
  int skipped_ = 0;
  int fatal_ = 0;
};

}  // namespace

int RunBatch(const BatchOptions& options, PrinterPort& printer, std::ostream& err, bool progress) {
  std::map<std::string, TitleRow> titles;
  std::string error;
  if (!options.titles.empty() && !ReadTitles(options.titles, titles, error)) {
    err << Escaped("zeb: " + error) << "\n";
    return 2;
  }
  if (!CatalogMayBeWritten(options, err)) return 2;
  std::unique_ptr<CatalogWriter> catalog;
  if (!options.catalog.empty() && !(catalog = BeginCatalog(options, nullptr, err))) return 1;
  // The logo file read once for every disk.
  const LogoDrive logo = LogoDrive::ReadOnce(options.logo);
  const int jobs = PoolSize(options.jobs);
  const std::vector<DiskSource> disks = ExpandSideBySide(options.disks, jobs);
  const int total = static_cast<int>(disks.size());
  SayPoolCut(options.jobs, jobs, disks.size(), err);
  BatchRun run(options, printer, catalog.get(), total, err, progress);
  InOrder<DiskOutcome>(
      total, jobs,
      [&](int k) {
        DiskOutcome outcome = BatchDisk(disks[k], options, titles, logo);
        if (catalog) catalog->Prepare(outcome.record);
        return outcome;
      },
      [&](int k, DiskOutcome& outcome) { return run.Take(k, outcome); });
  return run.Finish();
}

}  // namespace zeb
