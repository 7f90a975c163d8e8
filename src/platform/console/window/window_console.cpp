/*
 * Paints the in-memory screen into the window when the picture would differ from the last one
 * presented. Refresh derives both blink phases from the time since start_ and compares the frame
 * with saved copies of what was shown. It also records whether characters blink, which NextBlink
 * relies on, so Refresh has to come first.
 */
#include "platform/console/window/window_console.h"

namespace zeb {

WindowConsole::WindowConsole(uint8_t equipment_byte, EventTrace* trace, WindowDevice& device)
    : CellConsole(equipment_byte, trace), device_(device) {}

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

void WindowConsole::Refresh() {
  const Clock::time_point now = Clock::now();
  // Set even when nothing is painted, so RefreshIfOlder also limits how often the screen is
  // compared.
  last_refresh_ = now;
  const auto elapsed = now - start_;
  WindowFrame frame =
      Frame(elapsed / kCharacterBlinkHalfPeriod % 2 == 0, elapsed / kCursorBlinkHalfPeriod % 2 == 0);
  blink_visible_ = BlinkVisible(Cells(), frame.monochrome);
  // The picture is painted again only when something it shows has changed.
  WindowFrame compared = frame;
  // Pointing at the saved copies keeps the addresses from counting as a change; the contents are
  // compared below.
  compared.cells = &cells_shown_;
  compared.palette = &palette_shown_;
  // A phase that nothing on the screen uses is copied from the last frame, so its flip causes no
  // repaint.
  if (!blink_visible_) compared.blink_on = shown_.blink_on;
  if (!frame.cursor_shown) compared.cursor_on = shown_.cursor_on;
  if (valid_ && compared == shown_ && Cells() == cells_shown_ && Palette() == palette_shown_) return;
  PaintWindow(frame, picture_);
  device_.Present(picture_);
  cells_shown_ = Cells();
  palette_shown_ = Palette();
  shown_ = frame;
  shown_.cells = &cells_shown_;
  shown_.palette = &palette_shown_;
  valid_ = true;
}

void WindowConsole::RefreshIfOlder(Clock::duration max_age) {
  if (Clock::now() - last_refresh_ >= max_age) Refresh();
}

std::optional<WindowConsole::Clock::time_point> WindowConsole::NextBlink() const {
  const auto elapsed = Clock::now() - start_;
  std::optional<Clock::time_point> next;
  const auto consider = [&](Clock::duration half_period) {
    // The next whole multiple of the half period: 2.5 of them in, the division gives 2 and the
    // change is due at 3.
    const Clock::time_point at = start_ + (elapsed / half_period + 1) * half_period;
    if (!next || at < *next) next = at;
  };
  if (blink_visible_) consider(kCharacterBlinkHalfPeriod);
  if (CursorShown()) consider(kCursorBlinkHalfPeriod);
  return next;
}

}  // namespace zeb
