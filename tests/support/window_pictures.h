#pragma once
// Checks pictures of the window against the screen they show.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/run_zeb.h"

namespace zeb::testing {

/// The pixels of a PNG as 0x00RRGGBB, row by row; empty when it cannot be read.
std::vector<uint32_t> ReadPngPixels(const std::string& path, int& width, int& height);

/// How the picture of a snapshot must look beyond its cells.
struct PictureLook {
  std::array<uint8_t, 16> palette{};  ///< the palette registers loaded
  int cursor_first_row = 0;           ///< pixel rows (0-15) of a shown cursor
  int cursor_last_row = -1;
  bool blink_on = true;     ///< blinking characters shown
  bool monochrome = false;  ///< a monochrome adapter's shades, not the palette
};

/// Compares every pixel of every cell of a 720 x 400 picture with what the
/// snapshot's character and attribute give through the 8 x 16 font (the
/// ninth column repeating the eighth for C0h-DFh) and the palette (or, on a
/// monochrome adapter, its look of the attribute: dark, grey or white,
/// reverse, underlined on the 15th pixel row). Empty when all match, else
/// the first few faults.
std::string ComparePicture(const std::vector<uint32_t>& pixels, const Snapshot& snapshot,
                           const PictureLook& look);

}  // namespace zeb::testing
