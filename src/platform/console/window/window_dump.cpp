/*
 * Saves numbered PNG pictures of the screen, painted afresh from the console's state rather than
 * read back from the window.
 */
#include "platform/console/window/window_dump.h"

#include <cstdio>
#include <filesystem>

#include "platform/plugins.h"

namespace zeb {

bool WritePicturePng(const std::string& path, const Picture& picture) {
  std::string error;
  auto* write =
      reinterpret_cast<DrawingWritePicture*>(PluginEntry(kDrawingPlugin, kDrawingWritePicture, error));
  return write && write(path.c_str(), &picture);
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
  // Opening the first picture for writing proves the folder writable; it leaves an empty
  // screen-001.png, which the first Write fills.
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
  // dir_ is set only when Open succeeds, so until then Write does nothing.
  if (dir_.empty()) return;
  Picture picture;
  PaintWindow(console.Frame(true, true), picture);
  WritePicturePng(dir_ + "/" + WindowDumpName(++count_), picture);
}

}  // namespace zeb
