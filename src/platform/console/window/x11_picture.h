#pragma once
// Pictures put straight on the X11 window of an SDL window.

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/console/window/window_painter.h"

namespace zeb {

/// The pixels of the window sent to the X server as they are, flushed,
/// with no wait for its answer: SDL's window surface waits for the server
/// after every picture, a second sleep for each blink of the cursor.
class X11Picture {
 public:
  /// The X11 window of the SDL window, when it is one whose pixels are
  /// 24-bit RGB in this machine's byte order; null otherwise (another
  /// display, another visual: SDL's window surface does the work then).
  static std::unique_ptr<X11Picture> Of(SDL_Window* window);
  virtual ~X11Picture() = default;

  /// Sends a rectangle of pixels (0x00RRGGBB, row by row, pitch pixels a
  /// row) to the window at (to_x, to_y).
  virtual void Put(const uint32_t* pixels, int pitch, const PictureRect& from, int to_x, int to_y) = 0;
  /// Paints a rectangle of the window black.
  virtual void Black(int x, int y, int width, int height) = 0;
  /// Sends what was put; returns at once.
  virtual void Flush() = 0;
};

}  // namespace zeb
