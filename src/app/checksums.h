#pragma once
// The catalogue's checksums, SHA-256 and CRC-32 (and MD5 and SHA-1 for the
// forensic XML), taken a piece at a time. They are summed by the
// zeb-checksums plug-in (libcrypto and libdeflate), loaded on first use, so that a
// run that makes no catalogue maps neither library.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/plugins.h"

namespace zeb {

/// What a sum takes besides the SHA-256.
inline constexpr int kWithCrc32 = 1;
inline constexpr int kWithMd5AndSha1 = 2;

/// The digests of one sum, as the plug-in gives them.
struct Digests {
  uint8_t sha256[32];
  uint32_t crc32;  ///< 0 when not asked for
  uint8_t md5[16];
  uint8_t sha1[20];
};

/// What the zeb-checksums plug-in offers: zeb_checksums() gives its
/// functions. A sum is begun (with kWithCrc32, kWithMd5AndSha1), given
/// pieces, and ended once, which frees it.
struct ChecksumFunctions {
  void* (*begin)(int kinds);
  void (*take)(void* sum, const void* bytes, size_t size);
  void (*end)(void* sum, Digests* digests);
};
using ChecksumsEntry = const ChecksumFunctions*();
ZEB_PLUGIN_ENTRY ChecksumsEntry zeb_checksums;
inline constexpr const char* kChecksumsPlugin = "zeb-checksums";
inline constexpr const char* kChecksumsEntry = "zeb_checksums";

/// The digests as text: lower-case hex, empty where not asked for.
struct Sums {
  std::string sha256, md5, sha1;
  uint32_t crc32 = 0;
};

/// The checksums of the bytes taken (the CRC-32, MD5 and SHA-1 only when
/// asked for). Ready() is false, with a message in Error(), when the
/// plug-in cannot be loaded.
class Checksums {
 public:
  explicit Checksums(bool with_crc32 = true) : Checksums(with_crc32 ? kWithCrc32 : 0) {}
  explicit Checksums(int kinds);
  ~Checksums();
  Checksums(const Checksums&) = delete;
  Checksums& operator=(const Checksums&) = delete;

  bool Ready() const { return sum_ != nullptr; }
  static const std::string& Error();
  void Take(std::string_view piece);
  /// Ends the sums: the SHA-256 as 64 lower-case hex digits, and the CRC-32
  /// (0 when not asked for).
  void End(std::string& sha256_hex, uint32_t& crc32);
  /// Ends the sums, each one asked for.
  void End(Sums& sums);

 private:
  void* sum_ = nullptr;
  int kinds_ = 0;
};

}  // namespace zeb
