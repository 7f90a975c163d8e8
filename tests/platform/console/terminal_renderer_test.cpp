#include "platform/console/terminal/terminal_renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstring>

#include "control/stage_sequence.h"
#include "platform/text/cp437.h"
#include "support/emulated_terminal.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::EmulatedTerminal;

Rgb RgbOf(const VTermColor& colour) {
  EXPECT_TRUE(VTERM_COLOR_IS_RGB(&colour));
  return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

int IndexOf(const VTermColor& colour) {
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&colour));
  return colour.indexed.idx;
}

// A screen holding every byte and a spread of attributes.
struct Screen {
  ScreenCells cells {};
  std::array<uint8_t, 16> palette = kDefaultEgaPalette;
  ScreenFrame frame;
  Screen() {
    for (int i = 0; i < kScreenCells; ++i) cells[i] = static_cast<ScreenCell>((i * 37 % 256) << 8 | i % 256);
    frame.cells = &cells;
    frame.palette = &palette;
    frame.cursor_row = 12;
    frame.cursor_col = 40;
    frame.cursor_shown = true;
  }
  void Fill(uint8_t attribute, uint8_t byte) { cells.fill(static_cast<ScreenCell>(attribute << 8 | byte)); }
  // The registers that the monochrome scheme loads.
  void MonochromeSchemePalette() {
    for (const auto& [reg, value] : {std::pair{1, 0}, {3, 7}, {4, 0}, {5, 0}, {8, 0}, {14, 15}})
      palette[reg] = value;
  }
};

const TerminalTraits kTrueColour{ColourDepth::kTrueColour, CursorShapes::kDecscusr};

// Every cell of the screen as the terminal shows it, at the screen's place.
void ExpectShows(const EmulatedTerminal& term, const Screen& screen, int top, int left,
                 int cells = kScreenCells) {
  int faults = 0;
  for (int i = 0; i < cells && faults < 5; ++i) {
    const int row = i / kScreenCols, col = i % kScreenCols;
    const auto byte = static_cast<uint8_t>(screen.cells[i] & 0xFF);
    const auto attribute = static_cast<uint8_t>(screen.cells[i] >> 8);
    const VTermScreenCell cell = term.Cell(top + row, left + col);
    const char32_t expected = byte == 0 ? U' ' : Cp437ToUnicode(byte);
    const Rgb fg = EgaColourToRgb(screen.palette[attribute & 15]);
    const Rgb bg = EgaColourToRgb(screen.palette[(attribute >> 4) & 7]);
    // A blank shows its background alone, whatever its foreground.
    const bool blank = byte == 0 || byte == ' ' || byte == 255;
    const bool ok = term.Char(top + row, left + col) == expected && (blank || RgbOf(cell.fg) == fg) &&
                    RgbOf(cell.bg) == bg;
    if (!ok) {
      ++faults;
      ADD_FAILURE() << "cell at row " << row + 1 << " column " << col + 1 << " (byte " << int(byte)
                    << ", attribute " << int(attribute) << ") shows U+" << std::hex
                    << uint32_t(term.Char(top + row, left + col));
    }
  }
}

TEST(TerminalRenderer, TheTerminalShowsEveryGlyphColourAndTheCursor) {
  for (const auto& [rows, cols] : {std::pair{25, 80}, std::pair{31, 101}}) {
    SCOPED_TRACE("terminal of " + std::to_string(cols) + " x " + std::to_string(rows));
    EmulatedTerminal term(rows, cols);
    TerminalRenderer renderer(kTrueColour);
    renderer.Resize(rows, cols);
    Screen screen;
    screen.frame.block_cursor = true;
    const std::string out = renderer.Frame(screen.frame);
    term.Feed(out);
    const int top = (rows - 25) / 2, left = (cols - 80) / 2;
    ExpectShows(term, screen, top, left);
    EXPECT_EQ(term.Cursor().row, top + 11);
    EXPECT_EQ(term.Cursor().col, left + 39);
    EXPECT_TRUE(term.cursor_visible);
    EXPECT_EQ(term.cursor_shape, VTERM_PROP_CURSORSHAPE_BLOCK);
    // No byte of the screen acts as a command: no line feed, no control byte
    // but those of the escape sequences.
    for (const char c : out) {
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE(b >= 0x20 || b == 0x1b) << "control byte " << int(b) << " in the output";
    }
  }
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
  EmulatedTerminal term(25, 80);
  TerminalRenderer renderer(kTrueColour);
  Screen screen;
  term.Feed(renderer.Frame(screen.frame));
  EXPECT_EQ(renderer.Frame(screen.frame), "");
  // A mark the renderer does not know of: as long as that cell does not
  // change, it is not sent again.
  term.Feed("\x1b[20;5HX");
  screen.cells[3 * 80 + 9] = 0x1E41;  // 'A' at row 4, column 10
  const std::string out = renderer.Frame(screen.frame);
  EXPECT_LT(out.size(), 60u) << out;
  term.Feed(out);
  EXPECT_EQ(term.Char(3, 9), U'A');
  EXPECT_EQ(term.Char(19, 4), U'X');
  EXPECT_EQ(term.Cursor().row, 11);
  EXPECT_EQ(term.Cursor().col, 39);
}

TEST(TerminalRenderer, APaletteRegisterRedrawsEveryCellOfItsColour) {
  EmulatedTerminal term(25, 80);
  TerminalRenderer renderer(kTrueColour);
  Screen screen;
  screen.Fill(0x70, 'x');
  for (int i = 0; i < 400; ++i) screen.cells[i] = 0x1F00 | 'b';  // white on blue
  for (int i = 400; i < 800; ++i) screen.cells[i] = 0x7100 | 'f';  // blue on grey
  term.Feed(renderer.Frame(screen.frame));
  term.Feed("\x1b[25;80HX");  // a cell whose colour does not change stays unsent
  screen.palette[1] = 0x14;  // blue becomes brown
  term.Feed(renderer.Frame(screen.frame));
  ExpectShows(term, screen, 0, 0, 800);
  EXPECT_EQ(RgbOf(term.Cell(0, 0).bg), (Rgb{0xAA, 0x55, 0x00}));
  EXPECT_EQ(RgbOf(term.Cell(5, 0).fg), (Rgb{0xAA, 0x55, 0x00}));
  EXPECT_EQ(term.Char(24, 79), U'X');
}

TEST(TerminalRenderer, BlinkingCellsDrawTheirForegroundAsBackgroundWhenOff) {
  EmulatedTerminal term(25, 80);
  TerminalRenderer renderer(kTrueColour);
  Screen screen;
  screen.Fill(0x9F, ' ');  // blinking blanks look the same in both phases
  screen.cells[1] = 0x9100 | 'b';  // as does a glyph in its background colour
  term.Feed(renderer.Frame(screen.frame));
  EXPECT_FALSE(renderer.BlinkShown());
  screen.cells[0] = 0x9E00 | 'B';  // blinking yellow on blue
  screen.frame.blink_on = false;
  term.Feed(renderer.Frame(screen.frame));
  EXPECT_TRUE(renderer.BlinkShown());
  EXPECT_EQ(term.Char(0, 0), U'B');
  EXPECT_EQ(RgbOf(term.Cell(0, 0).fg), RgbOf(term.Cell(0, 0).bg));
  screen.frame.blink_on = true;
  term.Feed(renderer.Frame(screen.frame));
  EXPECT_EQ(RgbOf(term.Cell(0, 0).fg), (Rgb{0xFF, 0xFF, 0x55}));
}

// On a monochrome adapter a cell shows lit on dark, dark on lit, underlined
// or not at all, in grey, white and black whatever colours its attribute
// names and whatever the palette holds.
TEST(TerminalRenderer, AMonochromeAdapterShowsItsAttributesAsTheDisplayWould) {
  constexpr Rgb kDark{0x00, 0x00, 0x00}, kLit{0xAA, 0xAA, 0xAA}, kBright{0xFF, 0xFF, 0xFF};
  struct Case {
    uint8_t attribute;
    char32_t shown;  // the character on the terminal
    Rgb fg, bg;
    bool underline;
  };
  const Case cases[] = {
      {0x07, U'x', kLit, kDark, false},  {0x0F, U'x', kBright, kDark, false},
      {0x70, U'x', kDark, kLit, false},  {0x78, U'x', kDark, kLit, false},     // reverse
      {0x01, U'x', kLit, kDark, true},   {0x09, U'x', kBright, kDark, true},   // underlined
      {0x71, U'x', kLit, kDark, true},   {0x00, U' ', kDark, kDark, false},    // invisible
      {0x08, U' ', kDark, kDark, false}, {0x1E, U'x', kBright, kDark, false},  // yellow on blue
      {0x34, U'x', kLit, kDark, false},  {0x30, U'x', kLit, kDark, false},     // on cyan
      {0x47, U'x', kLit, kDark, false},  {0x8F, U'x', kBright, kDark, false},  // blinking, on
      {0xF0, U'x', kDark, kLit, false},  {0x81, U'x', kLit, kDark, true},
  };
  for (const TerminalTraits& traits : {kTrueColour, TerminalTraits{ColourDepth::k256, CursorShapes::kNone}}) {
    EmulatedTerminal term(25, 80);
    TerminalRenderer renderer(traits);
    Screen screen;
    screen.Fill(0x07, ' ');
    for (size_t i = 0; i < std::size(cases); ++i)
      screen.cells[i] = static_cast<ScreenCell>(cases[i].attribute << 8 | 'x');
    screen.cells[80] = 0x0100 | ' ';
    screen.MonochromeSchemePalette();  // on this adapter it changes nothing
    screen.frame.monochrome = true;
    term.Feed(renderer.Frame(screen.frame));
    // Colours compared as codes of TerminalColour at the terminal's depth.
    const auto colour = [&traits](const VTermColor& shown) {
      return traits.colours == ColourDepth::kTrueColour ? TerminalColour(RgbOf(shown), traits.colours)
                                                        : IndexOf(shown);
    };
    const auto expected = [&traits](Rgb rgb) { return TerminalColour(rgb, traits.colours); };
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE("attribute " + std::to_string(c.attribute));
      const VTermScreenCell cell = term.Cell(0, static_cast<int>(i));
      EXPECT_EQ(term.Char(0, static_cast<int>(i)), c.shown);
      EXPECT_EQ(colour(cell.fg), expected(c.fg));
      EXPECT_EQ(colour(cell.bg), expected(c.bg));
      EXPECT_EQ(cell.attrs.underline != 0, c.underline);
    }
    // An underlined blank shows its underline: it is not a blank to the eye.
    EXPECT_NE(term.Cell(1, 0).attrs.underline, 0u);
    EXPECT_EQ(colour(term.Cell(1, 0).fg), expected(kLit));
    // In the off phase blinking characters and their underline go dark.
    EXPECT_TRUE(renderer.BlinkShown());
    screen.frame.blink_on = false;
    term.Feed(renderer.Frame(screen.frame));
    EXPECT_EQ(colour(term.Cell(0, 13).fg), expected(kDark));
    EXPECT_EQ(colour(term.Cell(0, 14).fg), expected(kLit));  // reverse: the character as its lit cell
    EXPECT_EQ(colour(term.Cell(0, 15).fg), expected(kDark));
    EXPECT_EQ(term.Cell(0, 15).attrs.underline, 0u);
    EXPECT_EQ(colour(term.Cell(0, 0).fg), expected(kLit)) << "a steady cell stays";
  }
}

// A colour adapter draws the same attributes through its palette, as ever.
TEST(TerminalRenderer, AColourAdapterKeepsItsColoursInTheMonochromeScheme) {
  EmulatedTerminal term(25, 80);
  TerminalRenderer renderer(kTrueColour);
  Screen screen;
  screen.MonochromeSchemePalette();
  term.Feed(renderer.Frame(screen.frame));
  ExpectShows(term, screen, 0, 0);
  for (int i = 0; i < kScreenCells; ++i) EXPECT_EQ(term.Cell(i / 80, i % 80).attrs.underline, 0u) << i;
}

TEST(TerminalRenderer, FewerColoursGiveTheNearestOnes) {
  Screen screen;
  screen.Fill(0x1F, 'a');
  screen.cells[1] = 0x0800 | 'g';  // dark grey on black
  screen.cells[2] = 0x1E00 | 'y';  // yellow on blue
  {
    EmulatedTerminal term(25, 80);
    TerminalRenderer renderer({ColourDepth::k256, CursorShapes::kNone});
    term.Feed(renderer.Frame(screen.frame));
    EXPECT_EQ(IndexOf(term.Cell(0, 0).fg), 231);  // FFFFFF
    EXPECT_EQ(IndexOf(term.Cell(0, 0).bg), 19);   // 0000AA -> 0, 0, 175
    EXPECT_EQ(IndexOf(term.Cell(0, 1).fg), 240);  // 555555 -> grey 88
    EXPECT_EQ(IndexOf(term.Cell(0, 2).fg), 227);  // FFFF55 -> 255, 255, 95
  }
  {
    EmulatedTerminal term(25, 80);
    TerminalRenderer renderer({ColourDepth::k16, CursorShapes::kNone});
    term.Feed(renderer.Frame(screen.frame));
    EXPECT_EQ(IndexOf(term.Cell(0, 0).fg), 15);
    EXPECT_EQ(IndexOf(term.Cell(0, 0).bg), 4);  // PC blue is ANSI blue
    EXPECT_EQ(IndexOf(term.Cell(0, 2).fg), 11);
    screen.palette[1] = 0x14;
    term.Feed(renderer.Frame(screen.frame));
    EXPECT_EQ(IndexOf(term.Cell(0, 0).bg), 3);  // brown
  }
}

TEST(TerminalRenderer, EgaColourValuesAndTheTerminalsDepth) {
  EXPECT_EQ(EgaColourToRgb(0x14), (Rgb{0xAA, 0x55, 0x00}));
  EXPECT_EQ(EgaColourToRgb(0x3F), (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(EgaColourToRgb(0x38), (Rgb{0x55, 0x55, 0x55}));
  EXPECT_EQ(EgaColourToRgb(0x01), (Rgb{0x00, 0x00, 0xAA}));
  EXPECT_EQ(EgaColourToRgb(0x23), (Rgb{0x55, 0xAA, 0xAA}));
  EXPECT_EQ(ColourDepthFromEnvironment("truecolor", "xterm"), ColourDepth::kTrueColour);
  EXPECT_EQ(ColourDepthFromEnvironment("24bit", nullptr), ColourDepth::kTrueColour);
  EXPECT_EQ(ColourDepthFromEnvironment(nullptr, "xterm-256color"), ColourDepth::k256);
  EXPECT_EQ(ColourDepthFromEnvironment("", "linux"), ColourDepth::k16);
  EXPECT_EQ(TerminalTraitsFromEnvironment(nullptr, "linux").cursor_shapes, CursorShapes::kLinuxConsole);
  EXPECT_EQ(TerminalTraitsFromEnvironment(nullptr, "screen").cursor_shapes, CursorShapes::kDecscusr);
}

TEST(TerminalRenderer, ASmallTerminalSaysWhatSizeIsNeededThenGetsTheWholeScreen) {
  EmulatedTerminal term(20, 70);
  TerminalRenderer renderer(kTrueColour);
  renderer.Resize(20, 70);
  Screen screen;
  term.Feed(renderer.Frame(screen.frame));
  const std::u32string first = term.Row(0, 70);
  EXPECT_EQ(first.substr(0, 41), U"ZEB needs a terminal of at least 80 x 25;");
  const std::u32string keys = U"Make it larger, or press Esc, F10 or q to leave ZEB.";
  EXPECT_EQ(term.Row(1, 70), keys + std::u32string(70 - keys.size(), U' '));
  EXPECT_EQ(term.Row(2, 70), std::u32string(70, U' '));
  EXPECT_FALSE(term.cursor_visible);
  EXPECT_EQ(renderer.Frame(screen.frame), "");  // said once
  term.Resize(26, 82);
  renderer.Resize(26, 82);
  term.Feed(renderer.Frame(screen.frame));
  ExpectShows(term, screen, 0, 1);
  EXPECT_TRUE(term.cursor_visible);
}

// However narrow the terminal, the message's words come whole, broken
// between lines, so that the size it names is the terminal's.
TEST(TerminalRenderer, ASmallTerminalsMessageIsBrokenBetweenWordsToFitItsWidth) {
  struct Case {
    int rows, cols;
    std::u32string shown;  // the rows that hold text, trimmed, joined by "|"
  };
  const Case cases[] = {
      {20, 60,
       U"ZEB needs a terminal of at least 80 x 25; this one is 60 x|20.|"
       U"Make it larger, or press Esc, F10 or q to leave ZEB."},
      {10, 50,
       U"ZEB needs a terminal of at least 80 x 25; this one|is 50 x 10.|"
       U"Make it larger, or press Esc, F10 or q to leave|ZEB."},
      {12, 20,
       U"ZEB needs a terminal|of at least 80 x 25;|this one is 20 x 12.|"
       U"Make it larger, or|press Esc, F10 or q|to leave ZEB."},
      {3, 20, U"ZEB needs a terminal|of at least 80 x 25;|this one is 20 x 3."},
      {4, 5, U"ZEB|needs|a|termi"},
  };
  for (const Case& c : cases) {
    EmulatedTerminal term(c.rows, c.cols);
    TerminalRenderer renderer(kTrueColour);
    renderer.Resize(c.rows, c.cols);
    Screen screen;
    term.Feed(renderer.Frame(screen.frame));
    std::u32string shown;
    for (int row = 0; row < c.rows; ++row) {
      std::u32string line = term.Row(row, c.cols);
      line.erase(line.find_last_not_of(U' ') + 1);
      if (line.empty()) continue;
      shown += (shown.empty() ? U"" : U"|") + line;
    }
    EXPECT_EQ(shown, c.shown) << c.rows << " x " << c.cols;
  }
}

TEST(TerminalRenderer, CursorShownHiddenUnderlineOrBlock) {
  EmulatedTerminal term(25, 80);
  TerminalRenderer renderer(kTrueColour);
  Screen screen;
  term.Feed(renderer.Frame(screen.frame));
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_EQ(term.cursor_shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  screen.frame.cursor_shown = false;
  term.Feed(renderer.Frame(screen.frame));
  EXPECT_FALSE(term.cursor_visible);
  screen.frame.cursor_shown = true;
  screen.frame.block_cursor = true;
  screen.frame.cursor_row = 25;
  screen.frame.cursor_col = 80;
  term.Feed(renderer.Frame(screen.frame));
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_EQ(term.cursor_shape, VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(term.Cursor().row, 24);
  EXPECT_EQ(term.Cursor().col, 79);
}

// Moves along a row are relative (CUF, CUB) and still land where they
// should, also after the last column, where the terminal's cursor stays.
TEST(TerminalRenderer, MovesAlongARowLandWhereTheyShould) {
  struct Case {
    std::vector<int> changed;  // columns of row 10 that change
    int cursor_col;
  };
  const Case cases[] = {{{10, 30}, 31}, {{30, 40}, 12}, {{80}, 51}, {{79, 80}, 80}, {{5, 80}, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.changed));
    EmulatedTerminal term(25, 80);
    TerminalRenderer renderer(kTrueColour);
    renderer.Resize(25, 80);
    Screen screen;
    screen.Fill(0x17, ' ');
    screen.frame.cursor_row = 10;
    term.Feed(TerminalEnterSequence(kTrueColour) + renderer.Frame(screen.frame));
    for (const int col : c.changed) screen.cells[9 * kScreenCols + col - 1] = 0x1E00 | 'X';
    screen.frame.cursor_col = c.cursor_col;
    term.Feed(renderer.Frame(screen.frame));
    ExpectShows(term, screen, 0, 0);
    EXPECT_EQ(term.Cursor().row, 9);
    EXPECT_EQ(term.Cursor().col, c.cursor_col - 1);
  }
}

TEST(TerminalRenderer, TheAlternateScreenIsUsedAndLeft) {
  EmulatedTerminal term(25, 80);
  term.Feed("shell");
  term.Feed(TerminalEnterSequence(kTrueColour));
  EXPECT_TRUE(term.alternate_screen);
  TerminalRenderer renderer(kTrueColour);
  Screen screen;
  term.Feed(renderer.Frame(screen.frame));
  term.Feed(TerminalLeaveSequence(kTrueColour));
  EXPECT_FALSE(term.alternate_screen);
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_EQ(term.Row(0, 5), U"shell");
}

// The screen a run of the program shows when its keys have run out, on a
// disk with a few files in drive A:.
struct ProgramScreen {
  ScreenCells cells{};
  std::array<uint8_t, 16> palette{};
  ScreenFrame frame;
  explicit ProgramScreen(const std::string& keys) {
    auto drive = std::make_unique<testing::MemoryDrive>();
    drive->Add("", {"WORK", kAttrVolumeLabel, 0});
    for (const char* name : {"READ.ME", "BUDGET.CSV", "LETTER.TXT"})
      drive->Add("", {name, kAttrArchive, 300});
    testing::MachineOptions options;
    options.keys = keys;
    options.drive_a = std::move(drive);
    options.logo_path = std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT";
    testing::TestMachine machine(std::move(options));
    RunProgram(machine.platform);
    cells = machine.console.Cells();
    palette = machine.console.Palette();
    frame.cells = &cells;
    frame.palette = &palette;
    frame.cursor_row = machine.console.CursorRow();
    frame.cursor_col = machine.console.CursorCol();
    frame.cursor_shown = machine.console.CursorShown();
  }
};

// Each glyph ZEB sends takes one column, so the cursor is moved only where
// it does not already stand at the next cell drawn; a blank is drawn in any
// foreground; on a terminal that erases in colour, runs of blanks are
// erased. The first screen, enter sequence included, and a key typed in the
// title editor stay small, and the terminal shows what the program shows.
TEST(TerminalRenderer, TheProgramsScreensCostFewBytes) {
  const ProgramScreen first("");
  const std::string to_title = "<End><Enter><Enter><Down><Down><Down><Down><Enter>";
  const ProgramScreen editor(to_title), typed(to_title + "X"), erased(to_title + "X<BS>");
  ASSERT_NE(std::memcmp(editor.cells.data(), typed.cells.data(), sizeof editor.cells), 0);
  const auto expect_shows = [](const EmulatedTerminal& term, const ProgramScreen& screen) {
    Screen shown;
    shown.cells = screen.cells;
    shown.palette = screen.palette;
    ExpectShows(term, shown, 0, 0);
    EXPECT_EQ(term.cursor_visible, screen.frame.cursor_shown);
    if (!screen.frame.cursor_shown) return;
    EXPECT_EQ(term.Cursor().row, screen.frame.cursor_row - 1);
    EXPECT_EQ(term.Cursor().col, screen.frame.cursor_col - 1);
  };
  struct Case {
    TerminalTraits traits;
    size_t first_screen_under;
  };
  const Case cases[] = {
      {{ColourDepth::k16, CursorShapes::kDecscusr, true}, 3000},
      {{ColourDepth::k256, CursorShapes::kDecscusr, true}, 3000},
      {{ColourDepth::kTrueColour, CursorShapes::kDecscusr, true}, 3000},
      // Blanks written out: more bytes (before, 256 colours took 4,779),
      // the same screen.
      {{ColourDepth::k256, CursorShapes::kDecscusr, false}, 3500},
      {{ColourDepth::kTrueColour, CursorShapes::kDecscusr, false}, 4500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "depth " << static_cast<int>(c.traits.colours) << ", erasing "
                                      << c.traits.erase_in_colour);
    TerminalRenderer renderer(c.traits);
    renderer.Resize(kScreenRows, kScreenCols);
    EmulatedTerminal term(kScreenRows, kScreenCols);
    const std::string first_bytes = TerminalEnterSequence(c.traits) + renderer.Frame(first.frame);
    term.Feed(first_bytes);
    EXPECT_LT(first_bytes.size(), c.first_screen_under);
    // Only in 24-bit colour does the terminal show exactly the program's colours.
    const bool exact = c.traits.colours == ColourDepth::kTrueColour;
    if (exact) expect_shows(term, first);

    term.Feed(renderer.Frame(editor.frame));
    for (const ProgramScreen* next : {&typed, &erased}) {
      const std::string key_bytes = renderer.Frame(next->frame);
      term.Feed(key_bytes);
      EXPECT_LT(key_bytes.size(), 40u) << ::testing::PrintToString(key_bytes);
      if (exact) expect_shows(term, *next);
    }
  }
}

}  // namespace
}  // namespace zeb
