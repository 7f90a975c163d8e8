#pragma once
// How a terminal is sent the glyphs of code page 437 when it is not UTF-8.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zeb {

/// What a terminal that is not UTF-8 is sent for each screen byte: text in
/// the locale's own character set, or a character of the terminal's
/// alternate character set (the VT100 line-drawing set that terminfo's acsc
/// describes), or an ASCII look-alike. Every glyph takes one column.
struct NarrowGlyphs {
  std::array<std::string, 256> text;
  std::array<bool, 256> in_acs{};  ///< text is sent between start_acs and end_acs
  std::string start_acs;           ///< terminfo smacs
  std::string end_acs;             ///< terminfo rmacs
  std::string enable_acs;          ///< terminfo enacs, sent on taking the terminal over
};

/// Encodes a code point in the locale's character set; empty when it has none.
using LocaleEncoder = std::function<std::string(char32_t)>;

/// The glyph table of a terminal: box and block characters through the
/// alternate character set where acsc maps the line-drawing character they
/// need (and smacs/rmacs exist), other characters in the locale's set, and
/// ASCII look-alikes (+ - | #) for whatever is left; '?' at last.
std::shared_ptr<const NarrowGlyphs> MakeNarrowGlyphs(std::string_view acsc, const std::string& smacs,
                                                     const std::string& rmacs, const std::string& enacs,
                                                     const LocaleEncoder& encode);

/// True when the locale of the environment (LC_ALL, LC_CTYPE, LANG) uses
/// UTF-8; encode (if given) is then left alone, else set to the locale's
/// own encoder.
bool LocaleIsUtf8(LocaleEncoder* encode = nullptr);

}  // namespace zeb
