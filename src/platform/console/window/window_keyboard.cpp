/*
 * Moves key presses from the window into the key buffer and sleeps between them, waking for
 * blinks; a closed window surfaces as a thrown ProgramEnd.
 */
#include "platform/console/window/window_keyboard.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace zeb {

ProgramEnd WindowClosed() { return ProgramEnd{0, {}}; }

WindowKeyboard::WindowKeyboard(WindowDevice& device, WindowConsole& console)
    : device_(device), console_(console) {}

void WindowKeyboard::Pump(int timeout_ms) {
  pressed_keys_.clear();
  if (!device_.Wait(timeout_ms, pressed_keys_)) throw WindowClosed();
  for (const KeyCode key : pressed_keys_) buffer_.Press(key);
}

void WindowKeyboard::WaitForInput() {
  for (;;) {
    // Keys already waiting are taken first, so they return without a repaint.
    Pump(0);
    if (!buffer_.Empty() || buffer_.TrapPressed()) return;
    console_.Refresh();
    int timeout_ms = -1;
    if (const auto blink = console_.NextBlink()) {
      const double ms =
          std::chrono::duration<double, std::milli>(*blink - WindowConsole::Clock::now()).count();
      // Rounded up and one more, 12.3 ms giving 14, so the wait aims past the blink; waking early
      // would find the old phase and loop again.
      timeout_ms = static_cast<int>(std::ceil(std::max(0.0, ms))) + 1;
    }
    Pump(timeout_ms);
    if (!buffer_.Empty() || buffer_.TrapPressed()) return;
  }
}

}  // namespace zeb
