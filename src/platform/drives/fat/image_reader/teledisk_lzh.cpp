#include "platform/drives/fat/image_reader/teledisk_lzh.h"

#include <cstring>

namespace zeb::teledisk::lzh {

namespace {

/// A count the root never passes: the tree is rebuilt, every count
/// halved, when it gets there.
constexpr uint16_t kMostUses = 0x8000;

/// The upper position codes, shortest first: so many codes of so many bits.
struct CodeGroup {
  uint32_t codes, bits;
};
constexpr CodeGroup kGroups[] = {{1, 3}, {3, 4}, {8, 5}, {12, 6}, {24, 7}, {16, 8}};

/// For each first byte of a position code: its upper 6 bits, and the
/// code's length.
struct FirstByteTable {
  uint8_t upper[256]{}, bits[256]{};
};

constexpr FirstByteTable MakeFirstByteTable() {
  FirstByteTable table;
  uint32_t byte = 0, upper = 0;
  for (const CodeGroup& group : kGroups)
    for (uint32_t code = 0; code < group.codes; ++code, ++upper)
      for (uint32_t k = 0; k < (1u << (8 - group.bits)); ++k, ++byte)
        table.upper[byte] = static_cast<uint8_t>(upper), table.bits[byte] = static_cast<uint8_t>(group.bits);
  return table;
}
constexpr FirstByteTable kFirstByte = MakeFirstByteTable();

/// The stream's bits, highest first, as libdsk takes them: 16 held ahead,
/// and no bit at all once its last byte has been taken in.
class Bits {
 public:
  explicit Bits(std::span<const uint8_t> stream) : stream_(stream) {}
  /// The next bit, or -1.
  int Bit() {
    if (!Fill()) return -1;
    const int bit = held_ >> 15;
    held_ = static_cast<uint16_t>(held_ << 1), --count_;
    return bit;
  }
  /// The next 8 bits, or -1.
  int Byte() {
    if (!Fill()) return -1;
    const int byte = held_ >> 8;
    held_ = static_cast<uint16_t>(held_ << 8), count_ -= 8;
    return byte;
  }

 private:
  bool Fill() {
    if (at_ >= stream_.size()) return false;
    // A stream of one byte: the second taken in at the start is libdsk's
    // zeroed buffer.
    for (; count_ <= 8; count_ += 8, ++at_)
      held_ = static_cast<uint16_t>(held_ | (at_ < stream_.size() ? stream_[at_] : 0) << (8 - count_));
    return true;
  }
  std::span<const uint8_t> stream_;
  size_t at_ = 0;
  uint16_t held_ = 0;
  int count_ = 0;
};

int DecodeCode(Tree& tree, Bits& bits) {
  int node = tree.child[kRoot];
  while (node < kNodes) {
    const int bit = bits.Bit();
    if (bit < 0) return -1;
    node = tree.child[node + bit];
  }
  tree.Count(node - kNodes);
  return node - kNodes;
}

int DecodePosition(Bits& bits) {
  int value = bits.Byte();
  if (value < 0) return -1;
  const int upper = kFirstByte.upper[value];
  for (int left = kFirstByte.bits[value] - 2; left > 0; --left) {
    const int bit = bits.Bit();
    if (bit < 0) return -1;
    value = value << 1 | bit;
  }
  return upper << 6 | (value & 0x3F);
}

}  // namespace

Tree::Tree() {
  for (int code = 0; code < kCodes; ++code) {
    frequency_[code] = 1;
    child[code] = static_cast<int16_t>(code + kNodes);
    parent[code + kNodes] = static_cast<int16_t>(code);
  }
  for (int low = 0, node = kCodes; node <= kRoot; low += 2, ++node) {
    frequency_[node] = static_cast<uint16_t>(frequency_[low] + frequency_[low + 1]);
    child[node] = static_cast<int16_t>(low);
    parent[low] = parent[low + 1] = static_cast<int16_t>(node);
  }
  frequency_[kNodes] = 0xFFFF;  // stops the search for a node to swap with
  parent[kRoot] = 0;
}

void Tree::Rebuild() {
  // The leaves to the front, their counts halved.
  int leaves = 0;
  for (int node = 0; node < kNodes; ++node) {
    if (child[node] < kNodes) continue;
    frequency_[leaves] = static_cast<uint16_t>((frequency_[node] + 1) / 2);
    child[leaves++] = child[node];
  }
  // Each pair joined under a node put where its sum keeps the order.
  for (int low = 0, node = kCodes; node < kNodes; low += 2, ++node) {
    const uint16_t sum = static_cast<uint16_t>(frequency_[low] + frequency_[low + 1]);
    int place = node - 1;
    while (sum < frequency_[place]) --place;
    ++place;
    const size_t moved = static_cast<size_t>(node - place);
    std::memmove(&frequency_[place + 1], &frequency_[place], moved * sizeof frequency_[0]);
    std::memmove(&child[place + 1], &child[place], moved * sizeof child[0]);
    frequency_[place] = sum;
    child[place] = static_cast<int16_t>(low);
  }
  for (int node = 0; node < kNodes; ++node) {
    const int below = child[node];
    parent[below] = static_cast<int16_t>(node);
    if (below < kNodes) parent[below + 1] = static_cast<int16_t>(node);
  }
}

void Tree::Count(int code) {
  if (frequency_[kRoot] == kMostUses) Rebuild();
  int node = parent[code + kNodes];
  do {
    const int count = ++frequency_[node];
    // Past the next node's count: swap with the last node of a lower one.
    if (count > frequency_[node + 1]) {
      int swap = node + 1;
      while (count > frequency_[swap + 1]) ++swap;
      frequency_[node] = frequency_[swap];
      frequency_[swap] = static_cast<uint16_t>(count);
      const int mine = child[node], theirs = child[swap];
      parent[mine] = static_cast<int16_t>(swap);
      if (mine < kNodes) parent[mine + 1] = static_cast<int16_t>(swap);
      child[swap] = static_cast<int16_t>(mine);
      parent[theirs] = static_cast<int16_t>(node);
      if (theirs < kNodes) parent[theirs + 1] = static_cast<int16_t>(node);
      child[node] = static_cast<int16_t>(theirs);
      node = swap;
    }
    node = parent[node];
  } while (node != 0);
}

PositionCode UpperPositionCode(uint32_t upper) {
  uint32_t byte = 0;
  for (const CodeGroup& group : kGroups) {
    const uint32_t span = 1u << (8 - group.bits);
    if (upper < group.codes)
      return {static_cast<uint8_t>((byte + upper * span) >> (8 - group.bits)),
              static_cast<uint8_t>(group.bits)};
    upper -= group.codes;
    byte += group.codes * span;
  }
  return {0, 0};
}

bool Expand(std::span<const uint8_t> stream, size_t limit, std::vector<uint8_t>& out) {
  uint8_t window[kWindow];
  std::memset(window, ' ', kFirstPlace);
  std::memset(window + kFirstPlace, 0, kWindow - kFirstPlace);
  size_t place = kFirstPlace;
  const auto put = [&](uint8_t byte) {
    out.push_back(byte);
    window[place] = byte;
    place = (place + 1) % kWindow;
  };
  Tree tree;
  Bits bits(stream);
  for (;;) {
    const int code = DecodeCode(tree, bits);
    if (code < 0) return true;
    if (code < 256) {
      if (out.size() >= limit) return false;
      put(static_cast<uint8_t>(code));
      continue;
    }
    const int position = DecodePosition(bits);
    if (position < 0) return true;
    const size_t length = static_cast<size_t>(code - 256 + kShortestMatch);
    if (limit - out.size() < length) return false;
    const size_t from = (place + kWindow - static_cast<size_t>(position) - 1) % kWindow;
    for (size_t k = 0; k < length; ++k) put(window[(from + k) % kWindow]);
  }
}

}  // namespace zeb::teledisk::lzh
