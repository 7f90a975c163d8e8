/*
 * Turns the arguments of zeb batch and zeb catalog into one BatchOptions. Each parser builds a
 * table from option name to a small setter that writes straight into the caller's struct, hands
 * the table to ParseOptions, then insists on at least one disk. A setter refuses a value by
 * returning false. Because the fields are written while parsing goes on, options may be partly
 * changed when a parser returns false, and the caller should not use it then.
 */
#include "app/batch_options.h"

#include <charconv>
#include <map>
#include <sstream>

#include "app/command_line.h"

namespace zeb {

namespace {

// The most workers --jobs may ask for.
constexpr int kMaxJobs = 256;

// The text as a whole number from low to high.
bool ParseNumber(const std::string& text, int low, int high, int& value) {
  // from_chars skips no blanks and takes no plus sign, and the test of end refuses a tail, as in
  // "12x". The number is stored before its range is judged: "100" for 1 to 99 returns false yet
  // leaves 100 in value. Text that is no number leaves value alone.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// A ribbon colour by its name or number 0-7; -1 for anything else.
int ColourNumber(const std::string& text) {
  // A name's place in this table is its colour number, so the order must stay. The match is exact:
  // "blue" gives 2, "Blue" gives -1.
  static const char* kNames[] = {"black", "red", "blue", "violet", "yellow", "orange", "green", "brown"};
  for (int i = 0; i < 8; ++i)
    if (text == kNames[i]) return i;
  // The result of ParseNumber decides, not value: for "9" value already holds 9, although the
  // range refuses it.
  int value = -1;
  return ParseNumber(text, 0, 7, value) ? value : -1;
}

}  // namespace

std::string CatalogHelpText() {
  return R"(Usage: zeb catalog [OPTION...] DISK...
Write the catalogue of diskettes (image files, devices or directories; an
archive or a folder of images is each of its disks) without printing: each
disk's image, format, volume and free space, and every file with its date,
long name, SHA-256 and CRC32.

  --catalog=FILE      NAME.csv and NAME-disks.csv, one JSON document for
                      NAME.json, an SQLite database NAME.sqlite (added to),
                      or Digital Forensics XML NAME.xml (default: the JSON
                      document on standard output)
  --jobs=N            read N disks at a time (default: the number of
                      processors, up to 8, as the open-file limit allows)
  --force             let the catalogue replace files that exist

A disk read with damage, or not read, says so on a line of its own.

Exit status: 0 every disk read whole, 1 a disk could not be read or was
damaged, 2 a usage error.
)";
}

// The layout options' lines come from LayoutHelpText, set between two raw strings. The ranges and
// defaults written here are plain text, so a change to the table in ParseBatchCommandLine or to
// the defaults of BatchOptions has to be repeated here by hand.
std::string BatchHelpText() {
  return R"(Usage: zeb batch [OPTION...] DISK...
Label many diskettes (image files, devices or directories; an archive or a
folder of images is each of its disks) in one command, with the same labels
the interactive job prints.

  --options=/PLACES   the option string: printer and rules, sound and stock,
                      drive, file list, content kind (as for zeb itself)
  --stock=1..4        label stock (1 flat, 2 2 in., 3 2 7/8, 4 3 in. wraparound)
  --kind=1..6         content kind (1 logo+notes+files ... 6 only notes)
  --copies=N          labels per disk, 1-99 (default 1)
  --master            the first copy of each disk is marked "  M"
  --edge-title=on|off print the title along the edge (default on)
  --colours=L,T,B     ribbon colours of logo, title and body (LQ), 0-7 or names
  --titles=FILE.csv   disk,title,library code,notes 1-9 by disk
  --catalog=FILE      write the catalogue: NAME.csv and NAME-disks.csv, one
                      JSON document for NAME.json, an SQLite database
                      NAME.sqlite, or Digital Forensics XML NAME.xml (see zeb(1))
  --jobs=N            read and compose N disks at a time (default: the
                      number of processors, up to 8, as the open-file limit
                      allows); the output stays in order
  --printer=TARGET    where the labels go (as for zeb; default file:zeb-labels.prn)
  --force             let the catalogue and a pdf: or png: target replace
                      files that exist
)" + LayoutHelpText() + R"(  --logo=PATH         the logo file
  --date=YYYY-MM-DD   the date printed on the labels

One line a disk on standard error: labelled (with the damage the scan found
on a disk that still gave its labels), skipped: blank, or failed and why; a
disk whose labels did not all reach the printer failed.

Exit status: 0 every disk labelled, 1 a disk failed or was blank, or the
logo file is missing or altered, 2 a usage error.
)";
}

bool ParseBatchCommandLine(int argc, const char* const* argv, BatchOptions& options, std::string& error) {
  // The setter outlives this call, but field is itself a reference, so what is captured is the
  // member of options and not the parameter. That holds as long as options lives, which covers the
  // parse.
  const auto number = [](int& field, int low, int high) {
    return OptionSetter(
        [&field, low, high](const std::string& value) { return ParseNumber(value, low, high, field); });
  };
  // Takes any value, an empty one too, unlike the catalogue setters of ParseCatalogCommandLine.
  const auto text = [](std::string& field) {
    return OptionSetter([&field](const std::string& value) {
      field = value;
      return true;
    });
  };
  // The bool becomes 1 or 0 in an int field; its default of -1 stays only when the option is not
  // given.
  const OptionSetter edge_title = [&](const std::string& value) {
    if (value != "on" && value != "off") return false;
    options.edge_title = value == "on";
    return true;
  };
  // The three colours are gathered in a local array and stored together, so a bad part leaves
  // options.colours as it was. "red,1,black" becomes {1, 1, 0}; "red,blue" fails at the third
  // getline, and "1,,3" at its empty part.
  const OptionSetter colours = [&](const std::string& value) {
    std::array<int, 3> chosen{};
    std::stringstream parts(value);
    std::string part;
    for (int& colour : chosen) {
      if (!std::getline(parts, part, ',') || (colour = ColourNumber(part)) < 0) return false;
    }
    // A fourth part, as in "1,2,3,4", refuses the whole value.
    if (std::getline(parts, part, ',')) return false;
    options.colours = chosen;
    return true;
  };
  // Stock, kind and jobs use 0 for "not given", so their ranges start at 1 and a user cannot type
  // that value.
  std::map<std::string, OptionSetter> with_value = {
      {"options", text(options.options)},
      {"stock", number(options.stock, 1, 4)},
      {"kind", number(options.kind, 1, 6)},
      {"copies", number(options.copies, 1, 99)},
      {"edge-title", edge_title},
      {"colours", colours},
      {"colors", colours},
      {"titles", text(options.titles)},
      {"catalog", text(options.catalog)},
      {"catalogue", text(options.catalog)},
      {"printer", text(options.printer)},
      {"logo", text(options.logo)},
      {"date", [&](const std::string& value) { return ParseDate(value, options.date); }},
      {"jobs", number(options.jobs, 1, kMaxJobs)},
  };
  // Both maps are left non-const because AddLayoutOptions adds the layout options to them; it has
  // to run before ParseOptions, which knows just the names it is handed.
  std::map<std::string, bool*> flags = {{"master", &options.master}, {"force", &options.force}};
  AddLayoutOptions(options.layout, with_value, flags);
  if (!ParseOptions(argc, argv, with_value, flags, "zeb batch --help", options.disks, error)) return false;
  if (options.disks.empty()) {
    error = "no disk given (see zeb batch --help)";
    return false;
  }
  return true;
}

bool ParseCatalogCommandLine(int argc, const char* const* argv, BatchOptions& options, std::string& error) {
  // An empty file name is refused: an empty options.catalog is what the field holds when the
  // option is not given. The assignment comes first, so the field is changed even then.
  const std::map<std::string, OptionSetter> with_value = {
      {"catalog", [&](const std::string& value) { return !(options.catalog = value).empty(); }},
      {"catalogue", [&](const std::string& value) { return !(options.catalog = value).empty(); }},
      {"jobs", [&](const std::string& value) { return ParseNumber(value, 1, kMaxJobs, options.jobs); }},
  };
  const std::map<std::string, bool*> flags = {{"force", &options.force}};
  if (!ParseOptions(argc, argv, with_value, flags, "zeb catalog --help", options.disks, error)) return false;
  if (options.disks.empty()) {
    error = "no disk given (see zeb catalog --help)";
    return false;
  }
  return true;
}

}  // namespace zeb
