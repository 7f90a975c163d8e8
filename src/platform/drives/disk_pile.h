#pragma once
// The disk changer: the diskettes a person has ready for one drive, put in
// one after the other.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive.h"
#include "platform/drives/disk_sources.h"

namespace zeb {

class DiskPile {
 public:
  /// label: the volume label of a folder among them (as --label-a gives it).
  DiskPile(const std::vector<DiskSource>& disks, std::optional<std::string> label);
  /// Takes out the diskette in the drive (drive: it, or null), noting what
  /// was wrong with it, and opens the next one: null after the last (the
  /// drive stands empty) and for one that cannot be opened (the reason is kept).
  std::unique_ptr<Drive> Next(const Drive* in_drive);
  /// The diskette in the drive got its labels.
  void Labelled();
  /// One line for each diskette of the pile: "NAME: labelled" or "NAME: not
  /// labelled", with what was wrong with it in brackets.
  std::vector<std::string> Report(const Drive* in_drive) const;

 private:
  struct Disk {
    DiskSource source;
    bool labelled = false;
    std::string problem;
  };
  std::vector<Disk> disks_;
  std::optional<std::string> label_;
  size_t next_ = 0;  ///< the next to go in
  std::optional<size_t> in_drive_;
};

}  // namespace zeb
