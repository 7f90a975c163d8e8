// Composing a full print run of labels and writing it to a file target.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "control/startup.h"
#include "platform/console/cell_console.h"
#include "platform/console/headless/headless_keyboard.h"
#include "platform/drives/dos_services.h"
#include "platform/printer/printer_targets.h"
#include "platform/sound/system_speaker.h"
#include "printing/label_recipes.h"
#include "printing/printer_output.h"
#include "state/program_state.h"

namespace {

using namespace zeb;

constexpr int kLabelsInARun = 99;

struct Machine {
  explicit Machine(PrinterPort& printer)
      : console(kEquipmentColour, nullptr),
        keyboard({}, [] {}),
        speaker(nullptr, nullptr, false, 1),
        dos(nullptr, nullptr, std::make_unique<LogoDrive>(""), DosDate{1994, 3, 7}, ""),
        platform{console, keyboard, speaker, printer, dos},
        s(platform) {
    StartupInitialisation(s);
  }
  CellConsole console;
  HeadlessKeyboard keyboard;
  SystemSpeaker speaker;
  DosServices dos;
  Platform platform;
  ProgramState s;
};

// A label as full as a stock allows: every logo, notes and file line used.
void FillJob(ProgramState& s, int stock, int kind) {
  for (int i = 1; i <= 18; ++i) s.LogoLine[i] = std::string(42, static_cast<char>(0xDB));
  for (int i = 1; i <= 9; ++i) s.NoteLine[i] = "Notes line " + std::to_string(i);
  for (int i = 1; i <= 23; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "FILE%04d.TXT \xB3 FILE%04d.TXT \xB3 FILE%04d.TXT", 3 * i, 3 * i + 1,
                  3 * i + 2);
    s.FileLine[i] = line;
  }
  s.Title = "BENCHMARK DISK      *";
  s.LibraryCode = "BENCH1";
  s.FileCount = 69;
  s.DirCount = 4;
  s.TotalBytes = 1457664;
  s.FreeBytes = 123456;
  s.LabelStock = stock;
  s.ContentKind = kind;
  SelectLayout(s);
}

// 99 labels of one stock and kind into a file: printer target, port writes
// and recipe together, the file emptied before each run.
void BM_NinetyNineLabelsToAFile(benchmark::State& state) {
  const int stock = static_cast<int>(state.range(0));
  const int kind = static_cast<int>(state.range(1));
  const std::string path =
      std::filesystem::temp_directory_path() / ("zeb-bench-" + std::to_string(getpid()) + ".prn");
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);
    FilePrinter printer(path);
    Machine machine(printer);
    FillJob(machine.s, stock, kind);
    state.ResumeTiming();
    for (int label = 0; label < kLabelsInARun; ++label) {
      if (stock == 1) {
        PrintFlatLabel(machine.s);
      } else {
        PrintWraparoundLabel(machine.s);
      }
    }
    printer.Finish();
    state.PauseTiming();
    bytes = std::filesystem::file_size(path);
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  state.counters["bytes_per_run"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NinetyNineLabelsToAFile)
    ->Args({4, 1})  // 3 in. wraparound, logo, notes and files
    ->Args({3, 5})  // 2 7/8 wraparound, only files: the most file lines
    ->Args({1, 4})  // flat label
    ->Unit(benchmark::kMillisecond);

}  // namespace
