#include "app/batch_titles.h"

#include <fstream>

#include "platform/text/cp437.h"

namespace zeb {

namespace {

// One line of the file as its fields: split at commas, a field in double
// quotes taken as it is ("" a quote), carriage returns dropped.
std::vector<std::string> SplitCsvLine(std::istream& in) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (int c; (c = in.get()) != EOF;) {
    if (quoted) {
      if (c == '"' && in.peek() == '"') {
        fields.back() += '"';
        in.get();
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += static_cast<char>(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      break;
    } else if (c != '\r') {
      fields.back() += static_cast<char>(c);
    }
  }
  return fields;
}

// UTF-8 text as code page 437; characters it lacks become "?".
std::string ToCp437(const std::string& text) { return Utf8ToCp437(text, '?'); }

}  // namespace

bool ReadTitles(const std::string& path, std::map<std::string, TitleRow>& rows, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the titles file " + path;
    return false;
  }
  while (in.peek() != EOF) {
    std::vector<std::string> fields = SplitCsvLine(in);
    if (fields.size() == 1 && fields[0].empty()) continue;
    if (rows.empty() && fields[0] == "disk") continue;  // a heading line
    TitleRow row;
    if (fields.size() > 1) row.title = ToCp437(fields[1]);
    if (fields.size() > 2) row.library_code = ToCp437(fields[2]);
    for (size_t i = 3; i < fields.size() && i < 12; ++i) row.notes.push_back(ToCp437(fields[i]));
    rows[fields[0]] = std::move(row);
  }
  return true;
}

// The row of a disk: by the disk as given, by its file name, or for a file
// of an archive by that file's name.
const TitleRow* FindTitle(const std::map<std::string, TitleRow>& rows, const DiskSource& disk) {
  std::vector<std::string> names = {disk.Name()};
  const size_t slash = disk.Name().find_last_of('/');
  if (slash != std::string::npos) names.push_back(disk.Name().substr(slash + 1));
  if (disk.in_archive) names.push_back(disk.member_name);
  for (const std::string& name : names) {
    if (auto found = rows.find(name); found != rows.end()) return &found->second;
  }
  return nullptr;
}

}  // namespace zeb
