// Any bytes as an image file: compressed or archived, in one of the
// archival formats libdsk reads, or raw. Opening and reading them must
// never crash, hang or read past a bound, whatever they hold.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/disk_sources.h"

namespace {

void ReadTree(zeb::Drive& drive, const std::string& dir, int depth) {
  std::vector<zeb::DirEntry> entries;
  if (!drive.ListDirectory(dir, entries)) return;
  for (const zeb::DirEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = dir.empty() ? entry.name : dir + "\\" + entry.name;
    if ((entry.attributes & (zeb::kAttrDirectory | zeb::kAttrVolumeLabel)) == zeb::kAttrDirectory) {
      if (depth < 4) ReadTree(drive, path, depth + 1);
    } else {
      std::string contents;
      drive.ReadFile(path, contents);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::unique_ptr<zeb::Drive> drive =
      zeb::OpenDiskBytes(std::vector<uint8_t>(data, data + size), "fuzz", error);
  if (!drive) return 0;
  zeb::DiskFreeSpace space;
  drive->FreeSpace(space);
  ReadTree(*drive, "", 0);
  const std::string problem = drive->Problem() + drive->ImageFormat();
  return 0;
}
