// The zeb-checksums plug-in: SHA-256, MD5 and SHA-1 from libcrypto, CRC-32
// from libdeflate. libcrypto uses the processor's SHA instructions where it
// has them (there about an eighth faster than nettle, and as fast on the
// small files of a diskette); libdeflate's CRC-32 its carry-less multiply,
// five times zlib's speed on a diskette's pieces.

#include <libdeflate.h>
#include <openssl/evp.h>

#include <memory>

#include "app/checksums.h"
#include "platform/plugins.h"

namespace zeb {

namespace {

// Fetched once: fetching a digest for every file would take a lock each time.
struct Digest {
  explicit Digest(const char* name) : md(EVP_MD_fetch(nullptr, name, nullptr)) {}
  EVP_MD* md;
};

// A context for the digest, begun anew; false when libcrypto cannot give
// it. A context kept from an earlier sum is begun again in place.
bool BeginDigest(const Digest& digest, EVP_MD_CTX*& context) {
  if (!digest.md) return false;
  if (!context) context = EVP_MD_CTX_new();
  return context && EVP_DigestInit_ex2(context, digest.md, nullptr) == 1;
}

void EndDigest(EVP_MD_CTX* context, uint8_t* out) {
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, out, &length);
}

struct Sum {
  Sum() = default;
  Sum(const Sum&) = delete;
  Sum& operator=(const Sum&) = delete;
  ~Sum() {
    EVP_MD_CTX_free(sha256);
    EVP_MD_CTX_free(md5);
    EVP_MD_CTX_free(sha1);
  }
  EVP_MD_CTX* sha256 = nullptr;
  EVP_MD_CTX* md5 = nullptr;  ///< with sha1, made when first asked for
  EVP_MD_CTX* sha1 = nullptr;
  bool with_crc = true;
  bool with_md5_and_sha1 = false;
  uint32_t crc = 0;
};

// The sum a thread ended last, kept with its contexts for its next: a
// catalogue begins a sum for every file of every disk, and making the
// contexts anew each time made summing a diskette's small files about a
// sixth dearer.
thread_local std::unique_ptr<Sum> spare;

void* Begin(int kinds) {
  static const Digest sha256("SHA256"), md5("MD5"), sha1("SHA1");
  std::unique_ptr<Sum> sum = spare ? std::move(spare) : std::make_unique<Sum>();
  sum->with_crc = (kinds & kWithCrc32) != 0;
  sum->with_md5_and_sha1 = (kinds & kWithMd5AndSha1) != 0;
  sum->crc = 0;
  bool ok = BeginDigest(sha256, sum->sha256);
  if (sum->with_md5_and_sha1) ok = ok && BeginDigest(md5, sum->md5) && BeginDigest(sha1, sum->sha1);
  return ok ? sum.release() : nullptr;
}

void Take(void* sum, const void* bytes, size_t size) {
  auto* s = static_cast<Sum*>(sum);
  EVP_DigestUpdate(s->sha256, bytes, size);
  if (s->with_crc) s->crc = libdeflate_crc32(s->crc, bytes, size);
  if (s->with_md5_and_sha1) {
    EVP_DigestUpdate(s->md5, bytes, size);
    EVP_DigestUpdate(s->sha1, bytes, size);
  }
}

void End(void* sum, Digests* digests) {
  std::unique_ptr<Sum> s(static_cast<Sum*>(sum));
  EndDigest(s->sha256, digests->sha256);
  digests->crc32 = s->with_crc ? s->crc : 0;
  if (s->with_md5_and_sha1) {
    EndDigest(s->md5, digests->md5);
    EndDigest(s->sha1, digests->sha1);
  }
  if (!spare) spare = std::move(s);
}

constexpr ChecksumFunctions kFunctions{Begin, Take, End};

}  // namespace

// C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY const ChecksumFunctions* zeb_checksums() { return &kFunctions; }

}  // namespace zeb
