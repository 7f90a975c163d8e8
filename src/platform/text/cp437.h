#pragma once
// Code page 437, the character set of the PC's screen and printers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

/// The Unicode glyph of a code page 437 byte (byte 0 gives U+0000).
char32_t Cp437ToUnicode(uint8_t byte);

/// The code page 437 byte that shows this glyph, if there is one.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

/// A code page 437 byte in upper case, as DOS upper-cases file names: the
/// letters whose capital code page 437 has (a-z, é -> É, ä -> Ä, ñ -> Ñ,
/// ...) become it; every other byte, accented letters without a capital in
/// the code page included, stays.
uint8_t Cp437Upper(uint8_t byte);

/// Appends a code point encoded as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

/// Appends the glyph of a screen byte as UTF-8 (byte 0 shows as a space).
void AppendCp437AsUtf8(std::string& out, uint8_t byte);

/// UTF-8 text as code page 437 bytes. A character code page 437 lacks, a
/// byte that is not UTF-8, and every control byte (0-31, 127: it could act
/// as a command) become `replacement`; lossy (if given) tells whether any did.
std::string Utf8ToCp437(std::string_view text, char replacement, bool* lossy = nullptr);

/// A text file written on the host (notes, logo) as the program reads it:
/// a file that is valid UTF-8 and holds characters above 127 is turned into
/// code page 437, each character it lacks (or that would be a control
/// byte there) becoming "?" and plain ASCII, line ends included, staying as
/// it is; any other file is taken to be code page 437 already.
std::string HostTextToCp437(std::string_view text);

/// A text file written on the host with Linux line ends, as the program
/// reads it: each line feed that no carriage return comes before becomes
/// CR LF, so that an empty line is an empty line as in a DOS file. Carriage
/// returns, and line feeds that follow them, stay as they are.
std::string HostLineEndsToDos(std::string_view text);

/// Decodes one UTF-8 sequence at pos and moves pos past it; false when the
/// bytes there are not valid UTF-8 (cut short, overlong, a surrogate).
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& code_point);

}  // namespace zeb
