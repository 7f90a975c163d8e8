#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/drive.h"
#include "platform/drives/fat/block_device.h"
#include "platform/drives/fat/fat_drive.h"
#include "platform/drives/host_dir_drive.h"

namespace zeb {

std::unique_ptr<Drive> OpenDrive(const std::string& path, const std::string* volume_label,
                                 std::string& error) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return nullptr;
  if (S_ISDIR(info.st_mode)) {
    if (access(path.c_str(), R_OK | X_OK) != 0) {
      error = "cannot read the directory " + path + ": " + std::strerror(errno);
      return nullptr;
    }
    return std::make_unique<HostDirDrive>(path, volume_label);
  }
  if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
    error = "not a directory, a disk image or a block device: " + path;
    return nullptr;
  }
  // Tried once here so that a file that cannot be opened is told at once;
  // a floppy drive without a diskette is an empty drive, not an error.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && !(S_ISBLK(info.st_mode) && (errno == ENOMEDIUM || errno == ENXIO))) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (fd >= 0) close(fd);
  return std::make_unique<FatDrive>(std::make_unique<FileBlockDevice>(path), path,
                                    S_ISBLK(info.st_mode) ? "device" : "raw");
}

}  // namespace zeb
