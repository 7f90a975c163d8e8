#include "app/batch.h"

#include <charconv>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "app/catalog.h"
#include "app/command_line.h"
#include "control/logo_file.h"
#include "control/stage_sequence.h"
#include "control/startup.h"
#include "platform/console/cell_console.h"
#include "platform/drives/dos_services.h"
#include "platform/sound/system_speaker.h"
#include "platform/text/cp437.h"
#include "printing/print_run.h"
#include "printing/printer_output.h"
#include "printing/startup_options.h"

namespace zeb {

namespace {

/// The keyboard of a batch run: nobody is there. Keys the batch itself
/// types arrive when a stage waits; a wait with nothing to type means the
/// stage needs a person (the blank-disk message), and stops this disk.
class BatchKeyboard : public Keyboard {
 public:
  struct NobodyThere {};
  void Type(std::initializer_list<KeyCode> keys) { script_.insert(script_.end(), keys); }
  KeyCode ReadKey() override {
    if (buffer_.empty()) return kNoKey;
    const KeyCode key = buffer_.front();
    buffer_.pop_front();
    return key;
  }
  bool KeyWaiting() override { return !buffer_.empty(); }
  void DiscardKeys() override { buffer_.clear(); }
  void WaitForInput() override {
    if (script_.empty()) throw NobodyThere{};
    buffer_.push_back(script_.front());
    script_.pop_front();
  }
  void SetTrap(int, bool) override {}
  int TakeTrappedKey() override { return 0; }

 private:
  std::deque<KeyCode> script_;
  std::deque<KeyCode> buffer_;
};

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

const TitleRow* FindTitle(const std::map<std::string, TitleRow>& rows, const std::string& disk) {
  if (auto found = rows.find(disk); found != rows.end()) return &found->second;
  const size_t slash = disk.find_last_of('/');
  if (slash != std::string::npos) {
    if (auto found = rows.find(disk.substr(slash + 1)); found != rows.end()) return &found->second;
  }
  return nullptr;
}

std::string Fit(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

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

/// What happened to one disk.
struct DiskOutcome {
  bool labelled = false;
  bool fatal = false;  ///< a problem of the batch's settings: no disk can be labelled
  std::string reason;
  int files = 0;
};

/// The machine one disk is labelled on: an in-memory screen, nobody at the
/// keyboard, a silent speaker on a virtual clock, the shared printer.
struct BatchMachine {
  BatchMachine(std::unique_ptr<Drive> drive, PrinterPort& printer, const BatchOptions& options)
      : console(kEquipmentColour, nullptr),
        speaker(nullptr, nullptr, false, 1),
        dos(std::move(drive), nullptr, std::make_unique<LogoDrive>(options.logo), options.date,
            options.options),
        platform{console, keyboard, speaker, printer, dos} {}
  CellConsole console;
  BatchKeyboard keyboard;
  SystemSpeaker speaker;
  DosServices dos;
  Platform platform;
};

// The settings of the start-up, the option string and the batch options.
bool SetUp(ProgramState& s, const BatchOptions& options, std::string& reason) {
  StartupInitialisation(s);
  try {
    ReadLogoFile(s);
  } catch (const ProgramEnd& end) {
    reason = end.message.empty() ? "the logo file is missing or altered" : end.message;
    return false;
  }
  ReadStartupOptions(s);
  s.LabelStock = options.stock ? options.stock : s.PresetStock;
  s.ContentKind = options.kind ? options.kind : s.PresetKind;
  s.PresetStock = s.PresetKind = 0;
  s.PresetDrive.clear();
  if (s.LabelStock < 1 || s.LabelStock > 4) {
    reason = "no label stock: give --stock=1..4 or an option string with one";
    return false;
  }
  if (s.ContentKind < 1 || s.ContentKind > 6) {
    reason = "no content kind that prints: give --kind=1..6 or an option string with one";
    return false;
  }
  if (options.edge_title >= 0) s.EdgeTitle = options.edge_title;
  if (options.colours) {
    s.LogoColour = (*options.colours)[0];
    s.TitleColour = (*options.colours)[1];
    s.BodyColour = (*options.colours)[2];
  }
  return true;
}

// The count and master questions answered as a person would type them.
void TypeCountAndMaster(BatchKeyboard& keyboard, const BatchOptions& options) {
  if (options.copies >= 10) {
    keyboard.Type({'0' + options.copies / 10, '0' + options.copies % 10});
  } else {
    keyboard.Type({'0' + options.copies, kKeyEnter});
  }
  keyboard.Type({options.master ? 'Y' : 'N'});
  keyboard.Type({kKeyEnter});  // the printer-ready screen's key
}

DiskOutcome LabelDisk(const std::string& disk, const BatchOptions& options, PrinterPort& printer,
                      bool first, const std::map<std::string, TitleRow>& titles,
                      std::vector<CatalogRow>& catalog, const std::function<void(int)>& scanned) {
  DiskOutcome outcome;
  std::string error;
  std::unique_ptr<Drive> drive = OpenDrive(disk, nullptr, error);
  if (!drive) {
    outcome.reason = error.empty() ? "no such disk" : error;
    return outcome;
  }
  Drive& disk_drive = *drive;
  BatchMachine machine(std::move(drive), printer, options);
  ProgramState s(machine.platform);
  if (!SetUp(s, options, outcome.reason)) {
    outcome.fatal = true;
    return outcome;
  }
  if (first) {
    PrinterWakeUp(s);
    PrinterSetUp(s);
  }
  s.DriveChoice = 1;
  try {
    DiskScanStage(s);
  } catch (const BatchKeyboard::NobodyThere&) {
    outcome.reason = disk_drive.Problem().empty() ? "the disk is blank or cannot be read"
                                                   : "damaged: " + disk_drive.Problem();
    return outcome;
  } catch (const ProgramEnd&) {
    outcome.reason = "the scan was stopped";
    return outcome;
  }
  outcome.files = s.FileCount;
  scanned(s.FileCount);
  PrepareLayoutAndTitle(s);
  s.Title = Fit(s.Title, 18);
  s.LibraryCode = Fit(s.LibraryCode, 6);
  if (const TitleRow* row = FindTitle(titles, disk)) {
    if (!row->title.empty()) s.Title = Fit(row->title, 18);
    if (s.LibraryCode == "      ") s.LibraryCode = Fit(row->library_code, 6);
    bool has_notes = false;
    for (int i = 1; i <= 9; ++i) has_notes |= !s.NoteLine[i].empty();
    for (size_t i = 0; !has_notes && i < row->notes.size(); ++i) s.NoteLine[i + 1] = row->notes[i].substr(0, 42);
  }
  TypeCountAndMaster(machine.keyboard, options);
  try {
    s.HelpContext = 4;
    CountStage(s);
    s.PrintStageReached = 2;
    PrinterReadyStage(s);
    PrintRun(s);
  } catch (const BatchKeyboard::NobodyThere&) {
    outcome.reason = "the print run asked for something the batch cannot answer";
    return outcome;
  }
  // The label the title preparation read; "<- Unnamed Disk ->" is no label.
  const std::string label = s.VolumeLabel.size() == 12 ? s.VolumeLabel : std::string();
  const size_t end = label.find_last_not_of(' ');
  CollectCatalogRows(disk_drive, disk, end == std::string::npos ? "" : label.substr(0, end + 1), catalog);
  outcome.labelled = true;
  return outcome;
}

}  // namespace

std::string BatchHelpText() {
  return R"(Usage: zeb batch [OPTION...] DISK...
Label many diskettes (image files, devices or directories) in one command,
with the same labels the interactive job prints.

  --options=/PLACES   the option string: printer and rules, sound and stock,
                      drive, file list, content kind (as for zeb itself)
  --stock=1..4        label stock (1 flat, 2 2 in., 3 2 7/8, 4 3 in. wraparound)
  --kind=1..6         content kind (1 logo+notes+files ... 6 only notes)
  --copies=N          labels per disk, 1-99 (default 1)
  --master            the first copy of each disk is marked "  M"
  --edge-title=on|off print the title along the edge (default on)
  --colours=L,T,B     ribbon colours of logo, title and body (LQ), 0-7 or names
  --titles=FILE.csv   disk,title,library code,notes 1-9 by disk
  --catalog=FILE      write a catalogue of the files (CSV, or JSON for .json)
  --printer=TARGET    where the labels go (as for zeb; default file:zeb-labels.prn)
)" + LayoutHelpText() + R"(  --logo=PATH         the logo file
  --date=YYYY-MM-DD   the date printed on the labels

Exit status: 0 every disk labelled, 1 a disk failed, 2 a usage error.
)";
}

bool ParseBatchCommandLine(int argc, const char* const* argv, BatchOptions& options, std::string& error) {
  const auto number = [](int& field, int low, int high) {
    return OptionSetter([&field, low, high](const std::string& value) { return ParseNumber(value, low, high, field); });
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
  };
  std::map<std::string, bool*> flags = {{"master", &options.master}};
  AddLayoutOptions(options.layout, with_value, flags);
  if (!ParseOptions(argc, argv, with_value, flags, "zeb batch --help", options.disks, error)) return false;
  if (options.disks.empty()) {
    error = "no disk given (see zeb batch --help)";
    return false;
  }
  return true;
}

int RunBatch(const BatchOptions& options, PrinterPort& printer, std::ostream& err, bool progress) {
  std::map<std::string, TitleRow> titles;
  std::string error;
  if (!options.titles.empty() && !ReadTitles(options.titles, titles, error)) {
    err << "zeb: " << error << "\n";
    return 2;
  }
  std::vector<CatalogRow> catalog;
  int labelled = 0;
  int failed = 0;
  const int total = static_cast<int>(options.disks.size());
  for (int k = 0; k < total; ++k) {
    const std::string& disk = options.disks[k];
    const auto show = [&](const std::string& files) {
      if (progress) err << "\r\x1B[K" << "disk " << k + 1 << " of " << total << ": " << disk << files << std::flush;
    };
    show("");
    const DiskOutcome outcome = LabelDisk(disk, options, printer, labelled == 0, titles, catalog,
                                          [&](int files) { show(", " + std::to_string(files) + " files found"); });
    if (progress) err << "\r\x1B[K";
    if (outcome.fatal) {
      err << "zeb: " << outcome.reason << "\n";
      return 2;
    }
    if (outcome.labelled) {
      ++labelled;
      err << disk << ": labelled, " << outcome.files << " files\n";
    } else {
      ++failed;
      err << disk << ": failed: " << outcome.reason << "\n";
    }
  }
  if (labelled > 0) {
    // The reset the closing sequence sends.
    printer.Send(0x1B);
    printer.Send(0x40);
  }
  printer.Finish();
  err << labelled << " disk" << (labelled == 1 ? "" : "s") << " labelled, " << failed << " failed\n";
  if (!options.catalog.empty() && !WriteCatalog(options.catalog, catalog, error)) {
    err << "zeb: " << error << "\n";
    return 1;
  }
  return failed > 0 ? 1 : 0;
}

}  // namespace zeb
