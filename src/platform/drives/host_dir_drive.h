#pragma once
// A directory of the host presented as a 1.44 MB diskette, read only.

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drive.h"

namespace zeb {

/// The geometry the directory shows: a 1.44 MB diskette.
inline constexpr uint16_t kHostDirClusters = 2847;
inline constexpr uint16_t kHostDirClusterBytes = 512;

/// The 8.3 names that one directory of these host names shows, one for each
/// name in the same order (byte order of the host names). A valid 8.3 name
/// keeps itself in upper case; every other name, and a valid one whose
/// upper-case form an earlier name already has, gets a unique short name
/// with a numeric tail (LONGNA~1.TXT). Leading dots are dropped (the entry
/// is then hidden); characters code page 437 lacks, control characters and
/// those DOS forbids in names become "_". An empty string where no unique
/// name could be made.
std::vector<std::string> MakeShortNames(const std::vector<std::string>& host_names);

/// A text (UTF-8) as a volume label: code page 437, at most 11 characters,
/// control characters as "_". made_valid also upper-cases it and replaces
/// the characters DOS forbids in labels by "_", as for a directory's name.
std::string VolumeLabelFromText(const std::string& text, bool made_valid);

/// The drive. Entries come in byte order of their host names; dot-files
/// are hidden, read-only files are those the owner may not write, files
/// carry the archive bit, and a user.DOSATTRIB extended attribute ("0x%x")
/// gives the attributes of an entry that has one. Unreadable entries,
/// special files and symbolic links to directories are left out.
///
/// Each directory is listed once (its entries read, looked at and named)
/// and the listing kept. From the first disk scan on, a kept listing is used
/// as it is until the next scan; before it, a listing is used while the
/// directory is unchanged (same inode and times) and was not changed in the
/// second before it was read: file times are coarse, and a change in the
/// same tick would not show.
class HostDirDrive : public Drive {
 public:
  /// label: the volume label (empty: none); null: the directory's own
  /// name made a valid label.
  HostDirDrive(std::string root, const std::string* label);
  bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) override;
  bool ReadFile(const std::string& path, std::string& contents) override {
    return ReadWholeFileInPieces(path, contents);
  }
  using Drive::ReadFilePieces;
  bool ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take,
                      size_t max_bytes) override;
  bool FreeSpace(DiskFreeSpace& space) override;
  void BeginScan() override;
  std::string ImageFormat() const override { return "folder"; }
  std::string ImageName() const override { return root_; }
  /// Dates and times are the host files' modification times in local time;
  /// the long name is the host name wherever the short name differs from it.
  bool ListDirectoryDetails(const std::string& path, std::vector<EntryDetails>& entries) override;
  /// The 1.44 MB diskette the directory shows, with no OEM name or serial.
  bool ReadVolumeDetails(VolumeDetails& details) override;

 private:
  struct Shown {
    DirEntry entry;  ///< the short name, attributes and size DOS sees
    std::string host_path;
    std::string host_name;
    bool directory = false;
    uint64_t device = 0, inode = 0;
    time_t modified = 0;
  };
  struct Listing {
    uint64_t device = 0, inode = 0;  ///< of the directory, when read before any scan
    int64_t modified_ns = 0, changed_ns = 0;
    bool settled = false;
    std::vector<Shown> shown;                         ///< in byte order of the host names
    std::unordered_map<std::string, size_t> by_name;  ///< short name -> index in shown
  };
  const Listing* Listed(const std::string& host_dir);
  const Shown* Find(const std::string& path);
  const Listing* ListingOf(const std::string& path, bool& root);
  std::string root_;
  std::string label_;
  bool scanned_ = false;
  std::unordered_map<std::string, Listing> listings_;  ///< by host directory
};

}  // namespace zeb
