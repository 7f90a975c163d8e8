#pragma once
// What a monochrome display adapter shows for the attribute byte of a cell.
// The adapter has no colours: the attribute only decides whether the
// character is lit on a dark cell or dark on a lit one, underlined, bright
// or blinking. Pure, so that every display of the cells draws the same.

#include <cstdint>

namespace zeb {

struct MonoLook {
  bool shown = true;       ///< false: the whole cell is dark, character and all
  bool reverse = false;    ///< a dark character on a lit cell; else lit on dark
  bool underline = false;  ///< a lit line under the character
  bool bright = false;     ///< the lit character at high intensity
  bool blink = false;      ///< the character (and its underline) blinks
  bool operator==(const MonoLook&) const = default;
};

/// The look of an attribute byte (bit 7 blink, bits 6-4 background, bit 3
/// intensity, bits 2-0 foreground) on a monochrome display adapter:
/// - foreground 0 on background 0 shows nothing;
/// - foreground 0 on background 7 is reverse video;
/// - foreground 1 is underlined, lit on dark;
/// - every other attribute is lit on dark, whatever colours it names.
/// The intensity bit makes a lit character bright, the blink bit makes it
/// blink; neither changes which of the four it is.
constexpr MonoLook MonoLookOf(uint8_t attribute) {
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  MonoLook look;
  if (foreground == 0 && background == 0) {
    look.shown = false;
    return look;
  }
  look.reverse = foreground == 0 && background == 7;
  look.underline = foreground == 1;
  look.bright = !look.reverse && (attribute & 0x08) != 0;
  look.blink = (attribute & 0x80) != 0;
  return look;
}

}  // namespace zeb
