/*
 * Reads numbers and lengths written as text, turning a length into units of 1/2160 inch.
 * ParseLength goes through ParseLengthIn, which splits off the unit and leaves the number to
 * ParseNumber.
 */
#include "render/lengths.h"

#include <charconv>
#include <cmath>

#include "render/escp_interpreter.h"

namespace zeb::render {

bool ParseNumber(const std::string& text, double& value) {
  // A plus sign, as people write a move the other way from a minus one.
  const bool plus = text.size() > 1 && text[0] == '+' && text[1] != '-';
  // from_chars takes a minus sign but no plus, so the plus is stepped over; "+-5" keeps its plus
  // and is refused.
  const char* begin = text.data() + (plus ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  return begin != text.data() + text.size() && ec == std::errc() && end == text.data() + text.size() &&
         std::isfinite(value);
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool ParseLength(const std::string& text, double& length) { return ParseLengthIn(text, 0, length); }

bool ParseLengthIn(const std::string& text, double bare_unit, double& length) {
  static const struct {
    const char* unit;
    double per_unit;
  } kUnits[] = {{"in", kUnitsPerInch},
                {"mm", kUnitsPerInch / 25.4},
                {"cm", kUnitsPerInch / 2.54},
                {"pt", kUnitsPerInch / 72.0}};
  const std::string t = Trimmed(text);
  // Zero is the same in every unit, so it needs none, even where a bare number is refused.
  if (t == "0") return length = 0, true;
  for (const auto& u : kUnits) {
    const size_t n = std::char_traits<char>::length(u.unit);
    // For "70mm" the last two characters match, and 70 * 2160 / 25.4 gives about 5952.8. A unit
    // without a number is passed over and fails below.
    if (t.size() <= n || t.compare(t.size() - n, n, u.unit) != 0) continue;
    double value = 0;
    if (!ParseNumber(Trimmed(t.substr(0, t.size() - n)), value)) return false;
    length = value * u.per_unit;
    return true;
  }
  double value = 0;
  if (bare_unit <= 0 || !ParseNumber(t, value)) return false;
  length = value * bare_unit;
  return true;
}

}  // namespace zeb::render
