#pragma once
// The window on the desktop, as the window console and keyboard use it.
// Free of the toolkit's headers, so that the toolkit can load late.

#include <memory>
#include <string>
#include <vector>

#include "platform/console/window/window_painter.h"
#include "platform/keyboard.h"
#include "platform/plugins.h"

namespace zeb {

/// A window showing the picture of the text screen, and its key presses
/// turned into DOS keys. Abstract so that the console and keyboard do not
/// depend on the toolkit.
class WindowDevice {
 public:
  virtual ~WindowDevice() = default;

  /// Shows a picture of kPictureWidth x kPictureHeight pixels, scaled to the
  /// window, of which only the rectangles changed since the last one (all
  /// of it the first time).
  virtual void Present(const Picture& picture, const std::vector<PictureRect>& changed) = 0;
  /// Waits up to timeout_ms (0: not at all, -1: as long as it takes) for
  /// something to happen to the window; appends the keys pressed. Returns
  /// false once the window has been closed.
  virtual bool Wait(int timeout_ms, std::vector<KeyCode>& keys) = 0;
  /// Presses a key the way the desktop would: its key events join the
  /// window's queue and come out of the next Wait.
  virtual void Type(KeyCode key) = 0;
};

/// Opens the window through SDL's video (SDL_VIDEODRIVER chooses the
/// driver; "offscreen" needs no display), from the zeb-sdl plug-in, loaded
/// here the first time. Null with a message when there is no display.
std::unique_ptr<WindowDevice> OpenSdlWindow(std::string& error);

/// The window's entry point in the zeb-sdl plug-in (kSdlPlugin of
/// platform/plugins.h): zeb_sdl_open_window(error), the window made with
/// new and owned by the caller; null with a message in *error.
using SdlOpenWindow = WindowDevice*(std::string* error);
ZEB_PLUGIN_ENTRY SdlOpenWindow zeb_sdl_open_window;
inline constexpr const char* kSdlOpenWindow = "zeb_sdl_open_window";

/// True when the environment names a graphical display (DISPLAY or
/// WAYLAND_DISPLAY), or SDL_VIDEODRIVER names a driver.
bool DisplayAvailable();

}  // namespace zeb
