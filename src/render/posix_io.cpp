/*
 * Moves bytes between descriptors and memory, going on after partial transfers and giving back a
 * count with an errno value. The sized reads and writes share one loop, Transfer, and differ in
 * the system call they hand it and in whether a call that moves nothing is an error. Reading of
 * unknown length goes through ReadPieces, on which ReadWholeFile rests. The output stream's buffer
 * empties itself through WriteAll, while the input stream's fills from one read at a time.
 */
#include "render/posix_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zeb {

namespace {

// Moves `size` bytes a call of `step(done)` at a time, each call moving
// what it can of the rest after `done` bytes; a call that moves none ends
// it: at the end of the file for a read, with `on_none` for a write.
template <typename Step>
IoResult Transfer(size_t size, int on_none, Step step) {
  IoResult result;
  while (result.bytes < size) {
    // With 10 bytes asked for and 4 moved, the next step gets 4 and asks for the other 6.
    const ssize_t moved = RetryInterrupted([&] { return step(result.bytes); });
    if (moved < 0 || (moved == 0 && on_none != 0)) {
      result.error = moved < 0 ? errno : on_none;
      // A write that moves nothing sets no errno of its own, so the reason is put there too.
      errno = result.error;
      return result;
    }
    if (moved == 0) return result;
    result.bytes += static_cast<size_t>(moved);
  }
  return result;
}

}  // namespace

IoResult WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  return Transfer(size, ENOSPC, [&](size_t done) { return ::write(fd, bytes + done, size - done); });
}

IoResult WriteAllAt(int fd, const void* data, size_t size, off_t at) {
  const auto* bytes = static_cast<const char*>(data);
  return Transfer(size, ENOSPC, [&](size_t done) {
    return ::pwrite(fd, bytes + done, size - done, at + static_cast<off_t>(done));
  });
}

IoResult ReadAll(int fd, void* into, size_t size) {
  auto* bytes = static_cast<char*>(into);
  return Transfer(size, 0, [&](size_t done) { return ::read(fd, bytes + done, size - done); });
}

IoResult ReadAllAt(int fd, void* into, size_t size, off_t at) {
  auto* bytes = static_cast<char*>(into);
  return Transfer(size, 0, [&](size_t done) {
    return ::pread(fd, bytes + done, size - done, at + static_cast<off_t>(done));
  });
}

IoResult ReadPieces(int fd, size_t max_bytes, const std::function<void(std::string_view)>& take) {
  IoResult result;
  char piece[65536];
  while (result.bytes < max_bytes) {
    // With `max_bytes` 70000 the first read may take 65536 and the next no more than what is left.
    const size_t room = std::min(sizeof piece, max_bytes - result.bytes);
    const ssize_t got = RetryInterrupted([&] { return ::read(fd, piece, room); });
    if (got < 0) result.error = errno;
    if (got <= 0) break;
    take(std::string_view(piece, static_cast<size_t>(got)));
    result.bytes += static_cast<size_t>(got);
  }
  return result;
}

IoResult ReadWholeFile(const std::string& path, std::string& contents) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {0, errno};
  const IoResult read = ReadPieces(fd, SIZE_MAX, [&](std::string_view piece) { contents.append(piece); });
  ::close(fd);
  // close may change errno, so the read's own result is put back after it. Pieces read before a
  // failure stay in `contents`.
  errno = read.error;
  return read;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FindNameAnyCase(const std::string& folder, std::string_view name) {
  std::string found;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return found;
  while (const dirent* entry = ::readdir(dir)) {
    // strncasecmp looks only at the first name.size() characters, so the entry must also end
    // there: "label.txt" does not find "label.txt.bak".
    if (::strncasecmp(entry->d_name, name.data(), name.size()) == 0 && entry->d_name[name.size()] == '\0' &&
        IsRegularFile(folder + "/" + entry->d_name))
      found = entry->d_name;
  }
  ::closedir(dir);
  return found;
}

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

int DescriptorOutput::overflow(int c) {
  // The buffer is emptied before `c` goes in; if that fails, `c` is not taken.
  if (sync() != 0) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

// A write that fails part way keeps only what it did not write, so that a
// later flush sends each byte once.
int DescriptorOutput::sync() {
  const size_t held = static_cast<size_t>(pptr() - pbase());
  const IoResult written = WriteAll(fd_, pbase(), held);
  // With 100 bytes held and 60 written, the last 40 move to the front; the ranges can overlap,
  // hence memmove. setp puts the write position back at the start, so pbump steps over those 40
  // again.
  std::memmove(buffer_, pbase() + written.bytes, held - written.bytes);
  setp(buffer_, buffer_ + sizeof buffer_);
  pbump(static_cast<int>(held - written.bytes));
  return written ? 0 : -1;
}

int DescriptorInput::underflow() {
  const ssize_t got = RetryInterrupted([&] { return ::read(fd_, buffer_, sizeof buffer_); });
  if (got <= 0) return traits_type::eof();
  setg(buffer_, buffer_, buffer_ + got);
  return traits_type::to_int_type(buffer_[0]);
}

}  // namespace zeb
