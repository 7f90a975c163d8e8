#pragma once
// What the fuzz targets do with a drive they have opened.

#include <string>
#include <vector>

#include "platform/drive.h"

namespace zeb {

/// Reads every directory and file the way the scan and the notes reader do,
/// down to max_depth directories below the root.
inline void ReadTree(Drive& drive, const std::string& dir, int max_depth, int depth = 0) {
  std::vector<DirEntry> entries;
  if (!drive.ListDirectory(dir, entries)) return;
  for (const DirEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = dir.empty() ? entry.name : dir + "\\" + entry.name;
    // A directory as DOS enters one: a label entry that also has the
    // directory bit is no directory (and its name is no path).
    if ((entry.attributes & (kAttrDirectory | kAttrVolumeLabel)) == kAttrDirectory) {
      if (depth < max_depth) ReadTree(drive, path, max_depth, depth + 1);
    } else {
      std::string contents;
      drive.ReadFile(path, contents);
    }
  }
}

}  // namespace zeb
