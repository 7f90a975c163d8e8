#include "render/label_sheets.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "render/escp_interpreter.h"

namespace zeb::render {

extern const char kLabelSheetTable[];

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "A x B" or "A, B": two parts around the separator.
bool SplitPair(const std::string& text, char separator, std::string& first, std::string& second) {
  const size_t at = text.find(separator);
  if (at == std::string::npos) return false;
  first = Trim(text.substr(0, at));
  second = Trim(text.substr(at + 1));
  return !first.empty() && !second.empty();
}

bool ParseLengthPair(const std::string& text, char separator, double& a, double& b) {
  std::string first, second;
  return SplitPair(text, separator, first, second) && ParseLength(first, a) && ParseLength(second, b);
}

bool ParseCount(const std::string& text, int& count) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  return ec == std::errc() && end == text.data() + text.size() && count >= 1 && count <= 50;
}

constexpr double kLetterWidth = 8.5 * kUnitsPerInch, kLetterHeight = 11.0 * kUnitsPerInch;
constexpr double kA4Width = 210 / 25.4 * kUnitsPerInch, kA4Height = 297 / 25.4 * kUnitsPerInch;

bool SetFact(LabelSheet& sheet, const std::string& key, const std::string& value) {
  if (key == "paper") {
    sheet.paper_name = value;
    if (Lower(value) == "letter") {
      sheet.paper_width = kLetterWidth;
      sheet.paper_height = kLetterHeight;
      return true;
    }
    if (Lower(value) == "a4") {
      sheet.paper_width = kA4Width;
      sheet.paper_height = kA4Height;
      return true;
    }
    return ParseLengthPair(Lower(value), 'x', sheet.paper_width, sheet.paper_height);
  }
  if (key == "labels") {
    if (Lower(value) == "fit") return sheet.fit = true;
    std::string across, down;
    return SplitPair(Lower(value), 'x', across, down) && ParseCount(across, sheet.across) &&
           ParseCount(down, sheet.down);
  }
  if (key == "size") {
    sheet.size_text = value;
    return ParseLengthPair(Lower(value), 'x', sheet.label_width, sheet.label_height);
  }
  if (key == "first") return ParseLengthPair(Lower(value), ',', sheet.first_left, sheet.first_top);
  if (key == "pitch") return ParseLengthPair(Lower(value), ',', sheet.pitch_across, sheet.pitch_down);
  if (key == "round") return ParseLength(Lower(value), sheet.corner_radius) && sheet.corner_radius >= 0;
  if (key == "margin") return ParseLength(Lower(value), sheet.margin);
  if (key == "gap") return ParseLength(Lower(value), sheet.gap);
  if (key == "also") {
    std::stringstream names(value);
    for (std::string name; std::getline(names, name, ',');)
      if (!Trim(name).empty()) sheet.also.push_back(Trim(name));
    return true;
  }
  return false;
}

// What is wrong with a sheet whose facts are all read, or nothing.
std::string Problem(const LabelSheet& s) {
  if (s.paper_width <= 0 || s.paper_height <= 0) return "no paper size";
  if (s.fit) {
    if (s.margin < 0 || s.gap < 0 || 2 * s.margin >= std::min(s.paper_width, s.paper_height))
      return "a margin or gap that leaves no room";
    return "";
  }
  if (s.across == 0) return "no \"labels = ACROSS x DOWN\"";
  if (s.label_width <= 0 || s.label_height <= 0) return "no label size";
  if (2 * s.corner_radius > std::min(s.label_width, s.label_height)) return "corners rounder than the label";
  if ((s.across > 1 && s.pitch_across <= 0) || (s.down > 1 && s.pitch_down <= 0)) return "no pitch";
  const double slack = kUnitsPerInch / 100.0;  // what the templates round
  if ((s.across > 1 && s.pitch_across + slack < s.label_width) ||
      (s.down > 1 && s.pitch_down + slack < s.label_height))
    return "labels that overlap (the pitch is less than the label)";
  if (s.first_left < 0 || s.first_top < 0 ||
      s.first_left + (s.across - 1) * s.pitch_across + s.label_width > s.paper_width + slack ||
      s.first_top + (s.down - 1) * s.pitch_down + s.label_height > s.paper_height + slack)
    return "labels beyond the paper's edge";
  return "";
}

}  // namespace

bool ParseSheetTable(const std::string& text, std::vector<LabelSheet>& sheets, std::string& error) {
  sheets.clear();
  std::istringstream lines(text);
  int number = 0;
  const auto finish = [&]() {
    if (sheets.empty()) return true;
    const std::string problem = Problem(sheets.back());
    if (problem.empty()) return true;
    error =
        "sheet [" + sheets.back().name + "] ending before line " + std::to_string(number) + ": " + problem;
    return false;
  };
  for (std::string line; std::getline(lines, line);) {
    ++number;
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      if (!finish()) return false;
      sheets.push_back({});
      sheets.back().name = Trim(line.substr(1, line.size() - 2));
      if (sheets.back().name.empty())
        return error = "line " + std::to_string(number) + ": a sheet without a name", false;
      continue;
    }
    const size_t equals = line.find('=');
    if (sheets.empty() || equals == std::string::npos ||
        !SetFact(sheets.back(), Lower(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1)))) {
      error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
  }
  ++number;
  if (!finish()) return false;
  if (sheets.empty()) return error = "no sheet in it (a [name] line and its facts)", false;
  return true;
}

const std::vector<LabelSheet>& KnownSheets() {
  static const std::vector<LabelSheet> sheets = [] {
    std::vector<LabelSheet> table;
    std::string error;
    // The table is checked by the tests; a fault in it is the build's.
    ParseSheetTable(kLabelSheetTable, table, error);
    return table;
  }();
  return sheets;
}

std::string KnownSheetNames() {
  std::string names;
  for (const LabelSheet& sheet : KnownSheets()) names += (names.empty() ? "" : ", ") + sheet.name;
  return names;
}

std::optional<LabelSheet> FindSheet(const std::string& name_or_file, std::string& error) {
  const std::string wanted = Lower(name_or_file);
  for (const LabelSheet& sheet : KnownSheets()) {
    if (Lower(sheet.name) == wanted) return sheet;
    for (const std::string& also : sheet.also)
      if (Lower(also) == wanted) return sheet;
  }
  std::ifstream in(name_or_file, std::ios::binary);
  if (!in) {
    error = "no sheet '" + name_or_file + "' (known: " + KnownSheetNames() + "; or a sheet file)";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<LabelSheet> sheets;
  if (!ParseSheetTable(text.str(), sheets, error)) {
    error = name_or_file + ": " + error;
    return std::nullopt;
  }
  if (sheets.size() != 1) {
    error = name_or_file + " holds " + std::to_string(sheets.size()) + " sheets; a sheet file holds one";
    return std::nullopt;
  }
  return sheets.front();
}

}  // namespace zeb::render
