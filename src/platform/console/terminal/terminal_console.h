#pragma once
// The text console drawn on a terminal.

#include <chrono>
#include <optional>

#include "platform/console/cell_console.h"
#include "platform/console/terminal/terminal_renderer.h"
#include "platform/console/terminal/terminal_session.h"

namespace zeb {

/// The in-memory screen, drawn on the terminal at each Refresh: only what
/// changed since the last frame, all of a frame in one write. Blinking cells
/// change phase every 250 ms (2 Hz), a timer the keyboard's wait serves
/// only while such cells are on the screen.
class TerminalConsole : public CellConsole {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kBlinkHalfPeriod = std::chrono::milliseconds(250);

  TerminalConsole(uint8_t equipment_byte, EventTrace* trace, TerminalSession& session, TerminalTraits traits);

  void Refresh() override;
  /// Refreshes when the last frame is older than max_age, so that the
  /// screen stays live while the program is busy.
  void RefreshIfOlder(Clock::duration max_age);
  /// True when the terminal, at its size now, cannot hold the screen.
  bool TooSmall();
  /// The terminal's size as last seen.
  int Rows() const { return renderer_.Rows(); }
  int Cols() const { return renderer_.Cols(); }
  /// When the blink phase changes next; nothing while no cell blinks.
  std::optional<Clock::time_point> NextBlink() const;

 private:
  void ServeSignals();

  TerminalSession& session_;
  TerminalRenderer renderer_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_refresh_{};
};

}  // namespace zeb
