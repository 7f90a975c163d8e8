// The disk scan as a whole process: zeb run headless over a 1.44 MB image
// holding 750 files in 40 directories, up to the content-kind menu that
// follows the scan; beside it a recursive listing of the same image by
// mdir. Both include starting the process; ZebStartOnly is that start alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_tree.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

struct Workplace {
  fs::path dir;
  fs::path image;
  fs::path keys;
};

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

const Workplace& Place() {
  static const Workplace place = [] {
    Workplace p;
    p.dir = fs::temp_directory_path() / ("zeb-bench-" + std::to_string(getpid()));
    fs::remove_all(p.dir);
    fs::create_directories(p.dir / "tree");
    zeb::bench::FillTree(p.dir / "tree");
    p.image = p.dir / "scan.img";
    Shell("mkfs.fat -C -n BENCH '" + p.image.string() + "' 1440 >/dev/null");
    Shell("cd '" + (p.dir / "tree").string() + "' && MTOOLS_SKIP_CHECK=1 mcopy -s -i '" + p.image.string() +
          "' * ::/");
    p.keys = p.dir / "keys.txt";
    std::ofstream(p.keys) << "<Enter><Enter>";  // the first stock, drive A:, then the scan
    return p;
  }();
  return place;
}

// Runs a program to its end with its output thrown away; its exit status.
int Run(const std::vector<std::string>& args) { return zeb::bench::RunProgram(args).status; }

std::vector<std::string> ZebScanArgs(const Workplace& p) {
  return {ZEB_BINARY,
          "--headless",
          "--keys=" + p.keys.string(),
          "--drive-a=" + p.image.string(),
          "--printer=file:/dev/null",
          "--logo=" + std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT"};
}

// True when a run shows the totals of the whole image, so that what is timed
// is the scan and not a menu that waited for other keys.
bool ScanShowsAllFiles(const Workplace& p) {
  std::vector<std::string> args = ZebScanArgs(p);
  const fs::path dump = p.dir / "dump.txt";
  args.push_back("--screen-dump=" + dump.string());
  if (Run(args) != 3) return false;
  std::ifstream in(dump);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find("  750 File(s) Found") != std::string::npos &&
         text.find(" 40 Directories Found") != std::string::npos;
}

void ZebScan(benchmark::State& state) {
  const Workplace& p = Place();
  if (!ScanShowsAllFiles(p)) {
    state.SkipWithError("the scan did not show 750 files in 40 directories");
    return;
  }
  const std::vector<std::string> args = ZebScanArgs(p);
  for (auto _ : state) {
    // Status 3: the key script ran out at the content-kind menu, after the scan.
    if (Run(args) != 3) state.SkipWithError("zeb did not reach the menu after the scan");
  }
}
BENCHMARK(ZebScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under ZebScan: starting the zeb process (and its shared
// libraries) and ending it at once.
void ZebStartOnly(benchmark::State& state) {
  const std::vector<std::string> args = {ZEB_BINARY, "--version"};
  for (auto _ : state) {
    if (Run(args) != 0) state.SkipWithError("zeb --version failed");
  }
}
BENCHMARK(ZebStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void MdirRecursive(benchmark::State& state) {
  const Workplace& p = Place();
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  const std::vector<std::string> args = {"mdir", "-/", "-i", p.image.string(), "::"};
  for (auto _ : state) {
    if (Run(args) != 0) state.SkipWithError("mdir failed");
  }
}
BENCHMARK(MdirRecursive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Place().dir);
  return 0;
}
