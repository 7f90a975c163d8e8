// A TeleDisk file in the normal form rewritten in advanced compression,
// with matches, for the image formats' benchmark:
//   teledisk_advanced_writer IN.td0 OUT.td0
// (no packaged tool writes advanced compression).

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/teledisk_advanced.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: teledisk_advanced_writer IN.td0 OUT.td0\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in || file.size() < 12 || file[0] != 'T' || file[1] != 'D') {
    std::fprintf(stderr, "teledisk_advanced_writer: %s is no TeleDisk file in the normal form\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> advanced = zeb::testing::TeleDiskAdvanced(file, true);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(advanced.data()), static_cast<std::streamsize>(advanced.size()));
  return out.good() ? 0 : 1;
}
