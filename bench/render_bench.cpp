// Drawing a run of labels into a PDF, two ways: the pdf: printer target,
// which keeps the file a complete PDF after every label, against printing
// to a file: target and drawing that file once with zeb-render (a whole
// process). For 1, 10, 50 and 99 labels, one a page and on a sheet.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/printer/printer_targets.h"
#include "support/label_streams.h"

namespace {

std::string Labels(int count) {
  zeb::testing::LabelJob job;
  job.stock = 4;
  job.kind = 1;
  return zeb::testing::ComposeRun(job, count).bytes;
}

std::string Folder() {
  const auto folder =
      std::filesystem::temp_directory_path() / ("zeb-render-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder.string();
}

void Print(const std::string& target, const std::string& bytes, const zeb::RenderedLayout& layout = {}) {
  // The target's last words (the scale it used) are not for the benchmark's output.
  std::ostringstream said;
  std::streambuf* err = std::cerr.rdbuf(said.rdbuf());
  std::string error;
  auto printer = zeb::OpenPrinterTarget(target, error, true, layout);
  for (const char c : bytes) printer->Send(static_cast<uint8_t>(c));
  printer->Finish();
  std::cerr.rdbuf(err);
}

const char* SheetOf(const benchmark::State& state) { return state.range(1) ? "avery-5196" : ""; }

void PdfTarget(benchmark::State& state) {
  const std::string folder = Folder();
  const std::string bytes = Labels(static_cast<int>(state.range(0)));
  zeb::RenderedLayout layout;
  layout.sheet = SheetOf(state);
  for (auto _ : state) {
    std::filesystem::remove(folder + "/labels.pdf");
    Print("pdf:" + folder + "/labels.pdf", bytes, layout);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder + "/labels.pdf"));
  std::filesystem::remove_all(folder);
}

void FileTargetAndZebRender(benchmark::State& state) {
  const std::string folder = Folder();
  const std::string bytes = Labels(static_cast<int>(state.range(0)));
  const std::string sheet = SheetOf(state);
  const std::string command = "'" ZEB_RENDER_BINARY "' --force " +
                              (sheet.empty() ? "" : "--sheet=" + sheet + " ") + "-o '" + folder +
                              "/run.pdf' '" + folder + "/run.prn' 2>/dev/null";
  for (auto _ : state) {
    std::filesystem::remove(folder + "/run.prn");
    Print("file:" + folder + "/run.prn", bytes);
    if (std::system(command.c_str()) != 0) state.SkipWithError("zeb-render failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder + "/run.pdf"));
  std::filesystem::remove_all(folder);
}

void Counts(benchmark::internal::Benchmark* b) {
  b->ArgNames({"labels", "sheet"});
  for (const int sheet : {0, 1})
    for (const int labels : {1, 10, 50, 99}) b->Args({labels, sheet});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(PdfTarget)->Apply(Counts);
BENCHMARK(FileTargetAndZebRender)->Apply(Counts);

}  // namespace

BENCHMARK_MAIN();
