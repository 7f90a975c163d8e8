#include "render/rendered_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/posix_io.h"

namespace zeb {

namespace {

// Where the extension starts: the last dot of the last path component, not
// a leading one; the end of the path when there is none.
size_t ExtensionStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // A dot in a directory name lies before `name`: "out.d/labels" has no extension and takes its
  // number at the very end.
  return dot != std::string::npos && dot > name ? dot : path.size();
}

std::string WithSuffix(const std::string& path, int n) {
  const size_t at = ExtensionStart(path);
  return path.substr(0, at) + "-" + std::to_string(n) + path.substr(at);
}

}  // namespace

bool PathExists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
  return lstat(path.c_str(), &info) == 0;
}

std::string ExistsAlreadyMessage(const std::string& path) {
  return path + " exists already (--force replaces it)";
}

bool WriteFileWhole(const std::string& path, const std::string& bytes, std::string& error) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Made anew beside the file, under a name that nothing else holds, with
  // the mode of the file it replaces, or else the mode any new file gets
  // (0666 less the umask, which is never changed: other threads may be
  // making files).
  std::string temp;
  int fd = -1;
  for (int n = 0; fd < 0 && n < 100; ++n) {
    temp = dir + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(n);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat replaced {};
  bool ok = lstat(path.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode) ||
            fchmod(fd, replaced.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, bytes);
  // On the disk before it takes the name, so that a crash leaves the old
  // file or the whole new one.
  ok = ok && fsync(fd) == 0;
  if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
  if (close(fd) != 0 && ok) {
    ok = false;
    error = "cannot write " + path + ": " + std::strerror(errno);
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = "cannot write " + path + ": " + std::strerror(errno);
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}

GrowingFile::~GrowingFile() {
  if (fd_ >= 0) close(fd_);
}

// The first update is written into a file with no name in the folder, which
// is then linked under the file's name: the name never shows a part of it,
// and a file replaced goes only once the new one is whole. Where the file
// system has no such files, the update is written whole beside the file
// and renamed over it.
bool GrowingFile::Create(const std::string& bytes, std::string& error) {
  const size_t slash = path_.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
  fd_ = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0) return CreateNamed(bytes, error);
  const bool written = static_cast<bool>(WriteAllAt(fd_, bytes.data(), bytes.size(), 0));
  if (written && LinkUnnamed()) return true;
  const int cause = errno;
  close(fd_);
  fd_ = -1;
  if (written && cause != EEXIST) return CreateNamed(bytes, error);  // no /proc to link by
  error =
      cause == EEXIST ? ExistsAlreadyMessage(path_) : "cannot write " + path_ + ": " + std::strerror(cause);
  return false;
}

bool GrowingFile::LinkUnnamed() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  const auto link = [&] {
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (link()) return true;
  if (errno != EEXIST || !replace_) return false;
  unlink(path_.c_str());
  return link();
}

bool GrowingFile::CreateNamed(const std::string& bytes, std::string& error) {
  if (!replace_ && PathExists(path_)) return error = ExistsAlreadyMessage(path_), false;
  if (!WriteFileWhole(path_, bytes, error)) return false;
  fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0) return error = "cannot write " + path_ + ": " + std::strerror(errno), false;
  return true;
}

bool GrowingFile::AppendUpdate(const std::string& bytes, size_t mark_size, std::string& error) {
  if (bytes.empty()) return true;
  mark_size = std::min(mark_size, bytes.size());
  const char* mark = bytes.data() + bytes.size() - mark_size;
  if (fd_ < 0) {
    if (!Create(bytes, error)) return false;
  } else {
    const off_t mark_at = size_ + static_cast<off_t>(bytes.size() - mark_size);
    // The old end mark first, where the new one goes: a stop before the new
    // mark is written leaves a file that ends as it did, the new bytes
    // before that copy named by nothing.
    const bool written = (mark_.size() != mark_size || WriteAllAt(fd_, mark_.data(), mark_size, mark_at)) &&
                         WriteAllAt(fd_, bytes.data(), bytes.size() - mark_size, size_) &&
                         WriteAllAt(fd_, mark, mark_size, mark_at);
    if (!written) {
      error = "cannot write " + path_ + ": " + std::strerror(errno);
      if (ftruncate(fd_, size_) != 0) error += " (and it could not be cut back)";
      return false;
    }
  }
  size_ += static_cast<off_t>(bytes.size());
  mark_.assign(mark, mark_size);
  return true;
}

std::string NumberedPath(const std::string& pattern, int n) {
  const size_t at = pattern.find("%d");
  // Replaces the first "%d" as plain text; other percent signs in the path stay as they are.
  if (at != std::string::npos) return pattern.substr(0, at) + std::to_string(n) + pattern.substr(at + 2);
  return WithSuffix(pattern, n);
}

}  // namespace zeb
