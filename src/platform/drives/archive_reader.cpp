#include "platform/drives/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace zeb {

namespace {

constexpr size_t kBlockBytes = 65536;
/// More regular files than any archive of diskettes holds: a bound on the
/// work a crafted archive of empty entries can ask for.
constexpr size_t kMaxMembers = 100000;

struct ArchiveDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

std::string Name(const ArchiveSource& source) { return source.path.empty() ? "the archive" : source.path; }

std::string Why(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unreadable";
}

// Gzip, xz, bzip2 and zip; anything else is read as itself ("raw").
ArchivePtr Open(const ArchiveSource& source, std::string& error) {
  ArchivePtr a(archive_read_new());
  if (!a) {
    error = "out of memory";
    return nullptr;
  }
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_filter_bzip2(a.get());
  archive_read_support_format_zip(a.get());
  archive_read_support_format_raw(a.get());
  const int status = source.path.empty()
                         ? archive_read_open_memory(a.get(), source.data, source.size)
                         : archive_read_open_filename(a.get(), source.path.c_str(), kBlockBytes);
  if (status != ARCHIVE_OK) {
    error = "cannot read " + Name(source) + ": " + Why(a.get());
    return nullptr;
  }
  return a;
}

// The next regular file; false at the end (error empty) or on damage.
bool NextFile(archive* a, const ArchiveSource& source, archive_entry*& entry, std::string& error) {
  for (;;) {
    const int status = archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF) return false;
    if (status < ARCHIVE_WARN) {
      error = "damaged archive " + Name(source) + ": " + Why(a);
      return false;
    }
    // The one stream of a compressed file has no type of its own.
    const auto type = archive_entry_filetype(entry);
    if (type == AE_IFREG || type == 0) return true;
  }
}

// Reads the current member: all of it up to limit bytes; more is an error
// when refuse_more, else the rest is left unread.
bool ReadData(archive* a, const ArchiveSource& source, size_t limit, bool refuse_more,
              std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  // One block for every read: an archive of many small files would
  // otherwise make and clear one for each.
  thread_local std::vector<uint8_t> block(kBlockBytes);
  for (;;) {
    const la_ssize_t got = archive_read_data(a, block.data(), block.size());
    if (got < 0) {
      error = "damaged archive " + Name(source) + ": " + Why(a);
      return false;
    }
    if (got == 0) return true;
    const size_t room = limit - out.size();
    if (static_cast<size_t>(got) > room) {
      out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(room));
      if (!refuse_more) return true;
      error = Name(source) + " holds more than " + std::to_string(kMaxImageBytes >> 20) +
              " MiB once decompressed: too big for a diskette image";
      return false;
    }
    out.insert(out.end(), block.begin(), block.begin() + got);
    if (!refuse_more && out.size() == limit) return true;
  }
}

// A zip's end record ("PK\5\6") among its last bytes: the record and a
// comment of at most 65,535 bytes.
bool HasZipEnd(const ArchiveSource& source) {
  constexpr size_t kEndBytes = 22 + 65535;
  std::string tail;
  if (source.path.empty()) {
    const size_t keep = std::min(source.size, kEndBytes);
    tail.assign(reinterpret_cast<const char*>(source.data) + source.size - keep, keep);
  } else {
    const int fd = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0) {
      const size_t keep = std::min(static_cast<size_t>(info.st_size), kEndBytes);
      tail.resize(keep);
      const ssize_t got = ::pread(fd, tail.data(), keep, info.st_size - static_cast<off_t>(keep));
      tail.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    if (fd >= 0) ::close(fd);
  }
  return tail.find(std::string_view("PK\x05\x06", 4)) != std::string::npos;
}

// The bytes at offset of the source, at most size of them.
std::string SourceBytes(const ArchiveSource& source, int64_t offset, size_t size) {
  std::string bytes;
  if (offset < 0) return bytes;
  if (source.path.empty()) {
    if (static_cast<uint64_t>(offset) < source.size)
      bytes.assign(reinterpret_cast<const char*>(source.data) + offset,
                   std::min(size, source.size - static_cast<size_t>(offset)));
    return bytes;
  }
  const int fd = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return bytes;
  bytes.resize(size);
  const ssize_t got = ::pread(fd, bytes.data(), size, static_cast<off_t>(offset));
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  ::close(fd);
  return bytes;
}

// The member's name as the archive stores it. libarchive ends a name at a
// NUL byte in it; a zip's own header holds the whole of it (its length at
// byte 26 of the header, the name from byte 30), so that such a name is
// shown as it is, escaped, not cut.
std::string MemberName(archive* a, archive_entry* entry, const ArchiveSource& source) {
  const char* given = archive_entry_pathname(entry);
  std::string name = given ? given : "";
  if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) return name;
  const int64_t at = archive_read_header_position(a);
  const std::string header = SourceBytes(source, at, 30);
  if (header.size() < 30 || header.compare(0, 4, "PK\x03\x04", 4) != 0) return name;
  const size_t length =
      static_cast<uint8_t>(header[26]) | static_cast<size_t>(static_cast<uint8_t>(header[27])) << 8;
  const std::string stored = SourceBytes(source, at + 30, length);
  if (stored.size() == length && length > name.size() && stored.compare(0, name.size(), name) == 0 &&
      stored[name.size()] == '\0')
    return stored;
  return name;
}

// What the archive is, once its first header is read.
ArchiveKind KindOf(archive* a) {
  ArchiveKind kind;
  switch (archive_filter_code(a, 0)) {
    case ARCHIVE_FILTER_GZIP:
      kind.suffix = "+gz";
      break;
    case ARCHIVE_FILTER_XZ:
      kind.suffix = "+xz";
      break;
    case ARCHIVE_FILTER_BZIP2:
      kind.suffix = "+bz2";
      break;
    default:
      break;
  }
  if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP) {
    kind.archive = true;
    kind.suffix += "+zip";
  }
  kind.packed = !kind.suffix.empty();
  return kind;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Where the last read of a member left its archive file: the header of the
// member after it is read already. A later member of the same, unchanged
// file is read on from there, so that reading each member of an archive in
// turn (a box of disks in one zip) walks the archive once, not once a
// member. Let go at the archive's end, so that no file stays open after its
// last member.
struct Cursor {
  std::string path;
  struct stat identity {};
  ArchivePtr archive;
  archive_entry* entry = nullptr;  ///< the header of member `next`
  size_t next = 0;
  ArchiveKind kind;
};
thread_local Cursor t_cursor;

// The cursor, when it is on this file as it is now.
Cursor* CursorOn(const ArchiveSource& source, struct stat& now) {
  if (source.path.empty() || ::stat(source.path.c_str(), &now) != 0) return nullptr;
  Cursor& cursor = t_cursor;
  return cursor.archive && cursor.path == source.path && SameFile(cursor.identity, now) ? &cursor : nullptr;
}

}  // namespace

bool ProbeArchive(const ArchiveSource& source, ArchiveKind& kind, std::string& error) {
  kind = {};
  // Empty bytes are too few even for the raw reader, and plain.
  struct stat info {};
  if (source.path.empty() ? source.size == 0 : ::stat(source.path.c_str(), &info) == 0 && info.st_size == 0)
    return true;
  if (const Cursor* cursor = CursorOn(source, info)) {
    kind = cursor->kind;
    return true;
  }
  ArchivePtr a = Open(source, error);
  if (!a) return false;
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(a.get(), &entry);
  if (status == ARCHIVE_EOF) return true;  // empty: plain bytes
  if (status < ARCHIVE_WARN) {
    // A compressed stream whose start is damaged is still compressed.
    if (archive_filter_count(a.get()) > 1) {
      error = "damaged archive " + Name(source) + ": " + Why(a.get());
      return false;
    }
    return true;
  }
  kind = KindOf(a.get());
  return true;
}

namespace {

// A zip without its end record was cut short: inside the last file listed
// when that file cannot be read to its end, else after it.
void TellCutShort(const ArchiveSource& source, std::vector<ArchiveMember>& members, std::string& error) {
  std::vector<uint8_t> contents;
  std::string why;
  if (!members.empty() &&
      (!members.back().damage.empty() || !ReadArchiveMember(source, members.back().index, contents, why))) {
    members.back().damage = "cut short: " + Name(source) + " ends inside it";
    error.clear();
  } else {
    error =
        Name(source) + " is cut short" + (members.empty() ? std::string() : " after " + members.back().name);
  }
}

}  // namespace

bool ListArchive(const ArchiveSource& source, size_t head_bytes, std::vector<ArchiveMember>& members,
                 std::string& error) {
  members.clear();
  ArchivePtr a = Open(source, error);
  if (!a) return false;
  archive_entry* entry = nullptr;
  while (NextFile(a.get(), source, entry, error)) {
    if (members.size() == kMaxMembers) {
      error = Name(source) + " holds more than " + std::to_string(kMaxMembers) +
              " files: those after the first " + std::to_string(kMaxMembers) + " are not read";
      return false;
    }
    ArchiveMember member;
    member.index = members.size();
    if (archive_format(a.get()) != ARCHIVE_FORMAT_RAW) member.name = MemberName(a.get(), entry, source);
    std::string damaged;
    if (!ReadData(a.get(), source, head_bytes, false, member.head, damaged)) {
      member.head.clear();
      member.damage = std::string("damaged in the archive: ") + Why(a.get());
    }
    members.push_back(std::move(member));
  }
  const bool zip = (archive_format(a.get()) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
  const bool damaged = !error.empty() || (!members.empty() && !members.back().damage.empty());
  if (zip && damaged && !HasZipEnd(source)) TellCutShort(source, members, error);
  return error.empty();
}

namespace {

// Opens the archive afresh on its first member's header.
bool OpenCursor(const ArchiveSource& source, Cursor& cursor, std::string& error) {
  cursor.archive = Open(source, error);
  if (!cursor.archive) return false;
  if (!NextFile(cursor.archive.get(), source, cursor.entry, error)) {
    if (error.empty()) error = Name(source) + " no longer holds that file";
    return false;
  }
  cursor.kind = KindOf(cursor.archive.get());
  return true;
}

}  // namespace

bool ReadArchiveMember(const ArchiveSource& source, size_t index, std::vector<uint8_t>& contents,
                       std::string& error) {
  struct stat now {};
  Cursor* on = CursorOn(source, now);
  Cursor fresh;
  Cursor& cursor = on && on->next <= index ? *on : fresh;
  if (!cursor.archive) {
    t_cursor = {};
    if (!OpenCursor(source, cursor, error)) return false;
  }
  for (; cursor.next < index && cursor.next < kMaxMembers; ++cursor.next) {
    if (!NextFile(cursor.archive.get(), source, cursor.entry, error)) break;
  }
  bool ok = cursor.next == index;
  if (ok) {
    ok = ReadData(cursor.archive.get(), source, kMaxImageBytes, true, contents, error);
  } else if (error.empty()) {
    error = Name(source) + " no longer holds that file";
  }
  // On to the next member's header, kept for the next read of this file.
  std::string past_the_end;
  if (ok && !source.path.empty() && NextFile(cursor.archive.get(), source, cursor.entry, past_the_end)) {
    ++cursor.next;
    if (&cursor == &fresh) {
      fresh.path = source.path;
      fresh.identity = now;
      t_cursor = std::move(fresh);
    }
  } else if (&cursor == &t_cursor) {
    t_cursor = {};
  }
  return ok;
}

}  // namespace zeb
