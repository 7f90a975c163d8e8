#pragma once
// The console and keyboard of a run in a window, made together. Free of
// the toolkit's headers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/window/window_console.h"
#include "platform/console/window/window_device.h"
#include "platform/headless/key_script.h"
#include "platform/keyboard.h"

namespace zeb {

/// The window, and the console and keyboard drawn and read through it.
struct WindowBackends {
  std::unique_ptr<WindowDevice> device;
  std::unique_ptr<WindowConsole> console;
  std::unique_ptr<Keyboard> keyboard;
};

/// Opens the window for the console and keyboard. Keys come from the person
/// at the window, or, with a key script, are typed into the window as its
/// key events when the program waits, as in a headless run (dump_screen
/// serves its <dump>s). False with a message when no window can be opened.
bool OpenWindowBackends(uint8_t equipment_byte, EventTrace* trace, const std::vector<ScriptStep>* script,
                        std::function<void()> dump_screen, WindowBackends& backends, std::string& error);

/// True when the environment names a graphical display (DISPLAY,
/// WAYLAND_DISPLAY) or a video driver of SDL's (SDL_VIDEODRIVER).
bool DisplayAvailable();

}  // namespace zeb
