#include "platform/drives/host_dir_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/text/cp437.h"

namespace zeb {

namespace {

constexpr const char* kForbiddenInNames = "\"*/:<>?\\|[];,+=";
constexpr const char* kForbiddenInLabels = "\"*+,./:;<=>?[\\]|";
constexpr uint32_t kMaxNumericTail = 999999;

// A host text as code page 437 bytes; lossy tells whether anything had to
// be replaced.
std::string ToCp437(const std::string& text, bool& lossy) { return Utf8ToCp437(text, '_', &lossy); }

// Upper case as DOS makes it, with the code page's own case table.
char Upper(char c) { return static_cast<char>(Cp437Upper(static_cast<uint8_t>(c))); }

// A name's characters ready for 8.3: upper case, forbidden ones as "_".
std::string NameCharacters(const std::string& host_name, bool& lossy) {
  std::string text = ToCp437(host_name, lossy);
  for (char& c : text) {
    c = Upper(c);
    if (c != '\0' && std::strchr(kForbiddenInNames, c)) {
      c = '_';
      lossy = true;
    }
  }
  return text;
}

bool IsValid83(const std::string& text) {
  if (text.find(' ') != std::string::npos) return false;
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return !text.empty() && text.size() <= 8;
  const size_t ext = text.size() - dot - 1;
  return dot >= 1 && dot <= 8 && ext >= 1 && ext <= 3 && text.find('.', dot + 1) == std::string::npos;
}

std::string WithoutSpacesAndDots(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '.') out += c;
  return out;
}

struct HostItem {
  std::string host_name;
  bool directory = false;
  uint64_t size = 0;
  mode_t mode = 0;
  time_t modified = 0;
};

// The entries of a host directory that the diskette shows, in byte order
// of their names. Symbolic links to files show as the files.
bool ReadHostDirectory(const std::string& dir, std::vector<HostItem>& items) {
  items.clear();
  DIR* handle = opendir(dir.c_str());
  if (!handle) return false;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(handle)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(handle);
  std::sort(names.begin(), names.end());  // char_traits compares bytes as unsigned
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode) && (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))) continue;
    HostItem item{name, S_ISDIR(info.st_mode), static_cast<uint64_t>(info.st_size), info.st_mode,
                  info.st_mtime};
    if (item.directory) {
      if (faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) != 0) continue;
      item.size = 0;
    } else if (!S_ISREG(info.st_mode) || item.size > UINT32_MAX ||
               faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) {
      continue;
    }
    items.push_back(std::move(item));
  }
  return true;
}

// The attributes a user.DOSATTRIB extended attribute gives, if it is there.
std::optional<uint8_t> DosAttributes(const std::string& path) {
  char text[64] = {};
  const ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text - 1);
  if (length < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text + 2, &end, 16);
  if (end == text + 2) return std::nullopt;
  return static_cast<uint8_t>(value & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive));
}

uint8_t Attributes(const std::string& path, const HostItem& item) {
  const std::optional<uint8_t> stored = DosAttributes(path);
  uint8_t attributes = 0;
  if (item.directory) {
    // A directory the owner cannot write stays an ordinary directory: DOS
    // walks only directories whose attribute byte is exactly 10h.
    attributes = kAttrDirectory | stored.value_or(0);
  } else {
    attributes = stored.value_or(kAttrArchive);
    if (!(item.mode & S_IWUSR)) attributes |= kAttrReadOnly;
  }
  if (item.host_name[0] == '.') attributes |= kAttrHidden;
  return attributes;
}

struct ShownEntry {
  DirEntry entry;
  std::string host_path;
  bool directory = false;
  std::string host_name;
  time_t modified = 0;
};

// A host time as a DOS date and time (local time, two-second steps),
// held within the years DOS can store.
void DosDateTime(time_t when, uint16_t& date, uint16_t& time) {
  std::tm local{};
  if (!localtime_r(&when, &local) || local.tm_year < 80) {
    date = (1 << 5) | 1;  // 1980-01-01 00:00:00
    time = 0;
    return;
  }
  if (local.tm_year > 207) {
    date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  time =
      static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (std::min(local.tm_sec, 59) / 2));
}

// A host name as valid UTF-8: bytes that are not UTF-8 as U+FFFD, control
// characters as "_".
std::string Utf8Name(const std::string& host_name) {
  std::string text;
  for (size_t pos = 0; pos < host_name.size();) {
    char32_t c = 0;
    if (!DecodeUtf8(host_name, pos, c)) {
      c = 0xFFFD;
      ++pos;
    }
    AppendUtf8(text, c < 32 || c == 127 ? U'_' : c);
  }
  return text;
}

bool ShownEntries(const std::string& dir, std::vector<ShownEntry>& shown) {
  std::vector<HostItem> items;
  if (!ReadHostDirectory(dir, items)) return false;
  std::vector<std::string> host_names;
  for (const HostItem& item : items) host_names.push_back(item.host_name);
  const std::vector<std::string> short_names = MakeShortNames(host_names);
  shown.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    if (short_names[i].empty()) continue;
    const std::string path = dir + "/" + items[i].host_name;
    shown.push_back({{short_names[i], Attributes(path, items[i]), static_cast<uint32_t>(items[i].size)},
                     path,
                     items[i].directory,
                     items[i].host_name,
                     items[i].modified});
  }
  return true;
}

std::string UpperText(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

}  // namespace

std::vector<std::string> MakeShortNames(const std::vector<std::string>& host_names) {
  const size_t count = host_names.size();
  std::vector<std::string> names(count), shown(count);
  std::vector<bool> lossy(count), dotted(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string& host = host_names[i];
    const size_t dots = std::min(host.find_first_not_of('.'), host.size());
    dotted[i] = dots > 0;
    bool replaced = false;
    shown[i] = NameCharacters(host.substr(dots), replaced);
    lossy[i] = replaced;
  }
  std::set<std::string> taken;
  // Valid names first, so that no made-up name takes one of theirs.
  for (size_t i = 0; i < count; ++i) {
    if (dotted[i] || lossy[i] || !IsValid83(shown[i]) || taken.count(shown[i])) continue;
    names[i] = shown[i];
    taken.insert(names[i]);
  }
  std::map<std::string, uint32_t> next_tail;  // by basis: the tails before are taken
  for (size_t i = 0; i < count; ++i) {
    if (!names[i].empty()) continue;
    if (dotted[i] && !lossy[i] && IsValid83(shown[i]) && !taken.count(shown[i])) {
      names[i] = shown[i];
      taken.insert(names[i]);
      continue;
    }
    const size_t last_dot = shown[i].rfind('.');
    std::string base = WithoutSpacesAndDots(shown[i].substr(0, last_dot));
    std::string ext =
        last_dot == std::string::npos ? "" : WithoutSpacesAndDots(shown[i].substr(last_dot + 1));
    if (base.empty()) base.assign(1, '_');
    ext = ext.substr(0, 3);
    uint32_t& tail = next_tail[base + "." + ext];
    while (names[i].empty() && tail < kMaxNumericTail) {
      std::string suffix = std::to_string(++tail);
      suffix.insert(suffix.begin(), '~');
      std::string candidate = base.substr(0, 8 - suffix.size()) + suffix;
      if (!ext.empty()) candidate += '.' + ext;
      if (!taken.count(candidate)) {
        names[i] = candidate;
        taken.insert(candidate);
      }
    }
  }
  return names;
}

std::string VolumeLabelFromText(const std::string& text, bool made_valid) {
  bool lossy = false;
  std::string label = ToCp437(text, lossy);
  if (made_valid) {
    for (char& c : label) {
      c = Upper(c);
      if (c != '\0' && std::strchr(kForbiddenInLabels, c)) c = '_';
    }
  }
  label = label.substr(0, 11);
  label.erase(label.find_last_not_of(' ') + 1);
  return label;
}

HostDirDrive::HostDirDrive(std::string root, const std::string* label) : root_(std::move(root)) {
  if (label) {
    label_ = VolumeLabelFromText(*label, false);
    return;
  }
  std::string name = root_;
  if (char* real = realpath(root_.c_str(), nullptr)) {
    name = real;
    std::free(real);
  }
  name.erase(name.find_last_not_of('/') + 1);
  label_ = VolumeLabelFromText(name.substr(name.rfind('/') + 1), true);
}

const HostDirDrive::NameIndex* HostDirDrive::Names(const std::string& host_dir) {
  struct stat info {};
  if (stat(host_dir.c_str(), &info) != 0) return nullptr;
  const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  NameIndex& index = names_[host_dir];
  if (index.settled && index.device == info.st_dev && index.inode == info.st_ino &&
      index.modified_ns == ns(info.st_mtim) && index.changed_ns == ns(info.st_ctim))
    return &index;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  constexpr int64_t kSettled_ns = 1000000000;
  std::vector<HostItem> items;
  if (!ReadHostDirectory(host_dir, items)) {
    names_.erase(host_dir);
    return nullptr;
  }
  std::vector<std::string> host_names;
  for (const HostItem& item : items) host_names.push_back(item.host_name);
  const std::vector<std::string> short_names = MakeShortNames(host_names);
  index = {static_cast<uint64_t>(info.st_dev),
           static_cast<uint64_t>(info.st_ino),
           ns(info.st_mtim),
           ns(info.st_ctim),
           std::max(ns(info.st_mtim), ns(info.st_ctim)) < ns(now) - kSettled_ns,
           {}};
  for (size_t i = 0; i < items.size(); ++i) {
    if (!short_names[i].empty())
      index.by_name[short_names[i]] = {host_dir + "/" + items[i].host_name, items[i].directory};
  }
  return &index;
}

bool HostDirDrive::FindHostDirectory(const std::string& path, std::string& host_dir) {
  host_dir = root_;
  for (const std::string& part : SplitDrivePath(path)) {
    const NameIndex* names = Names(host_dir);
    if (!names) return false;
    const auto found = names->by_name.find(UpperText(part));
    if (found == names->by_name.end() || !found->second.second) return false;
    host_dir = found->second.first;
  }
  return true;
}

bool HostDirDrive::FindHostFile(const std::string& path, std::string& host_path) {
  const size_t cut = path.rfind('\\');
  std::string host_dir;
  if (!FindHostDirectory(cut == std::string::npos ? "" : path.substr(0, cut), host_dir)) return false;
  const NameIndex* names = Names(host_dir);
  if (!names) return false;
  const auto found = names->by_name.find(UpperText(cut == std::string::npos ? path : path.substr(cut + 1)));
  if (found == names->by_name.end() || found->second.second) return false;
  host_path = found->second.first;
  return true;
}

bool HostDirDrive::ListShown(const std::string& path, std::vector<EntryDetails>& entries, bool details) {
  std::string host_dir;
  std::vector<ShownEntry> shown;
  if (!FindHostDirectory(path, host_dir) || !ShownEntries(host_dir, shown)) return false;
  entries.clear();
  if (SplitDrivePath(path).empty()) {
    if (!label_.empty()) entries.push_back({{label_, kAttrVolumeLabel, 0}, 0, 0, {}});
  } else {
    entries.push_back({{".", kAttrDirectory, 0}, 0, 0, {}});
    entries.push_back({{"..", kAttrDirectory, 0}, 0, 0, {}});
  }
  for (ShownEntry& e : shown) {
    EntryDetails& added = entries.emplace_back(EntryDetails{std::move(e.entry), 0, 0, {}});
    if (!details) continue;
    DosDateTime(e.modified, added.date, added.time);
    if (e.host_name != added.entry.name) added.long_name = Utf8Name(e.host_name);
  }
  return true;
}

bool HostDirDrive::ListDirectory(const std::string& path, std::vector<DirEntry>& entries) {
  std::vector<EntryDetails> shown;
  if (!ListShown(path, shown, false)) return false;
  entries.clear();
  for (EntryDetails& e : shown) entries.push_back(std::move(e.entry));
  return true;
}

bool HostDirDrive::ListDirectoryDetails(const std::string& path, std::vector<EntryDetails>& entries) {
  return ListShown(path, entries, true);
}

bool HostDirDrive::ReadVolumeDetails(VolumeDetails& details) {
  details = {};
  details.file_system = "FAT12";
  details.bytes_per_sector = kHostDirClusterBytes;
  details.sectors_per_cluster = 1;
  details.total_sectors = 2880;
  details.clusters = kHostDirClusters;
  return true;
}

bool HostDirDrive::ReadFile(const std::string& path, std::string& contents) {
  std::string data;
  if (!ReadFilePieces(path, [&](std::string_view piece) { data.append(piece); })) return false;
  contents = std::move(data);
  return true;
}

bool HostDirDrive::ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take,
                                  size_t max_bytes) {
  std::string host_path;
  if (!FindHostFile(path, host_path)) return false;
  // Non-blocking, and checked again once open: the entry may have been
  // replaced by a pipe or a device since it was listed.
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[65536];
  for (size_t left = max_bytes; ok && left > 0;) {
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, left));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    take(std::string_view(buffer, static_cast<size_t>(got)));
    left -= static_cast<size_t>(got);
  }
  close(fd);
  return ok;
}

// What the files (each in whole clusters) and the directories (a cluster
// each) of the tree would leave free on the diskette. The count stops once
// the diskette is full, so a large tree costs no more than a full disk.
bool HostDirDrive::FreeSpace(DiskFreeSpace& space) {
  uint64_t used = 0;
  std::vector<std::string> pending{root_};
  std::set<std::pair<dev_t, ino_t>> seen;
  struct stat info {};
  if (stat(root_.c_str(), &info) != 0) return false;
  seen.insert({info.st_dev, info.st_ino});
  while (!pending.empty() && used < kHostDirClusters) {
    const std::string dir = pending.back();
    pending.pop_back();
    std::vector<ShownEntry> shown;
    if (!ShownEntries(dir, shown)) continue;
    for (const ShownEntry& e : shown) {
      if (!e.directory) {
        used += (uint64_t{e.entry.size} + kHostDirClusterBytes - 1) / kHostDirClusterBytes;
        continue;
      }
      ++used;
      // A directory met twice (a bind mount inside the tree) is counted once.
      if (stat(e.host_path.c_str(), &info) == 0 && seen.insert({info.st_dev, info.st_ino}).second)
        pending.push_back(e.host_path);
    }
  }
  space.sectors_per_cluster = 1;
  space.bytes_per_sector = kHostDirClusterBytes;
  space.total_clusters = kHostDirClusters;
  space.free_clusters = static_cast<uint16_t>(used >= kHostDirClusters ? 0 : kHostDirClusters - used);
  return true;
}

}  // namespace zeb
