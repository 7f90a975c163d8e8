#pragma once
// The tree of files the benchmarks put on a 1.44 MB image or a folder.

#include <filesystem>
#include <fstream>
#include <string>

namespace zeb::bench {

/// Root: 30 files; ten directories D01..D10 with three subdirectories each:
/// 40 directories of 18 files, 750 files in all, each a few hundred bytes.
inline void FillTree(const std::filesystem::path& top) {
  const auto write = [](const std::filesystem::path& file, int n) {
    std::ofstream(file) << std::string(100 + (n * 37) % 400, static_cast<char>('a' + n % 26)) << "\r\n";
  };
  int n = 0;
  for (int i = 1; i <= 30; ++i) write(top / ("ROOT" + std::to_string(i) + ".TXT"), ++n);
  for (int d = 1; d <= 10; ++d) {
    const std::filesystem::path dir = top / ((d < 10 ? "D0" : "D") + std::to_string(d));
    for (const std::filesystem::path& sub : {dir, dir / "S1", dir / "S2", dir / "S3"}) {
      std::filesystem::create_directories(sub);
      for (int f = 1; f <= 18; ++f) {
        ++n;
        write(sub / ("F" + std::to_string(f) + "_" + std::to_string(n % 97) + ".DAT"), n);
      }
    }
  }
}

}  // namespace zeb::bench
