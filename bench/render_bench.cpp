// Rendering 99 labels to PDF: zeb-render as a whole process on a printer
// file, and the pdf: printer target, which writes the whole PDF again after
// every label so that the file is always complete.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/printer/printer_targets.h"
#include "support/label_streams.h"

namespace {

std::string Run99Labels() {
  zeb::testing::LabelJob job;
  job.stock = 4;
  job.kind = 1;
  return zeb::testing::ComposeRun(job, 99).bytes;
}

std::string Folder() {
  const auto folder = std::filesystem::temp_directory_path() / ("zeb-render-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder.string();
}

void ZebRender99LabelsProcess(benchmark::State& state) {
  const std::string folder = Folder();
  std::ofstream(folder + "/run.prn", std::ios::binary) << Run99Labels();
  const std::string command = "'" ZEB_RENDER_BINARY "' --force -o '" + folder + "/run.pdf' '" + folder + "/run.prn'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("zeb-render failed");
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder + "/run.pdf"));
  std::filesystem::remove_all(folder);
}
BENCHMARK(ZebRender99LabelsProcess)->Unit(benchmark::kMillisecond);

void PdfTarget99Labels(benchmark::State& state) {
  const std::string folder = Folder();
  const std::string bytes = Run99Labels();
  for (auto _ : state) {
    std::filesystem::remove(folder + "/labels.pdf");
    std::string error;
    auto printer = zeb::OpenPrinterTarget("pdf:" + folder + "/labels.pdf", error);
    for (const char c : bytes) printer->Send(static_cast<uint8_t>(c));
    printer->Finish();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(PdfTarget99Labels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
