// The zeb-checksums plug-in: SHA-256, MD5 and SHA-1 from libcrypto, CRC-32
// from libdeflate. libcrypto uses the processor's SHA instructions where it
// has them (there about an eighth faster than nettle, and as fast on the
// small files of a diskette); libdeflate's CRC-32 its carry-less multiply,
// five times zlib's speed on a diskette's pieces.

#include <libdeflate.h>
#include <openssl/evp.h>

#include <type_traits>

#include "app/checksums.h"
#include "platform/plugins.h"

namespace zeb {

namespace {

// Fetched once: fetching a digest for every file would take a lock each time.
struct Digest {
  explicit Digest(const char* name) : md(EVP_MD_fetch(nullptr, name, nullptr)) {}
  EVP_MD* md;
};

// A digest begun; null when libcrypto cannot give it.
EVP_MD_CTX* BeginDigest(const Digest& digest) {
  EVP_MD_CTX* context = digest.md ? EVP_MD_CTX_new() : nullptr;
  if (context && EVP_DigestInit_ex2(context, digest.md, nullptr) != 1) {
    EVP_MD_CTX_free(context);
    context = nullptr;
  }
  return context;
}

void EndDigest(EVP_MD_CTX* context, uint8_t* out) {
  if (!context) return;
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, out, &length);
  EVP_MD_CTX_free(context);
}

struct Sum {
  EVP_MD_CTX* sha256 = nullptr;
  EVP_MD_CTX* md5 = nullptr;  ///< with sha1, only when asked for
  EVP_MD_CTX* sha1 = nullptr;
  bool with_crc = true;
  uint32_t crc = 0;
};

void* Begin(int kinds) {
  static const Digest sha256("SHA256"), md5("MD5"), sha1("SHA1");
  auto* sum = new Sum;
  sum->sha256 = BeginDigest(sha256);
  sum->with_crc = (kinds & kWithCrc32) != 0;
  bool ok = sum->sha256 != nullptr;
  if (kinds & kWithMd5AndSha1) {
    sum->md5 = BeginDigest(md5);
    sum->sha1 = BeginDigest(sha1);
    ok = ok && sum->md5 && sum->sha1;
  }
  if (ok) return sum;
  EVP_MD_CTX_free(sum->sha256);
  EVP_MD_CTX_free(sum->md5);
  EVP_MD_CTX_free(sum->sha1);
  delete sum;
  return nullptr;
}

void Take(void* sum, const void* bytes, size_t size) {
  auto* s = static_cast<Sum*>(sum);
  EVP_DigestUpdate(s->sha256, bytes, size);
  if (s->with_crc) s->crc = libdeflate_crc32(s->crc, bytes, size);
  if (s->md5) {
    EVP_DigestUpdate(s->md5, bytes, size);
    EVP_DigestUpdate(s->sha1, bytes, size);
  }
}

void End(void* sum, Digests* digests) {
  auto* s = static_cast<Sum*>(sum);
  EndDigest(s->sha256, digests->sha256);
  digests->crc32 = s->with_crc ? s->crc : 0;
  EndDigest(s->md5, digests->md5);
  EndDigest(s->sha1, digests->sha1);
  delete s;
}

constexpr ChecksumFunctions kFunctions{Begin, Take, End};

}  // namespace

// C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY const ChecksumFunctions* zeb_checksums() { return &kFunctions; }
static_assert(std::is_same_v<decltype(zeb_checksums), ChecksumsEntry>);

}  // namespace zeb
