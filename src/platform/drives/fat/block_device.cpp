#include "platform/drives/fat/block_device.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "render/posix_io.h"

namespace zeb {

namespace {

// The memory of the last image a device of this thread let go, kept for
// the next: a batch reads thousands of images of one size, and a mapping
// made and unmapped for each costs the kernel's work each time and, for a
// pool of threads, stops them all while it is unmapped.
struct SpareMemory {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  ~SpareMemory() {
    if (bytes) ::munmap(bytes, size);
  }
};
thread_local SpareMemory spare;
// Diskettes are smaller; a bigger image's memory goes back at once.
constexpr size_t kMaxSpareBytes = size_t{8} << 20;

}  // namespace

FileBlockDevice::~FileBlockDevice() { Close(); }

void FileBlockDevice::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  sectors_ = 0;
  stored_ = false;
  Release();
}

void FileBlockDevice::Release() {
  if (bytes_ && mapped_ > spare.size && mapped_ <= kMaxSpareBytes) {
    if (spare.bytes) ::munmap(spare.bytes, spare.size);
    spare.bytes = std::exchange(bytes_, nullptr);
    spare.size = mapped_;
  } else if (bytes_) {
    ::munmap(bytes_, mapped_);
  }
  bytes_ = nullptr;
  size_ = mapped_ = 0;
}

// The file's bytes as they are now, in one go; false when it cannot be
// read so (it is then read where asked).
bool FileBlockDevice::ReadWhole(uint64_t size) {
  Release();
  if (size == 0) return true;
  if (spare.size >= size) {
    bytes_ = std::exchange(spare.bytes, nullptr);
    mapped_ = std::exchange(spare.size, 0);
  } else {
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) return false;
    bytes_ = static_cast<uint8_t*>(memory);
    mapped_ = size;
  }
  // Fewer bytes when the file is shorter now than it was.
  const IoResult read = ReadAllAt(fd_, bytes_, size, 0);
  if (!read) {
    Release();
    return false;
  }
  size_ = read.bytes;
  return true;
}

// Reopened each time so that a changed diskette, or an image file replaced
// between two disks, is seen as it is now.
bool FileBlockDevice::Start(uint64_t& sector_count) {
  Close();
  start_failure_.clear();
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    if (errno == EMFILE || errno == ENFILE || errno == ENOMEM)
      start_failure_ = "cannot open " + path_ + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  uint64_t bytes = 0;
  if (::fstat(fd_, &info) != 0) {
    Close();
    return false;
  }
  if (S_ISREG(info.st_mode)) {
    bytes = static_cast<uint64_t>(info.st_size);
    if (read_whole_ && bytes <= kMaxStoredBytes && ReadWhole(bytes)) {
      ::close(std::exchange(fd_, -1));
      stored_ = true;
      bytes = size_;
    }
  } else if (!S_ISBLK(info.st_mode) || ::ioctl(fd_, BLKGETSIZE64, &bytes) != 0 || bytes == 0) {
    Close();  // not a medium, or a drive without a diskette
    return false;
  }
  sectors_ = bytes / kDeviceSectorBytes;
  sector_count = sectors_;
  return true;
}

bool FileBlockDevice::ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) {
  if ((fd_ < 0 && !stored_) || first > sectors_ || count > sectors_ - first) return false;
  if (stored_) {
    std::memcpy(buffer, bytes_ + first * kDeviceSectorBytes, size_t{count} * kDeviceSectorBytes);
    return true;
  }
  // Short: an error, or the medium is shorter than it said.
  const size_t wanted = size_t{count} * kDeviceSectorBytes;
  const IoResult read = ReadAllAt(fd_, buffer, wanted, static_cast<off_t>(first * kDeviceSectorBytes));
  return read && read.bytes == wanted;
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
