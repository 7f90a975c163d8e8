/*
 * Walks a list of diskettes forward only: Next settles the one that leaves, then opens the one
 * that follows. Labelled and Report refer to the slot Next last put in, so both depend on its
 * having run.
 */
#include "platform/drives/disk_pile.h"

namespace zeb {

DiskPile::DiskPile(const std::vector<DiskSource>& disks, std::optional<std::string> label)
    : label_(std::move(label)) {
  for (const DiskSource& source : disks) {
    Disk disk;
    disk.source = source;
    disks_.push_back(std::move(disk));
  }
}

std::unique_ptr<Drive> DiskPile::Next(const Drive* in_drive) {
  if (in_drive_ && in_drive && disks_[*in_drive_].problem.empty())
    disks_[*in_drive_].problem = in_drive->Problem();
  in_drive_.reset();
  if (next_ >= disks_.size()) return nullptr;
  Disk& disk = disks_[next_];
  // Set before the open, so a diskette that fails to open is still the current one and is not
  // tried again.
  in_drive_ = next_++;
  std::string error;
  std::unique_ptr<Drive> drive = OpenDisk(disk.source, label_ ? &*label_ : nullptr, error);
  if (!drive) disk.problem = error.empty() ? "no such diskette" : error;
  return drive;
}

void DiskPile::Labelled() {
  if (in_drive_) disks_[*in_drive_].labelled = true;
}

std::vector<std::string> DiskPile::Report(const Drive* in_drive) const {
  std::vector<std::string> lines;
  for (size_t k = 0; k < disks_.size(); ++k) {
    std::string problem = disks_[k].problem;
    // The diskette still in the drive has not had its problem copied here yet.
    if (problem.empty() && in_drive_ == k && in_drive) problem = in_drive->Problem();
    lines.push_back(disks_[k].source.Name() + (disks_[k].labelled ? ": labelled" : ": not labelled") +
                    (problem.empty() ? "" : " (" + problem + ")"));
  }
  return lines;
}

}  // namespace zeb
