#pragma once
// TeleDisk files in advanced compression, for tests: no packaged tool
// writes them (libdsk only reads them). Each one made is held to libdsk's
// reading of it, which is what proves this writer right.

#include <cstdint>
#include <vector>

namespace zeb::testing {

/// A TeleDisk file in the normal form ("TD") in advanced compression: its
/// header made "td" with its CRC taken again, the rest as one LZSS stream
/// coded with the adaptive Huffman tree. `matches` false: every byte a
/// literal; true: repeated strings as matches (the longest of a few earlier
/// places, up to the window's whole 4096 bytes back). The stream ends with
/// two bytes of zero bits, so that the reader takes in its last code.
std::vector<uint8_t> TeleDiskAdvanced(const std::vector<uint8_t>& file, bool matches);

}  // namespace zeb::testing
