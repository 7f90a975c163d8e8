#include "app/batch.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/catalog.h"
#include "app/command_line.h"
#include "app/messages.h"
#include "control/logo_file.h"
#include "control/unattended_job.h"
#include "platform/descriptors.h"
#include "platform/memory.h"
#include "platform/console/cell_console.h"
#include "platform/console/headless/headless_keyboard.h"
#include "platform/drives/disk_sources.h"
#include "platform/drives/dos_services.h"
#include "platform/sound/system_speaker.h"
#include "platform/text/cp437.h"
#include "printing/printer_output.h"

namespace zeb {

namespace {

/// One row of the titles file.
struct TitleRow {
  std::string title;
  std::string library_code;
  std::vector<std::string> notes;
};

std::vector<std::string> SplitCsvLine(std::istream& in) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (int c; (c = in.get()) != EOF;) {
    if (quoted) {
      if (c == '"' && in.peek() == '"') {
        fields.back() += '"';
        in.get();
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += static_cast<char>(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      break;
    } else if (c != '\r') {
      fields.back() += static_cast<char>(c);
    }
  }
  return fields;
}

// UTF-8 text as code page 437; characters it lacks become "?".
std::string ToCp437(const std::string& text) { return Utf8ToCp437(text, '?'); }

bool ReadTitles(const std::string& path, std::map<std::string, TitleRow>& rows, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the titles file " + path;
    return false;
  }
  while (in.peek() != EOF) {
    std::vector<std::string> fields = SplitCsvLine(in);
    if (fields.size() == 1 && fields[0].empty()) continue;
    if (rows.empty() && fields[0] == "disk") continue;  // a heading line
    TitleRow row;
    if (fields.size() > 1) row.title = ToCp437(fields[1]);
    if (fields.size() > 2) row.library_code = ToCp437(fields[2]);
    for (size_t i = 3; i < fields.size() && i < 12; ++i) row.notes.push_back(ToCp437(fields[i]));
    rows[fields[0]] = std::move(row);
  }
  return true;
}

// The row of a disk: by the disk as given, by its file name, or for a file
// of an archive by that file's name.
const TitleRow* FindTitle(const std::map<std::string, TitleRow>& rows, const DiskSource& disk) {
  std::vector<std::string> names = {disk.Name()};
  const size_t slash = disk.Name().find_last_of('/');
  if (slash != std::string::npos) names.push_back(disk.Name().substr(slash + 1));
  if (disk.in_archive) names.push_back(disk.member_name);
  for (const std::string& name : names) {
    if (auto found = rows.find(name); found != rows.end()) return &found->second;
  }
  return nullptr;
}

constexpr int kMaxJobs = 256;

bool ParseNumber(const std::string& text, int low, int high, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

int ColourNumber(const std::string& text) {
  static const char* kNames[] = {"black", "red", "blue", "violet", "yellow", "orange", "green", "brown"};
  for (int i = 0; i < 8; ++i)
    if (text == kNames[i]) return i;
  int value = -1;
  return ParseNumber(text, 0, 7, value) ? value : -1;
}

/// What a disk sent to the printer, kept until its turn comes: bytes, the
/// printer model set and the ends of labels, in their order. The wake-up
/// and set-up that open the stream come first; they go out only before the
/// first disk labelled.
class RecordingPrinter : public PrinterPort {
 public:
  uint8_t Send(uint8_t byte) override {
    sent_.push_back(byte);
    return kPrinterReady;
  }
  void SetPrinterModel(int model) override { sent_.push_back(kModel | static_cast<uint16_t>(model & 0xFF)); }
  void LabelDone(bool) override { sent_.push_back(kLabelEnd); }
  void EndPreamble() { preamble_end_ = sent_.size(); }
  /// Passes it all on to printer, and counts the labels in its tally;
  /// false with the reason at the first byte the printer refuses, as the
  /// print run would have met it, and how many labels went whole before.
  bool Replay(PrinterPort& printer, LabelTally& tally, bool preamble, std::string& reason) const {
    int whole = 0;
    const auto labels = static_cast<int>(std::count(sent_.begin(), sent_.end(), kLabelEnd));
    for (size_t i = 0; i < sent_.size(); ++i) {
      if (sent_[i] == kLabelEnd) {
        TallyLabel(tally, printer, true);
        ++whole;
        continue;
      }
      if (sent_[i] & kModel) {
        printer.SetPrinterModel(sent_[i] & 0xFF);
        continue;
      }
      if (!preamble && i < preamble_end_) continue;
      if (!TallyByte(tally, printer.Send(static_cast<uint8_t>(sent_[i])))) {
        if (whole < labels) TallyLabel(tally, printer, false);
        reason = "printer failed: " + PrinterFailure(printer, tally);
        if (whole > 0) reason += " (" + std::to_string(whole) + " of " + Labels(labels) + " written whole)";
        return false;
      }
    }
    return true;
  }

 private:
  static constexpr uint16_t kModel = 0x100;
  static constexpr uint16_t kLabelEnd = 0x200;
  std::vector<uint16_t> sent_;
  size_t preamble_end_ = 0;
};

/// What happened to one disk.
struct DiskOutcome {
  DiskRecord record;
  /// Not 0: a problem of the batch's settings, so that no disk can be
  /// labelled; the exit status it ends the batch with.
  int fatal = 0;
  bool blank = false;  ///< no file and no directory: skipped, not failed
  int scanned_files = 0;
  RecordingPrinter printed;
};

/// The machine one disk is labelled on: an in-memory screen, nobody at the
/// keyboard, a silent speaker on a virtual clock, the shared printer.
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
  switch (StartUnattendedJob(s, {options.stock, options.kind, options.edge_title, options.colours}, logo_message)) {
    case JobStart::kReady:
      return 0;
    case JobStart::kLogoFileFault:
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
  return blank                       ? "blank"
         : drive.Problem().empty()   ? "the disk cannot be read"
         : drive.ProblemIsDamage()   ? "damaged: " + drive.Problem()
                                     : drive.Problem();
}

// Scans and composes one disk on its machine; the printer stream goes to
// the outcome's recording.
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

// Reads one disk for zeb catalog.
DiskOutcome CatalogOnly(const DiskSource& disk, bool with_md5_and_sha1) {
  DiskOutcome outcome;
  DiskRecord& record = outcome.record;
  record.disk = disk.Name();
  std::string error;
  std::unique_ptr<Drive> drive = OpenDisk(disk, nullptr, error);
  if (!drive) {
    record.reason = error.empty() ? "no such disk" : error;
    return outcome;
  }
  // Read once, as a scan reads it: each directory and file from the same
  // reading of the medium.
  drive->BeginScan();
  record.ok = CatalogDisk(*drive, record, with_md5_and_sha1);
  if (!record.ok) record.reason = record.damage;
  return outcome;
}

// What one worker of the pool may hold open at once: the image file, an
// archive's, the image reader's pipes and its memory file, a directory.
constexpr int kDescriptorsPerJob = 8;
// What the run holds beside them: the printer and a command's pipes, the
// catalogue's files, plug-ins being loaded.
constexpr int kDescriptorsForTheRun = 16;
// The default pool: one worker a processor, up to this many. Beyond it a
// box of diskettes is done hardly sooner (the memory and the page cache
// are shared) for much more processor time: on 15 processors, 8 workers
// take 0.17 of one's time for 1.27 times its processor time, 15 workers
// 0.15 for 1.35.
constexpr int kMaxDefaultJobs = 8;
// What each of the pool's heaps keeps of the memory it frees: more than a
// disk's rows, its file records and their text take (about 0.5 MB for a
// full diskette), so that the next disk reuses them.
constexpr size_t kFreedMemoryKept = size_t{16} << 20;

// The workers of the pool: as many as asked for (by default one a
// processor), as far as the limit of open files allows.
int PoolSize(const BatchOptions& options) {
  const int wanted = options.jobs ? options.jobs
                                  : std::min<int>(kMaxDefaultJobs, std::max(1u, std::thread::hardware_concurrency()));
  const int fit = std::max(1, (FreeDescriptors() - kDescriptorsForTheRun) / kDescriptorsPerJob);
  return std::min(wanted, fit);
}

// A number of workers asked for that the limit did not allow is said,
// where the disks would have used them.
void SayPoolCut(const BatchOptions& options, int jobs, size_t disks, std::ostream& err) {
  if (options.jobs > jobs && disks > static_cast<size_t>(jobs))
    err << "zeb: --jobs=" << options.jobs << " is cut to " << jobs << ": the limit of " << DescriptorLimit()
        << " open files allows no more\n";
}

// The disks the arguments name (an archive of images, or a folder of them,
// is each of its disks), in their order: each argument is opened and looked
// into, so they are looked into on jobs threads side by side.
std::vector<DiskSource> ExpandSideBySide(const std::vector<std::string>& arguments, int jobs) {
  std::vector<std::vector<DiskSource>> parts(arguments.size());
  std::vector<std::exception_ptr> failures(arguments.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next++) < arguments.size();) {
      try {
        parts[i] = ExpandDiskArgument(arguments[i]);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  for (size_t t = 1; t < std::min(static_cast<size_t>(jobs), arguments.size()); ++t) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  std::vector<DiskSource> disks;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (failures[i]) std::rethrow_exception(failures[i]);
    disks.insert(disks.end(), parts[i].begin(), parts[i].end());
  }
  return disks;
}

/// Works on the disks on a small pool of threads and hands each outcome to
/// take, on this thread, in the order of the disks. At most a few outcomes
/// per thread wait for their turn. take returns false to stop early.
void InOrder(int count, int jobs, const std::function<DiskOutcome(int)>& work,
             const std::function<bool(int, DiskOutcome&)>& take) {
  jobs = std::max(1, std::min(jobs, count));
  KeepFreedMemory(kFreedMemoryKept);
  const int window = 4 * jobs;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<int, std::unique_ptr<DiskOutcome>> done;
  std::exception_ptr failure;
  int next = 0, taken = 0;
  bool stop = false;
  const auto worker = [&] {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [&] { return stop || next >= count || next < taken + window; });
      if (stop || next >= count) return;
      const int k = next++;
      lock.unlock();
      std::unique_ptr<DiskOutcome> outcome;
      std::exception_ptr thrown;
      try {
        outcome = std::make_unique<DiskOutcome>(work(k));
      } catch (...) {
        thrown = std::current_exception();
      }
      lock.lock();
      if (thrown) {
        failure = thrown;
        stop = true;
      }
      done[k] = std::move(outcome);
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < jobs; ++i) threads.emplace_back(worker);
  {
    std::unique_lock lock(mutex);
    while (taken < count && !stop) {
      changed.wait(lock, [&] { return stop || done.count(taken); });
      if (stop) break;
      std::unique_ptr<DiskOutcome> outcome = std::move(done[taken]);
      done.erase(taken);
      lock.unlock();
      bool go_on = false;
      std::exception_ptr thrown;
      try {
        go_on = take(taken, *outcome);
      } catch (...) {
        thrown = std::current_exception();  // the pool ends first, then it goes on
      }
      lock.lock();
      if (thrown) failure = thrown;
      ++taken;
      stop = stop || !go_on;
      changed.notify_all();
    }
    stop = true;
    changed.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::string CatalogHelpText() {
  return R"(Usage: zeb catalog [OPTION...] DISK...
Write the catalogue of diskettes (image files, devices or directories; an
archive or a folder of images is each of its disks) without printing: each
disk's image, format, volume and free space, and every file with its date,
long name, SHA-256 and CRC32.

  --catalog=FILE      NAME.csv and NAME-disks.csv, one JSON document for
                      NAME.json, an SQLite database NAME.sqlite (added to),
                      or Digital Forensics XML NAME.xml (default: the JSON
                      document on standard output)
  --jobs=N            read N disks at a time (default: the number of
                      processors, up to 8, as the open-file limit allows)
  --force             let the catalogue replace files that exist

A disk read with damage, or not read, says so on a line of its own.

Exit status: 0 every disk read whole, 1 a disk could not be read or was
damaged, 2 a usage error.
)";
}

std::string BatchHelpText() {
  return R"(Usage: zeb batch [OPTION...] DISK...
Label many diskettes (image files, devices or directories; an archive or a
folder of images is each of its disks) in one command, with the same labels
the interactive job prints.

  --options=/PLACES   the option string: printer and rules, sound and stock,
                      drive, file list, content kind (as for zeb itself)
  --stock=1..4        label stock (1 flat, 2 2 in., 3 2 7/8, 4 3 in. wraparound)
  --kind=1..6         content kind (1 logo+notes+files ... 6 only notes)
  --copies=N          labels per disk, 1-99 (default 1)
  --master            the first copy of each disk is marked "  M"
  --edge-title=on|off print the title along the edge (default on)
  --colours=L,T,B     ribbon colours of logo, title and body (LQ), 0-7 or names
  --titles=FILE.csv   disk,title,library code,notes 1-9 by disk
  --catalog=FILE      write the catalogue: NAME.csv and NAME-disks.csv, one
                      JSON document for NAME.json, an SQLite database
                      NAME.sqlite, or Digital Forensics XML NAME.xml (see zeb(1))
  --jobs=N            read and compose N disks at a time (default: the
                      number of processors, up to 8, as the open-file limit
                      allows); the output stays in order
  --printer=TARGET    where the labels go (as for zeb; default file:zeb-labels.prn)
  --force             let the catalogue and a pdf: or png: target replace
                      files that exist
)" + LayoutHelpText() + R"(  --logo=PATH         the logo file
  --date=YYYY-MM-DD   the date printed on the labels

One line a disk on standard error: labelled (with the damage the scan found
on a disk that still gave its labels), skipped: blank, or failed and why; a
disk whose labels did not all reach the printer failed.

Exit status: 0 every disk labelled, 1 a disk failed or was blank, or the
logo file is missing or altered, 2 a usage error.
)";
}

bool ParseBatchCommandLine(int argc, const char* const* argv, BatchOptions& options, std::string& error) {
  const auto number = [](int& field, int low, int high) {
    return OptionSetter(
        [&field, low, high](const std::string& value) { return ParseNumber(value, low, high, field); });
  };
  const auto text = [](std::string& field) {
    return OptionSetter([&field](const std::string& value) {
      field = value;
      return true;
    });
  };
  const OptionSetter edge_title = [&](const std::string& value) {
    if (value != "on" && value != "off") return false;
    options.edge_title = value == "on";
    return true;
  };
  const OptionSetter colours = [&](const std::string& value) {
    std::array<int, 3> chosen{};
    std::stringstream parts(value);
    std::string part;
    for (int& colour : chosen) {
      if (!std::getline(parts, part, ',') || (colour = ColourNumber(part)) < 0) return false;
    }
    if (std::getline(parts, part, ',')) return false;
    options.colours = chosen;
    return true;
  };
  std::map<std::string, OptionSetter> with_value = {
      {"options", text(options.options)},
      {"stock", number(options.stock, 1, 4)},
      {"kind", number(options.kind, 1, 6)},
      {"copies", number(options.copies, 1, 99)},
      {"edge-title", edge_title},
      {"colours", colours},
      {"colors", colours},
      {"titles", text(options.titles)},
      {"catalog", text(options.catalog)},
      {"catalogue", text(options.catalog)},
      {"printer", text(options.printer)},
      {"logo", text(options.logo)},
      {"date", [&](const std::string& value) { return ParseDate(value, options.date); }},
      {"jobs", number(options.jobs, 1, kMaxJobs)},
  };
  std::map<std::string, bool*> flags = {{"master", &options.master}, {"force", &options.force}};
  AddLayoutOptions(options.layout, with_value, flags);
  if (!ParseOptions(argc, argv, with_value, flags, "zeb batch --help", options.disks, error)) return false;
  if (options.disks.empty()) {
    error = "no disk given (see zeb batch --help)";
    return false;
  }
  return true;
}

bool ParseCatalogCommandLine(int argc, const char* const* argv, BatchOptions& options, std::string& error) {
  const std::map<std::string, OptionSetter> with_value = {
      {"catalog", [&](const std::string& value) { return !(options.catalog = value).empty(); }},
      {"catalogue", [&](const std::string& value) { return !(options.catalog = value).empty(); }},
      {"jobs", [&](const std::string& value) { return ParseNumber(value, 1, kMaxJobs, options.jobs); }},
  };
  const std::map<std::string, bool*> flags = {{"force", &options.force}};
  if (!ParseOptions(argc, argv, with_value, flags, "zeb catalog --help", options.disks, error)) return false;
  if (options.disks.empty()) {
    error = "no disk given (see zeb catalog --help)";
    return false;
  }
  return true;
}

std::string Files(int count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

// A catalogue named on the command line replaces no file without --force.
bool CatalogMayBeWritten(const BatchOptions& options, std::ostream& err) {
  if (options.catalog.empty() || options.force) return true;
  const std::string existing = ExistingCatalogFile(options.catalog);
  if (existing.empty()) return true;
  err << "zeb: " << Escaped("the catalogue file " + existing + " exists already (--force replaces it)") << "\n";
  return false;
}

// The writer of the catalogue options.catalog names, begun; null, with
// the cause said, when it cannot be begun.
std::unique_ptr<CatalogWriter> BeginCatalog(const BatchOptions& options, std::ostream* out, std::ostream& err) {
  std::unique_ptr<CatalogWriter> writer =
      options.catalog.empty() ? JsonCatalogWriter(CatalogStreamOutput(*out)) : OpenCatalogWriter(options.catalog);
  if (writer->Begin()) return writer;
  err << "zeb: " << Escaped(writer->Error()) << "\n";
  return nullptr;
}

int RunCatalog(const BatchOptions& options, std::ostream& out, std::ostream& err, bool progress) {
  if (!CatalogMayBeWritten(options, err)) return 2;
  const std::unique_ptr<CatalogWriter> catalog = BeginCatalog(options, &out, err);
  if (!catalog) return 1;
  int read = 0, damaged = 0;
  bool written = true;
  const int jobs = PoolSize(options);
  const std::vector<DiskSource> disks = ExpandSideBySide(options.disks, jobs);
  const int total = static_cast<int>(disks.size());
  SayPoolCut(options, jobs, disks.size(), err);
  InOrder(
      total, jobs,
      [&](int k) {
        DiskOutcome outcome = CatalogOnly(disks[k], CatalogWantsMd5AndSha1(options.catalog));
        catalog->Prepare(outcome.record);
        return outcome;
      },
      [&](int k, DiskOutcome& outcome) {
        DiskRecord& record = outcome.record;
        if (progress)
          err << "\r\x1B[K"
              << "disk " << k + 1 << " of " << total << ": " << Escaped(record.disk) << std::flush;
        if (record.ok) ++read;
        if (record.ok && !record.damage.empty()) ++damaged;
        if (!record.ok || !record.damage.empty()) {
          if (progress) err << "\r\x1B[K";
          err << Escaped(record.disk +
                         (record.ok ? ": damaged: " + record.damage : ": failed: " + record.reason))
              << "\n";
        }
        written = catalog->Add(record);
        return written;
      });
  if (progress) err << "\r\x1B[K";
  if (!written || !catalog->End()) {
    err << "zeb: " << Escaped(catalog->Error()) << "\n";
    return 1;
  }
  err << read << " disk" << (read == 1 ? "" : "s") << " catalogued, "
      << (damaged > 0 ? std::to_string(damaged) + " damaged, " : "") << total - read << " failed\n";
  if (!options.catalog.empty())
    err << Escaped("zeb: catalogue written to " + CatalogFilesText(options.catalog)) << "\n";
  return read < total || damaged > 0 ? 1 : 0;
}

int RunBatch(const BatchOptions& options, PrinterPort& printer, std::ostream& err, bool progress) {
  const auto say = [&](const std::string& line) { err << Escaped(line) << "\n"; };
  std::map<std::string, TitleRow> titles;
  std::string error;
  if (!options.titles.empty() && !ReadTitles(options.titles, titles, error)) {
    say("zeb: " + error);
    return 2;
  }
  if (!CatalogMayBeWritten(options, err)) return 2;
  std::unique_ptr<CatalogWriter> catalog;
  if (!options.catalog.empty() && !(catalog = BeginCatalog(options, nullptr, err))) return 1;
  int labelled = 0;
  int failed = 0;
  int skipped = 0;
  int fatal = 0;
  LabelTally tally;
  // The logo file read once for every disk.
  const LogoDrive logo = LogoDrive::ReadOnce(options.logo);
  const int jobs = PoolSize(options);
  const std::vector<DiskSource> disks = ExpandSideBySide(options.disks, jobs);
  const int total = static_cast<int>(disks.size());
  SayPoolCut(options, jobs, disks.size(), err);
  InOrder(
      total, jobs,
      [&](int k) {
        DiskOutcome outcome = BatchDisk(disks[k], options, titles, logo);
        if (catalog) catalog->Prepare(outcome.record);
        return outcome;
      },
      [&](int k, DiskOutcome& outcome) {
        DiskRecord& record = outcome.record;
        if (outcome.fatal) {
          if (progress) err << "\r\x1B[K";
          say("zeb: " + record.reason);
          if (outcome.fatal == kLogoFileFault) say("zeb: " + LogoFileAccount(options.logo));
          fatal = outcome.fatal;
          return false;
        }
        if (progress)
          err << "\r\x1B[K"
              << "disk " << k + 1 << " of " << total << ": " << Escaped(record.disk) << ", "
              << Files(outcome.scanned_files) << " found" << std::flush;
        if (record.ok && !outcome.printed.Replay(printer, tally, labelled == 0, record.reason)) record.ok = false;
        if (progress) err << "\r\x1B[K";
        if (record.ok) {
          ++labelled;
          say(record.disk + ": labelled, " + Files(outcome.scanned_files) +
              (record.damage.empty() ? "" : " (damaged: " + record.damage + ")"));
        } else if (outcome.blank) {
          ++skipped;
          say(record.disk + ": skipped: blank");
        } else {
          ++failed;
          say(record.disk + ": failed: " + record.reason);
        }
        // A catalogue that cannot be written ends there, said at the end;
        // the labels go on.
        if (catalog) catalog->Add(record);
        return true;
      });
  if (fatal) return fatal;
  if (labelled > 0) {
    // The reset the closing sequence sends.
    printer.Send(0x1B);
    printer.Send(0x40);
  }
  const std::string problem_before = printer.Problem();
  printer.Finish();
  for (const std::string& line : printer.JobReport()) say("zeb: " + line);
  // A command that ended badly says so only now: the labels it took may
  // be lost, so no disk counts as labelled.
  if (printer.Problem() != problem_before && labelled > 0) {
    say("zeb: printer failed after the last disk: " + printer.Problem());
    if (catalog) catalog->FailEveryOk("printer failed after the last disk: " + printer.Problem());
    failed += labelled;
    labelled = 0;
  }
  for (const std::string& line : PrinterRemarks(printer)) say("zeb: " + line);
  err << labelled << " disk" << (labelled == 1 ? "" : "s") << " labelled, "
      << (skipped > 0 ? std::to_string(skipped) + " skipped, " : "") << failed << " failed\n";
  const bool catalogued = catalog && catalog->End();
  if (catalog && !catalogued) say("zeb: " + catalog->Error());
  if (catalogued) say("zeb: catalogue written to " + CatalogFilesText(options.catalog));
  return failed + skipped > 0 || (!options.catalog.empty() && !catalogued) ? 1 : 0;
}

}  // namespace zeb
