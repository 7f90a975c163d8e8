#pragma once
// The window's picture grown to the size of the window.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/console/window/window_painter.h"

namespace zeb {

/// The picture grown to a place of the window: the text pixels grown by
/// whole numbers across and down (sharp), then the little left to the
/// place's size blended between neighbouring pixels. Each pixel of the
/// place depends only on its own neighbourhood of the picture, so that a
/// part of the place can be drawn again alone, the same as with the whole.
class PictureScaler {
 public:
  PictureScaler(int place_width, int place_height);
  int Width() const { return static_cast<int>(columns_.size()); }
  int Height() const { return static_cast<int>(rows_.size()); }
  /// The part of the place that shows the picture's rectangle.
  PictureRect PlaceOf(const PictureRect& in_picture) const;
  /// Draws that part of the place into place (Width() x Height() pixels,
  /// row by row) from the picture.
  void Draw(const Picture& picture, const PictureRect& in_place, std::vector<uint32_t>& place) const;

 private:
  /// Where one pixel of the place samples the picture: between pixel `first`
  /// and `second`, `weight` (of 256) of the way.
  struct Tap {
    int first = 0, second = 0, weight = 0;
  };
  static std::vector<Tap> Taps(int place_size, int picture_size);
  static std::pair<int, int> Span(const std::vector<Tap>& taps, int from, int to);

  std::vector<Tap> columns_, rows_;
};

}  // namespace zeb
