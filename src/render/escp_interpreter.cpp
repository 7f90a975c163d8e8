#include "render/escp_interpreter.h"

#include <algorithm>

namespace zeb::render {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Parameter bytes after ESC and the command byte, for the commands of fixed
// length that an FX or an LQ knows. Commands of other shapes (graphics,
// character definitions, stop lists, ESC C, ESC ( and ESC .) are measured in
// SequenceLength; any other command byte is taken alone.
int FixedParameterCount(uint8_t command) {
  switch (command) {
    case ' ': case '!': case '%': case '+': case '-': case '/': case '3': case 'A': case 'I':
    case 'J': case 'N': case 'Q': case 'R': case 'S': case 'U': case 'W': case 'a': case 'h':
    case 'i': case 'j': case 'k': case 'l': case 'm': case 'p': case 'q': case 'r': case 's':
    case 't': case 'w': case 'x': case '_': case 0x19:
      return 1;
    case '$': case '\\': case '?': case 'e': case 'f': case 'c':
      return 2;
    case ':': case 'X':
      return 3;
    default:
      return 0;
  }
}

// Bytes per column of the bit-image modes of ESC *.
uint32_t BytesPerColumn(uint8_t mode) {
  if (mode >= 32 && mode <= 40) return 3;
  if (mode >= 64 && mode <= 73) return 6;
  return 1;
}

uint32_t Word(uint8_t low, uint8_t high) { return low | (uint32_t{high} << 8); }

bool IsOn(uint8_t n) { return n == 1 || n == '1'; }
bool IsOff(uint8_t n) { return n == 0 || n == '0'; }

}  // namespace

EscpInterpreter::EscpInterpreter(PrinterProfile profile) : profile_(profile) {}

int32_t EscpInterpreter::Unit216() const { return profile_ == PrinterProfile::kFx ? 10 : 12; }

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

// The length the sequence in seq_ will have once complete, judged from the
// bytes it has so far; always more than its present size until it is complete.
size_t EscpInterpreter::SequenceLength() const {
  const size_t have = seq_.size();
  const uint8_t command = seq_[1];
  switch (command) {
    case 'C':  // ESC C n, or ESC C 0 n in inches
      return have >= 3 && seq_[2] == 0 ? 4 : 3;
    case '*': case '^':
      return 5;  // ESC * m nL nH, then data
    case 'K': case 'L': case 'Y': case 'Z':
      return 4;  // ESC K nL nH, then data
    case '&':
      return 5;  // ESC & 0 n1 n2, then the characters
    case '.':
      return 8;  // ESC . c v h m nL nH, then data
    case '(': {
      // ESC ( c nL nH and nL + 256 nH data bytes; the few that move the
      // paper are collected whole, the others skipped.
      if (have < 5) return 5;
      const uint32_t count = Word(seq_[3], seq_[4]);
      const bool kept = seq_[2] == 'U' || seq_[2] == 'C' || seq_[2] == 'V' || seq_[2] == 'v';
      return kept && count <= 4 ? 5 + count : 5;
    }
    case 'B': case 'D': case 'b': {
      // Stops up to a NUL, at most 16 (32 for ESC D); ESC b names its channel first.
      const size_t first = command == 'b' ? 3 : 2;
      const size_t most = command == 'D' ? 32 : 16;
      if (have <= first) return first + 1;
      if (seq_.back() == 0 || have - first >= most) return have;
      return have + 1;
    }
    default:
      return 2 + FixedParameterCount(command);
  }
}

void EscpInterpreter::FeedData(uint8_t byte) {
  switch (data_kind_) {
    case DataKind::kLqCharacters:
      // Each character: a0 (space left), a1 (columns), a2 (space right), then 3 bytes a column.
      data_head_.push_back(byte);
      if (data_head_.size() == 3) {
        skip_ = uint64_t{data_head_[1]} * 3;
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
    case 0x09: {  // HT
      const int32_t step = 8 * CharacterAdvance();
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
      break;
    }
    case 0x0A:  // LF
      LineFeed(set_.line_spacing);
      break;
    case 0x0B: {  // VT: the next vertical stop, else one line
      int64_t stop = -1;
      for (const int32_t tab : set_.vertical_tabs)
        if (tab > y_) {
          stop = tab;
          break;
        }
      LineFeed(stop > y_ ? stop - y_ : set_.line_spacing);
      break;
    }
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
      if ((byte >= 0x01 && byte <= 0x06) || byte == 0x10 || (byte >= 0x15 && byte <= 0x17) || byte == 0x19 || byte == 0x1A ||
          (byte >= 0x1C && byte <= 0x1F))
        ++stray_controls_;
      break;
  }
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

void EscpInterpreter::Execute() {
  const uint8_t command = seq_[1];
  const uint8_t n = seq_.size() > 2 ? seq_[2] : 0;
  switch (command) {
    case '@':  // settings back to their power-on values; nothing erased or moved
      PlaceOnPage();
      set_ = Settings{};
      unit_ = 6;
      SetTopOfForm();
      break;
    case '0': set_.line_spacing = kUnitsPerInch / 8; break;
    case '1': set_.line_spacing = 7 * kUnitsPerInch / 72; break;
    case '2': set_.line_spacing = kUnitsPerInch / 6; break;
    case '3': set_.line_spacing = n * Unit216(); break;
    case 'A': set_.line_spacing = n * (profile_ == PrinterProfile::kFx ? 30 : 36); break;
    case '+': set_.line_spacing = n * 6; break;
    case 'C': {
      // The page length counts lines at the spacing in force now, or inches.
      // The printers take 1-127 lines or 1-22 inches.
      const int32_t length = n != 0 ? (n <= 127 ? n * set_.line_spacing : 0) : seq_[3] * kUnitsPerInch;
      if (length > 0 && length <= kLongestForm) {
        set_.page_length = length;
        set_.skip_perforation = 0;
        SetTopOfForm();
      }
      break;
    }
    case 'N':
      if (n > 0 && n <= 127 && n * set_.line_spacing < set_.page_length)
        set_.skip_perforation = n * set_.line_spacing;
      break;
    case 'O': set_.skip_perforation = 0; break;
    case 'J':
      y_ += n * Unit216();
      line_start_ = page_.glyphs.size();
      break;
    case 'j':
      y_ = std::max<int64_t>(0, y_ - n * Unit216());
      line_start_ = page_.glyphs.size();
      break;
    case 'B':
    case 'D': {
      std::vector<int32_t>& stops = command == 'B' ? set_.vertical_tabs : set_.tabs;
      const int32_t step = command == 'B' ? set_.line_spacing : CharacterAdvance();
      const int32_t origin = command == 'B' ? 0 : set_.left_margin;
      stops.clear();
      for (size_t i = 2; i < seq_.size() && seq_[i] != 0; ++i) {
        const int32_t stop = origin + seq_[i] * step;
        if (stops.empty() || stop > stops.back()) stops.push_back(stop);
      }
      if (command == 'D') set_.custom_tabs = true;
      break;
    }
    case 'E': set_.emphasised = true; break;
    case 'F': set_.emphasised = false; break;
    case 'G': set_.double_strike = true; break;
    case 'H': set_.double_strike = false; break;
    case '4': set_.italic = true; break;
    case '5': set_.italic = false; break;
    case '-':
      if (IsOn(n)) set_.underline = true;
      if (IsOff(n)) set_.underline = false;
      break;
    case 'M': set_.pitch = kEliteWidth; break;
    case 'P': set_.pitch = kPicaWidth; break;
    case 'g': set_.pitch = kFifteenWidth; break;
    case 0x0F: set_.condensed = true; break;
    case 0x0E: set_.wide_line = true; break;
    case 'W':
      if (IsOn(n)) set_.double_width = true;
      if (IsOff(n)) set_.double_width = set_.wide_line = false;
      break;
    case 'w':
      if (IsOn(n)) set_.double_height = true;
      if (IsOff(n)) set_.double_height = false;
      break;
    case 'S':  // 0 superscript, 1 subscript
      if (IsOff(n) || IsOn(n)) {
        set_.script_on = true;
        set_.script = IsOff(n) ? GlyphHeight::kSuperscript : GlyphHeight::kSubscript;
      }
      break;
    case 'T': set_.script_on = false; break;
    case '!':
      set_.pitch = (n & 0x01) ? kEliteWidth : kPicaWidth;
      set_.condensed = n & 0x04;
      set_.emphasised = n & 0x08;
      set_.double_strike = n & 0x10;
      set_.double_width = n & 0x20;
      set_.italic = n & 0x40;
      set_.underline = n & 0x80;
      break;
    case 'r':  // 0 black, 1 magenta, 2 cyan, 3 violet, 4 yellow, 5 orange, 6 green; others change nothing
      if (n <= 6) set_.colour = n;
      break;
    case ' ': set_.char_space = n * (profile_ == PrinterProfile::kFx ? 18 : 12); break;
    case 'l': {
      const int32_t margin = n * PitchWidth();
      if (margin < set_.right_margin) set_.left_margin = margin;
      break;
    }
    case 'Q': {
      const int32_t margin = n * PitchWidth();
      if (margin > set_.left_margin) set_.right_margin = margin;
      break;
    }
    case '$': {
      const int32_t position = set_.left_margin + static_cast<int32_t>(Word(n, seq_[3])) * 36;
      if (position <= set_.right_margin) x_ = position;
      break;
    }
    case '\\': {
      const int32_t step = profile_ == PrinterProfile::kFx ? 18 : 12;
      const int32_t position = x_ + static_cast<int16_t>(Word(n, seq_[3])) * step;
      if (position >= set_.left_margin && position <= set_.right_margin) x_ = position;
      break;
    }
    case '*':
      skip_ = uint64_t{Word(seq_[3], seq_[4])} * BytesPerColumn(n);
      break;
    case '^':
      skip_ = uint64_t{Word(seq_[3], seq_[4])} * 2;
      break;
    case 'K': case 'L': case 'Y': case 'Z':
      skip_ = Word(n, seq_[3]);
      break;
    case '&': {
      const uint32_t count = seq_[4] >= seq_[3] ? seq_[4] - seq_[3] + 1u : 0u;
      if (profile_ == PrinterProfile::kFx) {
        skip_ = uint64_t{count} * 12;  // an attribute byte and 11 columns each
      } else if (count > 0) {
        data_kind_ = DataKind::kLqCharacters;
        data_left_ = count;
        data_head_.clear();
      }
      break;
    }
    case '.': {
      const uint32_t width = Word(seq_[6], seq_[7]);
      const uint32_t bytes = seq_[5] * ((width + 7) / 8);
      if (n == 0) skip_ = bytes;
      if (n == 1 && bytes > 0) {
        data_kind_ = DataKind::kRunLength;
        data_left_ = bytes;
      }
      break;
    }
    case '(': {
      const uint32_t count = Word(seq_[3], seq_[4]);
      if (seq_.size() == 5) {
        skip_ = count;
        break;
      }
      const uint8_t what = seq_[2];
      if (what == 'U' && count == 1 && seq_[5] > 0) unit_ = std::max(1, seq_[5] * 3 / 5);
      if (count != 2) break;
      const int32_t value = static_cast<int32_t>(Word(seq_[5], seq_[6])) * unit_;
      if (what == 'C' && value > 0 && value <= kLongestForm) {
        set_.page_length = value;
        SetTopOfForm();
      }
      if (what == 'V') y_ = value;
      if (what == 'v') y_ = std::max<int64_t>(0, y_ + static_cast<int16_t>(Word(seq_[5], seq_[6])) * unit_);
      break;
    }
    default:  // known commands without effect on the page, and unknown ones
      break;
  }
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
