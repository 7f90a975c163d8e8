#pragma once
// The system's file calls, wrapped once: the reading and writing of
// descriptors, where a call a signal interrupts (EINTR) is made again, a
// partial transfer goes on, and a failure comes back as a value with the
// system's reason (which errno also keeps); the C++ streams on descriptors;
// and the few questions asked of files by name. It sits at the bottom of
// the layers, beside the files the labels are drawn into, so that every
// layer and every program (zeb, zeb-render, the image reader) reaches the
// same one.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace zeb {

/// Calls `call` (a system call, -1 with errno set when it fails) again for
/// as long as it fails because a signal came; its last result.
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

/// How a transfer ended: the bytes it moved and, when a failure stopped it,
/// that failure's errno (0: it moved all, or met the end of the file).
struct IoResult {
  size_t bytes = 0;
  int error = 0;
  explicit operator bool() const { return error == 0; }
};

/// Writes all `size` bytes; a write that takes none fails with ENOSPC.
IoResult WriteAll(int fd, const void* data, size_t size);
inline IoResult WriteAll(int fd, std::string_view bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }
/// The same through pwrite, from the offset `at` of the file.
IoResult WriteAllAt(int fd, const void* data, size_t size, off_t at);

/// Reads `size` bytes; fewer only at the end of the file.
IoResult ReadAll(int fd, void* into, size_t size);
/// The same through pread, from the offset `at` of the file.
IoResult ReadAllAt(int fd, void* into, size_t size, off_t at);
/// Reads to the end of the file, or `max_bytes`, giving each piece read to
/// `take` as it comes.
IoResult ReadPieces(int fd, size_t max_bytes, const std::function<void(std::string_view)>& take);
/// The whole file at `path` appended to `contents` (a folder fails with
/// EISDIR).
IoResult ReadWholeFile(const std::string& path, std::string& contents);

/// True when `path` names a regular file (links followed).
bool IsRegularFile(const std::string& path);
/// The name of a regular file in `folder` that is `name` in any letter
/// case (the last the folder lists); empty when there is none.
std::string FindNameAnyCase(const std::string& folder, std::string_view name);

/// A reader gone (a pipe, a FIFO or a socket closed at its other end)
/// makes a write fail with EPIPE, a value, instead of raising SIGPIPE,
/// which ends the process. For the whole process: a program that writes
/// into pipes it did not make calls it at its start.
void IgnoreBrokenPipes();

/// A C++ output stream's buffer on a file descriptor, written through
/// WriteAll when full, flushed or destroyed.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
  ~DescriptorOutput() override { sync(); }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

 protected:
  int overflow(int c) override;
  int sync() override;

 private:
  int fd_;
  char buffer_[8192];
};

/// A C++ input stream's buffer on a file descriptor, filled with what one
/// read gives (a line at a time from a terminal).
class DescriptorInput : public std::streambuf {
 public:
  explicit DescriptorInput(int fd) : fd_(fd) {}

 protected:
  int underflow() override;

 private:
  int fd_;
  char buffer_[4096];
};

}  // namespace zeb
