#pragma once
// The console and keyboard of a run in a window, made together. Free of
// the toolkit's headers.

#include <memory>
#include <string>
#include <vector>

#include "platform/console/window/window_console.h"
#include "platform/console/window/window_device.h"
#include "platform/keyboard.h"

namespace zeb {

/// The window, and the console and keyboard drawn and read through it.
struct WindowBackends {
  std::unique_ptr<WindowDevice> device;
  std::unique_ptr<WindowConsole> console;
  std::unique_ptr<Keyboard> keyboard;
};

/// Opens the window for the console and the keyboard of the person at it
/// (virtual_clock: the program's pauses take no time). False with a message
/// when no window can be opened.
bool OpenWindowBackends(uint8_t equipment_byte, EventTrace* trace, bool virtual_clock,
                        WindowBackends& backends, std::string& error);

/// True when the environment names a graphical display (DISPLAY,
/// WAYLAND_DISPLAY) or a video driver of SDL's (SDL_VIDEODRIVER).
bool DisplayAvailable();

}  // namespace zeb
