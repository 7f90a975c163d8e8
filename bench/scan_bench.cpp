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

// Root: 30 files; ten directories D01..D10 with three subdirectories each:
// 40 directories of 18 files, 750 files in all, each a few hundred bytes.
void FillTree(const fs::path& top) {
  const auto write = [](const fs::path& file, int n) {
    std::ofstream(file) << std::string(100 + (n * 37) % 400, static_cast<char>('a' + n % 26)) << "\r\n";
  };
  int n = 0;
  for (int i = 1; i <= 30; ++i) write(top / ("ROOT" + std::to_string(i) + ".TXT"), ++n);
  for (int d = 1; d <= 10; ++d) {
    const fs::path dir = top / ((d < 10 ? "D0" : "D") + std::to_string(d));
    std::vector<fs::path> dirs = {dir, dir / "S1", dir / "S2", dir / "S3"};
    for (const fs::path& sub : dirs) {
      fs::create_directories(sub);
      for (int f = 1; f <= 18; ++f) {
        ++n;
        char name[16];
        std::snprintf(name, sizeof name, "F%d_%d.DAT", f, n % 97);
        write(sub / name, n);
      }
    }
  }
}

const Workplace& Place() {
  static const Workplace place = [] {
    Workplace p;
    p.dir = fs::temp_directory_path() / ("zeb-bench-" + std::to_string(getpid()));
    fs::remove_all(p.dir);
    fs::create_directories(p.dir / "tree");
    FillTree(p.dir / "tree");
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
