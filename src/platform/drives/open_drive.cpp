/*
 * Wraps the path in a DiskSource and leaves opening, label and error reporting to OpenDisk.
 */
#include "platform/drive.h"
#include "platform/drives/disk_sources.h"

namespace zeb {

std::unique_ptr<Drive> OpenDrive(const std::string& path, const std::string* volume_label,
                                 std::string& error) {
  return OpenDisk(DiskSource(path), volume_label, error);
}

}  // namespace zeb
