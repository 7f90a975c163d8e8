#include "render/escp_interpreter.h"

#include <algorithm>
#include <array>

namespace zeb::render {

namespace {

constexpr uint8_t kEsc = 0x1B;

// The commands' units, in 1/2160 inch, on an FX and on an LQ.
struct Unit {
  int32_t fx, lq;
};
constexpr Unit kFeedUnit{kUnitsPerInch / 216, kUnitsPerInch / 180};  // ESC 3, ESC J, ESC j
constexpr Unit kLineUnit{kUnitsPerInch / 72, kUnitsPerInch / 60};    // ESC A
constexpr Unit kDotUnit{kUnitsPerInch / 120, kUnitsPerInch / 180};   // ESC SP, ESC backslash
constexpr int32_t kFineUnit = kUnitsPerInch / 360;                   // ESC +
constexpr int32_t kPositionUnit = kUnitsPerInch / 60;                // ESC $
constexpr int32_t kExtendedUnitBase = 3600;                          // ESC ( U m: m / 3600 inch

constexpr int kTabCharacters = 8;  // the default horizontal stops
constexpr int kMostLines = 127;    // the page length and the skip of ESC C and ESC N
constexpr uint8_t kLastColour = 6;
constexpr uint32_t kFxCharacterBytes = 1 + 11;  // ESC & on an FX: an attribute byte and 11 columns
constexpr uint32_t kLqColumnBytes = 3;          // ESC & on an LQ: 24 pins a column
constexpr uint32_t kNinePinColumnBytes = 2;     // ESC ^: 9 pins a column
constexpr uint8_t kMostStops = 16;              // ESC B and ESC b
constexpr uint8_t kMostTabStops = 32;           // ESC D

// Bytes per column of the bit-image modes of ESC *.
uint32_t BytesPerColumn(uint8_t mode) {
  if (mode >= 32 && mode <= 40) return 3;
  if (mode >= 64 && mode <= 73) return 6;
  return 1;
}

uint32_t Word(uint8_t low, uint8_t high) { return low | (uint32_t{high} << 8); }

bool IsOn(uint8_t n) { return n == 1 || n == '1'; }
bool IsOff(uint8_t n) { return n == 0 || n == '0'; }

// The bytes after ESC and the command byte.
using Params = std::span<const uint8_t>;

// How a command's parameters are measured.
enum class Shape : uint8_t {
  kFixed,       // `count` bytes
  kPageLength,  // ESC C n, or ESC C 0 n in inches
  kStops,       // `lead` bytes, then stops up to a NUL, at most `count` of them
  kExtended,    // ESC ( c nL nH and nL + 256 nH bytes
};

// One command byte's parameters and what it does: run with the parameters
// once they are all there; null for a command that changes nothing on the
// page (and for a byte no printer knows, taken alone).
struct Command {
  Shape shape = Shape::kFixed;
  uint8_t count = 0;  // kFixed: the parameter bytes; kStops: the most stops
  uint8_t lead = 0;   // kStops: the bytes before the stops
  void (*run)(EscpInterpreter&, Params) = nullptr;

  // The length the sequence (ESC, this command, what came of its parameters)
  // will have once complete; more than its present size until it is.
  size_t Length(std::span<const uint8_t> seq) const;
};

constexpr Command Fixed(uint8_t count, void (*run)(EscpInterpreter&, Params) = nullptr) {
  return {Shape::kFixed, count, 0, run};
}
constexpr Command Stops(uint8_t lead, uint8_t most, void (*run)(EscpInterpreter&, Params) = nullptr) {
  return {Shape::kStops, most, lead, run};
}
constexpr Command Measured(Shape shape, void (*run)(EscpInterpreter&, Params)) { return {shape, 0, 0, run}; }

// ESC ( c: the few that move the paper are collected whole (up to four
// bytes), the others skipped.
bool KeptExtended(uint8_t what, uint32_t count) {
  return (what == 'U' || what == 'C' || what == 'V' || what == 'v') && count <= 4;
}

size_t Command::Length(std::span<const uint8_t> seq) const {
  const size_t have = seq.size();
  switch (shape) {
    case Shape::kFixed:
      return 2 + count;
    case Shape::kPageLength:
      return have >= 3 && seq[2] == 0 ? 4 : 3;
    case Shape::kStops: {
      const size_t first = 2 + lead;
      if (have <= first) return first + 1;
      if (seq.back() == 0 || have - first >= count) return have;
      return have + 1;
    }
    case Shape::kExtended: {
      if (have < 5) return 5;
      const uint32_t bytes = Word(seq[3], seq[4]);
      return KeptExtended(seq[2], bytes) ? 5 + bytes : 5;
    }
  }
  return 2;
}

// Each entry once: a byte named twice does not compile.
struct Entry {
  uint8_t byte;
  Command command;
};
template <size_t N>
constexpr std::array<Command, 256> MakeTable(const Entry (&entries)[N]) {
  std::array<Command, 256> table{};
  std::array<bool, 256> named{};
  for (const Entry& entry : entries) {
    if (named[entry.byte]) throw "a command byte is named twice";
    named[entry.byte] = true;
    table[entry.byte] = entry.command;
  }
  return table;
}

}  // namespace

// The ESC commands: what each does, and the table from command byte to
// parameter shape and handler that the parsing and the carrying out share.
struct EscpInterpreter::Commands {
  static int32_t In(const EscpInterpreter& p, Unit unit) {
    return p.profile_ == PrinterProfile::kFx ? unit.fx : unit.lq;
  }

  // A setting that takes one value.
  template <auto setting, auto value>
  static void Set(EscpInterpreter& p, Params) {
    p.set_.*setting = value;
  }
  // A setting turned on by 1 or '1', off by 0 or '0'.
  template <auto setting>
  static void Switch(EscpInterpreter& p, Params n) {
    if (IsOn(n[0])) p.set_.*setting = true;
    if (IsOff(n[0])) p.set_.*setting = false;
  }

  // ESC @: settings back to their power-on values; nothing erased or moved.
  static void Reset(EscpInterpreter& p, Params) {
    p.PlaceOnPage();
    p.set_ = Settings{};
    p.unit_ = kFineUnit;
    p.SetTopOfForm();
  }
  static void FeedSpacing(EscpInterpreter& p, Params n) { p.set_.line_spacing = n[0] * In(p, kFeedUnit); }
  static void LineSpacing(EscpInterpreter& p, Params n) { p.set_.line_spacing = n[0] * In(p, kLineUnit); }
  static void FineSpacing(EscpInterpreter& p, Params n) { p.set_.line_spacing = n[0] * kFineUnit; }

  // ESC C: the page length counts lines at the spacing in force now, or
  // inches. The printers take 1-127 lines or 1-22 inches.
  static void PageLength(EscpInterpreter& p, Params n) {
    const int32_t lines = n[0];
    const int32_t length =
        lines != 0 ? (lines <= kMostLines ? lines * p.set_.line_spacing : 0) : n[1] * kUnitsPerInch;
    if (length > 0 && length <= kLongestForm) {
      p.set_.page_length = length;
      p.set_.skip_perforation = 0;
      p.SetTopOfForm();
    }
  }
  static void SkipPerforation(EscpInterpreter& p, Params n) {
    const int32_t skip = n[0] * p.set_.line_spacing;
    if (n[0] > 0 && n[0] <= kMostLines && skip < p.set_.page_length) p.set_.skip_perforation = skip;
  }
  static void FeedForward(EscpInterpreter& p, Params n) {
    p.y_ += n[0] * In(p, kFeedUnit);
    p.line_start_ = p.page_.glyphs.size();
  }
  static void FeedBack(EscpInterpreter& p, Params n) {
    p.y_ = std::max<int64_t>(0, p.y_ - n[0] * In(p, kFeedUnit));
    p.line_start_ = p.page_.glyphs.size();
  }

  // ESC B and ESC D: the stops up to a NUL, counted from the origin in steps,
  // each further on than the one before.
  static void KeepStops(std::vector<int32_t>& stops, Params given, int32_t origin, int32_t step) {
    stops.clear();
    for (size_t i = 0; i < given.size() && given[i] != 0; ++i) {
      const int32_t stop = origin + given[i] * step;
      if (stops.empty() || stop > stops.back()) stops.push_back(stop);
    }
  }
  static void VerticalStops(EscpInterpreter& p, Params stops) {
    KeepStops(p.set_.vertical_tabs, stops, 0, p.set_.line_spacing);
  }
  static void HorizontalStops(EscpInterpreter& p, Params stops) {
    KeepStops(p.set_.tabs, stops, p.set_.left_margin, p.CharacterAdvance());
    p.set_.custom_tabs = true;
  }

  static void DoubleWidth(EscpInterpreter& p, Params n) {
    if (IsOn(n[0])) p.set_.double_width = true;
    if (IsOff(n[0])) p.set_.double_width = p.set_.wide_line = false;
  }
  // ESC S: 0 superscript, 1 subscript.
  static void Script(EscpInterpreter& p, Params n) {
    if (!IsOff(n[0]) && !IsOn(n[0])) return;
    p.set_.script_on = true;
    p.set_.script = IsOff(n[0]) ? GlyphHeight::kSuperscript : GlyphHeight::kSubscript;
  }
  // ESC !: pitch and style in one byte.
  static void MasterSelect(EscpInterpreter& p, Params n) {
    p.set_.pitch = (n[0] & 0x01) ? kEliteWidth : kPicaWidth;
    p.set_.condensed = n[0] & 0x04;
    p.set_.emphasised = n[0] & 0x08;
    p.set_.double_strike = n[0] & 0x10;
    p.set_.double_width = n[0] & 0x20;
    p.set_.italic = n[0] & 0x40;
    p.set_.underline = n[0] & 0x80;
  }
  // ESC r: 0 black, 1 magenta, 2 cyan, 3 violet, 4 yellow, 5 orange, 6 green; others change nothing.
  static void Colour(EscpInterpreter& p, Params n) {
    if (n[0] <= kLastColour) p.set_.colour = n[0];
  }
  static void CharacterSpace(EscpInterpreter& p, Params n) { p.set_.char_space = n[0] * In(p, kDotUnit); }
  static void LeftMargin(EscpInterpreter& p, Params n) {
    const int32_t margin = n[0] * p.PitchWidth();
    if (margin < p.set_.right_margin) p.set_.left_margin = margin;
  }
  static void RightMargin(EscpInterpreter& p, Params n) {
    const int32_t margin = n[0] * p.PitchWidth();
    if (margin > p.set_.left_margin) p.set_.right_margin = margin;
  }
  static void AbsolutePosition(EscpInterpreter& p, Params n) {
    const int32_t position = p.set_.left_margin + static_cast<int32_t>(Word(n[0], n[1])) * kPositionUnit;
    if (position <= p.set_.right_margin) p.x_ = position;
  }
  static void RelativePosition(EscpInterpreter& p, Params n) {
    const int32_t position = p.x_ + static_cast<int16_t>(Word(n[0], n[1])) * In(p, kDotUnit);
    if (position >= p.set_.left_margin && position <= p.set_.right_margin) p.x_ = position;
  }

  // Graphics and character definitions: their data is skipped.
  static void BitImage(EscpInterpreter& p, Params n) {  // ESC * m nL nH
    p.skip_ = uint64_t{Word(n[1], n[2])} * BytesPerColumn(n[0]);
  }
  static void NinePinImage(EscpInterpreter& p, Params n) {  // ESC ^ m nL nH
    p.skip_ = uint64_t{Word(n[1], n[2])} * kNinePinColumnBytes;
  }
  static void DensityImage(EscpInterpreter& p, Params n) { p.skip_ = Word(n[0], n[1]); }  // ESC K nL nH
  // ESC & 0 n1 n2: the characters n1 to n2.
  static void DefineCharacters(EscpInterpreter& p, Params n) {
    const uint32_t count = n[2] >= n[1] ? n[2] - n[1] + 1u : 0u;
    if (p.profile_ == PrinterProfile::kFx) {
      p.skip_ = uint64_t{count} * kFxCharacterBytes;
    } else if (count > 0) {
      p.data_kind_ = DataKind::kLqCharacters;
      p.data_left_ = count;
      p.data_head_.clear();
    }
  }
  static void RasterImage(EscpInterpreter& p, Params n) {  // ESC . c v h m nL nH
    const uint32_t width = Word(n[4], n[5]);
    const uint32_t bytes = n[3] * ((width + 7) / 8);
    if (n[0] == 0) p.skip_ = bytes;
    if (n[0] == 1 && bytes > 0) {
      p.data_kind_ = DataKind::kRunLength;
      p.data_left_ = bytes;
    }
  }

  // ESC ( c nL nH: the unit, the page length and the vertical position;
  // the data of the others skipped.
  static void Extended(EscpInterpreter& p, Params n) {
    const uint32_t count = Word(n[1], n[2]);
    if (n.size() == 3) {
      p.skip_ = count;
      return;
    }
    const uint8_t what = n[0];
    if (what == 'U' && count == 1 && n[3] > 0)
      p.unit_ = std::max(1, n[3] * kUnitsPerInch / kExtendedUnitBase);
    if (count != 2) return;
    const int32_t value = static_cast<int32_t>(Word(n[3], n[4])) * p.unit_;
    if (what == 'C' && value > 0 && value <= kLongestForm) {
      p.set_.page_length = value;
      p.SetTopOfForm();
    }
    if (what == 'V') p.y_ = value;
    if (what == 'v') p.y_ = std::max<int64_t>(0, p.y_ + static_cast<int16_t>(Word(n[3], n[4])) * p.unit_);
  }

  static const std::array<Command, 256> kTable;
};

// Every command an FX or an LQ knows, with its parameters; those that change
// nothing on the page have no handler.
constinit const std::array<Command, 256> EscpInterpreter::Commands::kTable = MakeTable({
    {'@', Fixed(0, Reset)},
    {'0', Fixed(0, Set<&Settings::line_spacing, kUnitsPerInch / 8>)},
    {'1', Fixed(0, Set<&Settings::line_spacing, 7 * kUnitsPerInch / 72>)},
    {'2', Fixed(0, Set<&Settings::line_spacing, kUnitsPerInch / 6>)},
    {'3', Fixed(1, FeedSpacing)},
    {'A', Fixed(1, LineSpacing)},
    {'+', Fixed(1, FineSpacing)},
    {'C', Measured(Shape::kPageLength, PageLength)},
    {'N', Fixed(1, SkipPerforation)},
    {'O', Fixed(0, Set<&Settings::skip_perforation, 0>)},
    {'J', Fixed(1, FeedForward)},
    {'j', Fixed(1, FeedBack)},
    {'B', Stops(0, kMostStops, VerticalStops)},
    {'D', Stops(0, kMostTabStops, HorizontalStops)},
    {'b', Stops(1, kMostStops)},  // ESC b names its channel first
    {'E', Fixed(0, Set<&Settings::emphasised, true>)},
    {'F', Fixed(0, Set<&Settings::emphasised, false>)},
    {'G', Fixed(0, Set<&Settings::double_strike, true>)},
    {'H', Fixed(0, Set<&Settings::double_strike, false>)},
    {'4', Fixed(0, Set<&Settings::italic, true>)},
    {'5', Fixed(0, Set<&Settings::italic, false>)},
    {'-', Fixed(1, Switch<&Settings::underline>)},
    {'M', Fixed(0, Set<&Settings::pitch, kEliteWidth>)},
    {'P', Fixed(0, Set<&Settings::pitch, kPicaWidth>)},
    {'g', Fixed(0, Set<&Settings::pitch, kFifteenWidth>)},
    {0x0F, Fixed(0, Set<&Settings::condensed, true>)},
    {0x0E, Fixed(0, Set<&Settings::wide_line, true>)},
    {'W', Fixed(1, DoubleWidth)},
    {'w', Fixed(1, Switch<&Settings::double_height>)},
    {'S', Fixed(1, Script)},
    {'T', Fixed(0, Set<&Settings::script_on, false>)},
    {'!', Fixed(1, MasterSelect)},
    {'r', Fixed(1, Colour)},
    {' ', Fixed(1, CharacterSpace)},
    {'l', Fixed(1, LeftMargin)},
    {'Q', Fixed(1, RightMargin)},
    {'$', Fixed(2, AbsolutePosition)},
    {'\\', Fixed(2, RelativePosition)},
    {'*', Fixed(3, BitImage)},
    {'^', Fixed(3, NinePinImage)},
    {'K', Fixed(2, DensityImage)},
    {'L', Fixed(2, DensityImage)},
    {'Y', Fixed(2, DensityImage)},
    {'Z', Fixed(2, DensityImage)},
    {'&', Fixed(3, DefineCharacters)},
    {'.', Fixed(6, RasterImage)},
    {'(', Measured(Shape::kExtended, Extended)},
    // Taken with their parameters and otherwise not acted on here.
    {'%', Fixed(1)},   // the user-defined character set on or off
    {'/', Fixed(1)},   // the vertical tab channel
    {'I', Fixed(1)},   // control codes printed as characters
    {'R', Fixed(1)},   // the international character set
    {'U', Fixed(1)},   // one-way printing
    {'a', Fixed(1)},   // justification
    {'h', Fixed(1)},   // double or quadruple size
    {'i', Fixed(1)},   // immediate printing
    {'k', Fixed(1)},   // the typeface
    {'m', Fixed(1)},   // graphic characters in place of control codes
    {'p', Fixed(1)},   // proportional spacing
    {'q', Fixed(1)},   // outline and shadow
    {'s', Fixed(1)},   // half speed
    {'t', Fixed(1)},   // the character table
    {'x', Fixed(1)},   // draft or letter quality
    {'_', Fixed(1)},   // overline
    {0x19, Fixed(1)},  // the cut-sheet feeder
    {'?', Fixed(2)},   // a bit-image mode reassigned
    {'e', Fixed(2)},   // fixed tab steps
    {'f', Fixed(2)},   // a horizontal or vertical skip
    {'c', Fixed(2)},   // the horizontal motion index
    {':', Fixed(3)},   // the ROM characters copied to RAM
    {'X', Fixed(3)},   // a font by pitch and point
});

EscpInterpreter::EscpInterpreter(PrinterProfile profile) : profile_(profile) {}

int32_t EscpInterpreter::PitchWidth() const {
  if (!set_.condensed) return set_.pitch;
  if (set_.pitch == kPicaWidth) return kCondensedWidth;
  if (set_.pitch == kEliteWidth && profile_ == PrinterProfile::kLq) return kCondensedEliteWidth;
  return set_.pitch;
}

int32_t EscpInterpreter::CharacterWidth() const {
  return (set_.double_width || set_.wide_line) ? 2 * PitchWidth() : PitchWidth();
}

int32_t EscpInterpreter::CharacterAdvance() const {
  const int32_t space = (set_.double_width || set_.wide_line) ? 2 * set_.char_space : set_.char_space;
  return CharacterWidth() + space;
}

void EscpInterpreter::Feed(std::span<const uint8_t> bytes) {
  for (const uint8_t byte : bytes) Feed(byte);
}

void EscpInterpreter::Feed(uint8_t byte) {
  ++bytes_fed_;
  if (skip_ > 0) {
    --skip_;
    return;
  }
  if (data_kind_ != DataKind::kNone) {
    FeedData(byte);
    return;
  }
  if (!seq_.empty()) {
    seq_.push_back(byte);
    if (seq_.size() >= SequenceLength()) {
      if (on_sequence_) on_sequence_(seq_);
      Execute();
      seq_.clear();
    }
    return;
  }
  if (byte == kEsc) {
    seq_.push_back(byte);
  } else if (byte < 0x20 || byte == 0x7F) {
    Control(byte);
  } else {
    Print(byte);
  }
}

size_t EscpInterpreter::SequenceLength() const { return Commands::kTable[seq_[1]].Length(seq_); }

void EscpInterpreter::Execute() {
  if (const auto run = Commands::kTable[seq_[1]].run) run(*this, std::span(seq_).subspan(2));
}

void EscpInterpreter::FeedData(uint8_t byte) {
  switch (data_kind_) {
    case DataKind::kLqCharacters:
      // Each character: a0 (space left), a1 (columns), a2 (space right), then 3 bytes a column.
      data_head_.push_back(byte);
      if (data_head_.size() == 3) {
        skip_ = uint64_t{data_head_[1]} * kLqColumnBytes;
        data_head_.clear();
        if (--data_left_ == 0) data_kind_ = DataKind::kNone;
      }
      break;
    case DataKind::kRunLength: {
      // A counter: below 128, that many plus one literal bytes follow;
      // otherwise one byte repeated 257 - counter times.
      const uint32_t decoded = byte < 128 ? byte + 1u : 257u - byte;
      skip_ = byte < 128 ? byte + 1u : 1u;
      data_left_ -= std::min(decoded, data_left_);
      if (data_left_ == 0) data_kind_ = DataKind::kNone;
      break;
    }
    default:
      data_kind_ = DataKind::kNone;
      break;
  }
}

void EscpInterpreter::Control(uint8_t byte) {
  switch (byte) {
    case 0x08:  // BS
      x_ = std::max(set_.left_margin, x_ - CharacterAdvance());
      break;
    case 0x09:  // HT
      HorizontalTab();
      break;
    case 0x0A:  // LF
      LineFeed(set_.line_spacing);
      break;
    case 0x0B:  // VT
      VerticalTab();
      break;
    case 0x0C:
      FormFeed();
      break;
    case 0x0D:
      x_ = set_.left_margin;
      line_start_ = page_.glyphs.size();
      break;
    case 0x0E:
      set_.wide_line = true;
      break;
    case 0x0F:
      set_.condensed = true;
      break;
    case 0x12:
      set_.condensed = false;
      break;
    case 0x14:
      set_.wide_line = false;
      break;
    case 0x18:  // CAN: the text of this line not yet printed is dropped
      page_.glyphs.resize(std::min(page_.glyphs.size(), line_start_));
      x_ = set_.left_margin;
      break;
    default:  // NUL, BEL, DC1, DC3, DEL and the rest: nothing to print
      // NUL is padding that every printer skips, not a stray code.
      if ((byte >= 0x01 && byte <= 0x06) || byte == 0x10 || (byte >= 0x15 && byte <= 0x17) || byte == 0x19 ||
          byte == 0x1A || (byte >= 0x1C && byte <= 0x1F))
        ++stray_controls_;
      break;
  }
}

// HT: the next stop, by default every eight characters from the left margin;
// none past the right margin.
void EscpInterpreter::HorizontalTab() {
  const int32_t step = kTabCharacters * CharacterAdvance();
  int32_t stop = -1;
  if (!set_.custom_tabs) {
    stop = set_.left_margin + ((x_ - set_.left_margin) / step + 1) * step;
  } else {
    for (const int32_t tab : set_.tabs)
      if (tab > x_) {
        stop = tab;
        break;
      }
  }
  if (stop > x_ && stop <= set_.right_margin) x_ = stop;
}

// VT: the next vertical stop, else one line.
void EscpInterpreter::VerticalTab() {
  int64_t stop = -1;
  for (const int32_t tab : set_.vertical_tabs)
    if (tab > y_) {
      stop = tab;
      break;
    }
  LineFeed(stop > y_ ? stop - y_ : set_.line_spacing);
}

void EscpInterpreter::LineFeed(int64_t distance) {
  y_ += distance;
  x_ = set_.left_margin;
  set_.wide_line = false;
  line_start_ = page_.glyphs.size();
  const int64_t margin = Bottom() - set_.skip_perforation;
  if (set_.skip_perforation > 0 && y_ >= margin && y_ < Bottom()) y_ = Bottom();
}

void EscpInterpreter::EndPage() {
  int64_t length = Bottom();
  for (const PrintedGlyph& g : page_.glyphs) length = std::max<int64_t>(length, g.y + 1);
  page_.length = static_cast<int32_t>(length);
  top_of_form_ = 0;
  pages_.push_back(std::move(page_));
  page_ = PrintedPage{};
  line_start_ = 0;
}

void EscpInterpreter::FormFeed() {
  EndPage();
  y_ = 0;
  x_ = set_.left_margin;
  set_.wide_line = false;
}

// ESC @ and ESC C make the present position the top of form. On a blank
// page the feeds that lined the paper up before are forgotten; on a page
// with ink nothing moves, and the next form feed goes to one page length
// below here (a page at most twice the longest form, whatever the stream).
void EscpInterpreter::SetTopOfForm() {
  PlaceOnPage();
  if (page_.glyphs.empty()) {
    y_ = 0;
    top_of_form_ = 0;
  } else {
    top_of_form_ = std::min<int64_t>(y_, kMaxPageLength - set_.page_length);
  }
}

// Paper that ran past the page length is on the next form: the page with
// ink ends there, and blank forms in between are not pages.
void EscpInterpreter::PlaceOnPage() {
  if (y_ < Bottom()) return;
  const int64_t bottom = Bottom();
  if (!page_.glyphs.empty()) EndPage();
  top_of_form_ = 0;
  y_ = (y_ - bottom) % set_.page_length;
}

void EscpInterpreter::Print(uint8_t code) {
  if (x_ + CharacterAdvance() > set_.right_margin && x_ > set_.left_margin) LineFeed(set_.line_spacing);
  PlaceOnPage();
  PrintedGlyph glyph;
  glyph.x = x_;
  glyph.y = static_cast<int32_t>(y_);
  glyph.width = CharacterWidth();
  glyph.code = code;
  glyph.height = set_.double_height ? GlyphHeight::kDoubleHeight
                 : set_.script_on   ? set_.script
                                    : GlyphHeight::kFull;
  glyph.double_width = set_.double_width || set_.wide_line;
  glyph.double_strike = set_.double_strike;
  glyph.emphasised = set_.emphasised;
  glyph.italic = set_.italic;
  glyph.underline = set_.underline;
  glyph.colour = set_.colour;
  glyph.profile = profile_;
  page_.glyphs.push_back(glyph);
  x_ += CharacterAdvance();
}

void EscpInterpreter::Finish() {
  seq_.clear();
  skip_ = 0;
  data_kind_ = DataKind::kNone;
  if (!page_.glyphs.empty()) EndPage();
}

std::vector<PrintedPage> InterpretPrinterStream(std::span<const uint8_t> bytes, PrinterProfile profile) {
  EscpInterpreter interpreter(profile);
  interpreter.Feed(bytes);
  interpreter.Finish();
  return interpreter.Pages();
}

}  // namespace zeb::render
