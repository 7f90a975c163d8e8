// The zeb-checksums plug-in: SHA-256 from libcrypto, CRC-32 from
// libdeflate. libcrypto uses the processor's SHA instructions where it has
// them (there about an eighth faster than nettle, and as fast on the small
// files of a diskette); libdeflate's CRC-32 its carry-less multiply, five
// times zlib's speed on a diskette's pieces.

#include <libdeflate.h>
#include <openssl/evp.h>

#include <type_traits>

#include "app/checksums.h"
#include "platform/plugins.h"

namespace zeb {

namespace {

// Fetched once: fetching it for every file would take a lock each time.
const EVP_MD* Sha256() {
  static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md;
}

struct Sum {
  EVP_MD_CTX* sha256 = nullptr;
  bool with_crc = true;
  uint32_t crc = 0;
};

void* Begin(int with_crc32) {
  const EVP_MD* md = Sha256();
  EVP_MD_CTX* context = md ? EVP_MD_CTX_new() : nullptr;
  if (!context || EVP_DigestInit_ex2(context, md, nullptr) != 1) {
    EVP_MD_CTX_free(context);
    return nullptr;
  }
  auto* sum = new Sum;
  sum->sha256 = context;
  sum->with_crc = with_crc32 != 0;
  return sum;
}

void Take(void* sum, const void* bytes, size_t size) {
  auto* s = static_cast<Sum*>(sum);
  EVP_DigestUpdate(s->sha256, bytes, size);
  if (s->with_crc) s->crc = libdeflate_crc32(s->crc, bytes, size);
}

void End(void* sum, uint8_t sha256[32], uint32_t* crc) {
  auto* s = static_cast<Sum*>(sum);
  unsigned int length = 0;
  EVP_DigestFinal_ex(s->sha256, sha256, &length);
  EVP_MD_CTX_free(s->sha256);
  *crc = s->with_crc ? s->crc : 0;
  delete s;
}

constexpr ChecksumFunctions kFunctions{Begin, Take, End};

}  // namespace

// C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY const ChecksumFunctions* zeb_checksums() { return &kFunctions; }
static_assert(std::is_same_v<decltype(zeb_checksums), ChecksumsEntry>);

}  // namespace zeb
