#include "render/pin_font.h"

#include <cstddef>

namespace zeb::render {

extern const unsigned char kLqFontPsf[];
extern const size_t kLqFontPsfSize;

namespace {

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A PSF1 font: magic 36 04, mode (bit 1: a Unicode table follows), bytes a
// glyph, 256 glyphs, then for each glyph UCS-2 values ending in FFFF.
PinFont ReadPsf(const unsigned char* data, size_t size) {
  PinFont font;
  if (size < 4 || data[0] != 0x36 || data[1] != 0x04 || data[3] == 0 || data[3] > 32) return font;
  const int height = data[3];
  const size_t glyph_count = (data[2] & 1) ? 512 : 256;
  if (size < 4 + glyph_count * height) return font;
  font.rows = height;
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < height; ++r) font.bits[c][r] = data[4 + c * height + r];
  size_t at = 4 + glyph_count * height;
  for (int c = 0; c < 256 && (data[2] & 2) && at + 1 < size; ++c) {
    bool first = true;
    for (; at + 1 < size; at += 2) {
      const uint32_t value = data[at] | (data[at + 1] << 8);
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) first = false;  // sequences follow: not needed
      if (first && font.utf8[c].empty()) AppendUtf8(font.utf8[c], value);
    }
    at += 2;
  }
  // Control glyphs and spaces still copy as something readable.
  for (int c = 0; c < 256; ++c)
    if (font.utf8[c].empty() || c == 0) font.utf8[c].assign(1, ' ');
  return font;
}

}  // namespace

const PinFont& TwentyFourPinFont() {
  static const PinFont font = ReadPsf(kLqFontPsf, kLqFontPsfSize);
  return font;
}

const std::string& CharacterText(uint8_t code) { return TwentyFourPinFont().utf8[code]; }

}  // namespace zeb::render
