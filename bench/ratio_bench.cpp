// ZEB beside the tools a user would compare it with, as whole processes,
// in one run: start-up against `mdir --version` and a hello world linked
// like zeb; a whole headless label job on a 1.44 MB image of 750 files
// against `mdir -/` of it, and its peak memory; the same job on the tree as
// a folder, and a scan of a folder of 20,000 long names, against `ls -lR`
// of the same folders; the same job on an image of 10 files against
// `mdir -/`; what a label drawn into a PDF (the fixed cost of a run) and into
// PNGs costs beyond printing it to a file; and the bytes zeb sends a
// terminal for its first screen and for a key typed in the title editor.
//   zeb_ratio_bench [RUNS]

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_tree.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

using Args = std::vector<std::string>;

void Shell(const std::string& command) {
  if (std::system(("export MTOOLS_SKIP_CHECK=1 PATH=$PATH:/sbin:/usr/sbin; " + command).c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

using zeb::bench::Outcome;
using zeb::bench::RunProgram;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The two commands in turn, `runs` times each after ten warm-up runs, so
// that both meet the same machine and the same caches; their median times. Fails on a status other
// than the one expected of zeb.
std::pair<double, double> Compare(const Args& zeb, int zeb_status, const Args& reference, int runs,
                                  long* peak_kb = nullptr) {
  constexpr int kWarmUp = 10;
  std::vector<double> a, b;
  for (int i = 0; i < kWarmUp + runs; ++i) {
    const Outcome ours = RunProgram(zeb), theirs = RunProgram(reference);
    if (ours.status != zeb_status)
      throw std::runtime_error(zeb[0] + " " + zeb[1] + " ended with " + std::to_string(ours.status));
    if (theirs.status != 0) throw std::runtime_error(reference[0] + " failed");
    if (peak_kb) *peak_kb = std::max(*peak_kb, ours.peak_kb);
    if (i < kWarmUp) continue;
    a.push_back(ours.seconds);
    b.push_back(theirs.seconds);
  }
  return {Median(a), Median(b)};
}

void Row(const char* what, double ours, double theirs, const char* goal) {
  std::printf("%-52s %9.2f ms %9.2f ms %7.2f   %s\n", what, ours * 1e3, theirs * 1e3, ours / theirs, goal);
}

// What the first command costs more than the second, for each of `count`
// labels: the ratio column holds the difference (ms).
void CostRow(const char* what, double ours, double theirs, int count, const char* goal) {
  std::printf("%-52s %9.2f ms %9.2f ms %7.2f   %s\n", what, ours * 1e3, theirs * 1e3,
              (ours - theirs) * 1e3 / count, goal);
}

// The bytes zeb writes to a terminal until it has been quiet for a while.
std::string ReadUntilQuiet(int fd) {
  std::string bytes;
  char buffer[4096];
  pollfd in{fd, POLLIN, 0};
  while (poll(&in, 1, 400) > 0) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes;
}

// zeb in a pseudo-terminal of 80 x 25 that says it is an xterm: the bytes
// of its first screen (the terminal taken over and drawn), and those that
// follow one key typed in the title editor.
std::pair<size_t, size_t> TerminalBytes(const std::string& zeb, const Args& args) {
  winsize size{25, 80, 0, 0};
  int fd = -1;
  const pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("no pseudo-terminal");
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    std::vector<char*> argv{const_cast<char*>(zeb.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(zeb.c_str(), argv.data());
    _exit(127);
  }
  const std::string first = ReadUntilQuiet(fd);
  // The stock menu's End and Enter, the drive menu's Enter, Only Files in
  // the kind menu: the title editor.
  for (const char* key : {"\x1b[F", "\r", "\r", "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", "\r"}) {
    [[maybe_unused]] const ssize_t n = write(fd, key, std::string(key).size());
    ReadUntilQuiet(fd);
  }
  [[maybe_unused]] const ssize_t n = write(fd, "X", 1);
  const std::string typed = ReadUntilQuiet(fd);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(fd);
  return {first.size(), typed.size()};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const fs::path dir = fs::temp_directory_path() / ("zeb-ratio-bench-" + std::to_string(getpid()));
  try {
    fs::create_directories(dir / "tree");
    zeb::bench::FillTree(dir / "tree");
    const std::string image = (dir / "scan.img").string(), tree = (dir / "tree").string();
    Shell("mkfs.fat -C -n BENCH '" + image + "' 1440 >/dev/null");
    Shell("cd '" + tree + "' && mcopy -s -i '" + image + "' * ::/");
    const std::string small = (dir / "small.img").string();
    Shell("mkfs.fat -C -n SMALL '" + small + "' 1440 >/dev/null");
    Shell("cd '" + tree + "' && mcopy -i '" + small + "' ROOT1.TXT ROOT2.TXT ROOT3.TXT ROOT4.TXT ROOT5.TXT " +
          "ROOT6.TXT ROOT7.TXT ROOT8.TXT ROOT9.TXT ROOT10.TXT ::/");
    const fs::path long_names = dir / "long";
    fs::create_directories(long_names);
    for (int i = 0; i < 20000; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "a long file name %05d.text", i);
      std::ofstream(long_names / name) << "x";
    }
    // Stock 4, drive A:, only files; the title kept, no library code; one
    // label, not for the master; no more labels, no other disk: the closing.
    const std::string job = (dir / "job.txt").string(), scan = (dir / "scan.txt").string();
    std::ofstream(job) << "<End><Enter><Enter><Down><Down><Down><Down><Enter><Enter><Enter>n1<Enter>nxnnx";
    std::ofstream(scan) << "<Enter><Enter>";  // to the kind menu after the scan: keys run out
    const std::string logo = std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT";
    const auto zeb_job = [&](const std::string& keys, const std::string& drive) {
      return Args{
          ZEB_BINARY,      "--headless", "--keys=" + keys, "--drive-a=" + drive, "--printer=file:/dev/null",
          "--logo=" + logo};
    };
    setenv("MTOOLS_SKIP_CHECK", "1", 1);

    std::printf("%-52s %12s %12s %7s   %s\n", "", "zeb", "reference", "ratio", "goal");
    auto [a, b] = Compare({ZEB_BINARY, "--version"}, 0, {"mdir", "--version"}, runs);
    Row("zeb --version / mdir --version", a, b, "ratio under 1.15");
    std::tie(a, b) = Compare({ZEB_BINARY, "--version"}, 0, {ZEB_HELLO_BINARY}, runs);
    Row("zeb --version / hello world linked like zeb", a, b, "");
    long peak_kb = 0;
    std::tie(a, b) = Compare(zeb_job(job, image), 0, {"mdir", "-/", "-i", image, "::"}, runs, &peak_kb);
    Row("whole job, 750-file image / mdir -/", a, b, "ratio under 1.0");
    std::printf("%-52s %9.2f MB %35s\n", "peak memory of that job", peak_kb / 1024.0, "under 5 MB");
    std::tie(a, b) = Compare(zeb_job(job, small), 0, {"mdir", "-/", "-i", small, "::"}, runs);
    Row("whole job, 10-file image / mdir -/", a, b, "ratio under 1.2");
    std::tie(a, b) = Compare(zeb_job(job, tree), 0, {"ls", "-lR", tree}, runs);
    Row("whole job, 750-file folder / ls -lR", a, b, "ratio under 1.5");
    std::tie(a, b) = Compare(zeb_job(scan, long_names.string()), 3, {"ls", "-lR", long_names.string()},
                             std::max(1, runs / 10));
    Row("scan of 20,000 long names / ls -lR", a, b, "zeb under 500 ms");
    // Drawing: a batch label into a PDF and ten into PNGs at 300 dpi, beside
    // the same labels printed to a file.
    const auto batch = [&](const std::string& printer, int copies) {
      return Args{ZEB_BINARY, "batch", "--logo=" + logo, "--stock=4", "--kind=1", "--force",
                  "--copies=" + std::to_string(copies), "--printer=" + printer, small};
    };
    std::tie(a, b) = Compare(batch("pdf:" + (dir / "one.pdf").string(), 1), 0, batch("file:/dev/null", 1), runs);
    CostRow("pdf: fixed cost, 1 label / file: (ms)", a, b, 1, "under 2 ms");
    const std::string pngs = (dir / "label.png").string();
    std::tie(a, b) = Compare(batch("png:" + pngs, 10), 0, batch("file:/dev/null", 10), std::max(1, runs / 5));
    CostRow("png: a label at 300 dpi, 10 labels / file: (ms)", a, b, 10, "under 8 ms");
    const auto [first, key] = TerminalBytes(
        ZEB_BINARY, {"--sound=none", "--drive-a=" + tree, "--printer=file:/dev/null", "--logo=" + logo});
    std::printf("%-52s %9zu B  %34s\n", "first screen on an xterm-256color terminal", first, "under 3,000 B");
    std::printf("%-52s %9zu B  %34s\n", "a key typed in the title editor", key, "under 40 B");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zeb_ratio_bench: %s\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
