#pragma once
// The printer's side of the cable: an Epson FX/LQ byte stream turned into
// pages of positioned glyphs, the way the paper would carry them. Pure logic:
// bytes in, pages out, nothing drawn and no file touched.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zeb::render {

/// Every position and length is an integer count of 1/2160 inch, a common
/// multiple of the printers' units (1/60, 1/72, 1/120, 1/180, 1/216, 1/360),
/// so that 216 line feeds of 1/216 inch move exactly one inch.
inline constexpr int32_t kUnitsPerInch = 2160;

/// The two printer families: they differ in the unit of ESC 3, ESC J, ESC j
/// and ESC A, in their pins and in a few commands.
enum class PrinterProfile : uint8_t {
  kFx,  ///< 9 pins 1/72 inch apart; ESC 3/J/j count 1/216 inch, ESC A 1/72.
  kLq,  ///< 24 pins 1/180 inch apart; ESC 3/J/j count 1/180 inch, ESC A 1/60.
};

/// Where in the line a character's dots go.
enum class GlyphHeight : uint8_t {
  kFull,          ///< the whole height of the head
  kSuperscript,   ///< about two thirds of the height, upper part of the line
  kSubscript,     ///< about two thirds of the height, lower part of the line
  kDoubleHeight,  ///< twice the height, downwards from the line
};

/// One character as printed: its cell's top left corner on the page, the
/// width of its dot matrix (twice the pitch in double width) and its style.
struct PrintedGlyph {
  int32_t x = 0;      ///< from the printer's column 0, 1/2160 inch
  int32_t y = 0;      ///< from the top of the page to the top pin, 1/2160 inch
  int32_t width = 0;  ///< of the dot matrix, without intercharacter space
  uint8_t code = 0;   ///< the code page 437 byte
  GlyphHeight height = GlyphHeight::kFull;
  bool double_width = false;  ///< every dot column printed twice, side by side
  bool double_strike = false;
  bool emphasised = false;
  bool italic = false;
  bool underline = false;
  uint8_t colour = 0;  ///< ribbon colour 0-6, 0 black
  PrinterProfile profile = PrinterProfile::kFx;
};

/// One sheet of the form: one label when the page length is the label pitch.
struct PrintedPage {
  /// The page length in force when the page ended, counted from the top of
  /// form (which ESC @ or ESC C in mid-page move down); never above the ink.
  int32_t length = 0;
  std::vector<PrintedGlyph> glyphs;
};

/// Pitches in 1/2160 inch per character.
inline constexpr int32_t kPicaWidth = 216;       // 10 per inch
inline constexpr int32_t kEliteWidth = 180;      // 12 per inch
inline constexpr int32_t kFifteenWidth = 144;    // 15 per inch
inline constexpr int32_t kCondensedWidth = 126;  // 17.14 per inch (pica condensed)
inline constexpr int32_t kCondensedEliteWidth = 108;  // 20 per inch, LQ only
inline constexpr int32_t kDefaultPageLength = 11 * kUnitsPerInch;
inline constexpr int32_t kLongestForm = 22 * kUnitsPerInch;  // the printers take no longer page
inline constexpr int32_t kMaxPageLength = 2 * kLongestForm;

/// Interprets a byte stream one byte at a time, so that a printer target can
/// feed it as the bytes arrive. Any byte sequence is accepted: a sequence cut
/// short or nonsense is skipped, and the interpreter never stops or loops.
class EscpInterpreter {
 public:
  explicit EscpInterpreter(PrinterProfile profile = PrinterProfile::kFx);

  /// The model changes for the bytes that follow (settings stay).
  void SetProfile(PrinterProfile profile) { profile_ = profile; }
  PrinterProfile Profile() const { return profile_; }

  void Feed(uint8_t byte);
  void Feed(std::span<const uint8_t> bytes);

  /// The stream has ended: a page that has ink but no form feed yet is kept
  /// as the last page; an unfinished escape sequence is dropped.
  void Finish();

  /// The pages finished so far (by FF, by running past the page length, or by Finish).
  const std::vector<PrintedPage>& Pages() const { return pages_; }
  /// The page being printed now, not yet finished.
  const PrintedPage& CurrentPage() const { return page_; }
  /// Called with every whole escape sequence (ESC and its parameters) as it
  /// is carried out; for judging what a stream is.
  void OnSequence(std::function<void(std::span<const uint8_t>)> observer) {
    on_sequence_ = std::move(observer);
  }
  /// Bytes fed so far, and those of them that are control codes no printer
  /// acts on (SOH, STX ... outside commands and their data; NUL, the
  /// padding printers skip, is not one): a stream with
  /// many is plainly not meant for a printer.
  uint64_t BytesFed() const { return bytes_fed_; }
  uint64_t StrayControls() const { return stray_controls_; }
  /// The vertical print position on the current page, 1/2160 inch.
  int64_t VerticalPosition() const { return y_; }
  int32_t PageLength() const { return set_.page_length; }

 private:
  struct Settings {
    int32_t line_spacing = kUnitsPerInch / 6;
    int32_t page_length = kDefaultPageLength;
    int32_t pitch = kPicaWidth;  // pica, elite or 15 per inch
    bool condensed = false;
    bool double_width = false;  // ESC W and ESC ! bit 5: until cancelled
    bool wide_line = false;     // SO: until the line ends
    GlyphHeight script = GlyphHeight::kFull;
    bool script_on = false;
    bool double_height = false;
    bool double_strike = false;
    bool emphasised = false;
    bool italic = false;
    bool underline = false;
    uint8_t colour = 0;
    int32_t char_space = 0;
    int32_t left_margin = 0;
    int32_t right_margin = 80 * kPicaWidth;
    int32_t skip_perforation = 0;
    bool custom_tabs = false;            // ESC D given: tabs holds every stop
    std::vector<int32_t> tabs;           // horizontal stops; default every 8 characters
    std::vector<int32_t> vertical_tabs;  // vertical stops from the top of form
  };

  void Control(uint8_t byte);
  void Print(uint8_t code);
  void Execute();
  size_t SequenceLength() const;
  void FeedData(uint8_t byte);

  void HorizontalTab();
  void VerticalTab();
  void LineFeed(int64_t distance);
  void FormFeed();
  void SetTopOfForm();
  void EndPage();
  void PlaceOnPage();
  int64_t Bottom() const { return top_of_form_ + set_.page_length; }
  int32_t PitchWidth() const;      // a character's dot matrix in single width
  int32_t CharacterWidth() const;  // in the width in force
  int32_t CharacterAdvance() const;

  // The ESC commands: the table from command byte to parameter shape and
  // handler, and the handlers (escp_interpreter.cpp).
  struct Commands;

  PrinterProfile profile_;
  Settings set_;
  std::vector<PrintedPage> pages_;
  PrintedPage page_;
  int64_t y_ = 0;
  int32_t x_ = 0;
  int64_t top_of_form_ = 0;             // on the current page: moved by ESC @ and ESC C in mid-page
  int32_t unit_ = kUnitsPerInch / 360;  // the unit of the ESC ( commands until ESC ( U
  size_t line_start_ = 0;               // first glyph of the line being printed (for CAN)

  // Parsing state: an escape sequence being collected, data to skip, or a
  // list of stops ending in NUL.
  std::vector<uint8_t> seq_;
  uint64_t skip_ = 0;
  enum class DataKind : uint8_t { kNone, kFxCharacters, kLqCharacters, kRunLength } data_kind_ = DataKind::kNone;
  uint32_t data_left_ = 0;  // characters or decoded bytes still to come
  std::vector<uint8_t> data_head_;
  std::function<void(std::span<const uint8_t>)> on_sequence_;
  uint64_t bytes_fed_ = 0;
  uint64_t stray_controls_ = 0;
};

/// The whole stream at once; the last page kept as Finish does.
std::vector<PrintedPage> InterpretPrinterStream(std::span<const uint8_t> bytes, PrinterProfile profile);

}  // namespace zeb::render
