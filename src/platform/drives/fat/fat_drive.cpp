#include "platform/drives/fat/fat_drive.h"

#include <algorithm>

#include "platform/text/cp437.h"

namespace zeb {

namespace {

constexpr uint32_t kEntryBytes = 32;
constexpr uint32_t kMaxFat12Clusters = 4084;
constexpr uint32_t kMaxFat16Clusters = 65524;
// DOS keeps no more than 65536 entries in one directory; a longer chain is
// damage, and the bound keeps a crafted directory from filling memory.
constexpr uint32_t kMaxDirectoryBytes = 65536 * kEntryBytes;

uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// A field of a record on the disk: where it starts and how many bytes it
// takes; numbers are little-endian.
struct Field {
  uint8_t offset;
  uint8_t width;
};

uint32_t FieldValue(const uint8_t* record, Field field) {
  uint32_t value = 0;
  for (int i = field.width - 1; i >= 0; --i) value = value << 8 | record[field.offset + i];
  return value;
}

// The boot sector's fields that the reader uses: the BIOS parameter block,
// and the extended boot record's serial number.
namespace boot_sector {
constexpr Field kOemName{3, 8};
constexpr Field kBytesPerSector{11, 2};
constexpr Field kSectorsPerCluster{13, 1};
constexpr Field kReservedSectors{14, 2};
constexpr Field kFatCount{16, 1};
constexpr Field kRootEntries{17, 2};
constexpr Field kTotalSectors16{19, 2};  // 0: the count is in kTotalSectors32
constexpr Field kMedia{21, 1};
constexpr Field kSectorsPerFat{22, 2};
constexpr Field kTotalSectors32{32, 4};
constexpr Field kExtendedSignature{38, 1};  // 28h or 29h: the serial number is there
constexpr Field kSerial{39, 4};
}  // namespace boot_sector

// A directory entry's fields. The first name byte 0 ends the directory,
// E5h marks a deleted entry, and 05h stands for a name beginning with E5h.
namespace dir_entry {
constexpr Field kName{0, 11};
constexpr Field kAttributes{11, 1};
constexpr Field kCaseBits{12, 1};
constexpr Field kTime{22, 2};
constexpr Field kDate{24, 2};
constexpr Field kStartCluster{26, 2};
constexpr Field kSize{28, 4};
}  // namespace dir_entry
constexpr uint8_t kEndOfDirectory = 0x00;
constexpr uint8_t kDeleted = 0xE5;
constexpr uint8_t kStandsForE5 = 0x05;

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
  uint8_t name[dir_entry::kName.width];
  std::copy_n(raw + dir_entry::kName.offset, dir_entry::kName.width, name);
  if (name[0] == kStandsForE5) name[0] = kDeleted;
  if (IsLabel(attributes)) return TrimmedField(name, 11);
  for (uint8_t& byte : name)
    if (byte == '\\' || byte == '/') byte = '_';
  const std::string base = TrimmedField(name, 8);
  const std::string ext = TrimmedField(name + 8, 3);
  return ext.empty() ? base : base + "." + ext;
}

// A long name comes in entries before its short entry, the last piece
// first: each entry holds the piece's number (40h marks the last), the
// checksum of the short name and 13 UTF-16 units at these offsets.
namespace long_name {
constexpr Field kPiece{0, 1};
constexpr Field kChecksum{13, 1};
}  // namespace long_name
constexpr uint8_t kLastPiece = 0x40;
constexpr int kLongNameUnitOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
constexpr int kMaxLongNamePieces = 20;  // 255 characters

struct LongNameChain {
  std::u16string units;
  int next = 0;  ///< the piece number the next entry must carry
  uint8_t checksum = 0;
  bool complete = false;
};

void TakeLongNamePiece(const uint8_t* raw, LongNameChain& chain) {
  const uint32_t number = FieldValue(raw, long_name::kPiece);
  const uint8_t checksum = static_cast<uint8_t>(FieldValue(raw, long_name::kChecksum));
  const int piece = number & 0x1F;
  if (number & kLastPiece) {
    chain = {};
    if (piece < 1 || piece > kMaxLongNamePieces) return;
    chain.units.assign(size_t{13} * piece, 0xFFFF);
    chain.checksum = checksum;
  } else if (chain.complete || piece < 1 || piece != chain.next || checksum != chain.checksum) {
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
  using namespace boot_sector;
  g = {};
  g.bytes_per_sector = FieldValue(b, kBytesPerSector);
  g.sectors_per_cluster = FieldValue(b, kSectorsPerCluster);
  g.reserved_sectors = FieldValue(b, kReservedSectors);
  g.fat_count = FieldValue(b, kFatCount);
  g.root_entries = FieldValue(b, kRootEntries);
  const uint32_t total16 = FieldValue(b, kTotalSectors16);
  g.total_sectors = total16 != 0 ? total16 : FieldValue(b, kTotalSectors32);
  g.media = static_cast<uint8_t>(FieldValue(b, kMedia));
  g.sectors_per_fat = FieldValue(b, kSectorsPerFat);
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

namespace {

// What the check of a tree finds wrong, each kind told in its own words by
// DamageText.
enum class Fault {
  kOutOfRange,      ///< a chain reaches 0 (a free cluster), 1, or a cluster past the last
  kLoops,           ///< a chain comes back to one of its own clusters
  kIntoAnother,     ///< a chain reaches a cluster another chain holds
  kBadCluster,      ///< a chain reaches a cluster the FAT marks bad
  kEndsEarly,       ///< a file's chain ends before its last needed cluster
  kTooLong,         ///< a directory's chain holds more entries than DOS keeps in one
  kLongerThanFile,  ///< a file's chain goes on past its last needed cluster, then ends
  kNotItsOwnStart,  ///< a directory starts at cluster 0, its own directory's or its parent's
  kUnreadable,      ///< a directory's clusters cannot be read
  kNoName,          ///< an entry's name is blank
  kSecondName,      ///< an entry's name is one its directory already holds
};

struct Damage {
  Fault fault;
  uint32_t cluster = 0;   ///< where the chain goes wrong; where the directory starts
  bool past_end = false;  ///< found after the file's last needed cluster: its contents are whole
  uint32_t holder = 0;    ///< kIntoAnother: the chain that holds the cluster
  std::string name = {};  ///< kSecondName: the entry's name
};

// What is wrong, without the path it is wrong at.
std::string FaultText(const Damage& d) {
  const std::string cluster = std::to_string(d.cluster);
  const std::string after_end = d.past_end ? " at cluster " + cluster + " after the file's end" : "";
  switch (d.fault) {
    case Fault::kOutOfRange:
      return "cluster " + cluster + " is out of range" + (d.past_end ? " after the file's end" : "");
    case Fault::kLoops:
      return "its cluster chain loops" + after_end;
    case Fault::kIntoAnother:
      return d.past_end ? "its cluster chain runs into another's" + after_end
                        : "its cluster chain crosses another at cluster " + cluster;
    case Fault::kBadCluster:
      return "its cluster chain runs into a bad cluster" + after_end;
    case Fault::kEndsEarly:
      return "its cluster chain ends before the file does";
    case Fault::kTooLong:
      return "the directory is too long";
    case Fault::kLongerThanFile:
      return "its cluster chain is longer than the file";
    case Fault::kNotItsOwnStart:
      return "the directory starts at cluster " + cluster + ", which is not its own";
    case Fault::kUnreadable:
      return "cannot read the directory";
    case Fault::kNoName:
      return "an entry without a name";
    case Fault::kSecondName:
      return "a second entry of that name";
  }
  return {};
}

// The one place the tree's damage is worded: "\SUB\A.TXT: what is wrong".
// path is the damaged entry's; for the faults of a directory's entries
// (kNoName, kSecondName) it is the directory's, "" for the root.
std::string DamageText(const std::string& path, const Damage& d) {
  std::string subject = path;
  if (d.fault == Fault::kNoName && path.empty()) subject = "the root directory";
  if (d.fault == Fault::kSecondName) subject += "\\" + d.name;
  return subject + ": " + FaultText(d);
}

// Which chain holds each cluster of the data area, as the chains are
// claimed one after another, and what each claim finds wrong. Chains carry
// the caller's numbers, from 1 on; a cluster of none is 0. A file's chain
// is claimed as far as its size needs; what follows is its tail, kept and
// followed only once every chain is claimed, since a longer chain is
// damage to the FAT and not to the file.
class ClusterClaims {
 public:
  /// The rest of a file's chain after its last needed cluster.
  struct Tail {
    uint32_t chain = 0;
    uint32_t next = 0;  ///< the FAT entry of the file's last needed cluster
  };

  ClusterClaims(const FatGeometry& g, const std::vector<uint8_t>& fat)
      : fat_(fat),
        fat12_(g.fat12),
        last_cluster_(g.cluster_count + 1),
        bad_mark_(g.fat12 ? 0xFF7 : 0xFFF7),
        holder_(size_t{last_cluster_} + 1, 0) {}

  /// Claims the first `needed` clusters of the chain from start.
  std::optional<Damage> ClaimFile(uint32_t chain, uint32_t start, uint32_t needed) {
    uint32_t cluster = start;
    for (uint32_t count = 1;; ++count) {
      if (auto damage = Take(chain, cluster, false)) return damage;
      const uint32_t next = FatEntry(fat_, fat12_, cluster);
      if (count == needed) {
        if (!IsEnd(next)) tails_.push_back({chain, next});
        return std::nullopt;
      }
      if (IsEnd(next)) return Damage{.fault = Fault::kEndsEarly};
      if (next == bad_mark_) return Damage{.fault = Fault::kBadCluster};
      cluster = next;  // 0, 1 and clusters past the last fail in Take
    }
  }

  /// Claims the chain from start to its end mark, at most `most` clusters,
  /// into clusters.
  std::optional<Damage> ClaimDirectory(uint32_t chain, uint32_t start, uint32_t most,
                                       std::vector<uint32_t>& clusters) {
    for (uint32_t cluster = start;;) {
      if (auto damage = Take(chain, cluster, false)) return damage;
      clusters.push_back(cluster);
      const uint32_t next = FatEntry(fat_, fat12_, cluster);
      if (IsEnd(next)) return std::nullopt;
      if (clusters.size() >= most) return Damage{.fault = Fault::kTooLong};
      if (next == bad_mark_) return Damage{.fault = Fault::kBadCluster};
      cluster = next;
    }
  }

  /// The tails kept, in the order of their files' claims.
  const std::vector<Tail>& Tails() const { return tails_; }

  /// Follows a tail to its end and claims it for its file's chain: what is
  /// wrong with it, always something, as the chain is longer than the file.
  Damage FollowTail(const Tail& tail) {
    for (uint32_t cluster = tail.next;; cluster = FatEntry(fat_, fat12_, cluster)) {
      if (IsEnd(cluster)) return {.fault = Fault::kLongerThanFile};
      if (cluster == bad_mark_) return {.fault = Fault::kBadCluster, .cluster = cluster, .past_end = true};
      if (auto damage = Take(tail.chain, cluster, true)) return *damage;
    }
  }

 private:
  bool IsEnd(uint32_t entry) const { return entry > bad_mark_; }

  // Claims one cluster for chain, or tells why it cannot be the chain's.
  std::optional<Damage> Take(uint32_t chain, uint32_t cluster, bool past_end) {
    if (cluster < 2 || cluster > last_cluster_)
      return Damage{.fault = Fault::kOutOfRange, .cluster = cluster, .past_end = past_end};
    const uint32_t holder = holder_[cluster];
    if (holder == chain) return Damage{.fault = Fault::kLoops, .cluster = cluster, .past_end = past_end};
    if (holder != 0)
      return Damage{.fault = Fault::kIntoAnother, .cluster = cluster, .past_end = past_end, .holder = holder};
    holder_[cluster] = chain;
    return std::nullopt;
  }

  const std::vector<uint8_t>& fat_;
  bool fat12_;
  uint32_t last_cluster_;
  uint32_t bad_mark_;             ///< marks a bad cluster; the values above it end a chain
  std::vector<uint32_t> holder_;  ///< by cluster: the chain that holds it
  std::vector<Tail> tails_;
};

std::string UpperName(std::string name) {
  for (char& c : name) c = static_cast<char>(Cp437Upper(static_cast<uint8_t>(c)));
  return name;
}

// The figures of one short entry, and its long name when the chain before
// it is whole and made for it.
template <typename Entry>
Entry ShortEntry(const uint8_t* raw, const LongNameChain& chain) {
  using namespace dir_entry;
  Entry e;
  e.entry.attributes = static_cast<uint8_t>(FieldValue(raw, kAttributes));
  e.entry.name = EntryName(raw, e.entry.attributes);
  e.entry.size = FieldValue(raw, kSize);
  e.start_cluster = FieldValue(raw, kStartCluster);
  e.time = static_cast<uint16_t>(FieldValue(raw, kTime));
  e.date = static_cast<uint16_t>(FieldValue(raw, kDate));
  e.case_bits = FieldValue(raw, kCaseBits) & (kLowerCaseBase | kLowerCaseExtension);
  if (chain.complete && chain.checksum == ShortNameChecksum(raw)) e.long_name = LongNameText(chain.units);
  return e;
}

// Parses the entries of one directory's bytes up to its end mark. A second
// entry of a name already there is damage and is left out: a path could
// only ever reach the first, and a walk that met the name twice would read
// the same subtree again at each level, without end on a crafted disk.
// An entry whose name is blank is left out too: its path would be its
// directory's own. Returns the first such damage.
template <typename Entry>
std::optional<Damage> ParseEntries(const std::vector<uint8_t>& bytes, std::vector<Entry>& entries,
                                   std::unordered_map<std::string, size_t>& by_name) {
  std::optional<Damage> damage;
  LongNameChain chain;
  for (size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
    const uint8_t* raw = &bytes[at];
    if (raw[0] == kEndOfDirectory) break;
    if (raw[0] == kDeleted) {
      chain = {};
      continue;
    }
    if (IsLongNameEntry(static_cast<uint8_t>(FieldValue(raw, dir_entry::kAttributes)))) {
      TakeLongNamePiece(raw, chain);
      continue;
    }
    Entry e = ShortEntry<Entry>(raw, chain);
    chain = {};
    if (!IsLabel(e.entry.attributes)) {
      const bool blank = e.entry.name.empty();
      if (blank || !by_name.emplace(UpperName(e.entry.name), entries.size()).second) {
        if (!damage)
          damage = blank ? Damage{.fault = Fault::kNoName}
                         : Damage{.fault = Fault::kSecondName, .name = e.entry.name};
        continue;
      }
    }
    entries.push_back(std::move(e));
  }
  return damage;
}

}  // namespace

// One walk of the whole tree, depth first, that claims every chain for the
// entry that owns it. A chain that runs into clusters another chain holds
// damages both entries; one that loops, leaves the cluster range or ends
// before its file does damages its own. Each directory's entries are kept.
class FatDrive::TreeCheck {
 public:
  TreeCheck(FatDrive& drive, Volume& v)
      : drive_(drive),
        v_(v),
        claims_(v.geometry, v.fat),
        cluster_bytes_(v.geometry.sectors_per_cluster * v.geometry.bytes_per_sector) {}

  void Run() {
    if (!ReadRoot()) return;
    std::vector<uint32_t> pending{0};  // directories to walk, by start cluster
    while (!pending.empty()) {
      const uint32_t key = pending.back();
      pending.pop_back();
      Directory& dir = v_.directories[key];
      for (Entry& e : dir.entries) {
        if (IsLabel(e.entry.attributes) || IsDotName(e.entry.name)) continue;
        if (!(e.entry.attributes & kAttrDirectory))
          ClaimFile(e, dir);
        else if (ClaimDirectory(e, dir, key))
          pending.push_back(e.start_cluster);
      }
    }
    for (const ClusterClaims::Tail& tail : claims_.Tails()) {
      const Owner& owner = owners_[tail.chain];
      drive_.Note(DamageText(PathOf(*owner.dir, *owner.entry), claims_.FollowTail(tail)));
    }
  }

 private:
  struct Owner {
    Entry* entry;
    const Directory* dir;
  };

  // The entry's path, made only for a message or a folder: most entries need none.
  static std::string PathOf(const Directory& dir, const Entry& e) { return dir.path + "\\" + e.entry.name; }

  bool ReadRoot() {
    const FatGeometry& g = v_.geometry;
    Directory& root = v_.directories[0];
    std::vector<uint8_t> bytes;
    if (!drive_.ReadBytes(uint64_t{g.root_start} * g.bytes_per_sector, size_t{g.root_entries} * kEntryBytes,
                          bytes)) {
      drive_.Note("cannot read the root directory");
      return false;
    }
    v_.root_read = true;
    NoteEntryDamage(root.path, ParseEntries(bytes, root.entries, root.by_name));
    return true;
  }

  // A file's chain, as far as its size needs; a file of no bytes has none.
  void ClaimFile(Entry& e, const Directory& dir) {
    if (e.entry.size == 0) return;
    const auto needed = static_cast<uint32_t>((uint64_t{e.entry.size} + cluster_bytes_ - 1) / cluster_bytes_);
    Settle(e, dir, claims_.ClaimFile(NewChain(e, dir), e.start_cluster, needed));
  }

  // A subdirectory's chain, then its entries, kept by its start cluster.
  // False when it is damaged.
  bool ClaimDirectory(Entry& e, const Directory& dir, uint32_t key) {
    if (e.start_cluster == 0 || e.start_cluster == key || e.start_cluster == dir.parent)
      return Fail(e, dir, {.fault = Fault::kNotItsOwnStart, .cluster = e.start_cluster});
    Directory child;
    const uint32_t most = kMaxDirectoryBytes / cluster_bytes_;
    if (!Settle(e, dir, claims_.ClaimDirectory(NewChain(e, dir), e.start_cluster, most, child.clusters)))
      return false;
    std::vector<uint8_t> bytes;
    if (!drive_.ReadClusters(v_, child.clusters, bytes)) return Fail(e, dir, {.fault = Fault::kUnreadable});
    child.path = PathOf(dir, e);
    child.parent = key;
    NoteEntryDamage(child.path, ParseEntries(bytes, child.entries, child.by_name));
    v_.directories[e.start_cluster] = std::move(child);
    return true;
  }

  uint32_t NewChain(Entry& e, const Directory& dir) {
    owners_.push_back({&e, &dir});
    return static_cast<uint32_t>(owners_.size() - 1);
  }

  // What a claim found: true when nothing is wrong. A chain that ran into
  // another's damages that one's entry too.
  bool Settle(Entry& e, const Directory& dir, const std::optional<Damage>& damage) {
    if (!damage) return true;
    if (damage->fault == Fault::kIntoAnother) owners_[damage->holder].entry->damaged = true;
    return Fail(e, dir, *damage);
  }

  bool Fail(Entry& e, const Directory& dir, const Damage& damage) {
    drive_.Note(DamageText(PathOf(dir, e), damage));
    e.damaged = true;
    return false;
  }

  void NoteEntryDamage(const std::string& dir_path, const std::optional<Damage>& damage) {
    if (damage) drive_.Note(DamageText(dir_path, *damage));
  }

  FatDrive& drive_;
  Volume& v_;
  ClusterClaims claims_;
  uint32_t cluster_bytes_;
  std::vector<Owner> owners_{{nullptr, nullptr}};  ///< by chain number; none is 0
};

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

bool FatDrive::ReadClusters(const Volume& v, const std::vector<uint32_t>& clusters,
                            std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> one;
  bytes.clear();
  for (const uint32_t cluster : clusters) {
    if (!ReadCluster(v, cluster, one)) return false;
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return true;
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
  TreeCheck(*this, v).Run();
  return true;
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

bool FatDrive::ReadVolumeDetails(VolumeDetails& details) {
  using namespace boot_sector;
  if (!Refresh()) return false;
  const FatGeometry& g = volume_->geometry;
  const uint8_t* boot = boot_sector_.data();
  details = {};
  details.oem_name = TrimmedField(boot + kOemName.offset, kOemName.width);
  const uint32_t signature = FieldValue(boot, kExtendedSignature);
  details.has_serial = signature == 0x28 || signature == 0x29;
  if (details.has_serial) details.serial = FieldValue(boot, kSerial);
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
