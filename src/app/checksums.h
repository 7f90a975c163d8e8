#pragma once
// The catalogue's checksums, SHA-256 and CRC-32, taken a piece at a time.
// They are summed by the zeb-checksums plug-in (libcrypto and libdeflate), loaded on
// first use, so that a run that makes no catalogue maps neither library.

#include <cstdint>
#include <string>
#include <string_view>

namespace zeb {

/// What the zeb-checksums plug-in offers: zeb_checksums() gives its
/// functions. A sum is begun, given pieces, and ended once, which frees it.
struct ChecksumFunctions {
  void* (*begin)(int with_crc32);
  void (*take)(void* sum, const void* bytes, size_t size);
  void (*end)(void* sum, uint8_t sha256[32], uint32_t* crc32);
};
using ChecksumsEntry = const ChecksumFunctions*();
inline constexpr const char* kChecksumsPlugin = "zeb-checksums";
inline constexpr const char* kChecksumsEntry = "zeb_checksums";

/// The checksums of the bytes taken (the CRC-32 only when asked for).
/// Ready() is false, with a message in Error(), when the plug-in cannot be
/// loaded.
class Checksums {
 public:
  explicit Checksums(bool with_crc32 = true);
  ~Checksums();
  Checksums(const Checksums&) = delete;
  Checksums& operator=(const Checksums&) = delete;

  bool Ready() const { return sum_ != nullptr; }
  static const std::string& Error();
  void Take(std::string_view piece);
  /// Ends the sums: the SHA-256 as 64 lower-case hex digits, and the CRC-32
  /// (0 when not asked for).
  void End(std::string& sha256_hex, uint32_t& crc32);

 private:
  void* sum_ = nullptr;
};

}  // namespace zeb
