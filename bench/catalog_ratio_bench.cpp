// zeb catalog and zeb batch over boxes of 1.44 MB images, beside what
// bounds them, in one run that prints each ratio against its goal:
//  - `zeb catalog --jobs=1` against SHA-256 on one core (`openssl dgst`,
//    the same library) of every byte it hashes: the images and the files;
//  - `zeb catalog` with its default pool against `sha256sum` run on every
//    processor (`xargs -P`) over the same images;
//  - the default pool against --jobs=1, in wall time and in processor time,
//    for light disks (36 files) and heavy ones (751 files, about 1 MB);
//  - the peak memory of a catalogue of 5,000 heavy disks.
//   zeb_catalog_bench [DISKS] [RUNS]

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using zeb::bench::Outcome;
using zeb::bench::RunProgram;

void Shell(const std::string& command) {
  if (std::system(("export MTOOLS_SKIP_CHECK=1 PATH=$PATH:/sbin:/usr/sbin; " + command).c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

// files of sizes from low to high bytes, of random bytes, in folders of
// per_folder files (the first folder the root).
uintmax_t FillTree(const fs::path& top, int files, int per_folder, int low, int high) {
  std::mt19937 random(files);
  uintmax_t bytes = 0;
  for (int i = 0; i < files; ++i) {
    const fs::path folder = i < per_folder ? top : top / ("DIR" + std::to_string(i / per_folder));
    fs::create_directories(folder);
    std::string contents(low + random() % (high - low + 1), 0);
    for (char& c : contents) c = static_cast<char>(random());
    std::ofstream(folder / ("FILE" + std::to_string(i) + ".DAT"), std::ios::binary) << contents;
    bytes += contents.size();
  }
  return bytes;
}

// count copies of a 1.44 MB image of the tree, each with its own serial
// number, so that no two are the same file.
std::vector<std::string> MakeImages(const fs::path& dir, const std::string& name, const fs::path& tree,
                                    int count) {
  const std::string image = (dir / (name + ".img")).string();
  Shell("mkfs.fat -C -n BENCH '" + image + "' 1440 >/dev/null && cd '" + tree.string() + "' && mcopy -s -i '" +
        image + "' * ::/");
  std::vector<std::string> images;
  for (int i = 0; i < count; ++i) {
    const std::string copy = (dir / (name + std::to_string(i) + ".img")).string();
    fs::copy_file(image, copy);
    std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(39);
    file.write(reinterpret_cast<const char*>(&i), sizeof i);
    images.push_back(copy);
  }
  return images;
}

Outcome Run(const Args& args) {
  const Outcome o = RunProgram(args);
  if (o.status != 0) throw std::runtime_error(args[0] + " " + args[1] + " failed");
  return o;
}

Outcome Median(std::vector<Outcome> outcomes) {
  std::sort(outcomes.begin(), outcomes.end(),
            [](const Outcome& a, const Outcome& b) { return a.seconds < b.seconds; });
  return outcomes[outcomes.size() / 2];
}

// The median runs of two commands run in turn, runs times each after one
// to warm the caches, so that both meet the machine as it is (the load of
// other work on it) alike.
std::pair<Outcome, Outcome> Compare(const Args& ours, const Args& reference, int runs) {
  std::vector<Outcome> a, b;
  for (int i = 0; i <= runs; ++i) {
    const Outcome x = Run(ours), y = Run(reference);
    if (i == 0) continue;
    a.push_back(x);
    b.push_back(y);
  }
  return {Median(a), Median(b)};
}

void Row(const std::string& what, double ours, double theirs, const char* unit, double goal) {
  const double ratio = ours / theirs;
  std::printf("%-58s %9.3f %s %9.3f %s %6.2f   goal <= %.2f %s\n", what.c_str(), ours, unit, theirs, unit,
              ratio, goal, ratio <= goal ? "met" : "MISSED");
}

Args With(Args args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const int disks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const fs::path dir = fs::temp_directory_path() / ("zeb-catalog-bench-" + std::to_string(getpid()));
  try {
    fs::create_directories(dir);
    const uintmax_t heavy_bytes = FillTree(dir / "heavy", 751, 19, 600, 2000);
    FillTree(dir / "light", 36, 12, 500, 6000);
    const std::vector<std::string> heavy = MakeImages(dir, "heavy", dir / "heavy", disks);
    const std::vector<std::string> light = MakeImages(dir, "light", dir / "light", disks);
    const std::string catalog = "--catalog=" + (dir / "c.csv").string();
    const Args zeb_catalog = {ZEB_BINARY, "catalog", "--force", catalog};
    const std::string logo = std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT";
    const Args zeb_batch = {ZEB_BINARY, "batch", "--force", "--logo=" + logo, "--stock=4", "--kind=1",
                            "--printer=file:/dev/null", catalog};
    std::printf("%d disks a box; %ld processors; the median of %d runs\n", disks, cores, runs);
    std::printf("%-58s %11s %11s %6s\n", "", "zeb", "reference", "ratio");

    // Every byte zeb hashes: each image whole, and each file's contents.
    const std::string contents = (dir / "contents.bin").string();
    {
      std::ofstream all(contents, std::ios::binary);
      for (const auto& entry : fs::recursive_directory_iterator(dir / "heavy")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int i = 0; i < disks; ++i) all << bytes;
      }
    }
    if (fs::file_size(contents) != heavy_bytes * disks) throw std::runtime_error("the contents file is short");
    const auto [one, sha] =
        Compare(With(zeb_catalog, With({"--jobs=1"}, heavy)), With({"openssl", "dgst", "-sha256"}, With(heavy, {contents})), runs);
    Row("catalog --jobs=1, heavy / one-core SHA-256 of its bytes", one.seconds, sha.seconds, "s", 1.5);

    const std::string list = (dir / "list.txt").string();
    {
      std::ofstream out(list);
      for (const std::string& image : heavy) out << image << "\n";
    }
    const auto [pooled, parallel] = Compare(
        With(zeb_catalog, heavy), {"xargs", "-a", list, "-P", std::to_string(cores), "-n", "16", "sha256sum"}, runs);
    Row("catalog, heavy / sha256sum on every processor (xargs -P)", pooled.seconds, parallel.seconds, "s", 1.5);

    for (const auto& [name, images, wall_goal] :
         {std::tuple{"light", &light, 0.5}, std::tuple{"heavy", &heavy, 0.35}}) {
      for (const auto& [command, args] : {std::pair{"catalog", zeb_catalog}, std::pair{"batch", zeb_batch}}) {
        const auto [pool, serial] = Compare(With(args, *images), With(args, With({"--jobs=1"}, *images)), runs);
        const std::string what = std::string(command) + ", " + name + ": default / --jobs=1";
        Row(what + ", wall", pool.seconds, serial.seconds, "s", wall_goal);
        Row(what + ", processor", pool.cpu_seconds, serial.cpu_seconds, "s", 1.3);
      }
    }

    // 5,000 disks: the heavy box given again and again.
    std::vector<std::string> many;
    while (many.size() < 5000) many.insert(many.end(), heavy.begin(), heavy.end());
    many.resize(5000);
    const Outcome big = Run(With(zeb_catalog, many));
    std::printf("%-58s %9.1f MB %9s    %6s   goal < 100 MB %s (%.2f s)\n", "catalog of 5,000 heavy disks, peak memory",
                big.peak_kb / 1024.0, "", "", big.peak_kb < 100 * 1024 ? "met" : "MISSED", big.seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zeb_catalog_bench: %s\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
