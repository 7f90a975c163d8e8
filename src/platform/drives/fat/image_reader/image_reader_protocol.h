#pragma once
// What the program and its image reader (zeb-image-reader, the process
// libdsk works in) say to each other. The reader is started once for a
// thread of the program and serves it until the thread lets it go: it gets
// a socket on descriptor 3, and each request on it (a Request with two
// descriptors: the image's bytes in a sealed memory file, and an empty
// memory file for the sectors) is decoded in a process of its own, forked
// for that image alone. That process writes the Output layout below and
// ends with one of the statuses; the reader answers with a Reply.

#include <dirent.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/drives/archive_reader.h"
#include "platform/drives/fat/block_device.h"
#include "render/posix_io.h"

namespace zeb::image_reader {

struct Format {
  const char* driver;      ///< libdsk's name for it
  const char* short_name;  ///< ImageFormat()
  const char* title;       ///< for messages
};
/// Each driver checks the file's own signature, so the order only matters
/// for speed (the request names the one to try first).
inline constexpr Format kFormats[] = {
    {"imd", "imd", "ImageDisk"}, {"tele", "td0", "TeleDisk"},      {"copyqm", "cqm", "CopyQM"},
    {"dsk", "dsk", "DSK"},       {"edsk", "edsk", "extended DSK"},
};
inline constexpr uint32_t kFormatCount = sizeof kFormats / sizeof kFormats[0];

inline constexpr int kSocketFd = 3;

inline constexpr uint32_t kMaxSectors = kMaxImageBytes / kDeviceSectorBytes;
/// What decoding one image may take: seconds of processor and of the
/// clock, the size of any file it writes (libdsk's own temporary files
/// included), and memory (the sectors, libdsk's copy of the image and the
/// libraries, with room to spare).
inline constexpr rlim_t kSeconds = 8;
inline constexpr rlim_t kFileBytes = 2 * kMaxImageBytes + (1 << 20);
inline constexpr rlim_t kMemoryBytes = 8 * kMaxImageBytes;

// The statuses of one image's decoding.
inline constexpr int kDecoded = 0;
inline constexpr int kNoDriver = 3;
inline constexpr int kNoGeometry = 4;
inline constexpr int kOddSectors = 5;
inline constexpr int kTooBig = 6;
inline constexpr int kCannotWrite = 7;

inline constexpr uint32_t kRequestMagic = 0x5144535A;  // "ZSDQ"
struct Request {
  uint32_t magic = kRequestMagic;
  uint32_t first_format = 0;  ///< index into kFormats, tried first
  /// The image's own temporary folder, made by the program (libdsk inflates
  /// compressed TeleDisk images into a file there); the reader removes it
  /// once the image's process has ended, and the program when the reader
  /// could not.
  char folder[4096] = {};
};

inline constexpr uint32_t kReplyMagic = 0x5244535A;  // "ZSDR"
struct Reply {
  uint32_t magic = kReplyMagic;
  int32_t status = 0;     ///< the decoding's exit status, when it ended by itself
  int32_t signal = 0;     ///< else the signal that ended it
  int32_t timed_out = 0;  ///< 1 when the reader ended it at its deadline
};

// The output: a Header, the sectors (512 bytes each, in logical order),
// one byte a sector (1 read, 0 not), then kOutputEnd. The image's process
// closes the pipe once it is written, so that the program goes on while
// the process ends and the reader's Reply waits for its next request.
inline constexpr uint32_t kOutputMagic = 0x4B53445A;  // "ZDSK"
inline constexpr uint32_t kOutputEnd = 0x444E455A;    // "ZEND"
struct Header {
  uint32_t magic = kOutputMagic;
  uint32_t format = 0;
  uint32_t sectors = 0;
  uint32_t sector_bytes = kDeviceSectorBytes;
};
/// What follows the header.
inline constexpr uint64_t BodyBytes(uint32_t sectors) {
  return uint64_t{sectors} * (kDeviceSectorBytes + 1) + sizeof kOutputEnd;
}

/// Empties a temporary folder and removes it.
inline void RemoveFolder(const std::string& folder) {
  if (folder.empty()) return;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(folder.c_str());
}

/// Sends one message with up to two descriptors; false when the other side
/// is gone.
inline bool SendMessage(int socket, const void* data, size_t size, const int* fds, size_t fd_count) {
  iovec part{const_cast<void*>(data), size};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  if (fd_count > 0) {
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(fd_count * sizeof(int));
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(fd_count * sizeof(int));
    std::memcpy(CMSG_DATA(header), fds, fd_count * sizeof(int));
  }
  return RetryInterrupted([&] { return ::sendmsg(socket, &message, MSG_NOSIGNAL); }) ==
         static_cast<ssize_t>(size);
}

}  // namespace zeb::image_reader
