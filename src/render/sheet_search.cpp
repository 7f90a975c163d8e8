/*
 * Answers questions about the label sheets as plain text: a table of those that hold every word
 * asked for, and a bare list of names. Both begin with NamedSheets, which joins the database's
 * sheets and the built-in ones. For the table, the sheets are filtered by their joined text and
 * diskette labels moved to the front. The cells for ZEB's label lengths come from a trial
 * placement, and the column widths are measured over all rows before a line is written.
 */
#include "render/sheet_search.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "render/sheet_layout.h"

namespace zeb::render {

namespace {

// Labels made for 3.5 in. disks whose description no longer says so: the
// roll sold as "3.5 in. disk labels" is "Multipurpose Labels" now.
constexpr const char* kFormerDisketteLabels[] = {"dymo-30258"};

// The former names are looked for among the other names too, since the database may hold such a
// part only as an equivalent of another sheet.
bool ForDiskettes(const LabelSheet& sheet) {
  const std::string about = LowerCase(sheet.description);
  if (about.find("disk") != std::string::npos || about.find("floppy") != std::string::npos) return true;
  return std::any_of(std::begin(kFormerDisketteLabels), std::end(kFormerDisketteLabels), [&](const char* name) {
    return sheet.name == name || std::find(sheet.also.begin(), sheet.also.end(), name) != sheet.also.end();
  });
}

// Everything a word may be found in; a label for disks is found by
// "diskette" and "floppy" whichever its maker wrote.
std::string Haystack(const LabelSheet& sheet) {
  // The blanks between the fields keep a word from matching across the end of one and the start of
  // the next.
  std::string text = sheet.name + " " + sheet.description + " " + sheet.paper_name + " " + sheet.size_text;
  for (const std::string& also : sheet.also) text += " " + also;
  if (sheet.roll) text += " roll";
  if (sheet.fit) text += " plain paper";
  if (ForDiskettes(sheet)) text += " diskette floppy";
  return LowerCase(text);
}

bool Matches(const LabelSheet& sheet, const std::vector<std::string>& words) {
  const std::string text = Haystack(sheet);
  // Words match as parts of the text, so "302" finds "dymo-30258"; with no words all_of is true
  // and every sheet matches.
  return std::all_of(words.begin(), words.end(),
                     [&](const std::string& word) { return text.find(LowerCase(word)) != std::string::npos; });
}

// How a label of this length goes on the sheet: "true size", "at 69.6 %",
// "turned" when a roll's label is turned.
std::string Fit(const LabelSheet& sheet, int32_t length) {
  SheetOptions options;
  options.sheet = sheet;
  SheetPlacer placer(options);
  placer.Place(length);
  const LabelPlacement& at = placer.Pages().front().labels.front();
  std::string text = "true size";
  // Below this the percentage no longer rounds to 100.0: 0.9994 gives "at 99.9 %", while 0.9996
  // would print as "at 100.0 %" and stays "true size".
  if (at.scale < 0.9995) {
    char percent[24];
    std::snprintf(percent, sizeof percent, "at %.1f %%", at.scale * 100);
    text = percent;
  }
  return at.turned ? text + ", turned" : text;
}

std::string Count(const LabelSheet& sheet) {
  if (sheet.fit) return "as fit";
  if (sheet.roll) return "1 a page";
  return std::to_string(sheet.LabelsPerSheet());
}

void Pad(std::string& line, const std::string& cell, size_t width) {
  line += cell;
  // Sizes are unsigned, so the comparison keeps a cell wider than its column from asking for a
  // huge number of blanks.
  line.append(width > cell.size() ? width - cell.size() : 0, ' ');
  line += "  ";
}

}  // namespace

std::vector<LabelSheet> NamedSheets(const SheetDatabase& database) {
  std::vector<LabelSheet> sheets = database.sheets;
  const auto known = [&](const std::string& name) {
    return std::any_of(database.sheets.begin(), database.sheets.end(), [&](const LabelSheet& s) {
      return s.name == name || std::find(s.also.begin(), s.also.end(), name) != s.also.end();
    });
  };
  // A built-in sheet is left out when the database has its name, even as another name of a sheet.
  // Plain paper waits for a second pass so that it ends the list.
  for (const LabelSheet& sheet : KnownSheets())
    if (!sheet.fit && !known(sheet.name)) sheets.push_back(sheet);
  for (const LabelSheet& sheet : KnownSheets())
    if (sheet.fit) sheets.push_back(sheet);
  return sheets;
}

std::string ListSheets(const std::vector<std::string>& words, const SheetDatabase& database) {
  std::vector<LabelSheet> found;
  for (const LabelSheet& sheet : NamedSheets(database))
    if (Matches(sheet, words)) found.push_back(sheet);
  if (found.empty()) return "";
  // Stable, so that each of the two groups keeps the order of NamedSheets.
  std::stable_partition(found.begin(), found.end(), ForDiskettes);

  const std::vector<std::string> heading = {"sheet", "paper", "labels", "label size", "2 in",
                                            "2 7/8 in", "3 in", "description"};
  std::vector<std::vector<std::string>> rows = {heading};
  for (const LabelSheet& sheet : found) {
    // The cells follow the heading's order and number, as `widths` has one entry for each heading.
    // 6210 is 2 7/8 inches: 2.875 x 2160.
    rows.push_back({sheet.name, sheet.paper_name, Count(sheet), sheet.fit ? "-" : sheet.size_text,
                    Fit(sheet, 2 * kUnitsPerInch), Fit(sheet, 6210), Fit(sheet, 3 * kUnitsPerInch),
                    sheet.description});
  }
  std::vector<size_t> widths(heading.size(), 0);
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i + 1 < row.size(); ++i) Pad(line, row[i], widths[i]);
    line += row.back();
    // An empty description would leave the padding of the column before it at the line's end.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

std::string SheetNameLines(const SheetDatabase& database) {
  std::string text;
  for (const LabelSheet& sheet : NamedSheets(database)) {
    text += sheet.name + "\n";
    for (const std::string& also : sheet.also) text += also + "\n";
  }
  return text;
}

}  // namespace zeb::render
