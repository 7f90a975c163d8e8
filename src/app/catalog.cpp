#include "app/catalog.h"

#include <sys/stat.h>

#include <cstdio>
#include <string_view>
#include <utility>

#include "app/checksums.h"
#include "platform/text/cp437.h"

namespace zeb {

namespace {

// Deeper than any diskette's tree can be; a damaged disk whose directories
// lead back to themselves stops here.
constexpr int kMaxDepth = 32;

// The SHA-256 of the image file or the device the disk was read from, as
// it is stored, and its size; empty when it cannot be read to its end.
std::string ImageSha256(Drive& drive, uint64_t& size) {
  Checksums sums(false);
  const auto take = [&](std::string_view piece) {
    sums.Take(piece);
    size += piece.size();
  };
  if (!sums.Ready() || !drive.ReadImagePieces(take)) return {};
  std::string sha256;
  uint32_t crc = 0;
  sums.End(sha256, crc);
  return sha256;
}

struct Walk {
  Drive& drive;
  DiskRecord& record;
  int kinds = kWithCrc32;
  bool label_found = false;
  bool root_read = false;
  std::string trouble;  ///< the first directory or file that could not be read
};

// out becomes the code page 437 text in UTF-8 (its memory reused).
void AssignUtf8(std::string& out, const std::string& cp437) {
  out.clear();
  for (const char c : cp437) {
    if (static_cast<uint8_t>(c) < 0x80) {
      out += c;  // the same in both
    } else {
      AppendCp437AsUtf8(out, static_cast<uint8_t>(c));
    }
  }
}

std::string Utf8(const std::string& cp437) {
  std::string out;
  AssignUtf8(out, cp437);
  return out;
}

// An entry's name as people see it: its long name, else its 8.3 name in
// the case the entry keeps for it.
std::string ShownName(const EntryDetails& e) {
  if (!e.long_name.empty()) return e.long_name;
  std::string name = e.entry.name;
  const size_t dot = name.find('.');
  for (size_t i = 0; i < name.size(); ++i) {
    const bool in_extension = dot != std::string::npos && i > dot;
    if ((e.case_bits & (in_extension ? kLowerCaseExtension : kLowerCaseBase)) && name[i] >= 'A' &&
        name[i] <= 'Z')
      name[i] = static_cast<char>(name[i] - 'A' + 'a');
  }
  return Utf8(name);
}

// The checksums of what read hands out a piece at a time; false when it
// could not hand out all of it.
template <typename Read>
bool Sum(int kinds, Read read, Sums& sums) {
  Checksums checksums(kinds);
  if (!checksums.Ready() || !read([&](std::string_view piece) { checksums.Take(piece); })) return false;
  checksums.End(sums);
  return true;
}

void TakeSums(CatalogFile& row, Sums& sums) {
  row.read = true;
  row.sha256 = std::move(sums.sha256);
  row.crc32 = sums.crc32;
  row.md5 = std::move(sums.md5);
  row.sha1 = std::move(sums.sha1);
}

// Reads the checksums of a file's contents, or of a folder's directory,
// into its row; a file that cannot be read is the walk's trouble.
void SumRow(Walk& walk, const std::string& path, CatalogFile& row) {
  Sums sums;
  uint64_t bytes = 0;
  const auto take = [&](const std::function<void(std::string_view)>& sum) {
    const auto piece = [&](std::string_view bytes_read) {
      bytes += bytes_read.size();
      sum(bytes_read);
    };
    return row.folder ? walk.drive.ReadDirectoryPieces(path, piece) : walk.drive.ReadFilePieces(path, piece);
  };
  if (Sum(walk.kinds, take, sums)) {
    TakeSums(row, sums);
    if (row.folder) row.size = static_cast<uint32_t>(bytes);
  } else if (!Checksums::Error().empty()) {
    if (walk.trouble.empty()) walk.trouble = "\\" + path + ": no checksums: " + Checksums::Error();
  } else if (!row.folder && walk.trouble.empty()) {
    walk.trouble = "\\" + path + ": cannot read the file";
  }
}

// The rows of a directory's entries in their order, then each folder's
// own, depth first: the order mdir -/ lists them in.
void Collect(Walk& walk, const std::string& path, const std::string& long_path, int depth) {
  std::vector<EntryDetails> entries;
  if (depth > kMaxDepth || !walk.drive.ListDirectoryDetails(path, entries)) {
    if (walk.trouble.empty()) walk.trouble = "\\" + path + ": cannot read the directory";
    return;
  }
  if (depth == 0) walk.root_read = true;
  std::vector<std::pair<std::string, std::string>> subdirectories;  // path, long path
  for (EntryDetails& e : entries) {
    const uint8_t attributes = e.entry.attributes;
    if (attributes & kAttrVolumeLabel) {
      // The label as DOS finds it: the first entry of attribute 08h, with
      // or without the archive bit.
      if (path.empty() && !walk.label_found && (attributes & ~kAttrArchive) == kAttrVolumeLabel) {
        walk.label_found = true;
        walk.record.volume_label = e.entry.name.substr(0, 11);
        walk.record.volume_label.erase(walk.record.volume_label.find_last_not_of(' ') + 1);
      }
      continue;
    }
    if (e.entry.name == "." || e.entry.name == "..") continue;
    CatalogFile row;
    row.folder = (attributes & kAttrDirectory) != 0;
    row.directory = "\\" + path;
    row.name = e.entry.name;
    row.long_path = long_path + "\\" + ShownName(e);
    row.long_name = std::move(e.long_name);
    row.size = e.entry.size;
    row.attributes = attributes;
    row.date = e.date;
    row.time = e.time;
    const std::string entry_path = path.empty() ? e.entry.name : path + "\\" + e.entry.name;
    SumRow(walk, entry_path, row);
    if (row.folder) {
      subdirectories.emplace_back(entry_path, row.long_path);
    } else {
      ++walk.record.file_count;
    }
    walk.record.files.push_back(std::move(row));
  }
  walk.record.directory_count += static_cast<int>(subdirectories.size());
  for (const auto& [sub, long_sub] : subdirectories) Collect(walk, sub, long_sub, depth + 1);
}

// Numbers of two digits, as the catalogue's dates and times write them
// (the fields of a DOS date and time are never over 99).
char* TwoDigits(char* at, unsigned value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
  return at + 2;
}

// "YYYY-MM-DD"; empty when the entry keeps no date.
std::string Date(uint16_t date) {
  if (date == 0) return {};
  char text[10];
  const unsigned year = 1980u + (date >> 9);
  char* at = TwoDigits(TwoDigits(text, year / 100), year % 100);
  *at++ = '-';
  at = TwoDigits(at, (date >> 5) & 15u);
  *at++ = '-';
  TwoDigits(at, date & 31u);
  return std::string(text, sizeof text);
}

// "HH:MM:SS"; empty when the entry keeps no date.
std::string Time(uint16_t date, uint16_t time) {
  if (date == 0) return {};
  char text[8];
  char* at = TwoDigits(text, time >> 11);
  *at++ = ':';
  at = TwoDigits(at, (time >> 5) & 63u);
  *at++ = ':';
  TwoDigits(at, (time & 31u) * 2);
  return std::string(text, sizeof text);
}

std::string Crc32Hex(uint32_t crc) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, crc >>= 4) text[i] = kDigits[crc & 15];
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void FillFileColumns(const DiskRecord& disk, const CatalogFile& file, std::vector<CatalogColumn>& columns) {
  constexpr size_t kColumns = 13;
  columns.resize(kColumns);
  size_t next = 0;
  // The next column, named, its text to be given.
  const auto column = [&](const char* name, bool number = false) -> std::string& {
    CatalogColumn& c = columns[next++];
    c.name = name;
    c.number = number;
    return c.text;
  };
  column("disk") = disk.disk;
  AssignUtf8(column("volume_label"), disk.volume_label);
  AssignUtf8(column("directory"), file.directory);
  AssignUtf8(column("name"), file.name);
  column("size", true) = std::to_string(file.size);
  column("attributes") = AttributeLetters(file.attributes);
  column("date") = Date(file.date);
  column("time") = Time(file.date, file.time);
  column("long_name") = file.long_name;
  column("sha256") = file.read ? std::string_view(file.sha256) : std::string_view();
  column("crc32") = file.read ? Crc32Hex(file.crc32) : std::string();
  column("kind") = file.folder ? "folder" : "file";
  column("long_path") = file.long_path;
}

std::vector<CatalogColumn> FileColumns(const DiskRecord& disk, const CatalogFile& file) {
  std::vector<CatalogColumn> columns;
  FillFileColumns(disk, file, columns);
  return columns;
}

std::vector<CatalogColumn> DiskColumns(const DiskRecord& d) {
  const VolumeDetails& v = d.volume;
  const auto number = [](bool known, uint64_t value) {
    return known ? std::to_string(value) : std::string();
  };
  char serial[16] = "";
  if (d.has_volume && v.has_serial)
    std::snprintf(serial, sizeof serial, "%04X-%04X", static_cast<unsigned>(v.serial >> 16),
                  static_cast<unsigned>(v.serial & 0xFFFF));
  // A disk read (or labelled) with damage says so, the damage its reason.
  const bool damaged = d.ok && !d.damage.empty();
  return {{"disk", d.disk},
          {"status", damaged ? "damaged" : d.ok ? "ok" : "failed"},
          {"reason", damaged ? d.damage : d.reason},
          {"image_name", d.image_name},
          {"image_format", d.image_format},
          {"image_sha256", d.image_sha256},
          {"volume_label", Utf8(d.volume_label)},
          {"serial", serial},
          {"oem_name", Utf8(v.oem_name)},
          {"file_system", v.file_system},
          {"format_bytes", number(d.has_volume, uint64_t{v.total_sectors} * v.bytes_per_sector), true},
          {"bytes_per_sector", number(d.has_volume, v.bytes_per_sector), true},
          {"total_sectors", number(d.has_volume, v.total_sectors), true},
          {"sectors_per_cluster", number(d.has_volume, v.sectors_per_cluster), true},
          {"clusters", number(d.has_volume, v.clusters), true},
          {"free_bytes", number(d.has_free_space, d.free_bytes), true},
          {"file_count", std::to_string(d.file_count), true},
          {"directory_count", std::to_string(d.directory_count), true},
          {"damage", d.damage},
          {"member_sha256", d.member_sha256},
          {"sectors_sha256", d.sectors_sha256}};
}

// The SHA-256 of what read hands out; empty when it cannot all be read.
template <typename Read>
std::string Sha256(Read read) {
  Sums sums;
  return Sum(0, read, sums) ? sums.sha256 : std::string();
}

bool CatalogDisk(Drive& drive, DiskRecord& record, bool with_md5_and_sha1) {
  record.image_name = drive.ImageName();
  record.image_format = drive.ImageFormat();
  // The image file's own checksum, when the disk given is that file (not a
  // folder, nor one image of an archive holding several) and it was read
  // as a disk: a file in no form ZEB reads is not read whole for it.
  uint64_t image_bytes = 0;
  const std::string& format = record.image_format;
  if (!record.image_name.empty() && record.image_name == record.disk && !format.empty() && format != "folder")
    record.image_sha256 = ImageSha256(drive, image_bytes);
  record.member_sha256 = Sha256([&](const auto& take) { return drive.ReadMemberPieces(take); });
  // A raw image or a device of whole sectors is its sectors: read once.
  constexpr uint64_t kSectorBytes = 512;
  const bool as_stored = record.image_format == "raw" || record.image_format == "device";
  if (as_stored && !record.image_sha256.empty() && image_bytes % kSectorBytes == 0)
    record.sectors_sha256 = record.image_sha256;
  else
    record.sectors_sha256 = Sha256([&](const auto& take) { return drive.ReadSectorPieces(take); });
  record.has_volume = drive.ReadVolumeDetails(record.volume);
  DiskFreeSpace space;
  record.has_free_space = drive.FreeSpace(space);
  if (record.has_free_space)
    record.free_bytes = uint64_t{space.free_clusters} * space.sectors_per_cluster * space.bytes_per_sector;
  Walk walk{drive, record, kWithCrc32 | (with_md5_and_sha1 ? kWithMd5AndSha1 : 0), false, false, {}};
  Collect(walk, "", "", 0);
  record.damage = drive.Problem();
  if (record.damage.empty()) record.damage = walk.root_read ? walk.trouble : "the disk cannot be read";
  return walk.root_read;
}

bool IsXmlCatalog(const std::string& path) { return EndsWith(path, ".xml") || EndsWith(path, ".XML"); }
bool IsSqliteCatalog(const std::string& path) {
  return EndsWith(path, ".sqlite") || EndsWith(path, ".SQLITE");
}

std::string AttributeLetters(uint8_t attributes) {
  std::string letters;
  if (attributes & kAttrReadOnly) letters += 'R';
  if (attributes & kAttrHidden) letters += 'H';
  if (attributes & kAttrSystem) letters += 'S';
  if (attributes & kAttrArchive) letters += 'A';
  return letters;
}

std::string DisksCsvPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot in a directory name or at the start of the file name is no extension. Without a slash,
  // npos + 1 wraps to 0, so the last test also catches a leading dot: out/cat.csv gives
  // out/cat-disks.csv, but .cat gives .cat-disks.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
    return path + "-disks";
  return path.substr(0, dot) + "-disks" + path.substr(dot);
}

std::vector<std::string> CatalogFiles(const std::string& path) {
  if (EndsWith(path, ".json") || EndsWith(path, ".JSON") || IsSqliteCatalog(path) || IsXmlCatalog(path))
    return {path};
  return {path, DisksCsvPath(path)};
}

std::string CatalogFilesText(const std::string& path) {
  const std::vector<std::string> files = CatalogFiles(path);
  return files.size() == 1 ? files[0] : files[0] + " and " + files[1];
}

std::string ExistingCatalogFile(const std::string& path) {
  if (IsSqliteCatalog(path)) return {};  // a database is added to, never replaced
  for (const std::string& file : CatalogFiles(path)) {
    struct stat info {};
    if (lstat(file.c_str(), &info) == 0) return file;
  }
  return {};
}

}  // namespace zeb
