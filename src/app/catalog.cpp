#include "app/catalog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The SHA-256 of an image file or a device as it is stored, read a piece at
// a time; empty when it cannot be read to its end.
std::string FileSha256(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode));
  Checksums sums(false);
  ok = ok && sums.Ready();
  char buffer[65536];
  while (ok) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    sums.Take(std::string_view(buffer, static_cast<size_t>(got)));
  }
  close(fd);
  std::string sha256;
  uint32_t crc = 0;
  if (ok) sums.End(sha256, crc);
  return sha256;
}

struct Walk {
  Drive& drive;
  DiskRecord& record;
  bool label_found = false;
  bool root_read = false;
  std::string trouble;  ///< the first directory or file that could not be read
};

void Collect(Walk& walk, const std::string& path, int depth) {
  std::vector<EntryDetails> entries;
  if (depth > kMaxDepth || !walk.drive.ListDirectoryDetails(path, entries)) {
    if (walk.trouble.empty()) walk.trouble = "\\" + path + ": cannot read the directory";
    return;
  }
  if (depth == 0) walk.root_read = true;
  std::vector<std::string> subdirectories;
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
    if (attributes & kAttrDirectory) {
      if (e.entry.name != "." && e.entry.name != "..") subdirectories.push_back(e.entry.name);
      continue;
    }
    CatalogFile file;
    file.directory = "\\" + path;
    file.name = e.entry.name;
    file.long_name = std::move(e.long_name);
    file.size = e.entry.size;
    file.attributes = attributes;
    file.date = e.date;
    file.time = e.time;
    const std::string file_path = path.empty() ? e.entry.name : path + "\\" + e.entry.name;
    Checksums sums;
    if (!sums.Ready()) {
      if (walk.trouble.empty()) walk.trouble = "\\" + file_path + ": no checksums: " + Checksums::Error();
    } else if (walk.drive.ReadFilePieces(file_path, [&](std::string_view piece) { sums.Take(piece); })) {
      file.read = true;
      sums.End(file.sha256, file.crc32);
    } else if (walk.trouble.empty()) {
      walk.trouble = "\\" + file_path + ": cannot read the file";
    }
    walk.record.files.push_back(std::move(file));
  }
  walk.record.directory_count += static_cast<int>(subdirectories.size());
  for (const std::string& name : subdirectories)
    Collect(walk, path.empty() ? name : path + "\\" + name, depth + 1);
}

std::string Utf8(const std::string& cp437) {
  std::string out;
  for (const char c : cp437) AppendCp437AsUtf8(out, static_cast<uint8_t>(c));
  return out;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A JSON string of UTF-8 text; a byte that is no part of well-formed UTF-8
// (a host file name in another encoding) becomes U+FFFD, so that the
// catalogue stays valid whatever the disk's path holds.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      size_t end = i;
      char32_t code = 0;
      if (DecodeUtf8(text, end, code)) {
        out.append(text, i, end - i);
        i = end;
      } else {
        AppendUtf8(out, U'\uFFFD');
        ++i;
      }
      continue;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += static_cast<char>(byte);
    }
    ++i;
  }
  return out + "\"";
}

// One column of the catalogue: its name, and its value as text (CSV) and
// as a JSON value; an empty text is null in JSON.
struct Column {
  const char* name;
  std::string text;
  bool number = false;
};

std::string Date(uint16_t date) {
  if (date == 0) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", 1980 + (date >> 9), (date >> 5) & 15, date & 31);
  return text;
}

std::string Time(uint16_t date, uint16_t time) {
  if (date == 0) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return text;
}

std::string Crc32Hex(uint32_t crc) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  return text;
}

std::vector<Column> FileColumns(const DiskRecord& disk, const CatalogFile& file) {
  return {{"disk", disk.disk},
          {"volume_label", Utf8(disk.volume_label)},
          {"directory", Utf8(file.directory)},
          {"name", Utf8(file.name)},
          {"size", std::to_string(file.size), true},
          {"attributes", AttributeLetters(file.attributes)},
          {"date", Date(file.date)},
          {"time", Time(file.date, file.time)},
          {"long_name", file.long_name},
          {"sha256", file.read ? file.sha256 : ""},
          {"crc32", file.read ? Crc32Hex(file.crc32) : ""}};
}

std::vector<Column> DiskColumns(const DiskRecord& d) {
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
          {"damage", d.damage}};
}

std::string CsvText(const std::vector<std::vector<Column>>& rows, const std::vector<Column>& heading) {
  std::string out;
  for (size_t i = 0; i < heading.size(); ++i) out += std::string(i ? "," : "") + heading[i].name;
  out += "\n";
  for (const std::vector<Column>& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + CsvField(row[i].text);
    out += "\n";
  }
  return out;
}

std::string JsonObject(const std::vector<Column>& columns) {
  std::string out = "{";
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    out += std::string(i ? ", " : "") + "\"" + c.name + "\": ";
    out += c.text.empty() ? "null" : c.number ? c.text : JsonString(c.text);
  }
  return out;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Writes text to a temporary file beside path; its name, or empty. The file
// is made anew: whatever stood at its name (left by a run that was stopped,
// or a link) is removed first, never written through.
std::string WriteTemporary(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp-" + std::to_string(getpid());
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return {};
  bool written = true;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  if (::close(fd) == 0 && written) return temporary;
  ::unlink(temporary.c_str());
  return {};
}

}  // namespace

bool CatalogDisk(Drive& drive, DiskRecord& record) {
  record.image_name = drive.ImageName();
  record.image_format = drive.ImageFormat();
  // The image file's own checksum, when the disk given is that file (not a
  // folder, nor one image of an archive holding several).
  if (!record.image_name.empty() && record.image_name == record.disk && record.image_format != "folder")
    record.image_sha256 = FileSha256(record.image_name);
  record.has_volume = drive.ReadVolumeDetails(record.volume);
  DiskFreeSpace space;
  record.has_free_space = drive.FreeSpace(space);
  if (record.has_free_space)
    record.free_bytes = uint64_t{space.free_clusters} * space.sectors_per_cluster * space.bytes_per_sector;
  Walk walk{drive, record, false, false, {}};
  Collect(walk, "", 0);
  record.file_count = static_cast<int>(record.files.size());
  record.damage = drive.Problem();
  if (record.damage.empty()) record.damage = walk.root_read ? walk.trouble : "the disk cannot be read";
  return walk.root_read;
}

std::string AttributeLetters(uint8_t attributes) {
  std::string letters;
  if (attributes & kAttrReadOnly) letters += 'R';
  if (attributes & kAttrHidden) letters += 'H';
  if (attributes & kAttrSystem) letters += 'S';
  if (attributes & kAttrArchive) letters += 'A';
  return letters;
}

std::string CatalogFilesCsv(const std::vector<DiskRecord>& disks) {
  std::vector<std::vector<Column>> rows;
  for (const DiskRecord& disk : disks)
    for (const CatalogFile& file : disk.files) rows.push_back(FileColumns(disk, file));
  return CsvText(rows, FileColumns({}, {}));
}

std::string CatalogDisksCsv(const std::vector<DiskRecord>& disks) {
  std::vector<std::vector<Column>> rows;
  for (const DiskRecord& disk : disks) rows.push_back(DiskColumns(disk));
  return CsvText(rows, DiskColumns({}));
}

std::string CatalogJson(const std::vector<DiskRecord>& disks) {
  std::string out = "{\"disks\": [";
  for (size_t i = 0; i < disks.size(); ++i) {
    out += std::string(i ? "," : "") + "\n  " + JsonObject(DiskColumns(disks[i])) + ", \"files\": [";
    const std::vector<CatalogFile>& files = disks[i].files;
    for (size_t k = 0; k < files.size(); ++k) {
      std::vector<Column> columns = FileColumns(disks[i], files[k]);
      columns.erase(columns.begin(), columns.begin() + 2);  // the disk's own
      out += std::string(k ? "," : "") + "\n    " + JsonObject(columns) + "}";
    }
    out += files.empty() ? "]}" : "\n  ]}";
  }
  return out + (disks.empty() ? "]}\n" : "\n]}\n");
}

std::string DisksCsvPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
    return path + "-disks";
  return path.substr(0, dot) + "-disks" + path.substr(dot);
}

std::vector<std::string> CatalogFiles(const std::string& path) {
  if (EndsWith(path, ".json") || EndsWith(path, ".JSON")) return {path};
  return {path, DisksCsvPath(path)};
}

std::string CatalogFilesText(const std::string& path) {
  const std::vector<std::string> files = CatalogFiles(path);
  return files.size() == 1 ? files[0] : files[0] + " and " + files[1];
}

std::string ExistingCatalogFile(const std::string& path) {
  for (const std::string& file : CatalogFiles(path)) {
    struct stat info {};
    if (lstat(file.c_str(), &info) == 0) return file;
  }
  return {};
}

bool WriteCatalog(const std::string& path, const std::vector<DiskRecord>& disks, std::string& error) {
  const std::vector<std::string> files = CatalogFiles(path);
  std::vector<std::pair<std::string, std::string>> outputs;  // path, text
  if (files.size() == 1) {
    outputs = {{path, CatalogJson(disks)}};
  } else {
    outputs = {{files[0], CatalogFilesCsv(disks)}, {files[1], CatalogDisksCsv(disks)}};
  }
  std::vector<std::string> written;
  for (const auto& [target, text] : outputs) {
    written.push_back(WriteTemporary(target, text));
    if (written.back().empty()) {
      for (const std::string& temporary : written) std::remove(temporary.c_str());
      error = "cannot write the catalogue " + target;
      return false;
    }
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (std::rename(written[i].c_str(), outputs[i].first.c_str()) != 0) {
      for (size_t k = i; k < outputs.size(); ++k) std::remove(written[k].c_str());
      error = "cannot write the catalogue " + outputs[i].first;
      return false;
    }
  }
  return true;
}

}  // namespace zeb
