// The archive reader's functions in the program: bytes that cannot be
// compressed or archived are told plain here, and everything else goes to
// the zeb-archives plug-in, so that opening a plain image never maps
// libarchive and the many libraries under it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/drives/archive_plugin.h"
#include "platform/plugins.h"

namespace zeb {

namespace {

// Where the reader looks for a zip's end record: the record and a comment
// of at most 65,535 bytes.
constexpr size_t kZipEndBytes = 22 + 65535;

// True when the bytes may be what the plug-in reads: they start as a gzip,
// xz, bzip2 or zip stream does, or a zip's end record lies near their end.
bool MayBePacked(std::string_view head, std::string_view tail) {
  for (const std::string_view magic : {std::string_view("\x1F\x8B", 2),
                                       std::string_view("\xFD"
                                                        "7zXZ\0",
                                                        6),
                                       std::string_view("BZh"), std::string_view("PK")}) {
    if (head.substr(0, magic.size()) == magic) return true;
  }
  return tail.find(std::string_view("PK\x05\x06", 4)) != std::string_view::npos;
}

// The first and the last bytes of a file; false when it cannot be read.
bool FileEnds(const std::string& path, std::string& head, std::string& tail) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const auto read_at = [&](std::string& out, off_t at, size_t length) {
    out.resize(length);
    const ssize_t got = ok ? ::pread(fd, out.data(), length, at) : -1;
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    ok = ok && got >= 0;
  };
  if (ok) {
    const auto size = static_cast<size_t>(info.st_size);
    read_at(head, 0, std::min<size_t>(size, 8));
    read_at(tail, static_cast<off_t>(size - std::min(size, kZipEndBytes)), std::min(size, kZipEndBytes));
  }
  ::close(fd);
  return ok;
}

const ArchiveFunctions* Plugin(std::string& error) {
  static const ArchiveFunctions* functions = nullptr;
  static std::string why;
  static const bool loaded = [] {
    if (auto* entry = reinterpret_cast<ArchivesEntry*>(PluginEntry(kArchivesPlugin, kArchivesEntry, why)))
      functions = entry();
    return functions != nullptr;
  }();
  if (!loaded) error = "cannot read compressed or archived images: " + why;
  return functions;
}

}  // namespace

bool ProbeArchive(const ArchiveSource& source, ArchiveKind& kind, std::string& error) {
  kind = {};
  std::string head, tail;
  if (source.path.empty()) {
    const std::string_view bytes(reinterpret_cast<const char*>(source.data), source.size);
    if (!MayBePacked(bytes, bytes.substr(bytes.size() - std::min(bytes.size(), kZipEndBytes)))) return true;
  } else if (FileEnds(source.path, head, tail) && !MayBePacked(head, tail)) {
    return true;
  }
  const ArchiveFunctions* plugin = Plugin(error);
  return plugin && plugin->probe(source, kind, error);
}

bool ListArchive(const ArchiveSource& source, size_t head_bytes, std::vector<ArchiveMember>& members,
                 std::string& error) {
  const ArchiveFunctions* plugin = Plugin(error);
  return plugin && plugin->list(source, head_bytes, members, error);
}

bool ReadArchiveMember(const ArchiveSource& source, size_t index, std::vector<uint8_t>& contents,
                       std::string& error) {
  const ArchiveFunctions* plugin = Plugin(error);
  return plugin && plugin->read(source, index, contents, error);
}

}  // namespace zeb
