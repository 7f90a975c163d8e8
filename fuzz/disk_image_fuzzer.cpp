// Any bytes as an image file: compressed or archived, in one of the
// archival formats libdsk reads, or raw. Opening and reading them must
// never crash, hang or read past a bound, whatever they hold.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives/disk_sources.h"
#include "read_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::unique_ptr<zeb::Drive> drive =
      zeb::OpenDiskBytes(std::vector<uint8_t>(data, data + size), "fuzz", error);
  if (!drive) return 0;
  zeb::DiskFreeSpace space;
  drive->FreeSpace(space);
  zeb::ReadTree(*drive, "", 4);
  const std::string problem = drive->Problem() + drive->ImageFormat();
  return 0;
}
