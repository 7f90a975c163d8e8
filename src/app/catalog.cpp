#include "app/catalog.h"

#include <unistd.h>

#include <cstdio>

#include "platform/text/cp437.h"

namespace zeb {

namespace {

// Deeper than any diskette's tree can be; a damaged disk whose directories
// lead back to themselves stops here.
constexpr int kMaxDepth = 32;

bool Collect(Drive& drive, const std::string& path, int depth, const std::string& disk,
             const std::string& label, std::vector<CatalogRow>& rows) {
  std::vector<DirEntry> entries;
  if (depth > kMaxDepth || !drive.ListDirectory(path, entries)) return false;
  bool complete = true;
  std::vector<std::string> subdirectories;
  for (const DirEntry& entry : entries) {
    if (entry.attributes == kAttrLongName || (entry.attributes & kAttrVolumeLabel)) continue;
    if (entry.attributes & kAttrDirectory) {
      if (entry.name != "." && entry.name != "..") subdirectories.push_back(entry.name);
      continue;
    }
    rows.push_back({disk, label, "\\" + path, entry.name, entry.size, entry.attributes});
  }
  for (const std::string& name : subdirectories) {
    complete &= Collect(drive, path.empty() ? name : path + "\\" + name, depth + 1, disk, label, rows);
  }
  return complete;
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

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string CsvText(const std::vector<CatalogRow>& rows) {
  std::string out = "disk,volume_label,directory,name,size,attributes\n";
  for (const CatalogRow& row : rows) {
    out += CsvField(row.disk) + "," + CsvField(Utf8(row.volume_label)) + "," + CsvField(Utf8(row.directory)) +
           "," + CsvField(Utf8(row.name)) + "," + std::to_string(row.size) + "," +
           AttributeLetters(row.attributes) + "\n";
  }
  return out;
}

std::string JsonText(const std::vector<CatalogRow>& rows) {
  std::string out = "[\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const CatalogRow& row = rows[i];
    out += "  {\"disk\": " + JsonString(row.disk) + ", \"volume_label\": " + JsonString(Utf8(row.volume_label)) +
           ", \"directory\": " + JsonString(Utf8(row.directory)) + ", \"name\": " + JsonString(Utf8(row.name)) +
           ", \"size\": " + std::to_string(row.size) + ", \"attributes\": \"" + AttributeLetters(row.attributes) +
           "\"}" + (i + 1 < rows.size() ? ",\n" : "\n");
  }
  return out + "]\n";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool CollectCatalogRows(Drive& drive, const std::string& disk, const std::string& volume_label,
                        std::vector<CatalogRow>& rows) {
  return Collect(drive, "", 0, disk, volume_label, rows);
}

std::string AttributeLetters(uint8_t attributes) {
  std::string letters;
  if (attributes & kAttrReadOnly) letters += 'R';
  if (attributes & kAttrHidden) letters += 'H';
  if (attributes & kAttrSystem) letters += 'S';
  if (attributes & kAttrArchive) letters += 'A';
  return letters;
}

bool WriteCatalog(const std::string& path, const std::vector<CatalogRow>& rows, std::string& error) {
  const bool json = EndsWith(path, ".json") || EndsWith(path, ".JSON");
  const std::string text = json ? JsonText(rows) : CsvText(rows);
  const std::string temporary = path + ".tmp-" + std::to_string(getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    error = "cannot write the catalogue " + path;
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    error = "cannot write the catalogue " + path;
    return false;
  }
  return true;
}

}  // namespace zeb
