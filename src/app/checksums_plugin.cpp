// The zeb-checksums plug-in: SHA-256 from nettle, CRC-32 from zlib.

#include <nettle/sha2.h>
#include <zlib.h>

#include <type_traits>

#include "app/checksums.h"
#include "platform/plugins.h"

namespace zeb {

namespace {

struct Sum {
  sha256_ctx sha256;
  bool with_crc = true;
  uLong crc = crc32(0L, Z_NULL, 0);
};

void* Begin(int with_crc32) {
  auto* sum = new Sum;
  sum->with_crc = with_crc32 != 0;
  sha256_init(&sum->sha256);
  return sum;
}

void Take(void* sum, const void* bytes, size_t size) {
  auto* s = static_cast<Sum*>(sum);
  sha256_update(&s->sha256, size, static_cast<const uint8_t*>(bytes));
  // A piece is never over 4 GB: a file on a FAT disk is no larger, and an
  // image is read in small pieces.
  if (s->with_crc) s->crc = crc32(s->crc, static_cast<const Bytef*>(bytes), static_cast<uInt>(size));
}

void End(void* sum, uint8_t sha256[32], uint32_t* crc) {
  auto* s = static_cast<Sum*>(sum);
  sha256_digest(&s->sha256, SHA256_DIGEST_SIZE, sha256);
  *crc = s->with_crc ? static_cast<uint32_t>(s->crc) : 0;
  delete s;
}

constexpr ChecksumFunctions kFunctions{Begin, Take, End};

}  // namespace

// C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY const ChecksumFunctions* zeb_checksums() { return &kFunctions; }
static_assert(std::is_same_v<decltype(zeb_checksums), ChecksumsEntry>);

}  // namespace zeb
