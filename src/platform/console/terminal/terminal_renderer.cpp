#include "platform/console/terminal/terminal_renderer.h"

#include <algorithm>
#include <string_view>

#include "platform/console/mono_look.h"
#include "platform/text/cp437.h"

namespace zeb {

namespace {

bool StartsWith(const char* text, std::string_view prefix) {
  return text && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// DECSCUSR styles: 1 blinking block, 3 blinking underline, as a PC cursor blinks.
constexpr int kBlockStyle = 1;
constexpr int kUnderlineStyle = 3;

}  // namespace

TerminalTraits TerminalTraitsFromEnvironment(const char* colorterm, const char* term) {
  TerminalTraits traits;
  traits.colours = ColourDepthFromEnvironment(colorterm, term);
  if (StartsWith(term, "linux")) {
    traits.cursor_shapes = CursorShapes::kLinuxConsole;
  } else if (term && *term && !StartsWith(term, "dumb") && !StartsWith(term, "vt")) {
    traits.cursor_shapes = CursorShapes::kDecscusr;
  }
  return traits;
}

TerminalRenderer::TerminalRenderer(TerminalTraits traits)
    : traits_(traits),
      dark_(TerminalColour({0x00, 0x00, 0x00}, traits.colours)),
      lit_(TerminalColour({0xAA, 0xAA, 0xAA}, traits.colours)),
      bright_(TerminalColour({0xFF, 0xFF, 0xFF}, traits.colours)) {}

void TerminalRenderer::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  valid_ = false;
  message_shown_ = false;
}

namespace {

// A line broken between words into lines of at most `width` characters; a
// word longer than that is cut where the width ends.
void AppendWrapped(std::vector<std::string>& lines, std::string_view line, size_t width) {
  while (line.size() > width) {
    size_t cut = line.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(line.substr(0, cut));
    line.remove_prefix(cut);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  if (!line.empty()) lines.emplace_back(line);
}

}  // namespace

std::vector<std::string> TerminalRenderer::TooSmallMessage(int rows, int cols) {
  const std::string lines[] = {"ZEB needs a terminal of at least 80 x 25; this one is " + std::to_string(cols) +
                                   " x " + std::to_string(rows) + ".",
                               "Make it larger, or press Esc, F10 or q to leave ZEB."};
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) AppendWrapped(wrapped, line, cols > 0 ? static_cast<size_t>(cols) : 1);
  return wrapped;
}

TerminalRenderer::Drawn TerminalRenderer::Resolve(const ScreenFrame& frame, const int (&colours)[16],
                                                  int index) {
  const ScreenCell cell = (*frame.cells)[index];
  const auto attribute = static_cast<uint8_t>(cell >> 8);
  Drawn drawn{static_cast<uint8_t>(cell & 0xFF), colours[attribute & 15], colours[(attribute >> 4) & 7]};
  bool blink = (attribute & 0x80) != 0;
  if (frame.monochrome) {
    const MonoLook look = MonoLookOf(attribute);
    if (!look.shown) return {' ', dark_, dark_};
    drawn.fg = look.reverse ? dark_ : look.bright ? bright_ : lit_;
    drawn.bg = look.reverse ? lit_ : dark_;
    drawn.underline = look.underline;
    blink = look.blink;
  }
  // A blank or a glyph in its own background colour looks the same in both
  // phases: it needs no blink timer.
  const bool blank = drawn.byte == 0 || drawn.byte == ' ' || drawn.byte == 255;
  if (blink && drawn.fg != drawn.bg && (!blank || drawn.underline)) {
    blink_shown_ = true;
    if (!frame.blink_on) {
      drawn.fg = drawn.bg;
      drawn.underline = false;
    }
  }
  // A blank without an underline shows its background alone: whatever
  // colour the terminal writes in will do.
  if (blank && !drawn.underline) drawn.fg = kAnyColour;
  return drawn;
}

void TerminalRenderer::MoveTo(std::string& out, int row, int col) {
  if (row == at_row_ && col == at_col_) return;
  // Along the same row: CUF or CUB, shorter than a whole position.
  if (row == at_row_ && at_col_ > 0) {
    const int by = col > at_col_ ? col - at_col_ : at_col_ - col;
    out += "\x1b[" + (by == 1 ? std::string() : std::to_string(by)) + (col > at_col_ ? "C" : "D");
  } else {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  }
  at_row_ = row;
  at_col_ = col;
}

void TerminalRenderer::SetLook(std::string& out, const Drawn& drawn) {
  const bool new_fg = drawn.fg != kAnyColour && drawn.fg != fg_;
  if (!new_fg && drawn.bg == bg_ && drawn.underline == underline_) return;
  std::string parameters;
  const auto next = [&parameters] {
    if (!parameters.empty()) parameters += ';';
  };
  if (new_fg) AppendColourParameters(parameters, drawn.fg, traits_.colours, true);
  if (drawn.bg != bg_) {
    next();
    AppendColourParameters(parameters, drawn.bg, traits_.colours, false);
  }
  if (drawn.underline != underline_) {
    next();
    parameters += drawn.underline ? "4" : "24";
  }
  out += "\x1b[" + parameters + 'm';
  if (new_fg) fg_ = drawn.fg;
  bg_ = drawn.bg;
  underline_ = drawn.underline;
}

void TerminalRenderer::DrawCursor(std::string& out, const ScreenFrame& frame) {
  const bool on_screen = frame.cursor_row >= 1 && frame.cursor_row <= kScreenRows &&
                         frame.cursor_col >= 1 && frame.cursor_col <= kScreenCols;
  const bool show = frame.cursor_shown && on_screen;
  if (show) {
    MoveTo(out, (rows_ - kScreenRows) / 2 + frame.cursor_row, (cols_ - kScreenCols) / 2 + frame.cursor_col);
    const int style = frame.block_cursor ? kBlockStyle : kUnderlineStyle;
    if (style != cursor_style_) {
      if (traits_.cursor_shapes == CursorShapes::kDecscusr) {
        out += "\x1b[" + std::to_string(style) + " q";
      } else if (traits_.cursor_shapes == CursorShapes::kLinuxConsole) {
        out += frame.block_cursor ? "\x1b[?6c" : "\x1b[?2c";
      }
      cursor_style_ = style;
    }
    if (!cursor_visible_) out += "\x1b[?25h";
  } else if (cursor_visible_) {
    out += "\x1b[?25l";
  }
  cursor_visible_ = show;
}

int TerminalRenderer::BlanksToErase(const ScreenFrame& frame, const int (&colours)[16], int index,
                                    const Drawn& drawn) {
  if (!traits_.erase_in_colour || drawn.fg != kAnyColour) return 0;
  // The changed blanks of this background that follow on this row.
  const int row_end = (index / kScreenCols + 1) * kScreenCols;
  int end = index + 1;
  for (; end < row_end; ++end) {
    const Drawn next = Resolve(frame, colours, end);
    if (next != drawn || (valid_ && next == sent_[end])) break;
  }
  // Erasing costs a few bytes, and a move after it unless the row ends
  // there; writing costs one byte a blank.
  constexpr int kEraseBytes = 5, kMoveBytes = 8;
  const int n = end - index;
  return n > kEraseBytes + (end == row_end ? 0 : kMoveBytes) ? n : 0;
}

void TerminalRenderer::AppendGlyph(std::string& out, uint8_t byte) {
  if (!traits_.narrow) {
    AppendCp437AsUtf8(out, byte);
    return;
  }
  const NarrowGlyphs& glyphs = *traits_.narrow;
  if (glyphs.in_acs[byte] != acs_on_) {
    out += acs_on_ ? glyphs.end_acs : glyphs.start_acs;
    acs_on_ = !acs_on_;
  }
  out += glyphs.text[byte];
}

void TerminalRenderer::EndAcs(std::string& out) {
  if (acs_on_) out += traits_.narrow->end_acs;
  acs_on_ = false;
}

std::string TerminalRenderer::Frame(const ScreenFrame& frame) {
  std::string out;
  if (TooSmall()) {
    if (message_shown_) return out;
    out = "\x1b[?25l\x1b[0m\x1b[2J";
    int row = 0;
    for (const std::string& line : TooSmallMessage(rows_, cols_)) {
      if (++row > rows_) break;
      out += "\x1b[" + std::to_string(row) + ";1H" + line;
    }
    message_shown_ = true;
    blink_shown_ = false;
    valid_ = false;
    cursor_visible_ = false;
    at_row_ = at_col_ = 0;
    fg_ = bg_ = -1;
    underline_ = false;
    return out;
  }
  if (!valid_) {
    // What the terminal shows, and where its cursor is, is not known.
    out += "\x1b[0m\x1b[2J";
    fg_ = bg_ = -1;
    underline_ = false;
    at_row_ = at_col_ = 0;
    cursor_visible_ = true;
    cursor_style_ = -1;
  }
  const int top = (rows_ - kScreenRows) / 2, left = (cols_ - kScreenCols) / 2;
  // Each attribute colour through its palette register, as the terminal shows it.
  int colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = TerminalColour(EgaColourToRgb((*frame.palette)[c]), traits_.colours);
  blink_shown_ = false;
  for (int i = 0; i < kScreenCells; ++i) {
    const Drawn drawn = Resolve(frame, colours, i);
    if (valid_ && drawn == sent_[i]) continue;
    if (cursor_visible_) {  // no cursor flitting over the cells being drawn
      out += "\x1b[?25l";
      cursor_visible_ = false;
    }
    MoveTo(out, top + i / kScreenCols + 1, left + i % kScreenCols + 1);
    SetLook(out, drawn);
    if (const int n = BlanksToErase(frame, colours, i, drawn)) {
      // ECH leaves the cursor where it is.
      out += "\x1b[" + std::to_string(n) + "X";
      std::fill_n(sent_.begin() + i, n, drawn);
      i += n - 1;
      continue;
    }
    // Every glyph of code page 437 is one column wide: the cursor stands at
    // the next cell, and a run of changed cells needs no move between them.
    AppendGlyph(out, drawn.byte);
    // Past the terminal's last column the cursor stays on it, or not: unknown.
    if (++at_col_ > cols_) at_row_ = at_col_ = 0;
    sent_[i] = drawn;
  }
  EndAcs(out);
  valid_ = true;
  DrawCursor(out, frame);
  return out;
}

std::string TerminalEnterSequence(const TerminalTraits& traits) {
  // The alternate screen; auto-wrap off and xterm's meta-sends-escape on,
  // both saved first (XTSAVE) so that leaving puts back what was there.
  std::string out = "\x1b[?1049h\x1b[?7s\x1b[?1036s\x1b[?7l\x1b[?1036h\x1b[?25l\x1b[0m\x1b[2J";
  if (traits.narrow) out += traits.narrow->enable_acs;
  return out;
}

std::string TerminalLeaveSequence(const TerminalTraits& traits) {
  std::string out = "\x1b[0m\x1b[2J\x1b[H";
  if (traits.cursor_shapes == CursorShapes::kDecscusr) out += "\x1b[0 q";
  if (traits.cursor_shapes == CursorShapes::kLinuxConsole) out += "\x1b[?0c";
  return out + "\x1b[?25h\x1b[?7h\x1b[?7r\x1b[?1036r\x1b[?1049l";
}

}  // namespace zeb
