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

/// A file that grows at its end by whole updates, as a PDF of incremental
/// updates does: after any stop, a kill included, it holds the updates
/// appended whole and no part of another. Each update ends in an end mark of
/// fixed size within one 4,096-byte block of the file, the part that makes
/// it count. The file is made with its first update, over a file of that
/// name only when `replace` is set; a write that fails is cut off again, so
/// the file keeps what it had.
class GrowingFile {
 public:
  GrowingFile(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {}
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;
  ~GrowingFile();

  /// Appends `bytes`, whose last `mark_size` bytes are the end mark. The
  /// first update appears whole under the file's name; a later one is
  /// written after the previous end mark is copied to where the new one
  /// goes, then the new mark over that copy: until then the file ends in
  /// the old mark, with the new bytes unnamed before it. False with a
  /// message when the bytes could not all be added.
  bool AppendUpdate(const std::string& bytes, size_t mark_size, std::string& error);

 private:
  bool Create(const std::string& bytes, std::string& error);
  bool LinkUnnamed();
  bool CreateNamed(const std::string& bytes, std::string& error);

  std::string path_;
  bool replace_;
  int fd_ = -1;
  off_t size_ = 0;
  std::string mark_;  // the end mark the file ends in
};

}  // namespace zeb
