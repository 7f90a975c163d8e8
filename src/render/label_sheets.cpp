/*
 * Turns the text of a label sheet table into LabelSheet values, checks that their geometry fits
 * the paper, and looks a sheet up by name. ParseSheetTable cuts the text into lines, hands each
 * key and value to SetFact, and runs SheetProblem on a sheet once its last fact has been read.
 * FindSheet answers a user's name from built-in plain paper, then the template database, then the
 * other built-in sheets, then a file read by the same ParseSheetTable. The built-in table is
 * parsed at first use and shared from then on.
 */
#include "render/label_sheets.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "render/escp_interpreter.h"
#include "render/template_database.h"

namespace zeb::render {

extern const char kLabelSheetTable[];

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "A x B" or "A, B": two parts around the separator.
bool SplitPair(const std::string& text, char separator, std::string& first, std::string& second) {
  // Only the first separator counts: "1in x 2in x 3in" leaves "2in x 3in" as the second part,
  // which ParseLength then refuses.
  const size_t at = text.find(separator);
  if (at == std::string::npos) return false;
  first = Trim(text.substr(0, at));
  second = Trim(text.substr(at + 1));
  return !first.empty() && !second.empty();
}

// When only the second half fails, a has already been written, so the values count only if the
// result is true.
bool ParseLengthPair(const std::string& text, char separator, double& a, double& b) {
  std::string first, second;
  return SplitPair(text, separator, first, second) && ParseLength(first, a) && ParseLength(second, b);
}

// Nothing may follow the digits: "10" passes, "10a" and "51" do not. A number out of range has
// still been stored in count by then.
bool ParseCount(const std::string& text, int& count) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  return ec == std::errc() && end == text.data() + text.size() && count >= 1 && count <= 50;
}

constexpr double kLetterWidth = 8.5 * kUnitsPerInch, kLetterHeight = 11.0 * kUnitsPerInch;
constexpr double kA4Width = 210 / 25.4 * kUnitsPerInch, kA4Height = 297 / 25.4 * kUnitsPerInch;

// The one block of labels a sheet file describes.
LabelLayout& OnlyLayout(LabelSheet& sheet) {
  // Made on first demand, so that the labels, first and pitch lines may come in any order. Until a
  // labels line is read, across stays 0, which SheetProblem reports unless the sheet is plain
  // paper.
  if (sheet.layouts.empty()) sheet.layouts.emplace_back();
  return sheet.layouts.front();
}

// The key must already be in lower case, as ParseSheetTable passes it. False means an unknown key
// or an unreadable value. A second size line replaces the first, while also lines add up.
bool SetFact(LabelSheet& sheet, const std::string& key, const std::string& value) {
  if (key == "paper") {
    sheet.paper_name = value;
    if (LowerCase(value) == "letter") {
      sheet.paper_width = kLetterWidth;
      sheet.paper_height = kLetterHeight;
      return true;
    }
    if (LowerCase(value) == "a4") {
      sheet.paper_width = kA4Width;
      sheet.paper_height = kA4Height;
      return true;
    }
    // Lower case lets "8.5IN X 11IN" split at the x and match the units, which ParseLength knows
    // in lower case only.
    return ParseLengthPair(LowerCase(value), 'x', sheet.paper_width, sheet.paper_height);
  }
  if (key == "labels") {
    if (LowerCase(value) == "fit") return sheet.fit = true;
    std::string across, down;
    return SplitPair(LowerCase(value), 'x', across, down) && ParseCount(across, OnlyLayout(sheet).across) &&
           ParseCount(down, OnlyLayout(sheet).down);
  }
  if (key == "size") {
    sheet.size_text = value;
    return ParseLengthPair(LowerCase(value), 'x', sheet.label_width, sheet.label_height);
  }
  if (key == "first") {
    LabelLayout& layout = OnlyLayout(sheet);
    return ParseLengthPair(LowerCase(value), ',', layout.first_left, layout.first_top);
  }
  if (key == "pitch") {
    LabelLayout& layout = OnlyLayout(sheet);
    return ParseLengthPair(LowerCase(value), ',', layout.pitch_across, layout.pitch_down);
  }
  // A negative radius is refused here; a negative margin or gap is stored, and SheetProblem
  // refuses it on plain paper.
  if (key == "round") return ParseLength(LowerCase(value), sheet.corner_radius) && sheet.corner_radius >= 0;
  if (key == "margin") return ParseLength(LowerCase(value), sheet.margin);
  if (key == "gap") return ParseLength(LowerCase(value), sheet.gap);
  if (key == "also") {
    std::stringstream names(value);
    for (std::string name; std::getline(names, name, ',');)
      if (!Trim(name).empty()) sheet.also.push_back(Trim(name));
    return true;
  }
  return false;
}

}  // namespace

// Gives the first problem found. The default slack, a hundredth of an inch or 21.6 units, absorbs
// the rounding of sizes written in decimals.
std::string SheetProblem(const LabelSheet& s, double slack) {
  if (s.paper_width <= 0 || s.paper_height <= 0) return "no paper size";
  if (s.fit) {
    // The margin comes off both sides: on letter paper, 18360 units wide, a margin of 9180 leaves
    // nothing and is refused.
    if (s.margin < 0 || s.gap < 0 || 2 * s.margin >= std::min(s.paper_width, s.paper_height))
      return "a margin or gap that leaves no room";
    return "";
  }
  if (s.layouts.empty() || s.layouts.front().across == 0) return "no \"labels = ACROSS x DOWN\"";
  if (s.label_width <= 0 || s.label_height <= 0) return "no label size";
  if (2 * s.corner_radius > std::min(s.label_width, s.label_height)) return "corners rounder than the label";
  for (const LabelLayout& l : s.layouts) {
    if (l.across < 1 || l.down < 1) return "a block without labels";
    // A single column or row has no next label to step to, so its pitch may stay 0.
    if ((l.across > 1 && l.pitch_across <= 0) || (l.down > 1 && l.pitch_down <= 0)) return "no pitch";
    // With the default slack, labels 4in wide (8640 units) may have a pitch of 3.995in (8629.2),
    // since 8629.2 + 21.6 is not less than 8640.
    if ((l.across > 1 && l.pitch_across + slack < s.label_width) ||
        (l.down > 1 && l.pitch_down + slack < s.label_height))
      return "labels that overlap (the pitch is less than the label)";
    // The far edge belongs to the last label, across - 1 pitches after the first: 3 across from
    // 0.1875in, with pitch 2.75in and width 2.625in, end at 8.3125in, within letter's 8.5in.
    if (l.first_left + slack < 0 || l.first_top + slack < 0 ||
        l.first_left + (l.across - 1) * l.pitch_across + s.label_width > s.paper_width + slack ||
        l.first_top + (l.down - 1) * l.pitch_down + s.label_height > s.paper_height + slack)
      return "labels beyond the paper's edge";
  }
  return "";
}

std::string LowerCase(std::string text) {
  // The cast matters for bytes above 127: tolower is undefined for a negative value other than
  // EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int LabelSheet::LabelsPerSheet() const {
  int count = 0;
  for (const LabelLayout& layout : layouts) count += layout.across * layout.down;
  return count;
}

// After a failure, sheets may still hold what was read up to there, so callers go by the result.
bool ParseSheetTable(const std::string& text, std::vector<LabelSheet>& sheets, std::string& error) {
  sheets.clear();
  std::istringstream lines(text);
  int number = 0;
  // Checks the sheet that has just ended, since only the next heading or the end of the text shows
  // that no more facts follow. Before the first heading there is nothing to check.
  const auto finish = [&]() {
    if (sheets.empty()) return true;
    const std::string problem = SheetProblem(sheets.back());
    if (problem.empty()) return true;
    error =
        "sheet [" + sheets.back().name + "] ending before line " + std::to_string(number) + ": " + problem;
    return false;
  };
  for (std::string line; std::getline(lines, line);) {
    ++number;
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // A single character cannot be both brackets, so size() - 2 below does not wrap. "[]" gives an
    // empty name and is refused.
    if (line.front() == '[' && line.back() == ']') {
      if (!finish()) return false;
      sheets.push_back({});
      sheets.back().name = Trim(line.substr(1, line.size() - 2));
      if (sheets.back().name.empty())
        return error = "line " + std::to_string(number) + ": a sheet without a name", false;
      continue;
    }
    const size_t equals = line.find('=');
    // The order guards the calls: back() needs a sheet, and equals + 1 needs a found sign. A fact
    // before the first heading is therefore an error.
    if (sheets.empty() || equals == std::string::npos ||
        !SetFact(sheets.back(), LowerCase(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1)))) {
      error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
  }
  // One past the last line, so that "ending before line" is also right for the last sheet.
  ++number;
  if (!finish()) return false;
  if (sheets.empty()) return error = "no sheet in it (a [name] line and its facts)", false;
  return true;
}

const std::vector<LabelSheet>& KnownSheets() {
  // A static local is initialised once, even with several threads calling, and the reference
  // returned stays good for later calls.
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

namespace {

// The sheet of that name or other name, called by the name given, so that
// messages speak of the sheet the user named.
std::optional<LabelSheet> Named(const std::vector<LabelSheet>& sheets, const std::string& plain,
                                bool plain_paper) {
  for (const LabelSheet& sheet : sheets) {
    if (sheet.fit != plain_paper) continue;
    if (PlainName(sheet.name) == plain) return sheet;
    for (const std::string& also : sheet.also) {
      if (PlainName(also) != plain) continue;
      LabelSheet named = sheet;
      // Works on the copy, leaving the table as it was. The swap keeps the sheet's main name among
      // its other names instead of losing it.
      std::swap(*std::find(named.also.begin(), named.also.end(), also), named.name);
      return named;
    }
  }
  return std::nullopt;
}

// The database's names nearest a name that is none: those that begin with
// the longest start of it that some name begins with (the maker and more),
// at most five.
std::string NamesLike(const std::string& plain, const SheetDatabase& database) {
  const size_t maker = plain.find('-');
  if (maker == std::string::npos) return "";
  // For "avery-5199" this tries "avery-5199", "avery-519" and so on down to "avery-"; the hyphen
  // always stays, so a maker's name cut short is never matched.
  for (size_t length = plain.size(); length > maker; --length) {
    const std::string start = plain.substr(0, length);
    std::vector<std::string> like;
    for (const LabelSheet& sheet : database.sheets) {
      if (sheet.name.rfind(start, 0) == 0) like.push_back(sheet.name);
      for (const std::string& also : sheet.also)
        if (also.rfind(start, 0) == 0) like.push_back(also);
    }
    if (like.empty()) continue;
    std::string names;
    for (size_t i = 0; i < like.size() && i < 5; ++i) names += (i ? ", " : "") + like[i];
    return names + (like.size() > 5 ? " ..." : "");
  }
  return "";
}

// Why a name is no sheet: what is known, and what is missing.
std::string NoSheet(const std::string& name, const SheetDatabase& database) {
  std::string error = "no sheet '" + name + "' (";
  const std::string like = database.missing.empty() ? NamesLike(PlainName(name), database) : "";
  if (!like.empty()) error += "like it: " + like + "; ";
  if (!database.missing.empty())
    error += "the label template database is missing: " + database.missing +
             " (Debian package glabels-data, or ZEB_TEMPLATES=FOLDER); built in: ";
  else
    error += "'zeb sheets WORDS' finds the " + std::to_string(database.sheets.size()) +
             " sheets of " + database.folder + "; built in: ";
  return error + KnownSheetNames() + "; or a sheet file)";
}

// The database's answer to a name: its sheet, or why it cannot be one
// (in `error`); nothing and no error when the name is not in it.
std::optional<LabelSheet> InDatabase(const SheetDatabase& database, const std::string& wanted, std::string& error) {
  // A usable sheet wins over a refused or faulty entry of the same name. With neither a sheet nor
  // an error, the caller may look elsewhere.
  if (auto sheet = Named(database.sheets, wanted, false)) return sheet;
  for (const RefusedTemplate& refused : database.refused) {
    if (refused.name != wanted) continue;
    error = refused.name + " has " + refused.shape + " labels: only rectangular labels can be drawn";
    return std::nullopt;
  }
  for (const TemplateFault& fault : database.faults) {
    if (fault.name != wanted) continue;
    error = fault.name + " cannot be used (" + fault.why + ")";
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<LabelSheet> FindSheet(const std::string& name_or_file, std::string& error) {
  const std::string wanted = PlainName(name_or_file);
  if (auto paper = Named(KnownSheets(), wanted, true)) return paper;
  // A maker's files first ("herma-8803": those that mention herma), which
  // spares reading the whole database for a name that is there.
  if (const size_t maker = wanted.find('-'); maker != std::string::npos && maker > 0) {
    const SheetDatabase own = ReadTemplateDatabase(TemplateFolder(), wanted.substr(0, maker));
    std::string why;
    auto sheet = InDatabase(own, wanted, why);
    // A reason ends the search as a sheet does, so a refused name does not fall through to a
    // built-in sheet or a file. On success this also clears error.
    if (sheet || !why.empty()) return error = why, sheet;
  }
  const SheetDatabase& database = TemplateDatabase();
  std::string why;
  auto sheet = InDatabase(database, wanted, why);
  if (sheet || !why.empty()) return error = why, sheet;
  if (auto built_in = Named(KnownSheets(), wanted, false)) return built_in;
  // The file is opened by the name as given, not by its PlainName form.
  std::ifstream in(name_or_file, std::ios::binary);
  if (!in) {
    error = NoSheet(name_or_file, database);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<LabelSheet> sheets;
  if (!ParseSheetTable(text.str(), sheets, error)) {
    error = name_or_file + ": " + error;
    return std::nullopt;
  }
  // A successful parse holds at least one sheet, so this means two or more.
  if (sheets.size() != 1) {
    error = name_or_file + " holds " + std::to_string(sheets.size()) + " sheets; a sheet file holds one";
    return std::nullopt;
  }
  return sheets.front();
}

}  // namespace zeb::render
