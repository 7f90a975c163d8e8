// The heads' characters as dots on paper: every code page 437 character of
// the 9-pin head drawn and legible, descenders on the lowest pins, frames
// that join from cell to cell, and 24-pin strokes that print as lines.

#include "render/pin_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/label_drawing.h"

namespace zeb::render {
namespace {

using namespace std::string_literals;

PrintedGlyph Glyph(uint8_t code, PrinterProfile profile, int32_t width, bool double_width = false) {
  PrintedGlyph g;
  g.code = code;
  g.profile = profile;
  g.width = double_width ? 2 * width : width;
  g.double_width = double_width;
  return g;
}

std::set<std::pair<int32_t, int32_t>> DotPlaces(const PrintedGlyph& glyph) {
  std::set<std::pair<int32_t, int32_t>> places;
  for (const Dot& d : GlyphDots(glyph)) places.insert({d.y, d.x});
  return places;
}

// The dots of each row (by height on the paper), left to right.
std::map<int32_t, std::vector<int32_t>> Rows(const std::vector<Dot>& dots) {
  std::map<int32_t, std::vector<int32_t>> rows;
  for (const Dot& d : dots) rows[d.y].push_back(d.x);
  for (auto& [y, xs] : rows) std::sort(xs.begin(), xs.end());
  return rows;
}

std::vector<PrintedPage> Interpret(const std::string& bytes, PrinterProfile profile) {
  return InterpretPrinterStream(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                                profile);
}

TEST(NinePinFont, EveryCharacterIsDrawnInItsCellWithItsDotsHalfAColumnApartAtLeast) {
  constexpr int32_t kPlace = kPicaWidth / 12;  // 1/120 inch
  std::set<std::set<std::pair<int32_t, int32_t>>> patterns;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const PrintedGlyph glyph = Glyph(static_cast<uint8_t>(code), PrinterProfile::kFx, kPicaWidth);
    const std::vector<Dot> dots = GlyphDots(glyph);
    const bool blank = code == 0 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(dots.empty(), blank);
    for (const Dot& d : dots) {
      EXPECT_GE(d.x, 0);
      EXPECT_LE(d.x, 10 * kPlace);  // the twelfth place is the gap to the next cell
      EXPECT_GE(d.y, 0);
      EXPECT_LE(d.y, 8 * 30);  // nine pins 1/72 inch apart
      EXPECT_EQ(d.y % 30, 0);
    }
    // A pin cannot fire again on the next half column.
    for (const auto& [y, xs] : Rows(dots))
      for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 2 * kPlace) << "row at " << y;
    if (!blank) patterns.insert(DotPlaces(glyph));
  }
  // No two characters look the same.
  EXPECT_EQ(patterns.size(), 253u);
}

TEST(NinePinFont, CommonlyConfusedCharactersDifferBySeveralDots) {
  // Pairs that smear into each other on a poor print.
  const std::vector<std::string> pairs = {"0O", "0Q", "OQ", "08", "38",       "B8",      "1l", "1I",
                                          "Il", "il", "co", "ce", "eo",       "jJ",      "5S", "2Z",
                                          "DO", "gq", "gy", "uv", "\x94\x99", "\x81\x9a"};
  for (const std::string& pair : pairs) {
    for (const int32_t width : {kPicaWidth, kCondensedWidth}) {
      const auto a = DotPlaces(Glyph(static_cast<uint8_t>(pair[0]), PrinterProfile::kFx, width));
      const auto b = DotPlaces(Glyph(static_cast<uint8_t>(pair[1]), PrinterProfile::kFx, width));
      std::vector<std::pair<int32_t, int32_t>> differ;
      std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(differ));
      EXPECT_GE(differ.size(), 4u) << pair << " at width " << width;
    }
  }
}

TEST(NinePinFont, DescendersAloneReachTheLowestPins) {
  const std::string descenders = "gjpqy";
  for (const std::string& letters : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"s, "abcdefghijklmnopqrstuvwxyz"s}) {
    for (const char c : letters) {
      int32_t lowest = 0;
      for (const Dot& d : GlyphDots(Glyph(static_cast<uint8_t>(c), PrinterProfile::kFx, kPicaWidth)))
        lowest = std::max(lowest, d.y);
      if (descenders.find(c) != std::string::npos) {
        EXPECT_EQ(lowest, 8 * 30) << c << " reaches the ninth pin";
      } else {
        EXPECT_LE(lowest, 6 * 30) << c << " stands on the seventh pin";
      }
    }
  }
}

// Groups of dots that touch through neighbours no further apart than one
// pin down or `across` along a row.
size_t Pieces(const std::vector<Dot>& dots, int32_t across) {
  std::vector<size_t> parent(dots.size());
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (size_t i = 0; i < dots.size(); ++i)
    for (size_t j = i + 1; j < dots.size(); ++j) {
      const int32_t dx = std::abs(dots[i].x - dots[j].x), dy = std::abs(dots[i].y - dots[j].y);
      if ((dy == 0 && dx <= across) || (dx == 0 && dy <= 30)) parent[root(i)] = root(j);
    }
  std::set<size_t> roots;
  for (size_t i = 0; i < dots.size(); ++i) roots.insert(root(i));
  return roots.size();
}

TEST(NinePinFont, FramesJoinFromCellToCell) {
  // Two frames of two by two boxes, at 1/8 inch, the height of a character.
  const std::string single =
      "\xda\xc4\xc4\xc2\xc4\xc4\xbf\r\n\xb3  \xb3  \xb3\r\n\xc3\xc4\xc4\xc5\xc4\xc4\xb4\r\n"
      "\xb3  \xb3  \xb3\r\n\xc0\xc4\xc4\xc1\xc4\xc4\xd9\r\n";
  const std::string twice =
      "\xc9\xcd\xcd\xcb\xcd\xcd\xbb\r\n\xba  \xba  \xba\r\n\xcc\xcd\xcd\xce\xcd\xcd\xb9\r\n"
      "\xba  \xba  \xba\r\n\xc8\xcd\xcd\xca\xcd\xcd\xbc\r\n";
  struct Case {
    std::string frame;
    size_t pieces;  // a double frame is its outer line and the inner line of each box
  };
  for (const Case& c : {Case{single, 1}, Case{twice, 5}})
    for (const char* pitch : {"", "\x0f"}) {
      const auto pages = Interpret(
          "\x1b"
          "0"s +
              pitch + c.frame,
          PrinterProfile::kFx);
      ASSERT_EQ(pages.size(), 1u);
      std::vector<Dot> dots;
      for (const PrintedGlyph& g : pages[0].glyphs)
        for (const Dot& d : GlyphDots(g)) dots.push_back(d);
      const int32_t place = pages[0].glyphs[0].width / 12;
      EXPECT_EQ(Pieces(dots, 2 * place + 1), c.pieces) << (pitch[0] ? "condensed" : "pica");
    }
}

TEST(TwentyFourPinFont, StrokesPrintAsLinesAtEveryPitch) {
  const int32_t diameter = DotDiameter(PrinterProfile::kLq);
  for (const int32_t width : {kPicaWidth, kEliteWidth, kFifteenWidth, kCondensedWidth, kCondensedEliteWidth})
    for (const bool wide : {false, true}) {
      SCOPED_TRACE("width " + std::to_string(width) + (wide ? " double" : ""));
      // The top bar of an E is one line.
      const auto e = Rows(GlyphDots(Glyph('E', PrinterProfile::kLq, width, wide)));
      ASSERT_FALSE(e.empty());
      const std::vector<int32_t>& bar = e.begin()->second;
      ASSERT_GT(bar.size(), 1u);
      for (size_t i = 1; i < bar.size(); ++i) EXPECT_LE(bar[i] - bar[i - 1], diameter);
      // Three rules side by side are one line from end to end.
      std::vector<Dot> rule;
      for (int cell = 0; cell < 3; ++cell) {
        PrintedGlyph g = Glyph(0xC4, PrinterProfile::kLq, width, wide);
        g.x = cell * g.width;
        for (const Dot& d : GlyphDots(g)) rule.push_back(d);
      }
      for (const auto& [y, xs] : Rows(rule))
        for (size_t i = 1; i < xs.size(); ++i) EXPECT_LE(xs[i] - xs[i - 1], diameter) << "row at " << y;
    }
}

}  // namespace
}  // namespace zeb::render
