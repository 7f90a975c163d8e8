// Any bytes as a diskette image: reading them must never crash, hang or
// leak, whatever the boot sector, the FAT and the directories say.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/catalog.h"
#include "platform/drives/fat/block_device.h"
#include "platform/drives/fat/fat_drive.h"

namespace {

// Reads every directory and file the way the scan and the notes reader do,
// a little deeper than the scan goes.
void ReadTree(zeb::Drive& drive, const std::string& dir, int depth) {
  std::vector<zeb::DirEntry> entries;
  if (!drive.ListDirectory(dir, entries)) return;
  for (const zeb::DirEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = dir.empty() ? entry.name : dir + "\\" + entry.name;
    // A directory as DOS enters one: a label entry that also has the
    // directory bit is no directory (and its name is no path).
    if ((entry.attributes & (zeb::kAttrDirectory | zeb::kAttrVolumeLabel)) == zeb::kAttrDirectory) {
      if (depth < 10) ReadTree(drive, path, depth + 1);
    } else {
      std::string contents;
      drive.ReadFile(path, contents);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::FatDrive drive(std::make_unique<zeb::MemoryBlockDevice>(data, size));
  zeb::DiskFreeSpace space;
  drive.FreeSpace(space);
  ReadTree(drive, "", 0);
  std::vector<zeb::DirEntry> entries;
  drive.ListDirectory("NO\\SUCH\\PATH", entries);
  const std::string problem = drive.Problem();
  // The catalogue's walk: long names, stored dates, the boot sector's
  // details, and the catalogue's texts of them.
  zeb::DiskRecord record;
  zeb::CatalogDisk(drive, record);
  const std::string texts =
      zeb::CatalogFilesCsv({record}) + zeb::CatalogDisksCsv({record}) + zeb::CatalogJson({record});
  return 0;
}
