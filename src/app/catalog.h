#pragma once
// The archivist's catalogue of a batch run or of zeb catalog: a record of
// every disk given, and a row for every file of each disk that could be read.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drive.h"

namespace zeb {

/// One file of a disk.
struct CatalogFile {
  std::string directory;  ///< "\" for the root, "\SUB\DEEP" below it (code page 437)
  std::string name;       ///< the 8.3 name (code page 437)
  std::string long_name;  ///< UTF-8; empty when the disk holds none
  uint32_t size = 0;
  uint8_t attributes = 0;
  uint16_t date = 0, time = 0;  ///< as stored (DOS packed form)
  bool read = false;            ///< the contents were read: the checksums hold
  std::string sha256;           ///< lower-case hex
  uint32_t crc32 = 0;
};

/// What a run learns of one disk: the disk's row in the catalogue, and its
/// files. A disk that could not be labelled (or read) keeps its reason.
struct DiskRecord {
  std::string disk;  ///< as named on the command line
  bool ok = false;   ///< labelled (batch), read (zeb catalog)
  std::string reason;
  std::string image_name, image_format, image_sha256;
  std::string volume_label;  ///< blank-trimmed code page 437; empty when there is none
  bool has_volume = false;   ///< the volume details below were read
  VolumeDetails volume;
  bool has_free_space = false;
  uint64_t free_bytes = 0;
  int file_count = 0, directory_count = 0;
  std::string damage;  ///< the first damage found; empty when none was
  std::vector<CatalogFile> files;
};

/// Reads what the catalogue records of the disk in drive: the image file's
/// name, form and SHA-256, the volume, the free space and every file with
/// its SHA-256 and CRC32, the root first and then each directory depth
/// first in directory order. False when the disk holds no file system that
/// can be read (the record then says why in damage).
bool CatalogDisk(Drive& drive, DiskRecord& record);

/// The attribute letters of a file: R, H, S, A in that order ("RA", "").
std::string AttributeLetters(uint8_t attributes);

/// The CSV text of the files and of the disks, and the JSON document of both.
std::string CatalogFilesCsv(const std::vector<DiskRecord>& disks);
std::string CatalogDisksCsv(const std::vector<DiskRecord>& disks);
std::string CatalogJson(const std::vector<DiskRecord>& disks);

/// Writes the catalogue: JSON when the path ends in .json, else CSV, the
/// files to path and the disks beside it (NAME.csv: NAME-disks.csv). Each
/// file goes to a temporary file beside it that is renamed into place at
/// the end, so that an interrupted run leaves no half catalogue.
bool WriteCatalog(const std::string& path, const std::vector<DiskRecord>& disks, std::string& error);

/// The files a catalogue at path is written to: path alone for JSON, path
/// and its disks file beside it for CSV; and the same as a text for messages
/// ("NAME.csv and NAME-disks.csv").
std::vector<std::string> CatalogFiles(const std::string& path);
std::string CatalogFilesText(const std::string& path);

/// The first of the files the catalogue at path would be written to that
/// exists already; empty when none does.
std::string ExistingCatalogFile(const std::string& path);

/// Where the disks of a CSV catalogue go: NAME.csv -> NAME-disks.csv
/// (NAME -> NAME-disks without an extension).
std::string DisksCsvPath(const std::string& path);

}  // namespace zeb
