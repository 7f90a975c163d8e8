// The zeb-checksums plug-in: SHA-256, MD5 and SHA-1 from nettle, CRC-32
// from zlib.

#include <nettle/md5.h>
#include <nettle/sha1.h>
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
  bool with_md5_and_sha1 = false;
  md5_ctx md5;
  sha1_ctx sha1;
};

void* Begin(int kinds) {
  auto* sum = new Sum;
  sum->with_crc = (kinds & kWithCrc32) != 0;
  sum->with_md5_and_sha1 = (kinds & kWithMd5AndSha1) != 0;
  sha256_init(&sum->sha256);
  if (sum->with_md5_and_sha1) {
    md5_init(&sum->md5);
    sha1_init(&sum->sha1);
  }
  return sum;
}

void Take(void* sum, const void* bytes, size_t size) {
  auto* s = static_cast<Sum*>(sum);
  sha256_update(&s->sha256, size, static_cast<const uint8_t*>(bytes));
  // A piece is never over 4 GB: a file on a FAT disk is no larger, and an
  // image is read in small pieces.
  if (s->with_crc) s->crc = crc32(s->crc, static_cast<const Bytef*>(bytes), static_cast<uInt>(size));
  if (s->with_md5_and_sha1) {
    md5_update(&s->md5, size, static_cast<const uint8_t*>(bytes));
    sha1_update(&s->sha1, size, static_cast<const uint8_t*>(bytes));
  }
}

void End(void* sum, Digests* digests) {
  auto* s = static_cast<Sum*>(sum);
  sha256_digest(&s->sha256, SHA256_DIGEST_SIZE, digests->sha256);
  digests->crc32 = s->with_crc ? static_cast<uint32_t>(s->crc) : 0;
  if (s->with_md5_and_sha1) {
    md5_digest(&s->md5, MD5_DIGEST_SIZE, digests->md5);
    sha1_digest(&s->sha1, SHA1_DIGEST_SIZE, digests->sha1);
  }
  delete s;
}

constexpr ChecksumFunctions kFunctions{Begin, Take, End};

}  // namespace

// C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY const ChecksumFunctions* zeb_checksums() { return &kFunctions; }
static_assert(std::is_same_v<decltype(zeb_checksums), ChecksumsEntry>);

}  // namespace zeb
