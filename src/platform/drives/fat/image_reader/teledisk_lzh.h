#pragma once
// TeleDisk's advanced compression ("td"): everything after the file's
// header is one stream of LZSS (a 4096-byte window, matches of 3-60 bytes)
// whose literals and match lengths are coded by an adaptive Huffman tree,
// and whose match positions by a fixed code. Expanded here exactly as
// libdsk expands it, down to how it ends: at the first code the stream's
// bytes cannot finish, the 16 bits held ahead of it left unread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeb::teledisk::lzh {

/// Codes 0-255 are literal bytes; code 256 + k is a match of 3 + k bytes.
inline constexpr int kCodes = 256 - 2 + 60;
inline constexpr int kNodes = 2 * kCodes - 1;
inline constexpr int kRoot = kNodes - 1;
inline constexpr size_t kWindow = 4096;
/// The window's bytes before the first: spaces up to the place the
/// first byte goes (4096 - 60), zeros from there.
inline constexpr size_t kFirstPlace = kWindow - 60;
inline constexpr int kShortestMatch = 3;
inline constexpr int kLongestMatch = 60;

/// The adaptive Huffman tree both sides keep alike: node n's children are
/// child[n] (bit 0) and child[n] + 1 (bit 1); a child of kNodes or more
/// is a leaf, kNodes + c that of code c.
class Tree {
 public:
  Tree();
  /// Counts one more use of `code`, reordering the tree.
  void Count(int code);
  std::array<int16_t, kNodes> child{};
  std::array<int16_t, kNodes + kCodes> parent{};

 private:
  void Rebuild();
  std::array<uint16_t, kNodes + 1> frequency_{};
};

/// The code of a match position's upper 6 bits (0-63): `bits` long, the
/// first of them highest; the position's lower 6 bits follow as they are.
struct PositionCode {
  uint8_t value, bits;
};
PositionCode UpperPositionCode(uint32_t upper);

/// Expands `stream` onto the end of `out`. False when `out` would grow
/// past `limit` bytes.
bool Expand(std::span<const uint8_t> stream, size_t limit, std::vector<uint8_t>& out);

}  // namespace zeb::teledisk::lzh
