#pragma once
// The colours of the screen as a terminal draws them.

#include <cstdint>
#include <string>

namespace zeb {

/// How many colours the terminal can show.
enum class ColourDepth {
  k16,         ///< the 16 ANSI colours (SGR 30-37, 90-97)
  k256,        ///< xterm's 256 colours (SGR 38;5;n)
  kTrueColour, ///< 24-bit colour (SGR 38;2;r;g;b)
};

/// The depth a terminal offers, from COLORTERM and TERM (either may be null).
ColourDepth ColourDepthFromEnvironment(const char* colorterm, const char* term);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

/// A 6-bit EGA colour value: bits 0-2 blue, green and red at 2/3 strength,
/// bits 3-5 the same at 1/3 strength.
Rgb EgaColourToRgb(uint8_t value);

/// The colour code of the nearest colour the terminal offers: the RGB value
/// itself (packed 0xRRGGBB), the index in the 256 colours (16-255, leaving
/// out the 16 the terminal's own theme changes), or the ANSI index 0-15.
int TerminalColour(Rgb rgb, ColourDepth depth);

/// Appends the SGR parameters (without ESC [ and m) that select a colour
/// code of TerminalColour as foreground or background.
void AppendColourParameters(std::string& out, int colour, ColourDepth depth, bool foreground);

}  // namespace zeb
