// zeb: labels for 3.5-inch diskettes. Reads the command line, picks the
// backends of the platform and runs the program, or one of its commands,
// on them.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>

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
#include "platform/console/headless/key_script.h"
#include "platform/console/headless/screen_dump.h"
#include "platform/console/terminal/terminal_backends.h"
#include "platform/console/typed_window.h"
#include "platform/console/window/window_backends.h"
#include "platform/console/window/window_dump.h"
#include "platform/drives/disk_sources.h"
#include "platform/drives/dos_services.h"
#include "platform/drives/fat/block_device.h"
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

// The printer target of a run that prints. From here on the process
// ignores SIGPIPE, so that a device, a FIFO or a command whose reader is
// gone fails as a printer does instead of ending the program.
std::unique_ptr<PrinterPort> OpenPrinter(const std::string& target, bool force, const RenderedLayout& layout,
                                         std::string& error) {
  IgnoreBrokenPipes();
  return OpenPrinterTarget(target, error, force, layout);
}

// Where a run shows its screen and takes its keys. Started with no
// terminal (from a desktop's menu) where there is a display, zeb opens its
// window.
enum class ScreenKind { kHeadless, kTerminal, kWindow };

ScreenKind ChosenScreen(const CommandLine& line) {
  if (line.headless) return ScreenKind::kHeadless;
  const bool no_terminal = !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
  return line.window || (no_terminal && DisplayAvailable()) ? ScreenKind::kWindow : ScreenKind::kTerminal;
}

// What a run reads: the key script, the drives, the logo file and the
// printer, each checked before anything is written.
struct RunInputs {
  std::vector<ScriptStep> steps;
  DriveContents drive_a, drive_b;
  std::string logo_named;  ///< the logo file given or found
  std::string logo;        ///< the one the program may read
  std::unique_ptr<PrinterPort> printer;
};

// The terminal is looked for last, once every usage error is found.
bool OpenInputs(const CommandLine& line, ScreenKind kind, bool scripted, RunInputs& in, std::string& error) {
  if (kind == ScreenKind::kHeadless && !line.keys) return error = "--headless needs --keys=FILE", false;
  if (scripted && !ReadKeyScript(*line.keys, in.steps, error)) return false;
  if (!OpenDriveOption(line.drive_a, "/dev/fd0", line.label_a, in.drive_a, error) ||
      !OpenDriveOption(line.drive_b, nullptr, line.label_b, in.drive_b, error))
    return false;
  in.logo_named = line.logo ? *line.logo : FindLogoFile();
  in.logo = IsRegularFile(in.logo_named) ? in.logo_named : "";
  in.printer = OpenPrinter(line.printer, line.force, line.layout, error);
  if (!in.printer) return false;
  return kind != ScreenKind::kTerminal || TerminalAvailable(error);
}

// What a run writes beside the printer, opened after every check so that
// a usage error leaves an earlier run's files as they were.
struct RunOutputs {
  EventTrace trace;
  ScreenDump dump;
  WindowDump window_dump;
  std::unique_ptr<ToneSink> sound;
};

bool OpenOutputs(const CommandLine& line, bool real_clock, RunOutputs& out, std::string& error) {
  if (line.trace && !out.trace.Open(*line.trace)) return error = "cannot write the trace file " + *line.trace, false;
  if (line.screen_dump && !out.dump.Open(*line.screen_dump))
    return error = "cannot write the screen-dump file " + *line.screen_dump, false;
  if (line.window_dump && !out.window_dump.Open(*line.window_dump))
    return error = "cannot write the window pictures into " + *line.window_dump, false;
  // A sound device plays in real time: on the virtual clock it would only
  // be held open, so it is not opened at all. A WAV file is the last output.
  std::string sound = line.sound.value_or(line.headless ? "none" : "auto");
  if (sound == "auto" && !real_clock) sound = "none";
  return OpenToneSink(sound, out.sound, error);
}

// The console and the keyboard of a run: in memory, in the terminal or in
// a window; only one of the three is made.
struct RunScreen {
  std::unique_ptr<CellConsole> in_memory;
  std::unique_ptr<HeadlessKeyboard> script;
  TerminalBackends terminal;
  WindowBackends window;
  CellConsole* console = nullptr;
  Keyboard* keyboard = nullptr;
};

// The snapshots of the screen: the cells, and in a window its picture.
void WriteSnapshots(RunOutputs& out, RunScreen& screen) {
  out.dump.Write(*screen.console);
  if (screen.window.console) out.window_dump.Write(*screen.window.console);
}

bool OpenScreen(ScreenKind kind, bool scripted, uint8_t equipment, bool real_clock, std::vector<ScriptStep> steps,
                RunOutputs& out, RunScreen& screen, std::string& error) {
  const auto snapshots = [&out, &screen] { WriteSnapshots(out, screen); };
  if (kind == ScreenKind::kHeadless) {
    screen.in_memory = std::make_unique<CellConsole>(equipment, &out.trace);
    screen.script = std::make_unique<HeadlessKeyboard>(std::move(steps), snapshots);
    screen.console = screen.in_memory.get();
    screen.keyboard = screen.script.get();
  } else if (kind == ScreenKind::kWindow) {
    if (!OpenWindowBackends(equipment, &out.trace, !real_clock, screen.window, error)) return false;
    if (scripted) screen.window.keyboard = WindowKeyScript(*screen.window.device, std::move(steps), snapshots);
    screen.console = screen.window.console.get();
    screen.keyboard = screen.window.keyboard.get();
  } else {
    if (!OpenTerminalBackends(equipment, &out.trace, screen.terminal, error)) return false;
    screen.terminal.keyboard->SetVirtualClock(!real_clock);
    screen.console = screen.terminal.console.get();
    screen.keyboard = screen.terminal.keyboard.get();
  }
  return true;
}

// What the run says once it has ended. The terminal is given back first:
// whatever follows, the printer target's own last words included, goes
// below, on the shell's screen.
int EndRun(const ProgramEnd& end, const LabelTally& labels, RunInputs& in, RunOutputs& out, RunScreen& screen,
           DosServices& dos) {
  WriteSnapshots(out, screen);
  out.trace.Exit(end.status);
  if (screen.terminal.session) screen.terminal.session->Close();
  in.printer->Finish();
  if (!end.message.empty()) Say(end.message);
  if (end.status == kLogoFileFault) Say(LogoFileAccount(in.logo_named));
  for (const std::string& said : PrinterReport(*in.printer, labels)) Say(said);
  for (const std::string& problem : dos.Problems()) Say("drive " + problem);
  for (const std::string& disk : dos.PileReport()) Say("drive " + disk);
  return end.status;
}

// One run, headless, in the terminal or in a window: only the console and
// the keyboard differ.
int Run(const CommandLine& line) {
  const ScreenKind kind = ChosenScreen(line);
  const bool scripted = kind == ScreenKind::kHeadless || (kind == ScreenKind::kWindow && line.keys);
  const bool real_clock = line.clock.value_or(line.headless ? "virtual" : "real") == "real";
  const uint8_t equipment = line.mono ? kEquipmentMonochrome : kEquipmentColour;
  std::string error;
  RunInputs in;
  RunOutputs out;
  RunScreen screen;
  if (!OpenInputs(line, kind, scripted, in, error) || !OpenOutputs(line, real_clock, out, error) ||
      !OpenScreen(kind, scripted, equipment, real_clock, std::move(in.steps), out, screen, error))
    return Fail(error);

  const uint64_t seed = line.seed.value_or(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  SystemSpeaker speaker(&out.trace, out.sound.get(), real_clock, seed);
  DosServices dos(std::move(in.drive_a.drive), std::move(in.drive_b.drive), std::make_unique<LogoDrive>(in.logo),
                  line.date.value_or(TodaysDate()), line.tail);
  if (!in.drive_a.pile.empty()) dos.GivePile(kDriveA, DiskPile(in.drive_a.pile, line.label_a));
  if (!in.drive_b.pile.empty()) dos.GivePile(kDriveB, DiskPile(in.drive_b.pile, line.label_b));
  Platform platform{*screen.console, *screen.keyboard, speaker, *in.printer, dos};
  LabelTally labels;
  const ProgramEnd end = RunProgram(platform, labels);
  return EndRun(end, labels, in, out, screen, dos);
}

int RunProgramCommand(int argc, const char* const* argv) {
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(argc, argv, line, error)) return Fail(error);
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

// The standard streams as C++ streams, for the commands that speak through
// them, made only when such a command runs. Standard error takes each
// message at once.
struct StandardStreams {
  DescriptorInput in_buffer{STDIN_FILENO};
  DescriptorOutput out_buffer{STDOUT_FILENO};
  DescriptorOutput err_buffer{STDERR_FILENO};
  std::istream in{&in_buffer};
  std::ostream out{&out_buffer};
  std::ostream err{&err_buffer};
  StandardStreams() { err.setf(std::ios::unitbuf); }
};

bool AsksForHelp(int argc, const char* const* argv) {
  for (int i = 0; i < argc; ++i)
    if (std::string_view(argv[i]) == "--help") return true;
  return false;
}

// A command of zeb's: --help anywhere shows its help; else its options are
// read and it runs on the standard streams.
template <typename Options, typename Parse, typename Command>
int RunCommand(int argc, const char* const* argv, std::string (*help)(), Parse parse, Command run) {
  if (AsksForHelp(argc, argv)) {
    Write(stdout, help());
    return 0;
  }
  Options options;
  std::string error;
  if (!parse(argc, argv, options, error)) return Fail(error);
  StandardStreams streams;
  return run(options, streams);
}

int RunBatchCommand(int argc, const char* const* argv) {
  const auto parse = [](int count, const char* const* args, BatchOptions& options, std::string& error) {
    options.logo = FindLogoFile();
    options.date = TodaysDate();
    return ParseBatchCommandLine(count, args, options, error);
  };
  return RunCommand<BatchOptions>(argc, argv, BatchHelpText, parse,
                                  [](const BatchOptions& options, StandardStreams& streams) {
                                    std::string error;
                                    const std::unique_ptr<PrinterPort> printer =
                                        OpenPrinter(options.printer, options.force, options.layout, error);
                                    if (!printer) return Fail(error);
                                    return RunBatch(options, *printer, streams.err, isatty(STDERR_FILENO));
                                  });
}

int RunCatalogCommand(int argc, const char* const* argv) {
  return RunCommand<BatchOptions>(argc, argv, CatalogHelpText, ParseCatalogCommandLine,
                                  [](const BatchOptions& options, StandardStreams& streams) {
                                    return RunCatalog(options, streams.out, streams.err, isatty(STDERR_FILENO));
                                  });
}

int RunCalibrateCommand(int argc, const char* const* argv) {
  return RunCommand<CalibrateOptions>(argc, argv, CalibrateHelpText, ParseCalibrateCommandLine,
                                      [](const CalibrateOptions& options, StandardStreams& streams) {
                                        return RunCalibrate(options, streams.in, streams.out, streams.err,
                                                            isatty(STDIN_FILENO));
                                      });
}

// `zeb sheets` and `zeb printers`: a list on standard output.
template <int (*command)(int, const char* const*, std::string&, std::string&)>
int RunListing(int argc, const char* const* argv) {
  std::string out, err;
  const int status = command(argc, argv, out, err);
  Write(stdout, out);
  Write(stderr, err);
  return status;
}

struct Command {
  std::string_view name;
  int (*run)(int argc, const char* const* argv);
};

constexpr Command kCommands[] = {
    {"batch", RunBatchCommand},
    {"sheets", RunListing<RunSheetsCommand>},
    {"printers", RunListing<RunPrintersCommand>},
    {"catalog", RunCatalogCommand},
    {"calibrate", RunCalibrateCommand},
};

}  // namespace

int main(int argc, char** argv) {
  for (const Command& command : kCommands)
    if (argc > 1 && argv[1] == command.name) return command.run(argc - 2, argv + 2);
  return RunProgramCommand(argc - 1, argv + 1);
}
