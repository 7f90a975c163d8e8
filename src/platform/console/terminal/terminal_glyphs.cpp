#include "platform/console/terminal/terminal_glyphs.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/text/cp437.h"

namespace zeb {

namespace {

/// A glyph that has a line-drawing character of the VT100's alternate set
/// and an ASCII look-alike.
struct LookAlike {
  const char* bytes;  ///< the code page 437 bytes
  char acs;           ///< the VT100 character (acsc's first of a pair); 0 none
  char ascii;
};

// Box and block characters first: no locale's set has them in text.
constexpr LookAlike kBoxes[] = {
    {"\xB3\xBA", 'x', '|'},              // vertical lines
    {"\xC4\xCD", 'q', '-'},              // horizontal lines
    {"\xDA\xC9\xD5\xD6", 'l', '+'},      // top left corners
    {"\xBF\xBB\xB8\xB7", 'k', '+'},      // top right
    {"\xC0\xC8\xD4\xD3", 'm', '+'},      // bottom left
    {"\xD9\xBC\xBE\xBD", 'j', '+'},      // bottom right
    {"\xC3\xCC\xC6\xC7", 't', '+'},      // tees pointing right
    {"\xB4\xB9\xB5\xB6", 'u', '+'},      // tees pointing left
    {"\xC1\xCA\xCF\xD0", 'v', '+'},      // tees pointing up
    {"\xC2\xCB\xD1\xD2", 'w', '+'},      // tees pointing down
    {"\xC5\xCE\xD7\xD8", 'n', '+'},      // crosses
    {"\xB0\xB1\xB2", 'a', '#'},          // shades
    {"\xDB\xDC\xDD\xDE\xDF", '0', '#'},  // blocks
};

// Other symbols: the locale's set first, then these.
constexpr LookAlike kSymbols[] = {
    {"\xFE\x16", '~', '#'}, {"\xF9\xFA\x07", '~', '.'},   {"\xF8", 'f', 'o'},     {"\xF1", 'g', '+'},
    {"\xF3", 'y', '<'},     {"\xF2", 'z', '>'},           {"\xE3", '{', '*'},     {"\x9C", '}', 'L'},
    {"\x04", '`', '*'},     {"\x18\x1E", '-', '^'},       {"\x19\x1F", '.', 'v'}, {"\x1A\x10", '+', '>'},
    {"\x1B\x11", ',', '<'}, {"\x01\x02\x09\x0A", 0, 'o'},
};

const LookAlike* Find(const LookAlike* table, size_t count, uint8_t byte) {
  for (size_t i = 0; i < count; ++i) {
    if (std::strchr(table[i].bytes, static_cast<char>(byte))) return &table[i];
  }
  return nullptr;
}

/// The terminal's character for a VT100 line-drawing character, from acsc.
char AcsCharacter(std::string_view acsc, char vt100) {
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] == vt100) return acsc[i + 1];
  }
  return 0;
}

std::string Normalised(std::string codeset) {
  std::string out;
  for (const char c : codeset)
    if (c != '-' && c != '_') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

/// The codeset a locale name asks for ("de_DE.ISO-8859-1@euro" -> "ISO-8859-1").
std::string CodesetOfName(const char* name) {
  const char* dot = name ? std::strchr(name, '.') : nullptr;
  if (!dot) return "ANSI_X3.4-1968";
  std::string codeset = dot + 1;
  return codeset.substr(0, codeset.find('@'));
}

std::string EnvironmentCodeset() {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "")) {
    std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    return codeset;
  }
  // A locale that is not installed still tells what the terminal speaks.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return CodesetOfName(value);
  }
  return "ANSI_X3.4-1968";
}

}  // namespace

std::shared_ptr<const NarrowGlyphs> MakeNarrowGlyphs(std::string_view acsc, const std::string& smacs,
                                                     const std::string& rmacs, const std::string& enacs,
                                                     const LocaleEncoder& encode) {
  auto glyphs = std::make_shared<NarrowGlyphs>();
  const bool acs = !smacs.empty() && !rmacs.empty();
  if (acs) {
    glyphs->start_acs = smacs;
    glyphs->end_acs = rmacs;
    glyphs->enable_acs = enacs;
  }
  const auto look_alike = [&](const LookAlike& entry, int byte) {
    const char c = acs && entry.acs ? AcsCharacter(acsc, entry.acs) : 0;
    glyphs->in_acs[byte] = c != 0;
    glyphs->text[byte] = std::string(1, c ? c : entry.ascii);
  };
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    if (byte == 0 || byte == 255) {
      glyphs->text[byte] = " ";
    } else if (byte >= 32 && byte < 127) {
      glyphs->text[byte] = std::string(1, static_cast<char>(byte));
    } else if (const LookAlike* box = Find(kBoxes, std::size(kBoxes), b)) {
      look_alike(*box, byte);
    } else if (std::string local = encode ? encode(Cp437ToUnicode(b)) : ""; local.size() == 1) {
      glyphs->text[byte] = local;  // one byte: one column, whatever the set
    } else if (const LookAlike* symbol = Find(kSymbols, std::size(kSymbols), b)) {
      look_alike(*symbol, byte);
    } else {
      glyphs->text[byte] = "?";
    }
  }
  return glyphs;
}

bool LocaleIsUtf8(LocaleEncoder* encode) {
  const std::string codeset = EnvironmentCodeset();
  if (Normalised(codeset) == "UTF8") return true;
  if (encode) {
    *encode = [codeset](char32_t code_point) -> std::string {
      iconv_t cd = iconv_open(codeset.c_str(), "UTF-32LE");
      if (cd == reinterpret_cast<iconv_t>(-1)) return {};
      char in[4] = {static_cast<char>(code_point & 0xFF), static_cast<char>((code_point >> 8) & 0xFF),
                    static_cast<char>((code_point >> 16) & 0xFF), static_cast<char>(code_point >> 24)};
      char out[8];
      char* in_at = in;
      char* out_at = out;
      size_t in_left = sizeof in, out_left = sizeof out;
      const size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
      iconv_close(cd);
      if (done == static_cast<size_t>(-1) || in_left != 0) return {};
      return std::string(out, out_at);
    };
  }
  return false;
}

}  // namespace zeb
