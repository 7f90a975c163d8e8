// The window's pictures as PNG files, with cairo: part of the zeb-drawing
// plug-in.

#include <cairo.h>


#include "platform/console/window/window_dump.h"
#include "platform/plugins.h"

namespace zeb {

// The entry point: C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY bool zeb_drawing_write_picture(const char* path, const Picture* picture) {
  // Cairo's RGB24 pixels are the picture's own: 0x00RRGGBB in a 32-bit word.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, kPictureWidth);
  if (stride != kPictureWidth * 4 || picture->size() != static_cast<size_t>(kPictureWidth) * kPictureHeight)
    return false;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture->data())), CAIRO_FORMAT_RGB24,
      kPictureWidth, kPictureHeight, stride);
  const bool ok = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace zeb
