/*
 * Draws the in-memory cells on a terminal: the renderer turns a frame into bytes and the session
 * writes them. Refresh and TooSmall first take the session's events, so that both work with the
 * terminal's present size. Refresh and NextBlink count blink phases from the same start time, so
 * the timer agrees with what is drawn.
 */
#include "platform/console/terminal/terminal_console.h"

namespace zeb {

TerminalConsole::TerminalConsole(uint8_t equipment_byte, EventTrace* trace, TerminalSession& session,
                                 TerminalTraits traits)
    : CellConsole(equipment_byte, trace), session_(session), renderer_(traits) {
  int rows = 0, cols = 0;
  session_.Size(rows, cols);
  renderer_.Resize(rows, cols);
}

void TerminalConsole::ServeSignals() {
  const TerminalSession::Events events = session_.TakeEvents();
  if (events.resized || events.resumed) {
    int rows = 0, cols = 0;
    session_.Size(rows, cols);
    renderer_.Resize(rows, cols);
  }
}

void TerminalConsole::Refresh() {
  ServeSignals();
  const Clock::time_point now = Clock::now();
  ScreenFrame frame;
  frame.cells = &Cells();
  frame.palette = &Palette();
  frame.cursor_row = CursorRow();
  frame.cursor_col = CursorCol();
  frame.cursor_shown = CursorShown();
  // A cursor that covers at least the lower half of the cell is the block.
  frame.block_cursor = CursorFirstLine() <= CursorLastLine() / 2;
  // Even phases are lit: 600 ms after the start is phase 2, and NextBlink then gives 750 ms.
  frame.blink_on = (now - start_) / kBlinkHalfPeriod % 2 == 0;
  // Every bit of the mask must be set; a plain nonzero test would also accept some of them.
  frame.monochrome = (EquipmentByte() & kEquipmentMonochrome) == kEquipmentMonochrome;
  const std::string bytes = renderer_.Frame(frame);
  if (!bytes.empty()) session_.Write(bytes);
  last_refresh_ = now;
}

bool TerminalConsole::TooSmall() {
  ServeSignals();
  return renderer_.TooSmall();
}

void TerminalConsole::RefreshIfOlder(Clock::duration max_age) {
  if (Clock::now() - last_refresh_ >= max_age) Refresh();
}

std::optional<TerminalConsole::Clock::time_point> TerminalConsole::NextBlink() const {
  if (!renderer_.BlinkShown()) return std::nullopt;
  const auto phases = (Clock::now() - start_) / kBlinkHalfPeriod;
  return start_ + (phases + 1) * kBlinkHalfPeriod;
}

}  // namespace zeb
