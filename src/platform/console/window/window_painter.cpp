/*
 * Turns text cells into 0x00RRGGBB pixels, touching nothing but the picture it is handed.
 * PaintCells works out the sixteen palette colours once, paints the chosen cells in screen order
 * and returns the rectangles they cover; PaintWindow is the same with every cell chosen. Colours,
 * cursor and blink phases come in with the frame, so a caller repaints a cell when one of them
 * changes its look. BlinkShows and BlinkVisible tell whether a change of the character phase would
 * alter a cell or the screen.
 */
#include "platform/console/window/window_painter.h"

#include "platform/console/mono_look.h"
#include "render/pin_font.h"

namespace zeb {

uint32_t EgaColour(uint8_t value) {
  const auto channel = [value](int strong, int weak) {
    // The strong and weak bits add up to 0, 55h, AAh or FFh. Value 14h has bits 2 and 4 set: red
    // AAh, green 55h, blue 0, which is 0xAA5500.
    return ((value >> strong) & 1) * 0xAAu + ((value >> weak) & 1) * 0x55u;
  };
  return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

void CursorRows(int first_line, int last_line, int& first_row, int& last_row) {
  if (first_line > last_line || first_line < 0) {
    // An empty range, so that a loop from first to last row runs no times.
    first_row = 1;
    last_row = 0;
    return;
  }
  const int cell_lines = last_line <= 7 ? 8 : 14;
  first_row = first_line * kCellHeight / cell_lines;
  last_row = std::min(kCellHeight, (last_line + 1) * kCellHeight / cell_lines) - 1;
}

bool BlinkShows(ScreenCell cell, bool monochrome) {
  const auto byte = static_cast<uint8_t>(cell & 0xFF);
  const auto attribute = static_cast<uint8_t>(cell >> 8);
  if (!(attribute & 0x80)) return false;
  const bool blank = byte == 0 || byte == ' ' || byte == 255;
  // A glyph in its background's colour, or a blank one, looks the same in both phases.
  if (!monochrome) return (attribute & 15) != ((attribute >> 4) & 7) && !blank;
  const MonoLook look = MonoLookOf(attribute);
  return look.shown && (!blank || look.underline);
}

bool BlinkVisible(const ScreenCells& cells, bool monochrome) {
  for (const ScreenCell cell : cells)
    if (BlinkShows(cell, monochrome)) return true;
  return false;
}

namespace {

/// How one cell is drawn.
struct CellLook {
  uint32_t fg = 0, bg = 0;
  bool shown = true;  ///< the glyph (not only its background)
  bool underline = false;
};

CellLook LookOf(const WindowFrame& frame, const uint32_t (&colours)[16], uint8_t attribute) {
  const bool blink = (attribute & 0x80) != 0;
  // Attribute 9Eh is colour 14 on colour 1, blinking: the low four bits, bits 4-6 and bit 7.
  if (!frame.monochrome)
    return {colours[attribute & 15], colours[(attribute >> 4) & 7], !blink || frame.blink_on};
  const MonoLook look = MonoLookOf(attribute);
  if (!look.shown) return {kMonoDark, kMonoDark, false};
  const bool shown = !look.blink || frame.blink_on;
  return {look.reverse  ? kMonoDark
          : look.bright ? kMonoBright
                        : kMonoLit,
          look.reverse ? kMonoLit : kMonoDark, shown, look.underline && shown};
}

}  // namespace

namespace {

void PaintCell(const WindowFrame& frame, const uint32_t (&colours)[16], int i, Picture& picture) {
  const render::PinFont& font = render::TwentyFourPinFont();
  const ScreenCell cell = (*frame.cells)[i];
  const auto byte = static_cast<uint8_t>(cell & 0xFF);
  const CellLook look = LookOf(frame, colours, static_cast<uint8_t>(cell >> 8));
  const bool line_drawing = byte >= 0xC0 && byte <= 0xDF;
  // Cell 85 is row 1, column 5: its first pixel is 1 * 16 * 720 + 5 * 9 = 11565.
  uint32_t* top_left = &picture[static_cast<size_t>(i / kScreenCols) * kCellHeight * kPictureWidth +
                                static_cast<size_t>(i % kScreenCols) * kCellWidth];
  for (int y = 0; y < kCellHeight; ++y) {
    const uint8_t bits = !look.shown                                ? 0
                         : look.underline && y == kMonoUnderlineRow ? 0xFF
                                                                    : font.bits[byte][y];
    // The underline runs through the ninth column too, so that it joins up between neighbouring
    // cells.
    const bool ninth = (look.underline && y == kMonoUnderlineRow) || (line_drawing && (bits & 1));
    uint32_t* out = top_left + static_cast<size_t>(y) * kPictureWidth;
    for (int x = 0; x < 8; ++x) out[x] = (bits >> (7 - x)) & 1 ? look.fg : look.bg;
    out[8] = look.shown && ninth ? look.fg : look.bg;
  }
  // The cursor over its scan lines, in the foreground colour of its cell.
  const bool cursor_here = i == (frame.cursor_row - 1) * kScreenCols + frame.cursor_col - 1 &&
                           frame.cursor_row >= 1 && frame.cursor_row <= kScreenRows &&
                           frame.cursor_col >= 1 && frame.cursor_col <= kScreenCols;
  if (!cursor_here || !frame.cursor_shown || !frame.cursor_on) return;
  int first = 0, last = 0;
  CursorRows(frame.cursor_first, frame.cursor_last, first, last);
  for (int y = first; y <= last; ++y) {
    uint32_t* out = top_left + static_cast<size_t>(y) * kPictureWidth;
    for (int x = 0; x < kCellWidth; ++x) out[x] = look.fg;
  }
}

}  // namespace

std::vector<PictureRect> PaintCells(const WindowFrame& frame, const CellSet& cells, Picture& picture) {
  // Pixels already there are kept when the size is right, so cells outside the set stay as painted
  // before.
  picture.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = EgaColour((*frame.palette)[c]);
  std::vector<PictureRect> painted;
  for (int i = 0; i < kScreenCells; ++i) {
    if (!cells[i]) continue;
    PaintCell(frame, colours, i, picture);
    const PictureRect here{i % kScreenCols * kCellWidth, i / kScreenCols * kCellHeight, kCellWidth,
                           kCellHeight};
    PictureRect* last = painted.empty() ? nullptr : &painted.back();
    // Cells come in screen order, so only the last rectangle can grow. The row must match as well:
    // cell 3 ends at x 36, where cell 84 starts one row lower.
    if (last && last->y == here.y && last->x + last->width == here.x) {
      last->width += kCellWidth;
    } else {
      painted.push_back(here);
    }
  }
  return painted;
}

void PaintWindow(const WindowFrame& frame, Picture& picture) {
  CellSet all;
  all.fill(true);
  PaintCells(frame, all, picture);
}

}  // namespace zeb
