/*
 * Converts text between code page 437 bytes, Unicode code points and UTF-8, and prepares host text
 * for the program. One glyph table serves both directions: it is indexed by byte on the way out
 * and searched by glyph on the way in. The converters to code page 437 walk their input with
 * DecodeUtf8, which moves the position only on success, and look up what it yields with
 * UnicodeToCp437. That lookup can also give bytes 1-31 and 127, so each converter filters these
 * out itself. The tables are constants and no state is kept between calls.
 */
#include "platform/text/cp437.h"

#include <array>

namespace zeb {

namespace {

// The glyph that each code page 437 byte shows on the screen of an IBM PC.
// Byte 0 shows nothing; 1-31 and 127 are the ROM font's pictures, 255 a
// non-breaking space.
constexpr char32_t kGlyphs[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The small letters above 127 whose capital the code page has, and that
// capital: ü é ä å ç æ ö ñ σ φ.
constexpr uint8_t kSmallAndCapital[][2] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
    {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8},
};

// Each byte first maps to itself, then the letters with a capital are overwritten; the other order
// would undo them. 0x82 (é) ends as 0x90 (É).
constexpr std::array<uint8_t, 256> MakeUpperTable() {
  std::array<uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = static_cast<uint8_t>(byte);
  for (int byte = 'a'; byte <= 'z'; ++byte) table[byte] = static_cast<uint8_t>(byte - 'a' + 'A');
  for (const auto& pair : kSmallAndCapital) table[pair[0]] = pair[1];
  return table;
}

constexpr std::array<uint8_t, 256> kUpper = MakeUpperTable();

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

uint8_t Cp437Upper(uint8_t byte) { return kUpper[byte]; }

std::optional<uint8_t> UnicodeToCp437(char32_t code_point) {
  // Printable ASCII is itself; only the rest is looked for in the table.
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<uint8_t>(code_point);
  // Starts at 1, so U+0000 finds nothing instead of byte 0. ASCII control codes find nothing
  // either, while U+263A gives 1 and U+2302 gives 127.
  for (int byte = 1; byte < 256; ++byte) {
    if (kGlyphs[byte] == code_point) return static_cast<uint8_t>(byte);
  }
  return std::nullopt;
}

// The size of cp alone picks the length, so the caller must pass a valid code point. U+2592 takes
// three bytes: E2 96 92.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendCp437AsUtf8(std::string& out, uint8_t byte) {
  AppendUtf8(out, byte == 0 ? U' ' : kGlyphs[byte]);
}

// pos must lie inside text, as the lead byte is read without a check. On failure pos stays where
// it was, though cp may already hold a partial value.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& cp) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  int extra = 0;
  if (lead < 0x80) {
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    cp = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    cp = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    cp = lead & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // Each following byte must have the form 10xxxxxx and adds six bits: C3 A9 starts as 3, then
  // gives 3 * 64 + 0x29 = 0xE9 (é).
  for (int i = 1; i <= extra; ++i) {
    if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode are no UTF-8.
  static constexpr char32_t kLowest[] = {0, 0x80, 0x800, 0x10000};
  // kLowest is indexed by the number of following bytes: C0 80 decodes to 0, below the 0x80 that a
  // two-byte form must reach, and is refused.
  if (cp < kLowest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  pos += extra + 1;
  return true;
}

std::string Utf8ToCp437(std::string_view text, char replacement, bool* lossy) {
  std::string out;
  if (lossy) *lossy = false;
  for (size_t pos = 0; pos < text.size();) {
    char32_t code_point = 0;
    std::optional<uint8_t> byte;
    if (DecodeUtf8(text, pos, code_point)) {
      byte = UnicodeToCp437(code_point);
    } else {
      // DecodeUtf8 left pos alone, so the loop must step on itself. A single byte is skipped, so
      // that a valid character right after a bad byte is still read.
      ++pos;
    }
    // A line feed or tab is replaced too, since the lookup finds no byte for it.
    if (!byte || *byte < 32 || *byte == 127) {
      out += replacement;
      if (lossy) *lossy = true;
    } else {
      out += static_cast<char>(*byte);
    }
  }
  return out;
}

std::string HostLineEndsToDos(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // Of two line feeds in a row the second also gets a carriage return, as does one at the very
    // start.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string HostTextToCp437(std::string_view text) {
  bool above_127 = false;
  for (size_t pos = 0; pos < text.size();) {
    char32_t code_point = 0;
    // One bad sequence anywhere leaves the whole text unchanged. An é in code page 437 is 0x82,
    // which cannot start a UTF-8 sequence.
    if (!DecodeUtf8(text, pos, code_point)) return std::string(text);
    above_127 |= code_point > 127;
  }
  if (!above_127) return std::string(text);
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    char32_t code_point = 0;
    // The result needs no check: the first pass decoded this same text to its end.
    DecodeUtf8(text, pos, code_point);
    // ASCII bypasses the lookup, which would turn line ends and tabs into "?".
    if (code_point < 128) {
      out += static_cast<char>(code_point);
      continue;
    }
    const std::optional<uint8_t> byte = UnicodeToCp437(code_point);
    out += byte && *byte >= 128 ? static_cast<char>(*byte) : '?';
  }
  return out;
}

}  // namespace zeb
