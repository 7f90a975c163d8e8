/*
 * Loads a picture of the window and checks it against a text-screen snapshot. Each cell's
 * attribute is turned into foreground, background, blink and underline, through the palette or the
 * monochrome look. From these, the font and the cursor, the wanted colour of each pixel is worked
 * out and compared with the picture's, both as 24-bit RGB.
 */
#include "support/window_pictures.h"

#include <cairo.h>

#include <sstream>

#include "platform/console/mono_look.h"
#include "platform/text/cp437.h"
#include "render/pin_font.h"

namespace zeb::testing {

namespace {

// An EGA colour value: each channel has a strong bit (2/3) and a weak bit (1/3).
uint32_t Rgb(uint8_t value) {
  // Strong and weak bits form an index from 0 to 3. Value 0x14 has red's strong bit and green's
  // weak one, giving 0xAA5500.
  static const uint32_t kLevels[4] = {0x00, 0x55, 0xAA, 0xFF};
  const auto level = [value](int strong_bit, int weak_bit) {
    return kLevels[((value >> strong_bit) & 1) * 2 + ((value >> weak_bit) & 1)];
  };
  return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

// The bytes of a snapshot row.
std::vector<uint8_t> RowBytes(const std::string& row) {
  std::vector<uint8_t> bytes;
  for (size_t pos = 0; pos < row.size();) {
    char32_t code_point = 0;
    if (!DecodeUtf8(row, pos, code_point)) break;
    bytes.push_back(UnicodeToCp437(code_point).value_or('?'));
  }
  return bytes;
}

}  // namespace

std::vector<uint32_t> ReadPngPixels(const std::string& path, int& width, int& height) {
  std::vector<uint32_t> pixels;
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  // On failure width and height stay as they were, and the error surface is still destroyed below.
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    width = cairo_image_surface_get_width(image);
    height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    for (int y = 0; y < height; ++y) {
      // The stride counts bytes and may exceed four per pixel times the width, so rows are found
      // by byte offset.
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < width; ++x) pixels.push_back(row[x] & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(image);
  return pixels;
}

std::string ComparePicture(const std::vector<uint32_t>& pixels, const Snapshot& snapshot,
                           const PictureLook& look) {
  // 80 cells of 9 pixels by 25 of 16; this keeps the pixel index below in range.
  if (pixels.size() != 720u * 400u) return "the picture is not 720 x 400";
  const render::PinFont& font = render::TwentyFourPinFont();
  std::ostringstream faults;
  int count = 0;
  for (int row = 1; row <= 25; ++row) {
    const std::vector<uint8_t> bytes = RowBytes(snapshot.rows.at(row - 1));
    for (int col = 1; col <= 80; ++col) {
      const uint8_t byte = bytes.at(col - 1);
      const int attribute = snapshot.Attribute(row, col);
      // Attribute 0x1E takes palette entry 14 on entry 1; bit 7 is left for blinking.
      uint32_t fg = Rgb(look.palette[attribute & 15]), bg = Rgb(look.palette[(attribute >> 4) & 7]);
      bool glyph_shown = !(attribute & 0x80) || look.blink_on, underline = false;
      if (look.monochrome) {
        const MonoLook mono = MonoLookOf(static_cast<uint8_t>(attribute));
        fg = !mono.shown || mono.reverse ? 0x000000 : mono.bright ? 0xFFFFFF : 0xAAAAAA;
        bg = mono.reverse ? 0xAAAAAA : 0x000000;
        glyph_shown = mono.shown && (!mono.blink || look.blink_on);
        underline = mono.underline;
      }
      const bool cursor_here =
          snapshot.cursor_shown && snapshot.cursor_row == row && snapshot.cursor_col == col;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
          // Bit 7 is the leftmost pixel; -1 marks a ninth column that the glyph leaves dark.
          const int column_bit = x < 8 ? 7 - x : (byte >= 0xC0 && byte <= 0xDF ? 0 : -1);
          bool lit = glyph_shown && column_bit >= 0 && (font.bits[byte][y] >> column_bit) & 1;
          lit |= glyph_shown && underline && y == 14;
          // The cursor takes the foreground colour even where a blinking glyph is hidden.
          lit |= cursor_here && y >= look.cursor_first_row && y <= look.cursor_last_row;
          const uint32_t want = lit ? fg : bg;
          const uint32_t got = pixels[static_cast<size_t>((row - 1) * 16 + y) * 720 + (col - 1) * 9 + x];
          // The count rises only on a mismatch: five are described, all are counted.
          if (got != want && count++ < 5) {
            faults << "cell " << row << "," << col << " (byte " << int(byte) << ", attribute " << attribute
                   << ") pixel " << x << "," << y << ": " << std::hex << got << " instead of " << want
                   << std::dec << "\n";
          }
        }
      }
    }
  }
  if (count > 5) faults << "... " << count << " pixels wrong in all\n";
  return faults.str();
}

}  // namespace zeb::testing
