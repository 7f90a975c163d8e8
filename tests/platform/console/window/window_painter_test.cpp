// The window's picture of the text screen: glyphs and their ninth column,
// palette, blink phases and cursor shapes; and the console and keyboard
// over a window that records what they ask of it.

#include "platform/console/window/window_painter.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "platform/console/window/picture_scaler.h"
#include "platform/console/window/window_console.h"
#include "platform/console/window/window_keyboard.h"
#include "render/pin_font.h"

namespace zeb {
namespace {

struct Screen {
  ScreenCells cells{};
  std::array<uint8_t, 16> palette = kDefaultEgaPalette;
  WindowFrame frame;
  Picture picture;
  Screen() {
    cells.fill(0x1700 | ' ');  // light grey on blue
    frame.cells = &cells;
    frame.palette = &palette;
  }
  uint32_t Pixel(int row, int col, int x, int y) const {
    return picture[static_cast<size_t>((row - 1) * 16 + y) * 720 + (col - 1) * 9 + x];
  }
  void Paint() { PaintWindow(frame, picture); }
};

constexpr uint32_t kBlue = 0x0000AA, kGrey = 0xAAAAAA, kYellow = 0xFFFF55;

TEST(WindowPainter, TheNinthColumnRepeatsTheEighthOnlyForTheLineDrawingCharacters) {
  Screen screen;
  const uint8_t bytes[] = {0xC4, 0xDB, 0xC0, 0xDF, 0xCD, 0xB0, 0xB1, 0xB2};
  for (size_t i = 0; i < std::size(bytes); ++i) screen.cells[i] = 0x1700 | bytes[i];
  screen.Paint();
  const render::PinFont& font = render::TwentyFourPinFont();
  for (size_t i = 0; i < std::size(bytes); ++i) {
    const bool repeats = bytes[i] >= 0xC0 && bytes[i] <= 0xDF;
    int lit_eighth = 0;
    for (int y = 0; y < 16; ++y) {
      const bool eighth = font.bits[bytes[i]][y] & 1;
      lit_eighth += eighth;
      EXPECT_EQ(screen.Pixel(1, static_cast<int>(i) + 1, 7, y), eighth ? kGrey : kBlue);
      EXPECT_EQ(screen.Pixel(1, static_cast<int>(i) + 1, 8, y), repeats && eighth ? kGrey : kBlue)
          << "byte " << int(bytes[i]) << " row " << y;
    }
    EXPECT_GT(lit_eighth, 0) << "byte " << int(bytes[i]) << " shows nothing in its eighth column";
  }
}

TEST(WindowPainter, ColoursComeThroughThePaletteRegisters) {
  EXPECT_EQ(EgaColour(0x14), 0xAA5500u);
  EXPECT_EQ(EgaColour(0x3F), 0xFFFFFFu);
  EXPECT_EQ(EgaColour(0x38), 0x555555u);
  EXPECT_EQ(EgaColour(0x23), 0x55AAAAu);
  Screen screen;
  screen.cells[0] = 0x1E00 | 0xDB;  // a yellow block on blue
  screen.palette[1] = 20;           // the EGA scheme's blue register
  screen.palette[14] = 0;
  screen.Paint();
  EXPECT_EQ(screen.Pixel(1, 1, 0, 0), 0u);
  EXPECT_EQ(screen.Pixel(1, 2, 0, 0), EgaColour(20));
}

TEST(WindowPainter, BlinkingCharactersShowOnlyTheirBackgroundInTheOffPhase) {
  Screen screen;
  screen.cells[0] = 0x9E00 | 0xDB;  // blinking yellow block on blue
  screen.cells[1] = 0x1E00 | 0xDB;  // the same, steady
  screen.Paint();
  EXPECT_EQ(screen.Pixel(1, 1, 3, 8), kYellow);
  screen.frame.blink_on = false;
  screen.Paint();
  EXPECT_EQ(screen.Pixel(1, 1, 3, 8), kBlue);
  EXPECT_EQ(screen.Pixel(1, 2, 3, 8), kYellow);
  EXPECT_TRUE(BlinkVisible(screen.cells));
  screen.cells[0] = 0x9100 | 0xDB;  // blue on blue: the blink shows nothing
  screen.cells[2] = 0x9E00 | ' ';
  EXPECT_FALSE(BlinkVisible(screen.cells));
}

TEST(WindowPainter, TheCursorCoversItsScanLinesInTheCellsForegroundWhenOn) {
  struct Case {
    int first_line, last_line;  // as the program sets them
    int first_row, last_row;    // pixel rows of the 16-line cell
  };
  const Case cases[] = {
      {6, 7, 12, 15},    // the colour adapters' underline
      {0, 7, 0, 15},     // their block (insert)
      {12, 13, 13, 15},  // the monochrome adapter's underline of its 14-line cell
      {0, 13, 0, 15},    // and its block
      {7, 6, 1, 0},      // no cursor
  };
  for (const Case& c : cases) {
    int first = -1, last = -1;
    CursorRows(c.first_line, c.last_line, first, last);
    EXPECT_EQ(first, c.first_row) << c.first_line << "-" << c.last_line;
    EXPECT_EQ(last, c.last_row) << c.first_line << "-" << c.last_line;
    if (first > last) continue;
    Screen screen;
    screen.cells[(12 - 1) * 80 + 40 - 1] = 0x1E00 | ' ';
    screen.frame.cursor_row = 12;
    screen.frame.cursor_col = 40;
    screen.frame.cursor_shown = true;
    screen.frame.cursor_first = c.first_line;
    screen.frame.cursor_last = c.last_line;
    screen.Paint();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x)
        EXPECT_EQ(screen.Pixel(12, 40, x, y), y >= first && y <= last ? kYellow : kBlue) << x << "," << y;
    screen.frame.cursor_on = false;
    screen.Paint();
    EXPECT_EQ(screen.Pixel(12, 40, 4, 15), kBlue);
  }
}

TEST(WindowPainter, AMonochromeAdapterShowsItsOwnShadesWhateverThePalette) {
  struct Case {
    uint8_t attribute;
    uint32_t glyph, background;  // a lit pixel of the block glyph, and the cell's background
    bool underline;
  };
  const Case cases[] = {
      {0x07, kMonoLit, kMonoDark, false},    {0x0F, kMonoBright, kMonoDark, false},
      {0x70, kMonoDark, kMonoLit, false},    {0x00, kMonoDark, kMonoDark, false},
      {0x01, kMonoLit, kMonoDark, true},     {0x09, kMonoBright, kMonoDark, true},
      {0x1E, kMonoBright, kMonoDark, false},  // colours named, lit on dark all the same
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.palette.fill(0x3F);  // no palette reaches a monochrome display
    screen.frame.monochrome = true;
    screen.cells[0] = static_cast<ScreenCell>(c.attribute << 8 | 0xDB);
    screen.cells[1] = static_cast<ScreenCell>(c.attribute << 8 | ' ');
    screen.Paint();
    EXPECT_EQ(screen.Pixel(1, 1, 3, 3), c.glyph) << int(c.attribute);
    EXPECT_EQ(screen.Pixel(1, 2, 3, 3), c.background) << int(c.attribute);
    EXPECT_EQ(screen.Pixel(1, 2, 4, kMonoUnderlineRow), c.underline ? c.glyph : c.background)
        << int(c.attribute);
    EXPECT_EQ(screen.Pixel(1, 2, 8, kMonoUnderlineRow), c.underline ? c.glyph : c.background)
        << int(c.attribute);
  }
  // A blinking underline under a blank blinks too.
  Screen screen;
  screen.frame.monochrome = true;
  screen.cells[0] = 0x8100 | ' ';
  EXPECT_TRUE(BlinkVisible(screen.cells, true));
  EXPECT_FALSE(BlinkVisible(screen.cells, false));
  screen.frame.blink_on = false;
  screen.Paint();
  EXPECT_EQ(screen.Pixel(1, 1, 4, kMonoUnderlineRow), kMonoDark);
}

// A window that records what it is asked and answers from a queue.
class RecordingWindow : public WindowDevice {
 public:
  void Present(const Picture& picture, const std::vector<PictureRect>& rects) override {
    ++presents;
    last = picture;
    changed = rects;
  }
  bool Wait(int timeout_ms, std::vector<KeyCode>& keys) override {
    if (timeout_ms != 0) timeouts.push_back(timeout_ms);
    if (!pending.empty()) {
      keys.push_back(pending.front());
      pending.pop_front();
    } else if (timeout_ms != 0 && !closed) {
      closed = true;  // nothing more will come: as if the window were closed
    }
    return !closed;
  }
  void Type(KeyCode key) override { pending.push_back(key); }

  int presents = 0;
  Picture last;
  std::vector<PictureRect> changed;
  std::deque<KeyCode> pending;
  std::vector<int> timeouts;
  bool closed = false;
};

TEST(WindowConsole, PaintsOnlyWhatChangedAndWakesOnlyForABlink) {
  RecordingWindow window;
  WindowConsole console(kEquipmentColour, nullptr, window);
  console.ShowCursor(false);
  console.Refresh();
  console.Refresh();
  EXPECT_EQ(window.presents, 1);
  EXPECT_FALSE(console.NextBlink());  // a still screen: no timer at all
  console.Cells()[0] = 0x1E00 | 'A';
  console.Refresh();
  EXPECT_EQ(window.presents, 2);
  console.SetPalette(1, 20);
  console.Refresh();
  EXPECT_EQ(window.presents, 3);
  console.Cells()[0] = 0x9E00 | 'A';  // blinking
  console.Refresh();
  const auto now = WindowConsole::Clock::now();
  ASSERT_TRUE(console.NextBlink());
  EXPECT_LE(*console.NextBlink() - now, kCharacterBlinkHalfPeriod);
  console.ShowCursor(true);
  console.Refresh();
  ASSERT_TRUE(console.NextBlink());
  EXPECT_LE(*console.NextBlink() - WindowConsole::Clock::now(), kCursorBlinkHalfPeriod);
}

// The clock of a console under test: it moves only when the test moves it.
WindowConsole::Clock::time_point test_now{};
WindowConsole::Clock::time_point TestNow() { return test_now; }

// Each refresh shows the rectangles of the cells whose look changed (the
// cursor's, a blinking cell's at its phase), and the picture it shows is
// the whole screen as painted afresh.
TEST(WindowConsole, ShowsOnlyTheCellsThatChanged) {
  RecordingWindow window;
  test_now = {};
  WindowConsole console(kEquipmentColour, nullptr, window, TestNow);
  console.ShowCursor(false);
  console.Refresh();
  ASSERT_EQ(window.changed.size(), static_cast<size_t>(kScreenRows)) << "the first picture: every row";
  EXPECT_EQ(window.changed[0], (PictureRect{0, 0, kPictureWidth, kCellHeight}));
  const auto cell = [](int row, int col, int cells = 1) {
    return PictureRect{(col - 1) * kCellWidth, (row - 1) * kCellHeight, cells * kCellWidth, kCellHeight};
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<PictureRect> shown;  // empty: nothing shown at all
  };
  const Step steps[] = {
      {"two cells side by side and one further on",
       [&] {
         console.Cells()[0] = 0x1E00 | 'A';
         console.Cells()[1] = 0x1E00 | 'B';
         console.Cells()[2 * kScreenCols + 9] = 0x1E00 | 'C';
       },
       {cell(1, 1, 2), cell(3, 10)}},
      {"a cell written again as it was", [&] { console.Cells()[1] = 0x1E00 | 'B'; }, {}},
      {"the cursor shown", [&] { console.ShowCursor(true); }, {cell(1, 1)}},
      {"the cursor moved", [&] { console.MoveCursor(5, 7); }, {cell(1, 1), cell(5, 7)}},
      {"a blinking cell", [&] { console.Cells()[9] = 0x9E00 | 'X'; }, {cell(1, 10)}},
      {"half the cursor's period: the cursor blinks",
       [] { test_now += kCursorBlinkHalfPeriod; },
       {cell(5, 7)}},
      {"as much again: the cursor and the characters",
       [] { test_now += kCursorBlinkHalfPeriod; },
       {cell(1, 10), cell(5, 7)}},
  };
  for (const Step& step : steps) {
    const int before = window.presents;
    step.change();
    console.Refresh();
    if (step.shown.empty()) {
      EXPECT_EQ(window.presents, before) << step.what;
      continue;
    }
    EXPECT_EQ(window.changed, step.shown) << step.what;
    const auto phase = [](auto half_period) { return test_now.time_since_epoch() / half_period % 2 == 0; };
    Picture painted;
    PaintWindow(console.Frame(phase(kCharacterBlinkHalfPeriod), phase(kCursorBlinkHalfPeriod)), painted);
    EXPECT_TRUE(window.last == painted) << step.what;
  }
  console.SetPalette(1, 20);
  console.Refresh();
  EXPECT_EQ(window.changed.size(), static_cast<size_t>(kScreenRows)) << "a palette register: everything";
}

// A part of the window drawn again alone is the same as that part of the
// whole window drawn at once; a window of whole multiples repeats pixels.
TEST(PictureScaler, APartDrawnAloneIsThatPartOfTheWhole) {
  Screen screen;
  for (int i = 0; i < kScreenCells; ++i)
    screen.cells[i] = static_cast<ScreenCell>((i % 7 + 1) << 12 | 0x0E00 | (i % 256));
  screen.Paint();
  for (const auto& [width, height] : {std::pair{1080, 810}, std::pair{1440, 1200}, std::pair{500, 375}}) {
    const PictureScaler scaler(width, height);
    std::vector<uint32_t> whole(static_cast<size_t>(width) * height), part(whole.size());
    scaler.Draw(screen.picture, {0, 0, width, height}, whole);
    const PictureRect cells{9 * 10, 16 * 5, 9 * 3, 16};
    const PictureRect place = scaler.PlaceOf(cells);
    ASSERT_GT(place.width, 0) << width;
    scaler.Draw(screen.picture, place, part);
    for (int y = place.y; y < place.y + place.height; ++y)
      for (int x = place.x; x < place.x + place.width; ++x)
        ASSERT_EQ(part[static_cast<size_t>(y) * width + x], whole[static_cast<size_t>(y) * width + x])
            << width << " x " << height << " at " << x << "," << y;
    // Outside the part the window shows nothing of these cells.
    EXPECT_LE(place.x, cells.x * width / kPictureWidth) << width;
    EXPECT_GE(place.x + place.width, (cells.x + cells.width) * width / kPictureWidth) << width;
  }
  const PictureScaler exact(1440, 1200);  // 2 across, 3 down
  std::vector<uint32_t> grown(1440u * 1200u);
  exact.Draw(screen.picture, {0, 0, 1440, 1200}, grown);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{100, 33}, std::pair{719, 399}})
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        EXPECT_EQ(grown[static_cast<size_t>(y * 3 + dy) * 1440 + x * 2 + dx],
                  screen.picture[static_cast<size_t>(y) * kPictureWidth + x])
            << x << "," << y;
}

TEST(WindowKeyboard, TrapsFunctionKeysWaitsWithoutATimerAndEndsWhenTheWindowCloses) {
  RecordingWindow window;
  WindowConsole console(kEquipmentColour, nullptr, window);
  console.ShowCursor(false);
  WindowKeyboard keyboard(window, console);
  keyboard.SetTrap(5, true);
  window.Type(FunctionKey(5));
  window.Type(FunctionKey(6));
  EXPECT_EQ(keyboard.ReadKey(), kNoKey);  // F5 went to its trap
  EXPECT_EQ(keyboard.TakeTrappedKey(), 5);
  EXPECT_EQ(keyboard.ReadKey(), FunctionKey(6));
  window.Type('x');
  keyboard.WaitForInput();
  EXPECT_EQ(keyboard.ReadKey(), 'x');
  // Waiting with nothing that blinks: no timer. The window closes meanwhile.
  try {
    keyboard.WaitForInput();
    ADD_FAILURE() << "the program goes on in a closed window";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.message, "");
  }
  EXPECT_EQ(window.timeouts, std::vector<int>{-1});
}

TEST(WindowKeyboard, WaitsForTheNextBlinkWhileSomethingBlinks) {
  RecordingWindow window;
  WindowConsole console(kEquipmentColour, nullptr, window);
  console.ShowCursor(false);
  console.Cells()[0] = 0x9E00 | 'A';
  WindowKeyboard keyboard(window, console);
  EXPECT_THROW(keyboard.WaitForInput(), ProgramEnd);
  ASSERT_EQ(window.timeouts.size(), 1u);
  EXPECT_GT(window.timeouts[0], 0);
  EXPECT_LE(window.timeouts[0], 230);
}

}  // namespace
}  // namespace zeb
