// Terminals that are not UTF-8: box and block characters through the
// terminal's alternate character set or as ASCII, other characters in the
// locale's own set; and terminals that cannot hold a full screen.

#include "platform/console/terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/console/terminal/terminal_renderer.h"
#include "platform/console/terminal/terminal_size.h"
#include "platform/console/terminal/terminfo_screen.h"
#include "support/emulated_terminal.h"
#include "support/scoped_environment.h"

namespace zeb {
namespace {

using testing::EmulatedTerminal;

// Latin-1, as a terminal in such a locale reads its bytes.
std::string Latin1(char32_t code_point) {
  return code_point < 256 ? std::string(1, static_cast<char>(code_point)) : std::string();
}

// A double frame, a single frame, the shades, and two letters.
const std::string kBytes =
    "\xC9\xCD\xCD\xBB\xDA\xC4\xBF\xB3\xBA\xC0\xD9\xC8\xBC\xB0\xB1\xB2"
    "A\x82";

struct GlyphCase {
  const char* what;
  const char* acsc;
  const char* smacs;
  const char* rmacs;
  const char* enacs;
  bool latin1;
  std::u32string shows;  ///< é as Latin-1 is checked in the bytes sent
  const char* block;     ///< what the solid block (DBh) is sent as
  bool block_in_acs;
};

TEST(NarrowTerminal, BoxesComeThroughTheAlternateCharacterSetOrAsAscii) {
  const char* const xterm_acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  const GlyphCase cases[] = {
      // xterm's entry has no solid block ('0'): the blocks are ASCII.
      {"xterm, Latin-1", xterm_acsc, "\x1b(0", "\x1b(B", "", true, U"┌──┐┌─┐││└┘└┘▒▒▒A", "#", false},
      // vt100 and screen: shift out to G1, made the line-drawing set by enacs.
      {"screen, ASCII", "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x0e", "\x0f",
       "\x1b(B\x1b)0", false, U"┌──┐┌─┐││└┘└┘▒▒▒A?", "0", true},
      {"no alternate set", "", "", "", "", false, U"+--++-+||++++###A?", "#", false},
      {"acsc without smacs", xterm_acsc, "", "", "", true, U"+--++-+||++++###A", "#", false},
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalTraits traits;
    traits.narrow = MakeNarrowGlyphs(c.acsc, c.smacs, c.rmacs, c.enacs, c.latin1 ? Latin1 : LocaleEncoder());
    ScreenCells cells;
    cells.fill(0x1F00 | ' ');
    for (size_t i = 0; i < kBytes.size(); ++i) cells[80 + 3 + i] = 0x1F00 | static_cast<uint8_t>(kBytes[i]);
    cells[kScreenCells - 1] = 0x1F00 | 'Z';  // every cell at its place, to the last
    const std::array<uint8_t, 16> palette = kDefaultEgaPalette;
    ScreenFrame frame;
    frame.cells = &cells;
    frame.palette = &palette;
    TerminalRenderer renderer(traits);
    EmulatedTerminal term(25, 80, /*utf8=*/false);
    const std::string out = TerminalEnterSequence(traits) + renderer.Frame(frame);
    term.Feed(out);
    EXPECT_EQ(term.Row(1, 80).substr(3, c.shows.size()), c.shows);
    EXPECT_EQ(term.Char(24, 79), U'Z');
    EXPECT_EQ(traits.narrow->text[0xDB], c.block);
    EXPECT_EQ(traits.narrow->in_acs[0xDB], c.block_in_acs);
    // Nothing but ASCII, and é in Latin-1 where the locale has it.
    std::string high;
    for (const char byte : out)
      if (static_cast<unsigned char>(byte) >= 0x80) high += byte;
    EXPECT_EQ(high, c.latin1 ? "\xE9" : "");
    // Text after the frame is back in the normal set.
    term.Feed("\x1b[1;1Hq");
    EXPECT_EQ(term.Char(0, 0), U'q');
  }
}

TEST(NarrowTerminal, TheLocaleSaysWhetherTheTerminalIsUtf8) {
  const testing::ScopedEnvironment no_lc_all("LC_ALL"), no_lc_ctype("LC_CTYPE");
  const std::pair<const char*, bool> cases[] = {
      {"C.UTF-8", true}, {"C", false}, {"POSIX", false}, {"xx_YY.ISO-8859-1", false}, {"xx_YY.utf8", true},
  };
  for (const auto& [name, utf8] : cases) {
    const testing::ScopedEnvironment lang("LANG", name);
    LocaleEncoder encode;
    EXPECT_EQ(LocaleIsUtf8(&encode), utf8) << name;
    if (std::string(name) == "xx_YY.ISO-8859-1") {
      // A locale that is not installed still names its set.
      EXPECT_EQ(encode(U'é'), "\xE9");
      EXPECT_EQ(encode(U'╔'), "");
    }
  }
}

TEST(NarrowTerminal, DumbTerminalsAndTerminalsWithoutCursorAddressingAreRefused) {
  TerminfoScreen with_cup;
  with_cup.known = true;
  with_cup.cursor_addressing = true;
  TerminfoScreen without_cup = with_cup;
  without_cup.cursor_addressing = false;
  EXPECT_TRUE(FullScreenTerminal("xterm", with_cup));
  EXPECT_FALSE(FullScreenTerminal("dumb", TerminfoScreen{}));
  EXPECT_FALSE(FullScreenTerminal("dumb-emacs-ansi", with_cup));
  EXPECT_FALSE(FullScreenTerminal("glass-tty", without_cup));
  EXPECT_TRUE(FullScreenTerminal("no-such-terminal", TerminfoScreen{}));  // no entry: try
  EXPECT_TRUE(FullScreenTerminal(nullptr, TerminfoScreen{}));
}

TEST(TerminalSize, ASmallTerminalIsAskedForRoomForTheScreen) {
  EXPECT_EQ(ScreenSizeRequest(24, 80), "\x1b[8;25;80t");
  EXPECT_EQ(ScreenSizeRequest(20, 70), "\x1b[8;25;80t");
  EXPECT_EQ(ScreenSizeRequest(24, 132), "\x1b[8;25;132t");  // a wider terminal stays wide
  EXPECT_EQ(ScreenSizeRequest(50, 60), "\x1b[8;50;80t");
  EXPECT_EQ(ScreenSizeRequest(25, 80), "");
  EXPECT_EQ(ScreenSizeRequest(40, 100), "");
}

}  // namespace
}  // namespace zeb
