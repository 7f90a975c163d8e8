/*
 * Sorts the front part of an array of texts in place, giving std::sort a byte comparison as its
 * order.
 */
#include "platform/text/sort.h"

#include <algorithm>

namespace zeb {

namespace {

bool ComesBefore(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // Unsigned, so that bytes above 127 sort after ASCII even where char is signed.
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

}  // namespace

void Sort(std::span<std::string> texts, int last) {
  if (last < 0 || texts.empty()) return;
  // Widened before adding 1, so the largest int cannot overflow.
  const size_t end = std::min(static_cast<size_t>(last) + 1, texts.size());
  std::sort(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(end), ComesBefore);
}

}  // namespace zeb
