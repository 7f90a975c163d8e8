#pragma once
// What one drive option or batch argument names: one diskette, or a pile
// of them (the images of an archive, or a folder that holds images only).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/drive.h"

namespace zeb {

/// One diskette: a folder, an image file or a block device, or one file of
/// an archive.
struct DiskSource {
  DiskSource() = default;
  explicit DiskSource(std::string file) : path(std::move(file)) {}
  DiskSource(std::string archive, size_t index, std::string name)
      : path(std::move(archive)), in_archive(true), member(index), member_name(std::move(name)) {}
  std::string path;
  bool in_archive = false;
  size_t member = 0;        ///< among the archive's regular files
  std::string member_name;  ///< as the archive stores it
  /// Why it cannot be read, as found when its archive was listed (a file
  /// whose data is damaged, an archive cut short); empty when it can.
  std::string problem;
  /// The path, or "ARCHIVE:MEMBER".
  std::string Name() const { return in_archive ? path + ":" + member_name : path; }
};

/// The diskettes one argument names, in order. An archive (zip) gives
/// each of its files that is a diskette image, each file whose data is
/// damaged (as a disk that cannot be read, with its damage), and the
/// archive itself as such a disk when its listing stopped early (cut
/// short, damaged, too many files); a folder whose entries are
/// all diskette images (dot-files aside; no subfolder, at least one image)
/// gives each of them in byte order of their names, an archive among them
/// its images; anything else is one diskette, itself. A file is taken for
/// an image by its content (a FAT boot sector, the signature of one of the
/// archival formats, a compressed image) or else by its extension (.img,
/// .ima, .imd, .td0, .cqm, .dsk, .vfd, .flp).
std::vector<DiskSource> ExpandDiskArgument(const std::string& argument);
/// The same for each argument in turn.
std::vector<DiskSource> ExpandDiskArguments(const std::vector<std::string>& arguments);

/// Opens one diskette as OpenDrive does. A file's format is told by its
/// content: compressed or archived (gzip, xz, bzip2, zip: decompressed into
/// memory, at most kMaxImageBytes), a raw FAT image, one of the archival
/// formats libdsk reads; a file that is none of them opens as a damaged
/// disk whose problem names the formats tried. Null with a message in error
/// when the source cannot be used at all (unreadable, too big once
/// decompressed, an archive without images); null without one for a path
/// that names nothing (an empty drive).
std::unique_ptr<Drive> OpenDisk(const DiskSource& source, const std::string* volume_label,
                                std::string& error);

/// What a drive option puts in its drive: one diskette, or the pile of the
/// disk changer (more than one), or nothing (an empty drive).
struct DriveContents {
  std::unique_ptr<Drive> drive;
  std::vector<DiskSource> pile;
};

/// The diskettes one drive's options name (--drive-a given once or more,
/// each expanded as ExpandDiskArgument does; an empty one is an empty
/// drive): one is opened, several make a pile. None given: `fallback` (the
/// floppy drive), when it exists and can be used, else an empty drive.
/// False with a message for a path that names nothing or cannot be used.
bool OpenDriveOption(const std::vector<std::string>& paths, const char* fallback,
                     const std::optional<std::string>& label, DriveContents& contents, std::string& error);

/// The same for bytes in memory (the fuzzer): the formats and bounds of a
/// file's content; name is what ImageName tells.
std::unique_ptr<Drive> OpenDiskBytes(const std::vector<uint8_t>& bytes, const std::string& name,
                                     std::string& error);

}  // namespace zeb
