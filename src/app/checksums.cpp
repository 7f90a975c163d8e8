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

Checksums::Checksums(bool with_crc32) {
  if (const ChecksumFunctions* f = Plugin().functions) sum_ = f->begin(with_crc32 ? 1 : 0);
}

Checksums::~Checksums() {
  if (!sum_) return;
  uint8_t sha256[32];
  uint32_t crc = 0;
  Plugin().functions->end(sum_, sha256, &crc);
}

const std::string& Checksums::Error() { return Plugin().error; }

void Checksums::Take(std::string_view piece) {
  if (sum_) Plugin().functions->take(sum_, piece.data(), piece.size());
}

void Checksums::End(std::string& sha256_hex, uint32_t& crc32) {
  sha256_hex.clear();
  crc32 = 0;
  if (!sum_) return;
  uint8_t sha256[32];
  Plugin().functions->end(sum_, sha256, &crc32);
  sum_ = nullptr;
  static const char kDigits[] = "0123456789abcdef";
  char hex[64];
  for (size_t i = 0; i < sizeof sha256; ++i) {
    hex[2 * i] = kDigits[sha256[i] >> 4];
    hex[2 * i + 1] = kDigits[sha256[i] & 15];
  }
  sha256_hex.assign(hex, sizeof hex);
}

}  // namespace zeb
