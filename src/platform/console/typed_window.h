#pragma once
// A key script typed into the window.

#include <functional>
#include <memory>
#include <vector>

#include "platform/console/headless/key_script.h"
#include "platform/console/window/window_device.h"
#include "platform/keyboard.h"

namespace zeb {

/// The keyboard of a headless run whose keys are pressed in the window:
/// each key of the script arrives when the program waits, as in a headless
/// run (dump_screen serves the <dump>s), as the window's key events, and
/// comes back from them as a person's key would.
std::unique_ptr<Keyboard> WindowKeyScript(WindowDevice& device, std::vector<ScriptStep> steps,
                                          std::function<void()> dump_screen);

}  // namespace zeb
