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
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/text/cp437.h"
#include "render/posix_io.h"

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

std::string UpperText(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

// A name's characters ready for 8.3: upper case, forbidden ones as "_".
std::string NameCharacters(const std::string& host_name, bool& lossy) {
  std::string text = UpperText(ToCp437(host_name, lossy));
  for (char& c : text) {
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

uint8_t Attributes(const std::string& host_name, const std::string& path, bool directory, mode_t mode) {
  const std::optional<uint8_t> stored = DosAttributes(path);
  uint8_t attributes = 0;
  if (directory) {
    // A directory the owner cannot write stays an ordinary directory: DOS
    // walks only directories whose attribute byte is exactly 10h.
    attributes = kAttrDirectory | stored.value_or(0);
  } else {
    attributes = stored.value_or(kAttrArchive);
    if (!(mode & S_IWUSR)) attributes |= kAttrReadOnly;
  }
  if (host_name[0] == '.') attributes |= kAttrHidden;
  return attributes;
}

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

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

// A host name as valid UTF-8: bytes that are not UTF-8 as U+FFFD; tabs,
// line ends and other control characters as they are, for the catalogue's
// formats quote or escape them.
std::string Utf8Name(const std::string& host_name) {
  std::string text;
  for (size_t pos = 0; pos < host_name.size();) {
    char32_t c = 0;
    if (!DecodeUtf8(host_name, pos, c)) {
      c = 0xFFFD;
      ++pos;
    }
    AppendUtf8(text, c);
  }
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
  std::unordered_set<std::string> taken;
  // Valid names first, so that no made-up name takes one of theirs.
  for (size_t i = 0; i < count; ++i) {
    if (dotted[i] || lossy[i] || !IsValid83(shown[i]) || taken.count(shown[i])) continue;
    names[i] = shown[i];
    taken.insert(names[i]);
  }
  // The next tail to try after each stem with its extension ("LONGNA.TXT"
  // for LONGNA~1.TXT to LONGNA~9.TXT, "LONGN.TXT" from LONGN~10.TXT on):
  // a tail found taken is never tried again for that stem, so that a
  // folder of many like names costs time in step with their number.
  std::unordered_map<std::string, uint32_t> next_tail;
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
    const std::string dot_ext = ext.empty() ? "" : "." + ext;
    uint32_t first = 1;  // the smallest tail of this many digits
    for (size_t digits = 1; names[i].empty() && first <= kMaxNumericTail; ++digits, first *= 10) {
      const std::string stem = base.substr(0, 8 - 1 - digits);
      uint32_t& tail = next_tail.try_emplace(stem + dot_ext, first).first->second;
      tail = std::max(tail, first);
      for (; tail < first * 10 && tail <= kMaxNumericTail; ++tail) {
        std::string candidate = stem + "~" + std::to_string(tail) + dot_ext;
        if (taken.insert(candidate).second) {
          names[i] = std::move(candidate);
          ++tail;
          break;
        }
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

void HostDirDrive::BeginScan() {
  listings_.clear();
  scanned_ = true;
}

// Every entry is looked at once: one stat (two for a symbolic link), one
// access check and one look for the extended attribute.
const HostDirDrive::Listing* HostDirDrive::Listed(const std::string& host_dir) {
  const auto kept = listings_.find(host_dir);
  Listing listing;
  if (scanned_) {
    // Its parent's listing looked at the directory already.
    if (kept != listings_.end()) return &kept->second;
  } else {
    struct stat info {};
    if (stat(host_dir.c_str(), &info) != 0) {
      if (kept != listings_.end()) listings_.erase(kept);
      return nullptr;
    }
    if (kept != listings_.end()) {
      const Listing& l = kept->second;
      if (l.settled && l.device == info.st_dev && l.inode == info.st_ino &&
          l.modified_ns == Nanoseconds(info.st_mtim) && l.changed_ns == Nanoseconds(info.st_ctim))
        return &l;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    constexpr int64_t kSettled_ns = 1000000000;
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.modified_ns = Nanoseconds(info.st_mtim);
    listing.changed_ns = Nanoseconds(info.st_ctim);
    listing.settled = std::max(listing.modified_ns, listing.changed_ns) < Nanoseconds(now) - kSettled_ns;
  }

  DIR* handle = opendir(host_dir.c_str());
  if (!handle) {
    listings_.erase(host_dir);
    return nullptr;
  }
  const int dir_fd = dirfd(handle);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(handle)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());  // char_traits compares bytes as unsigned
  // What the diskette shows: files that can be read, directories that can
  // be entered. Symbolic links to files show as the files.
  std::vector<std::string> host_names;
  std::vector<struct stat> kept_info;
  for (std::string& name : names) {
    struct stat entry {};
    if (fstatat(dir_fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(entry.st_mode) && (fstatat(dir_fd, name.c_str(), &entry, 0) != 0 || S_ISDIR(entry.st_mode)))
      continue;
    const bool directory = S_ISDIR(entry.st_mode);
    if (!directory && (!S_ISREG(entry.st_mode) || static_cast<uint64_t>(entry.st_size) > UINT32_MAX))
      continue;
    if (faccessat(dir_fd, name.c_str(), directory ? R_OK | X_OK : R_OK, AT_EACCESS) != 0) continue;
    host_names.push_back(std::move(name));
    kept_info.push_back(entry);
  }
  closedir(handle);

  const std::vector<std::string> short_names = MakeShortNames(host_names);
  for (size_t i = 0; i < host_names.size(); ++i) {
    if (short_names[i].empty()) continue;
    const struct stat& entry = kept_info[i];
    const bool directory = S_ISDIR(entry.st_mode);
    std::string path = host_dir + "/" + host_names[i];
    const uint8_t attributes = Attributes(host_names[i], path, directory, entry.st_mode);
    listing.by_name.emplace(short_names[i], listing.shown.size());
    listing.shown.push_back(
        {{short_names[i], attributes, directory ? 0 : static_cast<uint32_t>(entry.st_size)},
         std::move(path),
         host_names[i],
         directory,
         static_cast<uint64_t>(entry.st_dev),
         static_cast<uint64_t>(entry.st_ino),
         entry.st_mtime});
  }
  return &(listings_[host_dir] = std::move(listing));
}

// The entry a drive path names; null for the root or a path that names nothing.
const HostDirDrive::Shown* HostDirDrive::Find(const std::string& path) {
  const Shown* found = nullptr;
  for (const std::string& part : SplitDrivePath(path)) {
    if (found && !found->directory) return nullptr;
    const Listing* listing = Listed(found ? found->host_path : root_);
    if (!listing) return nullptr;
    const auto at = listing->by_name.find(UpperText(part));
    if (at == listing->by_name.end()) return nullptr;
    found = &listing->shown[at->second];
  }
  return found;
}

const HostDirDrive::Listing* HostDirDrive::ListingOf(const std::string& path, bool& root) {
  root = SplitDrivePath(path).empty();
  const Shown* dir = root ? nullptr : Find(path);
  if (!root && (!dir || !dir->directory)) return nullptr;
  return Listed(root ? root_ : dir->host_path);
}

bool HostDirDrive::ListDirectory(const std::string& path, std::vector<DirEntry>& entries) {
  bool root = false;
  const Listing* listing = ListingOf(path, root);
  if (!listing) return false;
  entries.clear();
  entries.reserve(listing->shown.size() + 2);
  if (root) {
    if (!label_.empty()) entries.push_back({label_, kAttrVolumeLabel, 0});
  } else {
    entries.push_back({".", kAttrDirectory, 0});
    entries.push_back({"..", kAttrDirectory, 0});
  }
  for (const Shown& e : listing->shown) entries.push_back(e.entry);
  return true;
}

bool HostDirDrive::ListDirectoryDetails(const std::string& path, std::vector<EntryDetails>& entries) {
  bool root = false;
  const Listing* listing = ListingOf(path, root);
  if (!listing) return false;
  entries.clear();
  if (root) {
    if (!label_.empty()) entries.push_back({{label_, kAttrVolumeLabel, 0}, 0, 0, {}});
  } else {
    entries.push_back({{".", kAttrDirectory, 0}, 0, 0, {}});
    entries.push_back({{"..", kAttrDirectory, 0}, 0, 0, {}});
  }
  for (const Shown& e : listing->shown) {
    EntryDetails& added = entries.emplace_back(EntryDetails{e.entry, 0, 0, {}});
    DosDateTime(e.modified, added.date, added.time);
    if (e.host_name != added.entry.name) added.long_name = Utf8Name(e.host_name);
  }
  return true;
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

bool HostDirDrive::ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take,
                                  size_t max_bytes) {
  const Shown* file = Find(path);
  if (!file || file->directory) return false;
  const std::string& host_path = file->host_path;
  // Non-blocking, and checked again once open: the entry may have been
  // replaced by a pipe or a device since it was listed.
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ReadPieces(fd, max_bytes, take);
  close(fd);
  return ok;
}

// What the files (each in whole clusters) and the directories (a cluster
// each) of the tree would leave free on the diskette. The count stops once
// the diskette is full, so a large tree costs no more than a full disk.
bool HostDirDrive::FreeSpace(DiskFreeSpace& space) {
  uint64_t used = 0;
  struct stat info {};
  const Listing* root = stat(root_.c_str(), &info) == 0 ? Listed(root_) : nullptr;
  if (!root) return false;
  std::vector<const Listing*> pending{root};
  std::set<std::pair<uint64_t, uint64_t>> seen{{info.st_dev, info.st_ino}};
  while (!pending.empty() && used < kHostDirClusters) {
    const Listing* dir = pending.back();
    pending.pop_back();
    for (const Shown& e : dir->shown) {
      if (!e.directory) {
        used += (uint64_t{e.entry.size} + kHostDirClusterBytes - 1) / kHostDirClusterBytes;
        continue;
      }
      ++used;
      // A directory met twice (a bind mount inside the tree) is counted once.
      if (!seen.insert({e.device, e.inode}).second) continue;
      if (const Listing* sub = Listed(e.host_path)) pending.push_back(sub);
    }
  }
  space.sectors_per_cluster = 1;
  space.bytes_per_sector = kHostDirClusterBytes;
  space.total_clusters = kHostDirClusters;
  space.free_clusters = static_cast<uint16_t>(used >= kHostDirClusters ? 0 : kHostDirClusters - used);
  return true;
}

}  // namespace zeb
