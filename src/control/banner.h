#pragma once
// The program's banner: four rows of block characters and a caption, each
// 26 characters, shown on the start screen and again when the program ends.

#include <array>
#include <string_view>

namespace zeb {

inline constexpr std::array<std::string_view, 4> kBannerRows = {
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB  \xDB\xDB\xDB\xDB\xDB\xDB\xDB  \xDB\xDB\xDB\xDB\xDB\xDB  ",
    "   \xDC\xDB\xDF   \xDB\xDB\xDC\xDC\xDC    \xDB\xDB\xDC\xDC\xDC\xDB\xDF ",
    " \xDC\xDB\xDF     \xDB\xDB\xDF\xDF\xDF    \xDB\xDB\xDF\xDF\xDF\xDB\xDC ",
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB  \xDB\xDB\xDB\xDB\xDB\xDB\xDB  \xDB\xDB\xDB\xDB\xDB\xDB  ",
};
inline constexpr std::string_view kBannerCaption = "  Diskette Label Printer  ";

static_assert(kBannerRows[0].size() == 26 && kBannerRows[1].size() == 26 &&
              kBannerRows[2].size() == 26 && kBannerRows[3].size() == 26 &&
              kBannerCaption.size() == 26);

}  // namespace zeb
