/*
 * Opens no drive: the result is null either way, and error is set only when the path exists.
 */
#include <sys/stat.h>

#include "platform/drive.h"

namespace zeb {

std::unique_ptr<Drive> OpenDrive(const std::string& path, const std::string* /*volume_label*/,
                                 std::string& error) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return nullptr;
  error = "cannot read diskettes yet: " + path;
  return nullptr;
}

}  // namespace zeb
