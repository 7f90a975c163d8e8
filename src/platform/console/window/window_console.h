#pragma once
// The text console shown in a window.

#include <chrono>
#include <optional>

#include "platform/console/cell_console.h"
#include "platform/console/window/window_device.h"

namespace zeb {

/// The in-memory screen, painted into the window at each Refresh: only the
/// cells whose look has changed, and nothing when none has. Blinking characters and the cursor change phase at
/// the VGA's rates, timers the keyboard's wait serves only while something
/// on the screen blinks.
class WindowConsole : public CellConsole {
 public:
  using Clock = std::chrono::steady_clock;

  /// now: the clock the blink phases follow (a test's own, say).
  WindowConsole(uint8_t equipment_byte, EventTrace* trace, WindowDevice& device,
                Clock::time_point (*now)() = Clock::now);

  void Refresh() override;
  /// Refreshes when the last picture is older than max_age.
  void RefreshIfOlder(Clock::duration max_age);
  /// When the picture changes next by itself (a blink phase); nothing while
  /// nothing blinks.
  std::optional<Clock::time_point> NextBlink() const;

  /// The frame of the screen now, in the given phases.
  WindowFrame Frame(bool blink_on, bool cursor_on) const;

 private:
  /// The cells whose look differs from what the window shows.
  CellSet ChangedCells(const WindowFrame& frame) const;

  WindowDevice& device_;
  Clock::time_point (*now_)();
  Clock::time_point start_ = now_();
  Clock::time_point last_refresh_{};
  WindowFrame shown_;  ///< what the window shows (cells_shown_ and palette_shown_ behind it)
  ScreenCells cells_shown_{};
  std::array<uint8_t, 16> palette_shown_{};
  bool valid_ = false;
  bool blink_visible_ = false;
  Picture picture_;
};

}  // namespace zeb
