#pragma once
// The files of the drawn labels: written whole or not at all, never over a
// file the user already has.

#include <sys/types.h>

#include <string>

namespace zeb {

/// Writes the bytes to a temporary file beside path and renames it over
/// path, so that path always holds a complete file or none. False with a
/// message when it cannot.
bool WriteFileWhole(const std::string& path, const std::string& bytes, std::string& error);

/// The file name of label n (from 1) of a PNG target: the pattern's "%d"
/// replaced by n, or "-n" put before the extension ("labels.png" ->
/// "labels-3.png").
std::string NumberedPath(const std::string& pattern, int n);

/// path itself when no file has that name, else the first free name made by
/// putting "-2", "-3" ... before its extension.
std::string UnusedPath(const std::string& path);

bool PathExists(const std::string& path);

/// A file that grows at its end, as a PDF of incremental updates does. It is
/// made on the first Append and never over a file that exists; a write that
/// fails is cut off again, so the file keeps what it had.
class GrowingFile {
 public:
  GrowingFile() = default;
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;
  ~GrowingFile();

  /// False with a message when the bytes could not all be added; `exists`
  /// tells that the file could not be made because the name is taken.
  bool Append(const std::string& path, const std::string& bytes, std::string& error, bool& exists);
  bool Open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  off_t size_ = 0;
};

}  // namespace zeb
