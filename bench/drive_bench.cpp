// The drive backends under the directory walk's load: every directory
// entered by its path and searched, as the scan does, on a FAT image and on
// a host folder, with a mount of the image (or a fresh drive) each time.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/drive.h"
#include "platform/drives/dos_services.h"

namespace {

namespace fs = std::filesystem;
using namespace zeb;

void Shell(const std::string& command) {
  if (std::system(("export MTOOLS_SKIP_CHECK=1 PATH=$PATH:/sbin:/usr/sbin; " + command).c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

// A folder of `dirs` subdirectories holding `files` small files each, and
// the same tree on a FAT16 disk.
struct Tree {
  fs::path folder, image;
};

Tree MakeTree(const std::string& name, int dirs, int files) {
  Tree t;
  const fs::path top = fs::temp_directory_path() / ("zeb-drive-bench-" + std::to_string(getpid())) / name;
  fs::remove_all(top);
  t.folder = top / "tree";
  for (int d = 1; d <= dirs; ++d) {
    char name[16];
    std::snprintf(name, sizeof name, "D%d", d);
    const fs::path dir = t.folder / name;
    fs::create_directories(dir);
    for (int f = 1; f <= files; ++f) {
      std::snprintf(name, sizeof name, "F%d.TXT", f);
      std::ofstream(dir / name) << "text\r\n";
    }
  }
  t.image = top / "tree.img";
  Shell("mkfs.fat -C -F 16 -r 4096 '" + t.image.string() + "' 32768 >/dev/null");
  Shell("cd '" + t.folder.string() + "' && mcopy -s -i '" + t.image.string() + "' * ::/");
  return t;
}

// What the scan asks of DOS: files and subdirectories of each directory,
// each subdirectory entered by its absolute path.
int Walk(Dos& dos, const std::string& dir) {
  FindRecord record;
  int count = 0;
  std::vector<std::string> subdirs;
  for (bool found = dos.FindFirst("*.*", 0, record); found; found = dos.FindNext(record)) ++count;
  for (bool found = dos.FindFirst("*.*", kAttrDirectory, record); found; found = dos.FindNext(record))
    if (record.attributes == kAttrDirectory && record.name[0] != '.') subdirs.push_back(record.name);
  for (const std::string& name : subdirs) {
    if (dos.ChangeDirectory(dir + "\\" + name)) count += 1 + Walk(dos, dir + "\\" + name);
  }
  return count;
}

void WalkDrive(benchmark::State& state, const std::string& path, int expected) {
  for (auto _ : state) {
    std::string error;
    DosServices dos(OpenDrive(path, nullptr, error), nullptr, nullptr, {}, "");
    dos.SelectDrive(kDriveA);
    if (Walk(dos, "") != expected) state.SkipWithError("the walk found something else");
  }
}

const Tree& Wide() {
  static const Tree tree = MakeTree("wide", 1000, 0);
  return tree;
}
const Tree& Scan() {
  static const Tree tree = MakeTree("scan", 40, 18);
  return tree;
}

void FatImageWide(benchmark::State& state) { WalkDrive(state, Wide().image, 1000); }
void HostFolderWide(benchmark::State& state) { WalkDrive(state, Wide().folder, 1000); }
void FatImage40Dirs(benchmark::State& state) { WalkDrive(state, Scan().image, 40 + 40 * 18); }
void HostFolder40Dirs(benchmark::State& state) { WalkDrive(state, Scan().folder, 40 + 40 * 18); }
BENCHMARK(FatImageWide)->Unit(benchmark::kMillisecond);
BENCHMARK(HostFolderWide)->Unit(benchmark::kMillisecond);
BENCHMARK(FatImage40Dirs)->Unit(benchmark::kMillisecond);
BENCHMARK(HostFolder40Dirs)->Unit(benchmark::kMillisecond);

}  // namespace
