#pragma once
// Diskette images for tests, made with mkfs.fat and the mtools, and what
// the mtools say about them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace zeb::testing {

/// True when mkfs.fat and the mtools are there to make test images.
bool HaveImageTools();

/// Runs a shell command with MTOOLS_SKIP_CHECK=1 and returns its standard
/// output; ok (if given) tells whether it exited with status 0.
std::string Shell(const std::string& command, bool* ok = nullptr);

/// A text quoted for the shell.
std::string Quoted(const std::string& text);

std::vector<uint8_t> FileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
/// 64-bit FNV-1a of a file's bytes: an image read by the program must not change.
uint64_t FileChecksum(const std::string& path);

/// A DOS diskette made by mformat (its options: "-f 1440"), with a text
/// file and 60,000 random bytes on it, as folder/NAME.img; its bytes.
std::vector<uint8_t> FilledDosDisk(const TempFolder& folder, const std::string& format,
                                   const std::string& name);

/// The DOS diskettes the image decoders' tables are made from, each by
/// FilledDosDisk: 1.44 MB, 720 KB, 360 KB, 160 KB on one side, 2.88 MB.
struct DosDiskSet {
  explicit DosDiskSet(const TempFolder& folder);
  std::vector<uint8_t> hd, dd, small, single, ed;
  /// The 1.44 MB disk with a boot sector that is no DOS one.
  std::vector<uint8_t> NoDosBootSector() const;
  /// The 1.44 MB disk whose boot sector says 9 sectors a track, not 18.
  std::vector<uint8_t> OtherGeometryInItsBootSector() const;
};

/// True when libdsk's dsktrans is there to write archival images.
bool HaveDsktrans();

/// A disk FilledDosDisk makes (`format`) written by dsktrans as `type`
/// ("imd", "tele", "copyqm") into the folder: the file's path, and the raw
/// disk's bytes into `raw`; "" when dsktrans fails.
std::string DsktransImage(const TempFolder& folder, const std::string& format, const std::string& type,
                          std::vector<uint8_t>& raw);

/// One entry as `mdir -a` lists it, in the order it lists them.
struct MdirEntry {
  std::string name;  ///< "NAME.EXT"
  bool directory = false;
  uint32_t size = 0;
  std::string date;  ///< "2026-12-20"
  std::string time;  ///< "6:23", hours and minutes as mdir shows them
  std::string long_name;
  std::string folder;  ///< the folder it is in, as mdir names it: "" the root, "Sub Dir/Deeper"
};
struct MdirListing {
  bool ok = false;
  std::vector<MdirEntry> entries;
  uint64_t free_bytes = 0;
  std::string label;  ///< empty when the disk has none
};
/// What mdir shows of a directory of an image ("" = the root, "SUB\\DEEP").
MdirListing Mdir(const std::string& image, const std::string& dir);
/// What mdir -/ -a shows of the whole image, folder after folder in its order.
MdirListing MdirTree(const std::string& image);

/// The attributes `mattrib -/` shows (archive, system, hidden, read-only),
/// by the path of each entry below the root ("SUB\\FILE.TXT"), and the
/// order in which it shows them.
struct MattribListing {
  std::map<std::string, uint8_t> attributes;
  std::vector<std::string> order;
};
MattribListing Mattrib(const std::string& image);

}  // namespace zeb::testing
