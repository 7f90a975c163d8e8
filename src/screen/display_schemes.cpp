#include "screen/display_schemes.h"

#include <utility>

namespace zeb {

namespace {

// Attribute colour -> EGA colour value (bits 0-2 blue, green, red at full
// strength, bits 3-5 the same at low strength).
constexpr std::pair<int, int> kEgaColours[] = {{1, 20}, {4, 33}, {3, 38}, {7, 35},
                                               {8, 41}, {14, 50}, {6, 54}};
constexpr std::pair<int, int> kMonochromeColours[] = {{1, 0}, {3, 7}, {4, 0},
                                                      {5, 0}, {8, 0}, {14, 15}};

}  // namespace

void LoadSchemePalette(Console& console, DisplayScheme scheme) {
  switch (scheme) {
    case DisplayScheme::kCga:
      console.DefaultPalette();
      break;
    case DisplayScheme::kEga:
      for (auto [reg, value] : kEgaColours) console.SetPalette(reg, value);
      break;
    case DisplayScheme::kMonochrome:
      for (auto [reg, value] : kMonochromeColours) console.SetPalette(reg, value);
      break;
  }
}

}  // namespace zeb
