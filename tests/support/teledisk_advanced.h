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
/// places, up to the window's whole 4096 bytes back). `padded`: the
/// stream ends with two bytes of zero bits, so that libdsk, which leaves
/// the 16 bits it holds ahead unread, takes in its last code; otherwise it
/// ends with the last code's byte, as the compressor's own writer ends it
/// (libdsk then loses the end-of-tracks record, or part of it).
std::vector<uint8_t> TeleDiskAdvanced(const std::vector<uint8_t>& file, bool matches, bool padded = true);

}  // namespace zeb::testing
