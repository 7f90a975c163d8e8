#include "render/glyph_dots.h"

#include "render/pin_font.h"

namespace zeb::render {

namespace {

// The print heads: `pins` pins `pitch` apart. A character in super- or
// subscript is printed at about two thirds of the full height, in the upper
// or lower part of the line: the 9-pin head prints its nine rows 1/108 inch
// apart (in passes over 1/216-inch steps of the paper), the 24-pin head uses
// 16 of its pins. The horizontal grid is the finest step the head can place a
// dot at (1/240 inch FX, 1/360 inch LQ); `join` is the largest step between
// the dots of an LQ stroke.
struct Head {
  int pins;
  int32_t pitch;
  int32_t diameter;
  int32_t grid;
  int32_t strike_offset;  // double strike: the second pass, lower by 1/216 (FX) or 1/360 inch (LQ)
  int script_rows;
  int32_t script_pitch;
  int32_t join;
};

const Head& HeadOf(PrinterProfile profile) {
  static constexpr Head fx{9, 30, 30, 9, 10, 9, 20, 0};
  static constexpr Head lq{24, 12, 17, 6, 6, 16, 12, 12};
  return profile == PrinterProfile::kFx ? fx : lq;
}

int32_t Snap(int32_t value, int32_t grid) { return (value + grid / 2) / grid * grid; }

// The rows a character is printed in: how many, how far apart, the first one's offset.
struct Rows {
  int count;
  int32_t pitch;
  int32_t top;
};

Rows RowsOf(const GlyphStyle& style) {
  const Head& head = HeadOf(style.profile);
  switch (style.height) {
    case GlyphHeight::kSuperscript:
      return {head.script_rows, head.script_pitch, 0};
    case GlyphHeight::kSubscript:
      return {head.script_rows, head.script_pitch,
              (head.pins - 1) * head.pitch - (head.script_rows - 1) * head.script_pitch};
    case GlyphHeight::kDoubleHeight:
      return {head.pins, 2 * head.pitch, 0};
    case GlyphHeight::kFull:
      break;
  }
  return {head.pins, head.pitch, 0};
}

// The 9-pin head: each dot of the table at its half-column place, twelve
// places to the cell. Double width prints each dot again one place of
// single width further on, as the head does.
void NinePinDots(uint8_t code, const GlyphStyle& style, std::vector<Dot>& dots) {
  const Head& head = HeadOf(style.profile);
  const Rows rows = RowsOf(style);
  const NinePinGlyph& glyph = NinePinCharacter(code);
  for (int i = 0; i < kNinePinRows; ++i) {
    const int32_t slant = style.italic ? (kNinePinRows - 1 - i) * style.width / (kNinePinRows * 6) : 0;
    for (int place = 0; place < kNinePinPlaces; ++place)
      if (glyph[i] & (1u << (kNinePinPlaces - 1 - place)))
        dots.push_back({place * style.width / 12 + slant, rows.top + i * rows.pitch});
  }
  if (style.underline)
    for (int place = 0; place < 12; place += 2)
      dots.push_back({place * style.width / 12, head.pins * head.pitch});
  if (style.double_width) {
    const size_t narrow = dots.size();
    for (size_t i = 0; i < narrow; ++i) dots.push_back({dots[i].x + style.width / 24, dots[i].y});
  }
}

// Dots from x0 to x1 (the last dot's left edge) no further apart than the
// head's join step, so that the stroke prints as one line.
void Stroke(int32_t x0, int32_t x1, int32_t y, const Head& head, std::vector<Dot>& dots) {
  const int32_t steps = std::max<int32_t>(0, (x1 - x0 + head.join - 1) / head.join);
  for (int32_t k = 0; k <= steps; ++k)
    dots.push_back({Snap(x0 + (steps == 0 ? 0 : (x1 - x0) * k / steps), head.grid), y});
}

// The 24-pin head: the font's rows resampled onto the pins in use (a pin
// prints where any font row under it has ink, so that no stroke is lost),
// and each run of columns printed as one stroke.
void TwentyFourPinDots(uint8_t code, const GlyphStyle& style, std::vector<Dot>& dots) {
  const Head& head = HeadOf(style.profile);
  const PinFont& font = TwentyFourPinFont();
  const Rows rows = RowsOf(style);
  // In double width each column is printed twice, half a column apart.
  const int32_t extra = style.double_width ? style.width / 16 : 0;
  // Line-drawing and block characters run on to the cell's edge, where the next one begins.
  const bool joins_next = code >= 0xB3 && code <= 0xDF;
  for (int i = 0; i < rows.count; ++i) {
    uint8_t bits = 0;
    for (int r = i * font.rows / rows.count; r * rows.count < (i + 1) * font.rows; ++r)
      bits |= font.bits[code][r];
    const int32_t slant =
        style.italic ? Snap((rows.count - 1 - i) * style.width / (rows.count * 6), head.grid) : 0;
    for (int c = 0; c < 8;) {
      if (!(bits & (0x80 >> c))) {
        ++c;
        continue;
      }
      int last = c;
      while (last + 1 < 8 && (bits & (0x80 >> (last + 1)))) ++last;
      const int32_t end =
          last == 7 && joins_next ? style.width - head.diameter / 2 : last * style.width / 8 + extra;
      Stroke(c * style.width / 8 + slant, end + slant, rows.top + i * rows.pitch, head, dots);
      c = last + 1;
    }
  }
  if (style.underline) Stroke(0, style.width - head.diameter, head.pins * head.pitch, head, dots);
}

}  // namespace

GlyphStyle StyleOf(const PrintedGlyph& g) {
  return {g.profile, g.width, g.height, g.double_width, g.double_strike, g.emphasised, g.italic, g.underline};
}

std::vector<Dot> StyleDots(uint8_t code, const GlyphStyle& style) {
  const Head& head = HeadOf(style.profile);
  std::vector<Dot> dots;
  if (style.profile == PrinterProfile::kFx) {
    NinePinDots(code, style, dots);
  } else {
    TwentyFourPinDots(code, style, dots);
  }
  const size_t single = dots.size();
  if (style.emphasised)
    for (size_t i = 0; i < single; ++i) dots.push_back({dots[i].x + head.grid, dots[i].y});
  const size_t once = dots.size();
  if (style.double_strike)
    for (size_t i = 0; i < once; ++i) dots.push_back({dots[i].x, dots[i].y + head.strike_offset});
  return dots;
}

int32_t CellBaseline(PrinterProfile profile) { return HeadOf(profile).pins * HeadOf(profile).pitch; }

int32_t DotDiameter(PrinterProfile profile) { return HeadOf(profile).diameter; }

std::vector<Dot> GlyphDots(const PrintedGlyph& glyph) {
  std::vector<Dot> dots = StyleDots(glyph.code, StyleOf(glyph));
  for (Dot& dot : dots) {
    dot.x += glyph.x;
    dot.y += glyph.y;
  }
  return dots;
}

Rgb RibbonColour(uint8_t colour) {
  // The inks of a four-colour ribbon (black, magenta, cyan, yellow) and the
  // three mixtures a colour printer makes of two of them.
  static constexpr Rgb kColours[7] = {
      {0, 0, 0}, {204, 0, 122}, {0, 150, 214}, {96, 48, 150}, {245, 205, 0}, {240, 110, 30}, {0, 150, 70},
  };
  return colour < 7 ? kColours[colour] : kColours[0];
}

}  // namespace zeb::render
