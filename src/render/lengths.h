#pragma once
// Lengths as people write them on the command line and in the sheet and
// printer files: a number and its unit.

#include <string>

namespace zeb::render {

/// A length with its unit ("2.75in", "70mm", "1.5cm", "12pt", or a bare
/// "0"), in 1/2160 inch. False for anything else.
bool ParseLength(const std::string& text, double& length);

/// The same, where a bare number counts in `bare_unit` (1/2160 inch a
/// unit: a ruler's millimetres, say); a bare_unit of 0 wants the unit.
bool ParseLengthIn(const std::string& text, double bare_unit, double& length);

/// The whole text as a number, with or without its sign ("2.5", "+1",
/// "-0.5"); false for anything else, an infinity or a "nan" too, which
/// the C library reads as numbers.
bool ParseNumber(const std::string& text, double& value);

/// The text without the blanks, tabs and carriage returns at its ends, as
/// the files and values of lengths are read.
std::string Trimmed(const std::string& text);

}  // namespace zeb::render
