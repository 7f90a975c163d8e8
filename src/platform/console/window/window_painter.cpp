#include "platform/console/window/window_painter.h"

#include "render/pin_font.h"

namespace zeb {

uint32_t EgaColour(uint8_t value) {
  const auto channel = [value](int strong, int weak) {
    return ((value >> strong) & 1) * 0xAAu + ((value >> weak) & 1) * 0x55u;
  };
  return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

void CursorRows(int first_line, int last_line, int& first_row, int& last_row) {
  if (first_line > last_line || first_line < 0) {
    first_row = 1;
    last_row = 0;
    return;
  }
  const int cell_lines = last_line <= 7 ? 8 : 14;
  first_row = first_line * kCellHeight / cell_lines;
  last_row = std::min(kCellHeight, (last_line + 1) * kCellHeight / cell_lines) - 1;
}

namespace {

bool BlinkShows(ScreenCell cell) {
  const auto byte = static_cast<uint8_t>(cell & 0xFF);
  const auto attribute = static_cast<uint8_t>(cell >> 8);
  return (attribute & 0x80) && (attribute & 15) != ((attribute >> 4) & 7) && byte != 0 && byte != ' ' &&
         byte != 255;
}

}  // namespace

bool BlinkVisible(const ScreenCells& cells) {
  for (const ScreenCell cell : cells)
    if (BlinkShows(cell)) return true;
  return false;
}

void PaintWindow(const WindowFrame& frame, Picture& picture) {
  picture.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  const render::PinFont& font = render::TwentyFourPinFont();
  uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = EgaColour((*frame.palette)[c]);
  for (int i = 0; i < kScreenCells; ++i) {
    const ScreenCell cell = (*frame.cells)[i];
    const auto byte = static_cast<uint8_t>(cell & 0xFF);
    const auto attribute = static_cast<uint8_t>(cell >> 8);
    const uint32_t bg = colours[(attribute >> 4) & 7];
    const uint32_t fg = colours[attribute & 15];
    const bool hidden = (attribute & 0x80) && !frame.blink_on;
    const bool line_drawing = byte >= 0xC0 && byte <= 0xDF;
    uint32_t* top_left = &picture[static_cast<size_t>(i / kScreenCols) * kCellHeight * kPictureWidth +
                                  static_cast<size_t>(i % kScreenCols) * kCellWidth];
    for (int y = 0; y < kCellHeight; ++y) {
      const uint8_t bits = hidden ? 0 : font.bits[byte][y];
      uint32_t* out = top_left + static_cast<size_t>(y) * kPictureWidth;
      for (int x = 0; x < 8; ++x) out[x] = (bits >> (7 - x)) & 1 ? fg : bg;
      out[8] = line_drawing && (bits & 1) ? fg : bg;
    }
  }
  const bool on_screen = frame.cursor_row >= 1 && frame.cursor_row <= kScreenRows && frame.cursor_col >= 1 &&
                         frame.cursor_col <= kScreenCols;
  if (!frame.cursor_shown || !frame.cursor_on || !on_screen) return;
  const int index = (frame.cursor_row - 1) * kScreenCols + frame.cursor_col - 1;
  const uint32_t fg = colours[((*frame.cells)[index] >> 8) & 15];
  int first = 0, last = 0;
  CursorRows(frame.cursor_first, frame.cursor_last, first, last);
  for (int y = first; y <= last; ++y) {
    uint32_t* out = &picture[static_cast<size_t>((frame.cursor_row - 1) * kCellHeight + y) * kPictureWidth +
                             static_cast<size_t>(frame.cursor_col - 1) * kCellWidth];
    for (int x = 0; x < kCellWidth; ++x) out[x] = fg;
  }
}

}  // namespace zeb
