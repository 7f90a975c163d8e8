#include "platform/console/window/window_backends.h"

#include <cstdlib>

#include "platform/console/window/window_keyboard.h"

namespace zeb {

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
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
