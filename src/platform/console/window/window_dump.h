#pragma once
// Pictures of the window at each snapshot of the screen.

#include <string>

#include "platform/console/window/window_console.h"
#include "platform/plugins.h"

namespace zeb {

/// Writes the picture as a PNG of kPictureWidth x kPictureHeight pixels,
/// through the zeb-drawing plug-in (cairo), loaded here the first time.
bool WritePicturePng(const std::string& path, const Picture& picture);

/// The entry point of the zeb-drawing plug-in (kDrawingPlugin of
/// platform/plugins.h) that writes the picture: false when it cannot.
using DrawingWritePicture = bool(const char* path, const Picture* picture);
ZEB_PLUGIN_ENTRY DrawingWritePicture zeb_drawing_write_picture;
inline constexpr const char* kDrawingWritePicture = "zeb_drawing_write_picture";

/// The name of picture n in the dump folder: screen-001.png for the first,
/// numbered as the snapshots of the screen dump are.
std::string WindowDumpName(int n);

/// Writes DIR/screen-NNN.png each time a snapshot is taken: the window as
/// it shows the screen then, in the phase where blinking characters and
/// the cursor are on.
class WindowDump {
 public:
  /// False when the folder cannot be made or written to.
  bool Open(const std::string& dir);
  void Write(const WindowConsole& console);

 private:
  std::string dir_;
  int count_ = 0;
};

}  // namespace zeb
