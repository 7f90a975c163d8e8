/*
 * Keeps a copy of what the window last showed and repaints only where the current screen differs
 * from it. Refresh builds a frame from the live screen and the clock's blink phases, has
 * ChangedCells compare it with that copy, and passes the painted rectangles to the device.
 * NextBlink tells a waiting caller when the next Refresh is due for blinking alone.
 */
#include "platform/console/window/window_console.h"

#include <tuple>

namespace zeb {

WindowConsole::WindowConsole(uint8_t equipment_byte, EventTrace* trace, WindowDevice& device,
                             Clock::time_point (*now)())
    : CellConsole(equipment_byte, trace), device_(device), now_(now) {}

WindowFrame WindowConsole::Frame(bool blink_on, bool cursor_on) const {
  WindowFrame frame;
  frame.cells = &Cells();
  frame.palette = &Palette();
  frame.monochrome = (EquipmentByte() & kEquipmentMonochrome) == kEquipmentMonochrome;
  frame.cursor_row = CursorRow();
  frame.cursor_col = CursorCol();
  frame.cursor_shown = CursorShown();
  frame.cursor_first = CursorFirstLine();
  frame.cursor_last = CursorLastLine();
  frame.blink_on = blink_on;
  frame.cursor_on = cursor_on;
  return frame;
}

CellSet WindowConsole::ChangedCells(const WindowFrame& frame) const {
  CellSet changed{};
  const bool all = !valid_ || Palette() != palette_shown_ || frame.monochrome != shown_.monochrome;
  const bool blinked = frame.blink_on != shown_.blink_on;
  for (int i = 0; i < kScreenCells; ++i)
    changed[i] =
        all || Cells()[i] != cells_shown_[i] || (blinked && BlinkShows(Cells()[i], frame.monochrome));
  // The cursor's cell where it was and where it is, when it changed at all.
  const auto cursor = [](const WindowFrame& f) {
    // Shown and phase count as one value, so a hidden cursor's phase flips repaint nothing.
    return std::tuple(f.cursor_row, f.cursor_col, f.cursor_shown && f.cursor_on, f.cursor_first,
                      f.cursor_last);
  };
  if (cursor(frame) != cursor(shown_)) {
    for (const WindowFrame* f : {&frame, &shown_}) {
      if (f->cursor_row >= 1 && f->cursor_row <= kScreenRows && f->cursor_col >= 1 &&
          f->cursor_col <= kScreenCols)
        changed[(f->cursor_row - 1) * kScreenCols + f->cursor_col - 1] = true;
    }
  }
  return changed;
}

void WindowConsole::Refresh() {
  const Clock::time_point now = now_();
  // Set before the early return below, so a refresh that finds nothing to paint still counts for
  // RefreshIfOlder.
  last_refresh_ = now;
  const auto elapsed = now - start_;
  const WindowFrame frame =
      Frame(elapsed / kCharacterBlinkHalfPeriod % 2 == 0, elapsed / kCursorBlinkHalfPeriod % 2 == 0);
  blink_visible_ = BlinkVisible(Cells(), frame.monochrome);
  // Only the cells whose look has changed are painted again and shown.
  const std::vector<PictureRect> changed = PaintCells(frame, ChangedCells(frame), picture_);
  if (valid_ && changed.empty()) return;
  device_.Present(picture_, changed);
  cells_shown_ = Cells();
  palette_shown_ = Palette();
  shown_ = frame;
  // The copied frame still points at the live cells and palette; left so, its contents would
  // change with the screen.
  shown_.cells = &cells_shown_;
  shown_.palette = &palette_shown_;
  valid_ = true;
}

void WindowConsole::RefreshIfOlder(Clock::duration max_age) {
  if (now_() - last_refresh_ >= max_age) Refresh();
}

std::optional<WindowConsole::Clock::time_point> WindowConsole::NextBlink() const {
  const auto elapsed = now_() - start_;
  std::optional<Clock::time_point> next;
  const auto consider = [&](Clock::duration half_period) {
    // Rounds up to the next phase boundary, strictly after now: at 2.5 half periods, 2 + 1 gives
    // the third, and at exactly 3 it gives the fourth.
    const Clock::time_point at = start_ + (elapsed / half_period + 1) * half_period;
    if (!next || at < *next) next = at;
  };
  if (blink_visible_) consider(kCharacterBlinkHalfPeriod);
  if (CursorShown()) consider(kCursorBlinkHalfPeriod);
  return next;
}

}  // namespace zeb
