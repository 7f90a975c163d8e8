#pragma once
// The entry point of the zeb-archives plug-in, which holds the reading of
// compressed and archived images through libarchive (archive_reader.cpp).

#include "platform/drives/archive_reader.h"
#include "platform/plugins.h"

namespace zeb {

inline constexpr const char* kArchivesPlugin = "zeb-archives";

/// zeb_archives(): the plug-in's ProbeArchive, ListArchive and
/// ReadArchiveMember.
struct ArchiveFunctions {
  bool (*probe)(const ArchiveSource& source, ArchiveKind& kind, std::string& error);
  bool (*list)(const ArchiveSource& source, size_t head_bytes, std::vector<ArchiveMember>& members,
               std::string& error);
  bool (*read)(const ArchiveSource& source, size_t index, std::vector<uint8_t>& contents, std::string& error);
};
using ArchivesEntry = const ArchiveFunctions*();
ZEB_PLUGIN_ENTRY ArchivesEntry zeb_archives;
inline constexpr const char* kArchivesEntry = "zeb_archives";

}  // namespace zeb
