// zeb: labels for 3.5-inch diskettes. Parses the command line, picks the
// backends of the platform and runs the program on them.

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <ostream>

#include "app/batch.h"
#include "app/catalog_run.h"
#include "app/calibrate.h"
#include "app/command_line.h"
#include "app/messages.h"
#include "app/printers.h"
#include "app/sheets.h"
#include "control/logo_file.h"
#include "control/stage_sequence.h"
#include "platform/console/cell_console.h"
#include "platform/console/headless/headless_keyboard.h"
#include "platform/console/headless/screen_dump.h"
#include "platform/console/terminal/terminal_backends.h"
#include "platform/console/typed_window.h"
#include "platform/console/window/window_backends.h"
#include "platform/console/window/window_dump.h"
#include "platform/drive.h"
#include "platform/drives/disk_sources.h"
#include "platform/drives/dos_services.h"
#include "platform/drives/fat/block_device.h"
#include "platform/plugins.h"
#include "platform/printer/printer_targets.h"
#include "platform/sound/system_speaker.h"
#include "platform/sound/tone_sinks.h"
#include "platform/trace.h"
#include "render/posix_io.h"

namespace {

using namespace zeb;

// The program speaks through stdio: the C++ standard streams would be set
// up, locale and all, at every start of every run.
void Write(std::FILE* to, const std::string& text) { std::fwrite(text.data(), 1, text.size(), to); }

void Say(const std::string& message) { Write(stderr, "zeb: " + Escaped(message) + "\n"); }

int Fail(const std::string& message) {
  Say(message);
  return kUsageError;
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// MYLOGO.TXT of the current directory in any letter case, else the copy
// of the installation the program runs from, else the one where it was to
// be installed, else the one beside the sources.
std::string FindLogoFile() {
  if (DIR* dir = opendir(".")) {
    std::string found;
    while (dirent* entry = readdir(dir)) {
      if (strcasecmp(entry->d_name, "MYLOGO.TXT") == 0 && IsFile(entry->d_name)) found = entry->d_name;
    }
    closedir(dir);
    if (!found.empty()) return found;
  }
  for (const std::string& dir : {BesideProgram(ZEB_DATA_DIR_FROM_PROGRAM), std::string(ZEB_DATA_DIR),
                                 std::string(ZEB_SOURCE_DATA_DIR)}) {
    if (IsFile(dir + "/MYLOGO.TXT")) return dir + "/MYLOGO.TXT";
  }
  return {};
}

DosDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// What a drive option names: one diskette, or a pile of them for the disk
// changer (the option given more than once, an archive of images, a folder
// of images).
bool OpenDriveOption(const std::vector<std::string>& paths, const char* fallback,
                     const std::optional<std::string>& label, std::unique_ptr<Drive>& drive,
                     std::optional<DiskPile>& pile, std::string& error) {
  if (paths.empty()) {
    struct stat info {};
    // A default floppy drive that cannot be used is an empty drive.
    if (fallback && stat(fallback, &info) == 0) drive = OpenDrive(fallback, nullptr, error);
    error.clear();
    return true;
  }
  std::vector<std::string> given;
  for (const std::string& path : paths) {
    struct stat info {};
    if (path.empty()) continue;  // an empty drive
    if (stat(path.c_str(), &info) != 0) {
      error = "no such diskette: " + path;
      return false;
    }
    given.push_back(path);
  }
  const std::vector<DiskSource> disks = ExpandDiskArguments(given);
  if (disks.size() != 1) {
    if (!disks.empty()) pile.emplace(disks, label);
    return true;
  }
  drive = OpenDisk(disks.front(), label ? &*label : nullptr, error);
  if (!drive && error.empty()) error = "no such diskette: " + disks.front().Name();
  return error.empty();
}

bool ReadKeyScript(const CommandLine& line, std::vector<ScriptStep>& steps, std::string& error) {
  if (!line.keys) {
    error = "--headless needs --keys=FILE";
    return false;
  }
  std::string keys_text;
  if (!ReadWholeFile(*line.keys, keys_text)) {
    error = "cannot read the key script " + *line.keys;
    return false;
  }
  if (ParseKeyScript(keys_text, steps, error)) return true;
  error = *line.keys + ": " + error;
  return false;
}

// One run, headless, in the terminal or in a window: only the console and
// the keyboard differ. Every usage error is found before the terminal is
// looked for, and the terminal before it is taken over or the window
// opened. Started with no terminal (from a desktop's menu) where there is
// a display, zeb opens its window.
int Run(const CommandLine& line) {
  std::vector<ScriptStep> steps;
  std::string error;
  const bool no_terminal = !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
  const bool window = line.window || (!line.headless && no_terminal && DisplayAvailable());
  const bool scripted = line.headless || (window && line.keys);
  if (scripted && !ReadKeyScript(line, steps, error)) return Fail(error);

  std::unique_ptr<Drive> drive_a, drive_b;
  std::optional<DiskPile> pile_a, pile_b;
  if (!OpenDriveOption(line.drive_a, "/dev/fd0", line.label_a, drive_a, pile_a, error) ||
      !OpenDriveOption(line.drive_b, nullptr, line.label_b, drive_b, pile_b, error))
    return Fail(error);
  // The logo file given or found, and the one the program may read.
  const std::string logo_named = line.logo ? *line.logo : FindLogoFile();
  const std::string logo = IsFile(logo_named) ? logo_named : "";

  std::unique_ptr<PrinterPort> printer = OpenPrinterTarget(line.printer, error, line.force, line.layout);
  if (!printer) return Fail(error);
  if (!line.headless && !window && !TerminalAvailable(error)) return Fail(error);

  const uint64_t seed = line.seed.value_or(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const bool real_clock = line.clock.value_or(line.headless ? "virtual" : "real") == "real";
  const uint8_t equipment = line.mono ? kEquipmentMonochrome : kEquipmentColour;

  // The output files are opened last of all, so that a usage error
  // leaves an earlier run's files as they were.
  EventTrace trace;
  if (line.trace && !trace.Open(*line.trace)) return Fail("cannot write the trace file " + *line.trace);
  ScreenDump dump;
  if (line.screen_dump && !dump.Open(*line.screen_dump))
    return Fail("cannot write the screen-dump file " + *line.screen_dump);
  WindowDump window_dump;
  if (line.window_dump && !window_dump.Open(*line.window_dump))
    return Fail("cannot write the window pictures into " + *line.window_dump);
  // A sound device plays in real time: on the virtual clock it would only
  // be held open, so it is not opened at all. A WAV file is the last output.
  std::string sound = line.sound.value_or(line.headless ? "none" : "auto");
  if (sound == "auto" && !real_clock) sound = "none";
  std::unique_ptr<ToneSink> sink;
  if (!OpenToneSink(sound, sink, error)) return Fail(error);

  std::unique_ptr<CellConsole> headless_console;
  std::unique_ptr<HeadlessKeyboard> headless_keyboard;
  TerminalBackends terminal;
  WindowBackends in_window;
  const auto snapshot = [&] {
    if (in_window.console) window_dump.Write(*in_window.console);
  };
  if (line.headless) {
    headless_console = std::make_unique<CellConsole>(equipment, &trace);
    headless_keyboard =
        std::make_unique<HeadlessKeyboard>(std::move(steps), [&] { dump.Write(*headless_console); });
  } else if (window) {
    const auto dump_both = [&] {
      dump.Write(*in_window.console);
      snapshot();
    };
    if (!OpenWindowBackends(equipment, &trace, !real_clock, in_window, error)) return Fail(error);
    if (scripted) in_window.keyboard = WindowKeyScript(*in_window.device, std::move(steps), dump_both);
  } else if (!OpenTerminalBackends(equipment, &trace, terminal, error)) {
    return Fail(error);
  } else {
    terminal.keyboard->SetVirtualClock(!real_clock);
  }
  CellConsole& console = line.headless ? *headless_console
                         : window      ? static_cast<CellConsole&>(*in_window.console)
                                       : *terminal.console;
  Keyboard& keyboard = line.headless ? static_cast<Keyboard&>(*headless_keyboard)
                       : window      ? *in_window.keyboard
                                     : *terminal.keyboard;

  SystemSpeaker speaker(&trace, sink.get(), real_clock, seed);
  DosServices dos(std::move(drive_a), std::move(drive_b), std::make_unique<LogoDrive>(logo),
                  line.date.value_or(Today()), line.tail);
  if (pile_a) dos.GivePile(kDriveA, std::move(*pile_a));
  if (pile_b) dos.GivePile(kDriveB, std::move(*pile_b));
  Platform platform{console, keyboard, speaker, *printer, dos};

  LabelTally labels;
  const ProgramEnd end = RunProgram(platform, labels);
  dump.Write(console);
  snapshot();
  trace.Exit(end.status);
  // The terminal first: whatever follows, the printer target's own last
  // words included, goes below, on the shell's screen.
  if (terminal.session) terminal.session->Close();
  printer->Finish();
  if (!end.message.empty()) Say(end.message);
  if (end.status == kLogoFileFault) Say(LogoFileAccount(logo_named));
  for (const std::string& said : PrinterReport(*printer, labels)) Say(said);
  for (const std::string& problem : dos.Problems()) Say("drive " + problem);
  for (const std::string& disk : dos.PileReport()) Say("drive " + disk);
  return end.status;
}

bool AsksForHelp(int argc, const char* const* argv) {
  for (int i = 0; i < argc; ++i)
    if (std::string(argv[i]) == "--help") return true;
  return false;
}

int RunBatchCommand(int argc, const char* const* argv) {
  if (AsksForHelp(argc, argv)) {
    Write(stdout, BatchHelpText());
    return 0;
  }
  BatchOptions options;
  std::string error;
  options.logo = FindLogoFile();
  options.date = Today();
  if (!ParseBatchCommandLine(argc, argv, options, error)) return Fail(error);
  std::unique_ptr<PrinterPort> printer =
      OpenPrinterTarget(options.printer, error, options.force, options.layout);
  if (!printer) return Fail(error);
  DescriptorOutput err_buffer(STDERR_FILENO);
  std::ostream err(&err_buffer);
  err.setf(std::ios::unitbuf);  // each message at once, as on standard error
  return RunBatch(options, *printer, err, isatty(2));
}

int RunCalibrateCommand(int argc, const char* const* argv) {
  if (AsksForHelp(argc, argv)) {
    Write(stdout, CalibrateHelpText());
    return 0;
  }
  CalibrateOptions options;
  std::string error;
  if (!ParseCalibrateCommandLine(argc, argv, options, error)) return Fail(error);
  DescriptorInput in_buffer(STDIN_FILENO);
  DescriptorOutput out_buffer(STDOUT_FILENO), err_buffer(STDERR_FILENO);
  std::istream in(&in_buffer);
  std::ostream out(&out_buffer), err(&err_buffer);
  err.setf(std::ios::unitbuf);
  return RunCalibrate(options, in, out, err, isatty(STDIN_FILENO));
}

int RunCatalogCommand(int argc, const char* const* argv) {
  if (AsksForHelp(argc, argv)) {
    Write(stdout, CatalogHelpText());
    return 0;
  }
  BatchOptions options;
  std::string error;
  if (!ParseCatalogCommandLine(argc, argv, options, error)) return Fail(error);
  DescriptorOutput out_buffer(STDOUT_FILENO), err_buffer(STDERR_FILENO);
  std::ostream out(&out_buffer), err(&err_buffer);
  err.setf(std::ios::unitbuf);  // each message at once, as on standard error
  return RunCatalog(options, out, err, isatty(2));
}

// `zeb sheets` and `zeb printers`: a list on standard output.
int RunListing(int (*command)(int, const char* const*, std::string&, std::string&), int argc,
               const char* const* argv) {
  std::string out, err;
  const int status = command(argc, argv, out, err);
  Write(stdout, out);
  Write(stderr, err);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "batch") return RunBatchCommand(argc - 2, argv + 2);
  if (argc > 1 && std::string(argv[1]) == "sheets") return RunListing(RunSheetsCommand, argc - 2, argv + 2);
  if (argc > 1 && std::string(argv[1]) == "printers") return RunListing(RunPrintersCommand, argc - 2, argv + 2);
  if (argc > 1 && std::string(argv[1]) == "catalog") return RunCatalogCommand(argc - 2, argv + 2);
  if (argc > 1 && std::string(argv[1]) == "calibrate") return RunCalibrateCommand(argc - 2, argv + 2);
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(argc - 1, argv + 1, line, error)) return Fail(error);
  if (line.help) {
    Write(stdout, HelpText());
    return 0;
  }
  if (line.version) {
    Write(stdout, std::string("zeb ") + ZEB_VERSION + "\n");
    return 0;
  }
  // One disk at a time, nothing summed: a disk is read where the scan asks.
  FileBlockDevice::ReadFilesWhole(false);
  return Run(line);
}
