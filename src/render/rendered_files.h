#pragma once
// The files of the drawn labels: written whole or not at all, or grown at
// their end a whole piece at a time.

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

bool PathExists(const std::string& path);
/// What a run says of a file it may not replace without --force.
std::string ExistsAlreadyMessage(const std::string& path);

/// A file that grows at its end, as a PDF of incremental updates does. It is
/// made on the first Append, over a file of that name only when `replace`
/// is set; a write that fails is cut off again, so the file keeps what it had.
class GrowingFile {
 public:
  GrowingFile(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {}
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;
  ~GrowingFile();

  /// False with a message when the bytes could not all be added.
  bool Append(const std::string& bytes, std::string& error);

 private:
  std::string path_;
  bool replace_;
  int fd_ = -1;
  off_t size_ = 0;
};

}  // namespace zeb
