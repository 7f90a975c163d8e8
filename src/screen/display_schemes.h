#pragma once
// The three display schemes and the palettes they load.

#include "platform/console.h"

namespace zeb {

/// (ColourDisplay, ColourScheme) of each scheme.
enum class DisplayScheme { kCga, kEga, kMonochrome };

/// Loads the palette registers of a scheme, in the order the scheme lists
/// them: CGA colours restore the default palette; EGA colours load seven
/// registers, monochrome six.
void LoadSchemePalette(Console& console, DisplayScheme scheme);

}  // namespace zeb
