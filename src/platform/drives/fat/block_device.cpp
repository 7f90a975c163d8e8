#include "platform/drives/fat/block_device.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zeb {

FileBlockDevice::~FileBlockDevice() { Close(); }

void FileBlockDevice::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  sectors_ = 0;
}

// Reopened each time so that a changed diskette, or an image file replaced
// between two disks, is seen as it is now.
bool FileBlockDevice::Start(uint64_t& sector_count) {
  Close();
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return false;
  struct stat info {};
  uint64_t bytes = 0;
  if (::fstat(fd_, &info) != 0) {
    Close();
    return false;
  }
  if (S_ISREG(info.st_mode)) {
    bytes = static_cast<uint64_t>(info.st_size);
  } else if (!S_ISBLK(info.st_mode) || ::ioctl(fd_, BLKGETSIZE64, &bytes) != 0 || bytes == 0) {
    Close();  // not a medium, or a drive without a diskette
    return false;
  }
  sectors_ = bytes / kDeviceSectorBytes;
  sector_count = sectors_;
  return true;
}

bool FileBlockDevice::ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) {
  if (fd_ < 0 || first > sectors_ || count > sectors_ - first) return false;
  size_t wanted = size_t{count} * kDeviceSectorBytes;
  off_t offset = static_cast<off_t>(first * kDeviceSectorBytes);
  while (wanted > 0) {
    const ssize_t got = ::pread(fd_, buffer, wanted, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the medium is shorter than it said
    buffer += got;
    wanted -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

bool MemoryBlockDevice::Start(uint64_t& sector_count) {
  sector_count = bytes_.size() / kDeviceSectorBytes;
  return true;
}

bool MemoryBlockDevice::ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) {
  const uint64_t sectors = bytes_.size() / kDeviceSectorBytes;
  if (first > sectors || count > sectors - first) return false;
  std::memcpy(buffer, bytes_.data() + first * kDeviceSectorBytes, size_t{count} * kDeviceSectorBytes);
  return true;
}

}  // namespace zeb
