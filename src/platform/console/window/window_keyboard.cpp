#include "platform/console/window/window_keyboard.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace zeb {

namespace {

// While the program is busy (it reads keys without waiting), the window is
// still painted this often.
constexpr auto kBusyFrameAge = std::chrono::milliseconds(40);

}  // namespace

ProgramEnd WindowClosed() { return ProgramEnd{0, {}}; }

WindowKeyboard::WindowKeyboard(WindowDevice& device, WindowConsole& console)
    : device_(device), console_(console) {}

void WindowKeyboard::Pump(int timeout_ms) {
  pressed_keys_.clear();
  if (!device_.Wait(timeout_ms, pressed_keys_)) throw WindowClosed();
  for (const KeyCode key : pressed_keys_) buffer_.Press(key);
}

KeyCode WindowKeyboard::ReadKey() {
  console_.RefreshIfOlder(kBusyFrameAge);
  Pump(0);
  return buffer_.Take();
}

bool WindowKeyboard::KeyWaiting() {
  console_.RefreshIfOlder(kBusyFrameAge);
  Pump(0);
  return !buffer_.Empty();
}

void WindowKeyboard::DiscardKeys() {
  Pump(0);
  buffer_.Clear();
}

void WindowKeyboard::WaitForInput() {
  for (;;) {
    Pump(0);
    if (!buffer_.Empty() || buffer_.TrapPressed()) return;
    console_.Refresh();
    int timeout_ms = -1;
    if (const auto blink = console_.NextBlink()) {
      const double ms =
          std::chrono::duration<double, std::milli>(*blink - WindowConsole::Clock::now()).count();
      timeout_ms = static_cast<int>(std::ceil(std::max(0.0, ms))) + 1;
    }
    Pump(timeout_ms);
    if (!buffer_.Empty() || buffer_.TrapPressed()) return;
  }
}

void WindowKeyboard::WaitForInputWhileBusy() {
  if (virtual_clock_) {
    WaitForInput();
  } else {
    Pump(0);
  }
}

void WindowKeyboard::SetTrap(int n, bool trapped) { buffer_.SetTrap(n, trapped); }

int WindowKeyboard::TakeTrappedKey() {
  // Asked between any two steps of the program: the window stays live
  // while it runs without reading a key.
  console_.RefreshIfOlder(kBusyFrameAge);
  Pump(0);
  return buffer_.TakeTrappedKey();
}

}  // namespace zeb
