#pragma once
// What the program and its image reader (zeb-image-reader, the process
// libdsk works in) say to each other: the reader gets the image file's
// bytes on descriptor 3 and writes the sectors to descriptor 4, a header
// and then, for each sector in logical order, a status byte (1 read, 0 not)
// and the 512 bytes; its exit status tells how it went.

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/drives/archive_reader.h"
#include "platform/drives/fat/block_device.h"

namespace zeb::image_reader {

struct Format {
  const char* driver;      ///< libdsk's name for it
  const char* short_name;  ///< ImageFormat()
  const char* title;       ///< for messages
};
/// Each driver checks the file's own signature, so the order only matters
/// for speed.
inline constexpr Format kFormats[] = {
    {"imd", "imd", "ImageDisk"}, {"tele", "td0", "TeleDisk"},      {"copyqm", "cqm", "CopyQM"},
    {"dsk", "dsk", "DSK"},       {"edsk", "edsk", "extended DSK"},
};
inline constexpr uint32_t kFormatCount = sizeof kFormats / sizeof kFormats[0];

inline constexpr int kInputFd = 3;
inline constexpr int kOutputFd = 4;

inline constexpr uint32_t kMaxSectors = kMaxImageBytes / kDeviceSectorBytes;
inline constexpr size_t kRecordBytes = 1 + kDeviceSectorBytes;
/// What the reader may take: seconds of processor and of the clock, and
/// the size of any file it writes (libdsk's own temporary files included).
inline constexpr rlim_t kSeconds = 8;
inline constexpr rlim_t kFileBytes = 2 * kMaxImageBytes + (1 << 20);

// The reader's exit statuses.
inline constexpr int kDecoded = 0;
inline constexpr int kNoDriver = 3;
inline constexpr int kNoGeometry = 4;
inline constexpr int kOddSectors = 5;
inline constexpr int kTooBig = 6;
inline constexpr int kCannotWrite = 7;

inline constexpr uint32_t kMagic = 0x4B53445A;  // "ZDSK"
struct Header {
  uint32_t magic = kMagic;
  uint32_t format = 0;
  uint32_t sectors = 0;
  uint32_t sector_bytes = kDeviceSectorBytes;
};

/// Writes all of data to fd, through interrupted and partial writes.
inline bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t done = ::write(fd, bytes, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace zeb::image_reader
