/*
 * Turns EGA palette values into RGB, RGB into the nearest colour code a terminal can show, and
 * that code into SGR parameters. TerminalColour and AppendColourParameters must be given the same
 * depth, because the code is a packed RGB value, a 256-colour index or an ANSI index depending on
 * it. Nearness is the squared distance over the three channels. No state is kept between calls.
 */
#include "platform/console/terminal/terminal_colours.h"

#include <array>
#include <string_view>

namespace zeb {

namespace {

// The ANSI colours 0-15 as a VGA shows them, the closest guess at a
// terminal's own colours; the default EGA palette maps onto them exactly.
constexpr std::array<Rgb, 16> kAnsiColours = {{
    {0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

// The six levels of each channel in xterm's 6 x 6 x 6 colour cube (16-231).
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// Only a strictly smaller difference replaces best, so a tie keeps the lower level: 115 is 20 away
// from both 95 and 135 and gives index 1.
int NearestCubeLevel(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - value) < std::abs(kCubeLevels[best] - value)) best = i;
  }
  return best;
}

int Nearest256(Rgb rgb) {
  const int r = NearestCubeLevel(rgb.r), g = NearestCubeLevel(rgb.g), b = NearestCubeLevel(rgb.b);
  const Rgb cube{static_cast<uint8_t>(kCubeLevels[r]), static_cast<uint8_t>(kCubeLevels[g]),
                 static_cast<uint8_t>(kCubeLevels[b])};
  // The grey ramp 232-255 runs 8, 18, ... 238.
  const int mean = (rgb.r + rgb.g + rgb.b) / 3;
  // Adding 5 rounds to the nearest step, and the clamp keeps the index within the ramp. For AA AA
  // AA the mean is 170, so step is 167 / 10 = 16 and level is 168.
  const int step = std::min(23, std::max(0, (mean - 8 + 5) / 10));
  const auto level = static_cast<uint8_t>(8 + 10 * step);
  // The cube wins a tie. AA AA AA is 12 from grey 168 but 75 from cube level 175, so it becomes
  // 248; pure black matches the cube exactly and becomes 16.
  if (Distance(rgb, {level, level, level}) < Distance(rgb, cube)) return 232 + step;
  return 16 + 36 * r + 6 * g + b;
}

int Nearest16(Rgb rgb) {
  int best = 0;
  for (int i = 1; i < 16; ++i) {
    if (Distance(rgb, kAnsiColours[i]) < Distance(rgb, kAnsiColours[best])) best = i;
  }
  return best;
}

bool Contains(const char* text, std::string_view part) {
  return text && std::string_view(text).find(part) != std::string_view::npos;
}

}  // namespace

ColourDepth ColourDepthFromEnvironment(const char* colorterm, const char* term) {
  // COLORTERM has to match in full, while TERM is searched for a part, so xterm-256color gives
  // k256.
  if (colorterm && (std::string_view(colorterm) == "truecolor" || std::string_view(colorterm) == "24bit"))
    return ColourDepth::kTrueColour;
  if (Contains(term, "256color") || Contains(term, "direct")) return ColourDepth::k256;
  return ColourDepth::k16;
}

// Each channel adds its strong and weak bits, at most 0xAA + 0x55 = 0xFF. Value 0x14 has bits 2
// and 4 set, which gives red 0xAA, green 0x55 and blue 0.
Rgb EgaColourToRgb(uint8_t value) {
  const auto channel = [value](int strong_bit, int weak_bit) {
    return static_cast<uint8_t>(((value >> strong_bit) & 1) * 0xAA + ((value >> weak_bit) & 1) * 0x55);
  };
  return {channel(2, 5), channel(1, 4), channel(0, 3)};
}

int TerminalColour(Rgb rgb, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kTrueColour: return rgb.r << 16 | rgb.g << 8 | rgb.b;
    case ColourDepth::k256: return Nearest256(rgb);
    case ColourDepth::k16: break;
  }
  return Nearest16(rgb);
}

void AppendColourParameters(std::string& out, int colour, ColourDepth depth, bool foreground) {
  switch (depth) {
    case ColourDepth::kTrueColour:
      out += foreground ? "38;2;" : "48;2;";
      out += std::to_string(colour >> 16 & 0xFF) + ";" + std::to_string(colour >> 8 & 0xFF) + ";" +
             std::to_string(colour & 0xFF);
      return;
    case ColourDepth::k256:
      out += (foreground ? "38;5;" : "48;5;") + std::to_string(colour);
      return;
    case ColourDepth::k16:
      // Colours 8-15 use the bright ranges: 12 as foreground is 90 + 4 = 94, and 3 as background
      // is 43.
      out += std::to_string((colour < 8 ? (foreground ? 30 : 40) : (foreground ? 90 : 100)) + colour % 8);
      return;
  }
}

}  // namespace zeb
