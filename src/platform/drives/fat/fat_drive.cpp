#include "platform/drives/fat/fat_drive.h"

#include <algorithm>

#include "platform/text/cp437.h"

namespace zeb {

namespace {

// Boot sector (BIOS parameter block) offsets.
//   11 bytes per sector (16 bits)    13 sectors per cluster
//   14 reserved sectors (16 bits)    16 number of FATs
//   17 root directory entries (16)   19 total sectors (16 bits; 0: see 32)
//   21 media descriptor              22 sectors per FAT (16 bits)
//   32 total sectors (32 bits)
constexpr uint32_t kEntryBytes = 32;
constexpr uint32_t kMaxFat12Clusters = 4084;
constexpr uint32_t kMaxFat16Clusters = 65524;
// DOS keeps no more than 65536 entries in one directory; a longer chain is
// damage, and the bound keeps a crafted directory from filling memory.
constexpr uint32_t kMaxDirectoryBytes = 65536 * kEntryBytes;

// Directory entry offsets: 0 name (8 + 3), 11 attributes, 22 time and
// 24 date (16 bits each), 26 start cluster (16 bits), 28 size (32 bits).
// First name byte 0: end of the directory; E5h: deleted; 05h: stands for a
// name beginning with E5h.
constexpr uint8_t kEndOfDirectory = 0x00;
constexpr uint8_t kDeleted = 0xE5;
constexpr uint8_t kStandsForE5 = 0x05;

uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

bool IsLabel(uint8_t attributes) { return (attributes & kAttrVolumeLabel) != 0; }
bool IsDotName(const std::string& name) { return name == "." || name == ".."; }

// Bytes read from a diskette reach the program only as printable text:
// control bytes could act as printer or terminal commands.
char Printable(uint8_t byte) { return byte < 32 || byte == 127 ? '_' : static_cast<char>(byte); }

std::string TrimmedField(const uint8_t* bytes, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += Printable(bytes[i]);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// "NAME.EXT" from the 11 bytes of an entry; a label as its 11 characters.
// A backslash or a slash, which no DOS name holds, would make a name a path
// that leads elsewhere (a name "\" leads back to its own directory).
std::string EntryName(const uint8_t* raw, uint8_t attributes) {
  uint8_t name[11];
  std::copy(raw, raw + 11, name);
  if (name[0] == kStandsForE5) name[0] = kDeleted;
  if (IsLabel(attributes)) return TrimmedField(name, 11);
  for (uint8_t& byte : name)
    if (byte == '\\' || byte == '/') byte = '_';
  const std::string base = TrimmedField(name, 8);
  const std::string ext = TrimmedField(name + 8, 3);
  return ext.empty() ? base : base + "." + ext;
}

// A long name comes in entries before its short entry, the last piece
// first: byte 0 the piece's number (40h marks the last), byte 13 the
// checksum of the short name, 13 UTF-16 units at these offsets.
constexpr int kLongNameUnitOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
constexpr int kMaxLongNamePieces = 20;  // 255 characters

struct LongNameChain {
  std::u16string units;
  int next = 0;  ///< the piece number the next entry must carry
  uint8_t checksum = 0;
  bool complete = false;
};

void TakeLongNamePiece(const uint8_t* raw, LongNameChain& chain) {
  const int piece = raw[0] & 0x1F;
  if (raw[0] & 0x40) {
    chain = {};
    if (piece < 1 || piece > kMaxLongNamePieces) return;
    chain.units.assign(size_t{13} * piece, 0xFFFF);
    chain.checksum = raw[13];
  } else if (chain.complete || piece < 1 || piece != chain.next || raw[13] != chain.checksum) {
    chain = {};
    return;
  }
  for (int i = 0; i < 13; ++i)
    chain.units[size_t{13} * (piece - 1) + i] = static_cast<char16_t>(Get16(raw + kLongNameUnitOffsets[i]));
  chain.next = piece - 1;
  chain.complete = piece == 1;
}

uint8_t ShortNameChecksum(const uint8_t* raw) {
  uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + raw[i]);
  return sum;
}

// The chain's text as UTF-8, up to its end mark: an unpaired surrogate as
// U+FFFD, control characters as "_", as for short names.
std::string LongNameText(const std::u16string& units) {
  std::string text;
  for (size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    } else if (c < 32 || c == 127) {
      c = '_';
    }
    AppendUtf8(text, c);
  }
  return text;
}

bool IsPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The bytes of the FAT that the clusters use: entries 0 .. cluster_count + 1.
size_t FatBytes(const FatGeometry& g) {
  const size_t entries = size_t{g.cluster_count} + 2;
  return g.fat12 ? (3 * entries + 1) / 2 : 2 * entries;
}

uint32_t FatEntry(const std::vector<uint8_t>& fat, bool fat12, uint32_t n) {
  if (!fat12) return Get16(&fat[size_t{n} * 2]);
  // 12-bit entries, packed: entry n starts at byte n + n/2; odd entries
  // hold the high 12 bits of their two bytes.
  const uint32_t pair = Get16(&fat[n + n / 2]);
  return n & 1 ? pair >> 4 : pair & 0xFFF;
}

}  // namespace

bool ParseBootSector(const uint8_t* b, FatGeometry& g, std::string& problem) {
  g = {};
  g.bytes_per_sector = Get16(b + 11);
  g.sectors_per_cluster = b[13];
  g.reserved_sectors = Get16(b + 14);
  g.fat_count = b[16];
  g.root_entries = Get16(b + 17);
  g.total_sectors = Get16(b + 19) != 0 ? Get16(b + 19) : Get32(b + 32);
  g.media = b[21];
  g.sectors_per_fat = Get16(b + 22);
  const auto fail = [&](const std::string& what, uint32_t value) {
    problem = "not a FAT12 or FAT16 disk (" + what + " " + std::to_string(value) + ")";
    return false;
  };
  const uint32_t bps = g.bytes_per_sector;
  if (bps != 512 && bps != 1024 && bps != 2048 && bps != 4096) return fail("bytes per sector", bps);
  if (!IsPowerOfTwo(g.sectors_per_cluster)) return fail("sectors per cluster", g.sectors_per_cluster);
  if (g.reserved_sectors < 1) return fail("reserved sectors", g.reserved_sectors);
  if (g.fat_count < 1) return fail("FAT count", g.fat_count);
  if (g.root_entries < 1) return fail("root directory entries", g.root_entries);
  if (g.sectors_per_fat < 1) return fail("sectors per FAT", g.sectors_per_fat);
  if (g.media != 0xF0 && g.media < 0xF8) return fail("media descriptor", g.media);
  g.root_start = g.reserved_sectors + g.fat_count * g.sectors_per_fat;
  g.root_sectors = (g.root_entries * kEntryBytes + bps - 1) / bps;
  g.data_start = g.root_start + g.root_sectors;
  if (g.total_sectors <= g.data_start) return fail("total sectors", g.total_sectors);
  g.cluster_count = (g.total_sectors - g.data_start) / g.sectors_per_cluster;
  if (g.cluster_count < 1) return fail("total sectors", g.total_sectors);
  if (g.cluster_count > kMaxFat16Clusters) return fail("clusters", g.cluster_count);
  g.fat12 = g.cluster_count <= kMaxFat12Clusters;
  if (FatBytes(g) > size_t{g.sectors_per_fat} * bps) return fail("sectors per FAT", g.sectors_per_fat);
  return true;
}

void FatDrive::Note(const std::string& problem) {
  if (problem_.empty()) problem_ = problem;
}

bool FatDrive::ReadBytes(uint64_t offset, size_t length, std::vector<uint8_t>& out) {
  // Offsets are whole file-system sectors, themselves whole device sectors.
  const uint64_t first = offset / kDeviceSectorBytes;
  const uint64_t count = (length + kDeviceSectorBytes - 1) / kDeviceSectorBytes;
  out.assign(count * kDeviceSectorBytes, 0);
  if (count == 0) return true;
  if (count > UINT32_MAX || !device_->ReadSectors(first, static_cast<uint32_t>(count), out.data()))
    return false;
  out.resize(length);
  return true;
}

bool FatDrive::ReadCluster(const Volume& v, uint32_t cluster, std::vector<uint8_t>& out) {
  const FatGeometry& g = v.geometry;
  const uint64_t sector = g.data_start + uint64_t{cluster - 2} * g.sectors_per_cluster;
  return ReadBytes(sector * g.bytes_per_sector, size_t{g.sectors_per_cluster} * g.bytes_per_sector, out);
}

void FatDrive::BeginScan() {
  scanned_ = false;
  boot_sector_.clear();  // the same boot sector may lead to other files now
  Refresh();
  scanned_ = true;
}

bool FatDrive::Refresh() {
  if (scanned_) return volume_.has_value();
  uint64_t sectors = 0;
  std::vector<uint8_t> boot(kDeviceSectorBytes);
  if (!device_->Start(sectors)) {  // no diskette: an empty drive, not a damaged one
    volume_.reset();
    boot_sector_.clear();
    if (const std::string failure = device_->StartFailure(); !failure.empty()) Note(failure);
    return false;
  }
  if (sectors == 0 || !device_->ReadSectors(0, 1, boot.data())) boot.clear();
  if (boot == boot_sector_ && sectors == device_sectors_ && !boot.empty()) return volume_.has_value();
  boot_sector_ = boot;
  device_sectors_ = sectors;
  volume_.reset();
  if (boot.empty()) {
    Note(sectors == 0 ? "the disk holds no boot sector" : "cannot read the boot sector");
    return false;
  }
  Volume volume;
  if (!Mount(volume)) return false;
  volume_ = std::move(volume);
  return true;
}

bool FatDrive::Mount(Volume& v) {
  std::string problem;
  if (!ParseBootSector(boot_sector_.data(), v.geometry, problem)) {
    Note(problem);
    return false;
  }
  const FatGeometry& g = v.geometry;
  const uint64_t needed = uint64_t{g.total_sectors} * (g.bytes_per_sector / kDeviceSectorBytes);
  v.complete = device_sectors_ >= needed;
  if (!v.complete) {
    Note("the disk ends after " + std::to_string(device_sectors_ * kDeviceSectorBytes) +
         " bytes; its boot sector counts " + std::to_string(needed * kDeviceSectorBytes));
  }
  if (!ReadBytes(uint64_t{g.reserved_sectors} * g.bytes_per_sector, FatBytes(g), v.fat)) {
    Note("cannot read the FAT");
    return false;
  }
  CheckTree(v);
  return true;
}

namespace {

std::string UpperName(std::string name) {
  for (char& c : name) c = static_cast<char>(Cp437Upper(static_cast<uint8_t>(c)));
  return name;
}

// Parses the entries of one directory's bytes up to its end mark. A second
// entry of a name already there is damage and is left out: a path could
// only ever reach the first, and a walk that met the name twice would read
// the same subtree again at each level, without end on a crafted disk.
// An entry whose name is blank is left out too: its path would be its
// directory's own.
template <typename Entry>
void ParseEntries(const std::vector<uint8_t>& bytes, std::vector<Entry>& entries,
                  std::unordered_map<std::string, size_t>& by_name, std::string& damage) {
  LongNameChain chain;
  for (size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
    const uint8_t* raw = &bytes[at];
    if (raw[0] == kEndOfDirectory) break;
    if (raw[0] == kDeleted) {
      chain = {};
      continue;
    }
    if (IsLongNameEntry(raw[11])) {
      TakeLongNamePiece(raw, chain);
      continue;
    }
    Entry e;
    e.entry.attributes = raw[11];
    e.entry.name = EntryName(raw, raw[11]);
    e.entry.size = Get32(raw + 28);
    e.start_cluster = Get16(raw + 26);
    e.time = static_cast<uint16_t>(Get16(raw + 22));
    e.date = static_cast<uint16_t>(Get16(raw + 24));
    e.case_bits = raw[12] & (kLowerCaseBase | kLowerCaseExtension);
    if (chain.complete && chain.checksum == ShortNameChecksum(raw)) e.long_name = LongNameText(chain.units);
    chain = {};
    if (!IsLabel(e.entry.attributes)) {
      const bool blank = e.entry.name.empty();
      if (blank || !by_name.emplace(UpperName(e.entry.name), entries.size()).second) {
        if (damage.empty())
          damage =
              blank ? ": an entry without a name" : "\\" + e.entry.name + ": a second entry of that name";
        continue;
      }
    }
    entries.push_back(std::move(e));
  }
}

}  // namespace

// Walks the whole tree once, depth first, and claims every chain for the
// entry that owns it. A chain that runs into clusters another chain owns
// damages both; one that loops, leaves the cluster range or ends before its
// file does damages its own entry. Each directory's entries are kept.
void FatDrive::CheckTree(Volume& v) {
  const FatGeometry& g = v.geometry;
  const uint32_t last_cluster = g.cluster_count + 1;
  const uint32_t cluster_bytes = g.sectors_per_cluster * g.bytes_per_sector;
  const bool fat12 = g.fat12;
  const uint32_t bad = fat12 ? 0xFF7 : 0xFFF7;

  std::vector<uint8_t> bytes;
  Directory& root = v.directories[0];
  if (ReadBytes(uint64_t{g.root_start} * g.bytes_per_sector, size_t{g.root_entries} * kEntryBytes, bytes)) {
    v.root_read = true;
    std::string damage;
    ParseEntries(bytes, root.entries, root.by_name, damage);
    if (!damage.empty()) Note(damage[0] == ':' ? "the root directory" + damage : damage);
  } else {
    Note("cannot read the root directory");
    return;
  }

  std::vector<uint32_t> owner(size_t{last_cluster} + 1, 0);  // chain number, 0 = free
  std::vector<Entry*> chains{nullptr};                       // by chain number
  std::vector<Tail> tails;
  // The entry's path, made only for a message or a folder: most entries need none.
  const auto path_of = [](const Directory& dir, const Entry& e) { return dir.path + "\\" + e.entry.name; };
  const auto claim = [&](Entry& e, const Directory& dir, uint32_t wanted, bool is_directory,
                         std::vector<uint32_t>& clusters) {
    const auto path = [&] { return path_of(dir, e); };
    const uint32_t id = static_cast<uint32_t>(chains.size());
    chains.push_back(&e);
    uint32_t cluster = e.start_cluster;
    while (true) {
      if (cluster < 2 || cluster > last_cluster) {
        Note(path() + ": cluster " + std::to_string(cluster) + " is out of range");
        return false;
      }
      if (owner[cluster] == id) {
        Note(path() + ": its cluster chain loops");
        return false;
      }
      if (owner[cluster] != 0) {
        Note(path() + ": its cluster chain crosses another at cluster " + std::to_string(cluster));
        chains[owner[cluster]]->damaged = true;
        return false;
      }
      owner[cluster] = id;
      clusters.push_back(cluster);
      const uint32_t next = FatEntry(v.fat, fat12, cluster);
      if (!is_directory && clusters.size() == wanted) {
        if (next <= bad) tails.push_back({path(), id, next});
        return true;
      }
      if (next > bad) {  // end of the chain
        if (clusters.size() >= wanted || is_directory) return true;
        Note(path() + ": its cluster chain ends before the file does");
        return false;
      }
      if (is_directory && clusters.size() >= wanted) {
        Note(path() + ": the directory is too long");
        return false;
      }
      if (next == bad) {
        Note(path() + ": its cluster chain runs into a bad cluster");
        return false;
      }
      cluster = next;  // 0, 1 and values past the last cluster fail above
    }
  };

  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    const uint32_t key = pending.back();
    pending.pop_back();
    Directory& dir = v.directories[key];
    std::vector<uint32_t> clusters;
    for (Entry& e : dir.entries) {
      const uint8_t attributes = e.entry.attributes;
      if (IsLabel(attributes) || IsDotName(e.entry.name)) continue;
      clusters.clear();
      if (!(attributes & kAttrDirectory)) {
        if (e.entry.size == 0) continue;
        const uint32_t wanted =
            static_cast<uint32_t>((uint64_t{e.entry.size} + cluster_bytes - 1) / cluster_bytes);
        if (!claim(e, dir, wanted, false, clusters)) e.damaged = true;
        continue;
      }
      const std::string path = path_of(dir, e);
      if (e.start_cluster == 0 || e.start_cluster == key || e.start_cluster == dir.parent) {
        Note(path + ": the directory starts at cluster " + std::to_string(e.start_cluster) +
             ", which is not its own");
        e.damaged = true;
        continue;
      }
      if (!claim(e, dir, kMaxDirectoryBytes / cluster_bytes, true, clusters)) {
        e.damaged = true;
        continue;
      }
      Directory child;
      child.path = path;
      child.parent = key;
      child.clusters = clusters;
      bool read = true;
      std::vector<uint8_t> all;
      for (const uint32_t cluster : clusters) {
        if (!(read = ReadCluster(v, cluster, bytes))) break;
        all.insert(all.end(), bytes.begin(), bytes.end());
      }
      if (!read) {
        Note(path + ": cannot read the directory");
        e.damaged = true;
        continue;
      }
      std::string damage;
      ParseEntries(all, child.entries, child.by_name, damage);
      if (!damage.empty()) Note(path + damage);
      v.directories[e.start_cluster] = std::move(child);
      pending.push_back(e.start_cluster);
    }
  }
  CheckTails(v, tails, owner);
}

// What follows a file's last needed cluster, once every chain is claimed:
// the contents are whole, but the FAT is not when the chain goes on, and
// worse when it loops or runs into clusters another chain owns.
void FatDrive::CheckTails(const Volume& v, const std::vector<Tail>& tails, std::vector<uint32_t>& owner) {
  const FatGeometry& g = v.geometry;
  const uint32_t last_cluster = g.cluster_count + 1;
  const uint32_t bad = g.fat12 ? 0xFF7 : 0xFFF7;
  for (const Tail& t : tails) {
    uint32_t cluster = t.next;
    while (true) {
      if (cluster > bad) {
        Note(t.path + ": its cluster chain is longer than the file");
        break;
      }
      const std::string at = " at cluster " + std::to_string(cluster) + " after the file's end";
      if (cluster == bad) {
        Note(t.path + ": its cluster chain runs into a bad cluster" + at);
        break;
      }
      if (cluster < 2 || cluster > last_cluster) {
        Note(t.path + ": cluster " + std::to_string(cluster) + " is out of range after the file's end");
        break;
      }
      if (owner[cluster] == t.chain) {
        Note(t.path + ": its cluster chain loops" + at);
        break;
      }
      if (owner[cluster] != 0) {
        Note(t.path + ": its cluster chain runs into another's" + at);
        break;
      }
      owner[cluster] = t.chain;
      cluster = FatEntry(v.fat, g.fat12, cluster);
    }
  }
}

// By name, so that a directory of thousands of entries costs no more to
// walk than to list.
const FatDrive::Entry* FatDrive::Lookup(const Directory& dir, const std::string& name) {
  const auto found = dir.by_name.find(UpperName(name));
  return found == dir.by_name.end() ? nullptr : &dir.entries[found->second];
}

const FatDrive::Directory* FatDrive::FindDirectory(const std::string& path) {
  if (!Refresh() || !volume_->root_read) return nullptr;
  Volume& v = *volume_;
  if (v.last_found && v.last_found_path == path) return v.last_found;
  uint32_t key = 0;
  for (const std::string& part : SplitDrivePath(path)) {
    const Entry* found = Lookup(v.directories.at(key), part);
    if (!found || !(found->entry.attributes & kAttrDirectory) || IsDotName(found->entry.name) ||
        found->damaged)
      return nullptr;
    key = found->start_cluster;
    if (!v.directories.count(key)) return nullptr;
  }
  v.last_found_path = path;
  v.last_found = &v.directories.at(key);
  return v.last_found;
}

bool FatDrive::ListDirectory(const std::string& path, std::vector<DirEntry>& entries) {
  const Directory* dir = FindDirectory(path);
  if (!dir) return false;
  entries.clear();
  for (const Entry& e : dir->entries) entries.push_back(e.entry);
  return true;
}

bool FatDrive::ListDirectoryDetails(const std::string& path, std::vector<EntryDetails>& entries) {
  const Directory* dir = FindDirectory(path);
  if (!dir) return false;
  entries.clear();
  for (const Entry& e : dir->entries) entries.push_back({e.entry, e.date, e.time, e.long_name, e.case_bits});
  return true;
}

bool FatDrive::ReadDirectoryPieces(const std::string& path,
                                   const std::function<void(std::string_view)>& take) {
  const Directory* dir = path.empty() ? nullptr : FindDirectory(path);
  if (!dir) return false;
  std::vector<uint8_t> bytes;
  for (const uint32_t cluster : dir->clusters) {
    if (!ReadCluster(*volume_, cluster, bytes)) return false;
    take(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  return true;
}

bool FatDrive::ReadSectorPieces(const std::function<void(std::string_view)>& take) {
  constexpr uint32_t kPiece = 128;  // sectors: 64 KiB
  uint64_t sectors = 0;
  if (!device_->Start(sectors) || sectors == 0) return false;
  std::vector<uint8_t> bytes(size_t{kPiece} * kDeviceSectorBytes);
  for (uint64_t first = 0; first < sectors; first += kPiece) {
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(kPiece, sectors - first));
    if (!device_->ReadSectors(first, count, bytes.data())) return false;
    take(std::string_view(reinterpret_cast<const char*>(bytes.data()), size_t{count} * kDeviceSectorBytes));
  }
  return true;
}

bool FatDrive::ReadMemberPieces(const std::function<void(std::string_view)>& take) {
  if (member_.empty()) return false;
  take(std::string_view(reinterpret_cast<const char*>(member_.data()), member_.size()));
  return true;
}

// Boot sector: 3 the OEM name (8 bytes); 38 the extended boot signature
// (28h or 29h), then 39 the volume serial number (32 bits).
bool FatDrive::ReadVolumeDetails(VolumeDetails& details) {
  if (!Refresh()) return false;
  const FatGeometry& g = volume_->geometry;
  const uint8_t* boot = boot_sector_.data();
  details = {};
  details.oem_name = TrimmedField(boot + 3, 8);
  details.has_serial = boot[38] == 0x28 || boot[38] == 0x29;
  if (details.has_serial) details.serial = Get32(boot + 39);
  details.file_system = g.fat12 ? "FAT12" : "FAT16";
  details.bytes_per_sector = g.bytes_per_sector;
  details.sectors_per_cluster = g.sectors_per_cluster;
  details.total_sectors = g.total_sectors;
  details.clusters = g.cluster_count;
  return true;
}

bool FatDrive::ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take,
                              size_t max_bytes) {
  const size_t cut = path.rfind('\\');
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  const Directory* dir = FindDirectory(cut == std::string::npos ? "" : path.substr(0, cut));
  if (!dir) return false;
  const Entry* found = Lookup(*dir, name);
  if (!found || (found->entry.attributes & kAttrDirectory) || found->damaged) return false;
  const Volume& v = *volume_;
  const FatGeometry& g = v.geometry;
  const size_t cluster_bytes = size_t{g.sectors_per_cluster} * g.bytes_per_sector;
  // The chain was followed and found whole when the disk was read. Clusters
  // that follow each other on the disk are read, and handed on, as one
  // piece of up to kRunBytes.
  constexpr size_t kRunBytes = 1 << 16;
  const std::span<const uint8_t> stored = device_->StoredBytes();
  std::vector<uint8_t> bytes;
  uint32_t cluster = found->start_cluster;
  for (size_t left = std::min<size_t>(found->entry.size, max_bytes); left > 0;) {
    const uint32_t first = cluster;
    size_t run = cluster_bytes;
    uint32_t next = FatEntry(v.fat, g.fat12, cluster);
    while (run < left && run + cluster_bytes <= kRunBytes && next == cluster + 1) {
      cluster = next;
      next = FatEntry(v.fat, g.fat12, cluster);
      run += cluster_bytes;
    }
    cluster = next;
    const uint64_t offset = (g.data_start + uint64_t{first - 2} * g.sectors_per_cluster) * g.bytes_per_sector;
    const size_t length = std::min(run, left);
    // Straight from the image's bytes where the device holds them whole.
    if (!stored.empty() && offset + run <= stored.size()) {
      take(std::string_view(reinterpret_cast<const char*>(stored.data() + offset), length));
      left -= length;
      continue;
    }
    if (!ReadBytes(offset, run, bytes)) {
      Note(dir->path + "\\" + name + ": cannot read the file");
      return false;
    }
    take(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
    left -= length;
  }
  return true;
}

bool FatDrive::ReadImagePieces(const std::function<void(std::string_view)>& take) {
  const std::span<const uint8_t> stored = device_->StoredBytes();
  if (stored.empty()) return Drive::ReadImagePieces(take);
  take(std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()));
  return true;
}

bool FatDrive::FreeSpace(DiskFreeSpace& space) {
  if (!Refresh() || !volume_->complete) return false;
  const FatGeometry& g = volume_->geometry;
  uint32_t free_clusters = 0;
  for (uint32_t n = 2; n <= g.cluster_count + 1; ++n)
    free_clusters += FatEntry(volume_->fat, g.fat12, n) == 0;
  space.sectors_per_cluster = static_cast<uint16_t>(g.sectors_per_cluster);
  space.bytes_per_sector = static_cast<uint16_t>(g.bytes_per_sector);
  space.free_clusters = static_cast<uint16_t>(free_clusters);
  space.total_clusters = static_cast<uint16_t>(g.cluster_count);
  return true;
}

}  // namespace zeb
