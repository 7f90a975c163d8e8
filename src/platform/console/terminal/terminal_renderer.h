#pragma once
// Draws the 80 x 25 text screen on a terminal: pure, cells in, bytes out.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/console/terminal/terminal_colours.h"
#include "platform/console/terminal/terminal_glyphs.h"

namespace zeb {

/// How the terminal is told the cursor's shape, if it can be.
enum class CursorShapes {
  kNone,
  kDecscusr,     ///< CSI n SP q (xterm and its kin, tmux)
  kLinuxConsole, ///< CSI ? n c
};

struct TerminalTraits {
  ColourDepth colours = ColourDepth::k16;
  CursorShapes cursor_shapes = CursorShapes::kNone;
  /// Erased cells take the current background colour (terminfo's bce), so
  /// that a run of blanks can be erased (ECH) instead of written.
  bool erase_in_colour = false;
  /// The glyphs of a terminal that is not UTF-8; null: UTF-8.
  std::shared_ptr<const NarrowGlyphs> narrow = nullptr;
};

/// What the traits of a terminal are, from COLORTERM and TERM (null: unset).
TerminalTraits TerminalTraitsFromEnvironment(const char* colorterm, const char* term);

/// Output on taking the terminal over and on giving it back.
std::string TerminalEnterSequence(const TerminalTraits& traits);
std::string TerminalLeaveSequence(const TerminalTraits& traits);

/// Everything one frame shows.
struct ScreenFrame {
  const ScreenCells* cells = nullptr;
  const std::array<uint8_t, 16>* palette = nullptr;
  int cursor_row = 1;  ///< 1-based, on the 80 x 25 screen
  int cursor_col = 1;
  bool cursor_shown = false;
  bool block_cursor = false;  ///< insert shape; else the underline
  bool blink_on = true;       ///< the phase of blinking cells
  /// A monochrome adapter: cells look as MonoLookOf says, lit in grey or
  /// white on black; the palette plays no part.
  bool monochrome = false;
};

/// Turns frames into terminal output. It remembers what the terminal shows
/// and sends only the cells that changed, with cursor moves and no line
/// feeds; the cursor is moved only where it does not already stand at the
/// next cell to draw, and a blank is drawn in whatever foreground colour the
/// terminal has. Colours are resolved through the program's palette when the
/// cell is drawn, so that a changed palette register re-draws every cell of
/// that colour. Blinking cells are drawn by the program: in the off phase
/// the foreground (and an underline) is drawn in the background colour.
///
/// Invariant: sent_ holds what the terminal shows in the 80 x 25 area when
/// valid_; otherwise the next frame clears the terminal and draws all.
class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalTraits traits);

  /// The terminal's size in rows and columns; the screen is centred in it.
  /// A new size redraws everything.
  void Resize(int rows, int cols);
  /// Forgets what the terminal shows (after a resume): the next frame draws all.
  void Invalidate() { valid_ = false; }

  /// The bytes that bring the terminal to show this frame; empty when
  /// nothing changed.
  std::string Frame(const ScreenFrame& frame);

  /// True when the last frame held blinking cells that show their blink (the
  /// blink timer is needed); blinking blanks do not count.
  bool BlinkShown() const { return blink_shown_; }
  /// True when the terminal is too small to hold the screen.
  bool TooSmall() const { return rows_ < kScreenRows || cols_ < kScreenCols; }

  /// The lines shown on a terminal smaller than 80 x 25: what it needs,
  /// and the keys that leave, broken between words to fit the width.
  static std::vector<std::string> TooSmallMessage(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

 private:
  /// The foreground of a blank: any colour shows it alike.
  static constexpr int kAnyColour = -2;
  struct Drawn {
    uint8_t byte = 0;
    int fg = -1;
    int bg = -1;
    bool underline = false;
    bool operator==(const Drawn&) const = default;
  };
  Drawn Resolve(const ScreenFrame& frame, const int (&colours)[16], int index);
  int BlanksToErase(const ScreenFrame& frame, const int (&colours)[16], int index, const Drawn& drawn);
  void MoveTo(std::string& out, int row, int col);
  void SetLook(std::string& out, const Drawn& drawn);
  void DrawCursor(std::string& out, const ScreenFrame& frame);
  void AppendGlyph(std::string& out, uint8_t byte);
  void EndAcs(std::string& out);

  TerminalTraits traits_;
  int rows_ = kScreenRows;
  int cols_ = kScreenCols;
  bool valid_ = false;
  bool message_shown_ = false;
  bool blink_shown_ = false;
  std::vector<Drawn> sent_ = std::vector<Drawn>(kScreenCells);
  int dark_, lit_, bright_;      ///< a monochrome display's black, grey and white
  int fg_ = -1, bg_ = -1;        ///< the colours the terminal writes in (-1 unknown)
  bool underline_ = false;       ///< whether the terminal writes underlined
  int at_row_ = 0, at_col_ = 0;  ///< the terminal's cursor (0 unknown), 1-based
  bool cursor_visible_ = true;   ///< as last sent
  int cursor_style_ = -1;        ///< as last sent (-1 unknown)
  bool acs_on_ = false;          ///< between smacs and rmacs; never at the end of a frame
};

}  // namespace zeb
