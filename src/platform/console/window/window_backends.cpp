/*
 * Makes the parts of a windowed run in order of need: environment check, plug-in, device, then the
 * console and keyboard that hold references to the device. A failure up to the device comes back
 * as null with a message, which OpenWindowBackends turns into false.
 */
#include "platform/console/window/window_backends.h"

#include <cstdlib>

#include "platform/console/window/window_keyboard.h"
#include "platform/plugins.h"

namespace zeb {

std::unique_ptr<WindowDevice> OpenSdlWindow(std::string& error) {
  // Without a display SDL would fall back on its offscreen driver, and the
  // window would be drawn where nobody sees it.
  if (!DisplayAvailable()) {
    error = "cannot open a window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  auto* open = reinterpret_cast<SdlOpenWindow*>(PluginEntry(kSdlPlugin, kSdlOpenWindow, error));
  if (!open) {
    error = "cannot open a window: " + error;
    return nullptr;
  }
  // The entry point fills error itself when it returns null, so a failed open passes through as an
  // empty pointer.
  return std::unique_ptr<WindowDevice>(open(&error));
}

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset; SDL_VIDEODRIVER=offscreen passes with no
    // display at all.
    if (value && *value) return true;
  }
  return false;
}

bool OpenWindowBackends(uint8_t equipment_byte, EventTrace* trace, bool virtual_clock,
                        WindowBackends& backends, std::string& error) {
  backends.device = OpenSdlWindow(error);
  if (!backends.device) return false;
  backends.console = std::make_unique<WindowConsole>(equipment_byte, trace, *backends.device);
  auto keyboard = std::make_unique<WindowKeyboard>(*backends.device, *backends.console);
  keyboard->SetVirtualClock(virtual_clock);
  backends.keyboard = std::move(keyboard);
  return true;
}

}  // namespace zeb
