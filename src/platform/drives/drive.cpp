/*
 * Gives backends default ways to read files, list details and read an image's raw bytes, plus the
 * path splitter. ReadFilePieces is built on ReadFile and ReadWholeFileInPieces on the pieces, so a
 * backend must do the real reading in one of them.
 */
#include "platform/drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "render/posix_io.h"

namespace zeb {

bool Drive::ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take,
                           size_t max_bytes) {
  std::string contents;
  if (!ReadFile(path, contents)) return false;
  // max_bytes limits what is handed over, not what is read into memory.
  take(std::string_view(contents).substr(0, max_bytes));
  return true;
}

bool Drive::ReadWholeFileInPieces(const std::string& path, std::string& contents) {
  std::string data;
  if (!ReadFilePieces(path, [&](std::string_view piece) { data.append(piece); })) return false;
  // Moved only on success, so a failed read leaves the caller's contents untouched.
  contents = std::move(data);
  return true;
}

bool Drive::ListDirectoryDetails(const std::string& path, std::vector<EntryDetails>& entries) {
  std::vector<DirEntry> listed;
  if (!ListDirectory(path, listed)) return false;
  entries.clear();
  for (DirEntry& entry : listed) entries.push_back({std::move(entry), 0, 0, {}});
  return true;
}

bool Drive::ReadImagePieces(const std::function<void(std::string_view)>& take) {
  const int fd = ::open(ImageName().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  const bool ok = ::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) &&
                  ReadPieces(fd, SIZE_MAX, take);
  ::close(fd);
  return ok;
}

std::vector<std::string> SplitDrivePath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    // At the last part find gives npos; brought down to the size, it makes start pass the end and
    // stops the loop. "\A\\B" gives "A" and "B".
    const size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace zeb
