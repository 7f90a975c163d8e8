/*
 * Sends pixels to an SDL window's X11 window through Xlib, without SDL's window surface. Of looks
 * at the window, its visual and the server's pixel format, and gives an object only when the
 * picture's 32-bit words can go out unconverted; Put and Black rely on those checks. Both only
 * queue requests, so a caller ends a batch with Flush.
 */
#include "platform/console/window/x11_picture.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zeb {

namespace {

class XlibPicture : public X11Picture {
 public:
  XlibPicture(Display* display, Window window, Visual* visual, int depth)
      : display_(display),
        window_(window),
        visual_(visual),
        depth_(depth),
        gc_(XCreateGC(display, window, 0, nullptr)) {}
  // Only the graphics context was made here; the display and the window are SDL's and are left to
  // it.
  ~XlibPicture() override { XFreeGC(display_, gc_); }
  XlibPicture(const XlibPicture&) = delete;
  XlibPicture& operator=(const XlibPicture&) = delete;

  void Put(const uint32_t* pixels, int pitch, const PictureRect& from, int to_x, int to_y) override {
    // An image of the rectangle's rows only: its first pixel is the
    // rectangle's, its rows as long as the pixels' pitch.
    XImage image{};
    image.width = pitch;
    image.height = from.height;
    image.format = ZPixmap;
    // The rows above the rectangle are skipped here, so XPutImage gets 0 as its source row but
    // still from.x as its source column. For a rectangle at (18, 32) the data starts 32 * pitch
    // pixels in.
    image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(pixels + static_cast<size_t>(from.y) * pitch));
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = depth_;
    image.bytes_per_line = pitch * 4;
    image.bits_per_pixel = 32;
    image.red_mask = visual_->red_mask;
    image.green_mask = visual_->green_mask;
    image.blue_mask = visual_->blue_mask;
    // Fills in the image's function pointers, which XPutImage needs, and returns 0 when the fields
    // do not agree; nothing is drawn then.
    if (!XInitImage(&image)) return;
    XPutImage(display_, window_, gc_, &image, from.x, 0, to_x, to_y, static_cast<unsigned>(from.width),
              static_cast<unsigned>(from.height));
  }

  void Black(int x, int y, int width, int height) override {
    // Pixel 0 is black because Of accepts only plain RGB masks. Put is not affected by this
    // foreground, as a ZPixmap carries its own pixel values.
    XSetForeground(display_, gc_, 0);
    XFillRectangle(display_, window_, gc_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  }

  void Flush() override { XFlush(display_); }

 private:
  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  GC gc_;
};

}  // namespace

std::unique_ptr<X11Picture> X11Picture::Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to know the layout of the structure, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  const Window x_window = info.info.x11.window;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, x_window, &attributes) || !attributes.visual) return nullptr;
  const Visual* visual = attributes.visual;
  // The masks must be those of 0x00RRGGBB, or the colours would come out swapped.
  const bool rgb = visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
  const uint32_t one = 1;
  const bool little_endian = *reinterpret_cast<const uint8_t*>(&one) == 1;
  // Depth 24 only: a 32-bit visual holds alpha, and the pictures' pixels
  // carry none (a compositor would show the window clear through).
  if (!rgb || attributes.depth != 24 || !little_endian || ImageByteOrder(display) != LSBFirst) return nullptr;
  // A ZPixmap of this depth must be 32 bits a pixel on this server.
  int formats = 0;
  XPixmapFormatValues* list = XListPixmapFormats(display, &formats);
  bool thirty_two = false;
  for (int i = 0; i < formats; ++i)
    if (list[i].depth == attributes.depth) thirty_two = list[i].bits_per_pixel == 32;
  // The list was allocated by Xlib and is freed before either return below.
  if (list) XFree(list);
  if (!thirty_two) return nullptr;
  return std::make_unique<XlibPicture>(display, x_window, attributes.visual, attributes.depth);
}

}  // namespace zeb
