#pragma once
// The titles file of zeb batch: a CSV of disk, title, library code and
// notes 1-9, one row a disk.

#include <map>
#include <string>
#include <vector>

#include "platform/drives/disk_sources.h"

namespace zeb {

/// One row of the titles file, in code page 437.
struct TitleRow {
  std::string title;
  std::string library_code;
  std::vector<std::string> notes;
};

/// The rows by their disk, the first column; a first line whose first
/// field is "disk" is a heading. UTF-8 becomes code page 437, characters it
/// lacks "?". False with a message when the file cannot be read.
bool ReadTitles(const std::string& path, std::map<std::string, TitleRow>& rows, std::string& error);

/// The row of a disk: by the disk as given, by its file name, or for a file
/// of an archive by that file's name; null when none.
const TitleRow* FindTitle(const std::map<std::string, TitleRow>& rows, const DiskSource& disk);

}  // namespace zeb
