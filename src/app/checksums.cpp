/*
 * Sums bytes through functions that come from a plug-in or are linked in. The constructor begins a
 * sum, Take feeds it, and End or the destructor hands it back, so each sum is ended once. Without
 * the functions sum_ stays null, Take does nothing and End gives empty sums.
 */
#include "app/checksums.h"

#include "platform/plugins.h"

namespace zeb {

// The entry itself, where a program links the plug-in's code in (the fuzz
// target does); null in zeb, which loads the plug-in.
ZEB_PLUGIN_ENTRY __attribute__((weak)) const ChecksumFunctions* zeb_checksums();

namespace {

struct Loaded {
  const ChecksumFunctions* functions = nullptr;
  std::string error;
};

// Loaded once, whichever thread of the catalogue asks first.
const Loaded& Plugin() {
  static const Loaded loaded = [] {
    Loaded l;
    // A weak symbol that nobody defines has a null address, so this asks whether the entry was
    // linked in.
    if (zeb_checksums) {
      l.functions = zeb_checksums();
      return l;
    }
    if (auto* entry =
            reinterpret_cast<ChecksumsEntry*>(PluginEntry(kChecksumsPlugin, kChecksumsEntry, l.error)))
      l.functions = entry();
    if (l.functions) l.error.clear();
    return l;
  }();
  return loaded;
}

}  // namespace

Checksums::Checksums(int kinds) : kinds_(kinds) {
  if (const ChecksumFunctions* f = Plugin().functions) sum_ = f->begin(kinds);
}

Checksums::~Checksums() {
  if (!sum_) return;
  // Ending is what frees a sum, so one never ended is ended here and its digests dropped.
  Digests digests{};
  Plugin().functions->end(sum_, &digests);
}

const std::string& Checksums::Error() { return Plugin().error; }

void Checksums::Take(std::string_view piece) {
  if (sum_) Plugin().functions->take(sum_, piece.data(), piece.size());
}

namespace {

std::string Hex(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex(2 * size, '0');
  for (size_t i = 0; i < size; ++i) {
    // High half first: 0x1f gives '1', then 'f'.
    hex[2 * i] = kDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return hex;
}

}  // namespace

void Checksums::End(Sums& sums) {
  sums = {};
  if (!sum_) return;
  Digests digests{};
  Plugin().functions->end(sum_, &digests);
  // The sum is freed by now; null keeps the destructor or a second End from ending it again.
  sum_ = nullptr;
  sums.sha256 = Hex(digests.sha256, sizeof digests.sha256);
  sums.crc32 = digests.crc32;
  if (kinds_ & kWithMd5AndSha1) {
    sums.md5 = Hex(digests.md5, sizeof digests.md5);
    sums.sha1 = Hex(digests.sha1, sizeof digests.sha1);
  }
}

void Checksums::End(std::string& sha256_hex, uint32_t& crc32) {
  Sums sums;
  End(sums);
  sha256_hex = std::move(sums.sha256);
  crc32 = sums.crc32;
}

}  // namespace zeb
