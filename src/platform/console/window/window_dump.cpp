#include "platform/console/window/window_dump.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>

namespace zeb {

bool WritePicturePng(const std::string& path, const Picture& picture) {
  // Cairo's RGB24 pixels are the picture's own: 0x00RRGGBB in a 32-bit word.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, kPictureWidth);
  if (stride != kPictureWidth * 4 || picture.size() != static_cast<size_t>(kPictureWidth) * kPictureHeight)
    return false;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.data())), CAIRO_FORMAT_RGB24,
      kPictureWidth, kPictureHeight, stride);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

std::string WindowDumpName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "screen-%03d.png", n);
  return name;
}

bool WindowDump::Open(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!std::filesystem::is_directory(dir, error)) return false;
  const std::string probe = dir + "/" + WindowDumpName(1);
  if (std::FILE* file = std::fopen(probe.c_str(), "wb")) {
    std::fclose(file);
  } else {
    return false;
  }
  dir_ = dir;
  return true;
}

void WindowDump::Write(const WindowConsole& console) {
  if (dir_.empty()) return;
  Picture picture;
  PaintWindow(console.Frame(true, true), picture);
  WritePicturePng(dir_ + "/" + WindowDumpName(++count_), picture);
}

}  // namespace zeb
