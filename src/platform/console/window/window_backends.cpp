#include "platform/console/window/window_backends.h"

#include <cstdlib>

#include "platform/console/window/window_keyboard.h"
#include "platform/headless/headless_keyboard.h"

namespace zeb {

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool OpenWindowBackends(uint8_t equipment_byte, EventTrace* trace, const std::vector<ScriptStep>* script,
                        std::function<void()> dump_screen, WindowBackends& backends, std::string& error) {
  backends.device = OpenSdlWindow(error);
  if (!backends.device) return false;
  backends.console = std::make_unique<WindowConsole>(equipment_byte, trace, *backends.device);
  if (!script) {
    backends.keyboard = std::make_unique<WindowKeyboard>(*backends.device, *backends.console);
    return true;
  }
  // Each key of the script is pressed in the window and taken back from
  // its key events, as a person's would be.
  auto typed_into = std::make_shared<HeadlessKeyboard*>(nullptr);
  WindowDevice* device = backends.device.get();
  auto keyboard =
      std::make_unique<HeadlessKeyboard>(*script, std::move(dump_screen), [typed_into, device](KeyCode key) {
        device->Type(key);
        std::vector<KeyCode> keys;
        if (!device->Wait(0, keys)) throw WindowClosed();
        for (const KeyCode pressed : keys) (*typed_into)->Press(pressed);
      });
  *typed_into = keyboard.get();
  backends.keyboard = std::move(keyboard);
  return true;
}

}  // namespace zeb
