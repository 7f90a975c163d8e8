/*
 * Packs the body of a TeleDisk file into one compressed bit stream behind a changed header.
 * TeleDiskAdvanced walks the bytes and asks Places for an earlier copy of what comes next;
 * literals and match lengths go through PutCode, distances through PutPosition, and both end in
 * the BitWriter. The tree adapts with each code, so codes must be written and counted in the order
 * a decoder meets them.
 */
#include "support/teledisk_advanced.h"

#include <algorithm>
#include <cstddef>

#include "platform/drives/fat/image_reader/teledisk_image.h"
#include "platform/drives/fat/image_reader/teledisk_lzh.h"

namespace zeb::testing {

namespace {

namespace lzh = teledisk::lzh;

// Collects bits, the highest first, and stores a byte only when it is full; Flush fills the last
// one with zero bits. Put(5, 3) and then Flush give 10100000, or 0xA0.
class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int bit = bits - 1; bit >= 0; --bit) {
      held_ = static_cast<uint8_t>(held_ << 1 | (value >> bit & 1));
      if (++count_ == 8) bytes.push_back(held_), held_ = 0, count_ = 0;
    }
  }
  void Flush() {
    if (count_ > 0) Put(0, 8 - count_);
  }
  std::vector<uint8_t> bytes;

 private:
  uint8_t held_ = 0;
  int count_ = 0;
};

// The code's path from the root, then one more use counted.
void PutCode(lzh::Tree& tree, int code, BitWriter& out) {
  // The walk goes from leaf to root, so the bits are gathered here and written in reverse. Each
  // bit is the node's offset from its parent's first child.
  std::vector<int> path;
  for (int node = tree.parent[code + lzh::kNodes]; node != lzh::kRoot; node = tree.parent[node])
    path.push_back(node - tree.child[tree.parent[node]]);
  for (auto bit = path.rbegin(); bit != path.rend(); ++bit) out.Put(static_cast<uint32_t>(*bit), 1);
  // Counting may reshape the tree, so it follows the writing: a decoder can count a code only
  // after reading it with the old tree.
  tree.Count(code);
}

// A match `distance` bytes back (1-4096): its position code.
void PutPosition(size_t distance, BitWriter& out) {
  // Distances are stored less one, in 12 bits: the upper six as a table code, the lower six plain.
  // Distance 100 is position 99, upper part 1 and lower part 35.
  const uint32_t position = static_cast<uint32_t>(distance - 1);
  const lzh::PositionCode upper = lzh::UpperPositionCode(position >> 6);
  out.Put(upper.value, upper.bits);
  out.Put(position & 0x3F, 6);
}

/// Earlier places of each 3 bytes, the latest first: a chain through `earlier`.
class Places {
 public:
  explicit Places(const std::vector<uint8_t>& data)
      : data_(data), earlier_(data.size(), -1), latest_(1 << 16, -1) {}
  // Places are added in rising order, and a position is looked up before it is added, or it would
  // find itself. The last two positions have no three bytes to index.
  void Add(size_t at) {
    if (at + 3 > data_.size()) return;
    const size_t key = Key(at);
    earlier_[at] = latest_[key];
    latest_[key] = static_cast<long>(at);
  }
  // The longest match for the bytes at `at` among a few earlier places:
  // its length (0 for none of 3 bytes or more) and distance.
  std::pair<size_t, size_t> Longest(size_t at) const {
    if (at + 3 > data_.size()) return {0, 0};
    const size_t most = std::min<size_t>(lzh::kLongestMatch, data_.size() - at);
    size_t best = 0, best_distance = 0;
    long place = latest_[Key(at)];
    // Distances only grow along the chain, so the first place outside the window ends the search;
    // eight tries bound its cost.
    for (int tries = 0; tries < 8 && place >= 0 && at - static_cast<size_t>(place) <= lzh::kWindow;
         ++tries, place = earlier_[static_cast<size_t>(place)]) {
      size_t length = 0;
      while (length < most && data_[static_cast<size_t>(place) + length] == data_[at + length]) ++length;
      // Only a longer match replaces the best, so among equals the nearest wins.
      if (length > best) best = length, best_distance = at - static_cast<size_t>(place);
    }
    if (best < lzh::kShortestMatch) return {0, 0};
    return {best, best_distance};
  }

 private:
  size_t Key(size_t at) const {
    // Different triples can share a key, which is why Longest compares the bytes themselves.
    return (data_[at] * 2654435761u ^ data_[at + 1] << 8 ^ data_[at + 2]) & 0xFFFF;
  }
  const std::vector<uint8_t>& data_;
  std::vector<long> earlier_, latest_;
};

}  // namespace

std::vector<uint8_t> TeleDiskAdvanced(const std::vector<uint8_t>& file, bool matches, bool padded) {
  const std::vector<uint8_t> data(file.begin() + teledisk::kHeaderBytes, file.end());
  lzh::Tree tree;
  BitWriter out;
  Places places(data);
  for (size_t at = 0; at < data.size();) {
    const auto [length, distance] = matches ? places.Longest(at) : std::pair<size_t, size_t>{0, 0};
    if (length == 0) {
      PutCode(tree, data[at], out);
      places.Add(at++);
      continue;
    }
    // Codes below 256 are literal bytes; 256 is a match of the shortest length, and each further
    // byte adds one.
    PutCode(tree, static_cast<int>(256 + length - lzh::kShortestMatch), out);
    PutPosition(distance, out);
    // Every position the match covers is added, so later matches can start inside it.
    for (size_t k = 0; k < length; ++k) places.Add(at++);
  }
  // Flushing first makes the padding two whole bytes.
  out.Flush();
  if (padded) out.Put(0, 16);
  std::vector<uint8_t> advanced(file.begin(), file.begin() + teledisk::kHeaderBytes);
  advanced[0] = 't', advanced[1] = 'd';
  // The CRC covers the header up to its own two bytes, so it is taken after the signature changes.
  // It is stored low byte first: 0x1234 becomes 0x34, 0x12.
  const uint16_t crc = teledisk::Crc({advanced.data(), teledisk::kHeaderBytes - 2});
  advanced[10] = static_cast<uint8_t>(crc), advanced[11] = static_cast<uint8_t>(crc >> 8);
  advanced.insert(advanced.end(), out.bytes.begin(), out.bytes.end());
  return advanced;
}

}  // namespace zeb::testing
