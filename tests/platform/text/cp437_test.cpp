#include "platform/text/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>

namespace zeb {
namespace {

TEST(Cp437Upper, LettersWithACapitalInTheCodePageTakeIt) {
  // Small letters and their capitals, byte for byte: a z é ä ñ ü ç æ σ φ.
  const std::string small = "az\x82\x84\xA4\x81\x87\x91\xE5\xED";
  const std::string capital = "AZ\x90\x8E\xA5\x9A\x80\x92\xE4\xE8";
  for (size_t i = 0; i < small.size(); ++i)
    EXPECT_EQ(Cp437Upper(static_cast<uint8_t>(small[i])), static_cast<uint8_t>(capital[i])) << i;
  // Letters without a capital in the code page (â á ÿ ß), capitals and
  // other bytes stay.
  for (const char c : std::string("\x83\xA0\x98\xE1"
                                  "A\x90~\xB3\0",
                                  10))
    EXPECT_EQ(Cp437Upper(static_cast<uint8_t>(c)), static_cast<uint8_t>(c)) << int{static_cast<uint8_t>(c)};
}

// Every byte against the Unicode case of its glyph: a letter whose capital
// the code page shows becomes that capital, every other byte stays.
TEST(Cp437Upper, AgreesWithTheUnicodeCaseOfEveryGlyph) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(byte));
    const auto capital = UnicodeToCp437(static_cast<char32_t>(std::towupper(static_cast<wint_t>(glyph))));
    const int expected = byte < 32 || byte == 127 || !capital ? byte : *capital;
    EXPECT_EQ(Cp437Upper(static_cast<uint8_t>(byte)), expected) << "byte " << byte;
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace zeb
