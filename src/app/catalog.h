#pragma once
// The archivist's catalogue of a batch run or of zeb catalog: a record of
// every disk given, and a row for every file of each disk that could be read.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive.h"

namespace zeb {

/// One file or folder of a disk.
struct CatalogFile {
  bool folder = false;    ///< a folder's own row: its size and checksums are its directory's
  std::string directory;  ///< "\" for the root, "\SUB\DEEP" below it (code page 437)
  std::string name;       ///< the 8.3 name (code page 437)
  std::string long_name;  ///< UTF-8; empty when the disk holds none
  /// UTF-8, "\Sub Dir\Long name.txt": each name on the way as people see
  /// it, its long name where it has one, else its 8.3 name in its case.
  std::string long_path;
  uint32_t size = 0;  ///< a folder's: the bytes of its directory as stored
  uint8_t attributes = 0;
  uint16_t date = 0, time = 0;  ///< as stored (DOS packed form)
  bool read = false;            ///< the contents were read: the checksums hold
  std::string sha256;           ///< lower-case hex
  uint32_t crc32 = 0;
  std::string md5, sha1;  ///< lower-case hex, only when asked for (the forensic XML)
};

/// What a run learns of one disk: the disk's row in the catalogue, and its
/// files. A disk that could not be labelled (or read) keeps its reason.
struct DiskRecord {
  std::string disk;  ///< as named on the command line
  bool ok = false;   ///< labelled (batch), read (zeb catalog)
  std::string reason;
  std::string image_name, image_format, image_sha256;
  std::string member_sha256;   ///< the archive member's bytes; empty for a disk no member of one
  std::string sectors_sha256;  ///< the decoded sectors, the same in every form of the disk
  std::string volume_label;  ///< blank-trimmed code page 437; empty when there is none
  bool has_volume = false;   ///< the volume details below were read
  VolumeDetails volume;
  bool has_free_space = false;
  uint64_t free_bytes = 0;
  int file_count = 0, directory_count = 0;
  std::string damage;  ///< the first damage found; empty when none was
  std::vector<CatalogFile> files;
  /// What a writer's Prepare made of the files, for its Add.
  bool prepared = false;
  std::string prepared_text;
};

/// Reads what the catalogue records of the disk in drive: the image file's
/// name, form and SHA-256, the SHA-256 of its archive member and of its
/// sectors, the volume, the free space and every file and folder with its
/// SHA-256 and CRC32 (and MD5 and SHA-1 when asked for): the root's
/// entries first and then each folder's, depth first, in directory order.
/// False when the disk holds no file system that can be read (the record
/// then says why in damage).
bool CatalogDisk(Drive& drive, DiskRecord& record, bool with_md5_and_sha1 = false);

/// Whether path names the forensic XML (NAME.xml), which alone holds MD5
/// and SHA-1; an SQLite catalogue (NAME.sqlite).
bool IsXmlCatalog(const std::string& path);
bool IsSqliteCatalog(const std::string& path);
inline bool CatalogWantsMd5AndSha1(const std::string& path) { return IsXmlCatalog(path); }

/// The attribute letters of a file: R, H, S, A in that order ("RA", "").
std::string AttributeLetters(uint8_t attributes);

/// One column of a catalogue row: its name, and its value as text; an
/// empty text is no value (null in JSON and SQL). number: the text is a
/// decimal number.
struct CatalogColumn {
  const char* name;
  std::string text;
  bool number = false;
};

/// The columns of a disk's row and of a file's row, in their order; the
/// names alone (for a heading) from an empty record.
std::vector<CatalogColumn> DiskColumns(const DiskRecord& disk);
std::vector<CatalogColumn> FileColumns(const DiskRecord& disk, const CatalogFile& file);
/// FileColumns into columns, whose texts' memory is used again: a writer
/// making many rows keeps one vector for them all.
void FillFileColumns(const DiskRecord& disk, const CatalogFile& file, std::vector<CatalogColumn>& columns);

/// Where a catalogue's text goes: written a piece at a time, finished (all
/// of it written out), then put in place at Commit (which finishes it
/// first when that was not done). A failure is kept: every later call is
/// false, and Error() gives the cause in the system's words.
class CatalogOutput {
 public:
  virtual ~CatalogOutput() = default;
  virtual bool Write(std::string_view text) = 0;
  /// The bytes written so far.
  virtual uint64_t Size() const = 0;
  /// Before Finish, length bytes written at offset become text: a file
  /// can be mended so, a stream cannot (false). In the order of offsets.
  virtual bool Replace(uint64_t offset, size_t length, std::string text) = 0;
  virtual bool Finish() = 0;
  virtual bool Commit() = 0;
  const std::string& Error() const { return error_; }

 protected:
  bool Fail(std::string error) {
    if (error_.empty()) error_ = std::move(error);
    return false;
  }
  std::string error_;
};

/// A file written to a temporary file beside path, made anew (whatever
/// stood at its name is removed, never written through), and renamed into
/// place at Commit: a run stopped before leaves no half file and the old
/// one as it was. Without Commit the temporary file is removed. When the
/// temporary file cannot be made, every call is false with Error().
std::unique_ptr<CatalogOutput> CatalogFileOutput(const std::string& path);
/// A stream: the text goes out as it comes; Commit flushes it.
std::unique_ptr<CatalogOutput> CatalogStreamOutput(std::ostream& out);

/// A catalogue being written, a disk at a time in the order of the disks,
/// so that no more than the disks in flight are held. Begin once, Add each
/// disk, End once: only End puts the catalogue in place, whole; a writer
/// ended without End (a run that stopped) leaves nothing behind and what
/// was there before untouched. A failure is kept: every later call is
/// false and Error() says why, in the system's words.
class CatalogWriter {
 public:
  virtual ~CatalogWriter() = default;
  virtual bool Begin() = 0;
  /// On any thread, before Add, for disks side by side: renders what Add
  /// will write of the disk's files into disk.prepared_text, so that Add
  /// has only to write it, and may let disk.files go (a disk waiting for
  /// its turn then holds only its text). By default nothing: Add does it all.
  virtual void Prepare(DiskRecord& /*disk*/) const {}
  virtual bool Add(const DiskRecord& disk) = 0;
  /// Before End: every disk added as ok is to say failed, for reason (a
  /// printer that failed after the last disk may have lost every label).
  virtual void FailEveryOk(const std::string& reason) = 0;
  virtual bool End() = 0;
  virtual const std::string& Error() const = 0;
};

/// The CSV writer: a row a file to files, a row a disk to disks, each with
/// its heading line.
std::unique_ptr<CatalogWriter> CsvCatalogWriter(std::unique_ptr<CatalogOutput> files,
                                                std::unique_ptr<CatalogOutput> disks);
/// The JSON writer: one document, {"disks": [...]}, each disk with its files.
std::unique_ptr<CatalogWriter> JsonCatalogWriter(std::unique_ptr<CatalogOutput> out);

/// The forensic XML writer: Digital Forensics XML as fiwalk writes it, a
/// volume a disk (the disk's columns in ZEB's own namespace) holding a
/// fileobject for each file and folder.
std::unique_ptr<CatalogWriter> XmlCatalogWriter(std::unique_ptr<CatalogOutput> out);

/// The writer of the catalogue at path, by its name: JSON for NAME.json,
/// SQLite for NAME.sqlite, the forensic XML for NAME.xml, else CSV
/// (NAME.csv and NAME-disks.csv beside it).
std::unique_ptr<CatalogWriter> OpenCatalogWriter(const std::string& path);

/// Writes the catalogue of the disks to path at once, as OpenCatalogWriter
/// would. False with the cause in error.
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
