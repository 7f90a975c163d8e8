#include "platform/console/window/picture_scaler.h"

#include <algorithm>

namespace zeb {

// The place's pixel p samples the picture grown by whole numbers (grown
// pixels) at its centre; between two grown pixels it blends them by how far
// it lies from each.
std::vector<PictureScaler::Tap> PictureScaler::Taps(int place_size, int picture_size) {
  const int grown = std::max(1, place_size / picture_size);
  const int grown_size = grown * picture_size;
  std::vector<Tap> taps(static_cast<size_t>(std::max(0, place_size)));
  for (int p = 0; p < place_size; ++p) {
    // Centre of p in grown pixels, less half a pixel: in 1/256 units.
    const int64_t at = std::max<int64_t>(0, ((2 * p + 1) * int64_t{grown_size} * 256 / place_size - 256) / 2);
    const int first = static_cast<int>(at / 256);
    const int second = std::min(grown_size - 1, first + 1);
    taps[p] = {std::min(first, grown_size - 1) / grown, second / grown, static_cast<int>(at % 256)};
  }
  return taps;
}

PictureScaler::PictureScaler(int place_width, int place_height)
    : columns_(Taps(place_width, kPictureWidth)), rows_(Taps(place_height, kPictureHeight)) {}

// The place's pixels from..to (exclusive) of the picture's from..to.
std::pair<int, int> PictureScaler::Span(const std::vector<Tap>& taps, int from, int to) {
  int first = static_cast<int>(taps.size()), last = 0;
  for (int p = 0; p < static_cast<int>(taps.size()); ++p) {
    const bool touches =
        (taps[p].first >= from && taps[p].first < to) || (taps[p].second >= from && taps[p].second < to);
    if (!touches) continue;
    first = std::min(first, p);
    last = p + 1;
  }
  return {first, std::max(first, last)};
}

PictureRect PictureScaler::PlaceOf(const PictureRect& r) const {
  const auto [left, right] = Span(columns_, r.x, r.x + r.width);
  const auto [top, bottom] = Span(rows_, r.y, r.y + r.height);
  return {left, top, right - left, bottom - top};
}

void PictureScaler::Draw(const Picture& picture, const PictureRect& r, std::vector<uint32_t>& place) const {
  const auto blend = [](uint32_t a, uint32_t b, int weight) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
      out |= static_cast<uint32_t>(ca + ((cb - ca) * weight >> 8)) << shift;
    }
    return out;
  };
  for (int y = r.y; y < r.y + r.height; ++y) {
    const Tap& row = rows_[y];
    const uint32_t* upper = &picture[static_cast<size_t>(row.first) * kPictureWidth];
    const uint32_t* lower = &picture[static_cast<size_t>(row.second) * kPictureWidth];
    uint32_t* out = &place[static_cast<size_t>(y) * columns_.size()];
    for (int x = r.x; x < r.x + r.width; ++x) {
      const Tap& column = columns_[x];
      out[x] = blend(blend(upper[column.first], upper[column.second], column.weight),
                     blend(lower[column.first], lower[column.second], column.weight), row.weight);
    }
  }
}

}  // namespace zeb
