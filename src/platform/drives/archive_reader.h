#pragma once
// Compressed and archived diskette images (gzip, xz, bzip2, zip), read
// into memory through libarchive, never more than a bound.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeb {

/// The most a diskette image may hold once decompressed: more than any
/// diskette or small FAT16 disk. A bigger one is refused, so that a
/// compressed bomb cannot eat the machine.
inline constexpr size_t kMaxImageBytes = size_t{64} << 20;

/// What the bytes are, as libarchive tells from their content.
struct ArchiveKind {
  bool packed = false;   ///< compressed or an archive; false: plain bytes
  bool archive = false;  ///< a zip holding members; false: one compressed stream
  std::string suffix;    ///< "+gz", "+xz", "+bz2" or "+zip"
};

/// One regular file of an archive (or the one stream of a compressed file).
struct ArchiveMember {
  size_t index = 0;           ///< among the regular files, counted from 0
  std::string name;           ///< as the archive stores it, a NUL in it kept; empty for a compressed stream
  std::vector<uint8_t> head;  ///< its first bytes, at most head_bytes
  std::string damage;         ///< why its data cannot be read; empty when it can
};

/// Where the archive comes from: a file, or bytes in memory (the fuzzer).
struct ArchiveSource {
  std::string path;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

/// Tells whether the source is compressed or archived. False with a
/// message when it cannot be read.
bool ProbeArchive(const ArchiveSource& source, ArchiveKind& kind, std::string& error);

/// The regular files of a compressed or archived source with the first
/// head_bytes of each; a file whose data is damaged is listed with its
/// damage, and the listing goes on past it. False with a message when the
/// listing stopped early (the archive is damaged or cut short between its
/// files, or holds more files than any archive of diskettes): the files
/// before that are listed.
bool ListArchive(const ArchiveSource& source, size_t head_bytes, std::vector<ArchiveMember>& members,
                 std::string& error);

/// The whole contents of member index (0 for a compressed file), at most
/// kMaxImageBytes. False with a message when it is bigger, missing or damaged.
bool ReadArchiveMember(const ArchiveSource& source, size_t index, std::vector<uint8_t>& contents,
                       std::string& error);

}  // namespace zeb
