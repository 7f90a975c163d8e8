/*
 * Reads an image sector by sector with libdsk and compares the result with what a decoder
 * produced. ReadWithLibdsk does the reading, DifferenceFromLibdsk describes the first mismatch in
 * words, and LibdskReadsTheSame puts bytes in memory through the same comparison by way of a
 * temporary file.
 */
#include "support/libdsk_reference.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libdsk.h>
}

namespace zeb::testing {

namespace {
// Empty report callbacks, installed before the open, keep libdsk's progress messages out of the
// test output.
void Quiet(const char*) {}
void QuietEnd() {}
}  // namespace

LibdskSectors ReadWithLibdsk(const std::string& path, const char* driver_name) {
  dsk_reportfunc_set(Quiet, QuietEnd);
  LibdskSectors out;
  DSK_PDRIVER driver = nullptr;
  if (dsk_open(&driver, path.c_str(), driver_name, nullptr) != DSK_ERR_OK) return out;
  out.opened = true;
  DSK_GEOMETRY geometry{};
  if (dsk_getgeom(driver, &geometry) == DSK_ERR_OK && geometry.dg_secsize == 512) {
    out.geometry = true;
    // Widened to 64 bits before multiplying. 80 cylinders, 2 heads and 18 sectors give 2880
    // sectors, or 1,474,560 bytes.
    const uint64_t sectors = uint64_t{geometry.dg_cylinders} * geometry.dg_heads * geometry.dg_sectors;
    out.bytes.assign(sectors * 512, 0);
    out.readable.assign(sectors, 0);
    for (uint64_t sector = 0; sector < sectors; ++sector)
      out.readable[sector] = dsk_lread(driver, &geometry, out.bytes.data() + sector * 512,
                                       static_cast<dsk_lsect_t>(sector)) == DSK_ERR_OK;
  }
  dsk_close(&driver);
  return out;
}

std::string DifferenceFromLibdsk(const std::string& path, const char* driver, uint32_t sectors, uint32_t held,
                                 const std::vector<uint8_t>& bytes) {
  const LibdskSectors libdsk = ReadWithLibdsk(path, driver);
  if (!libdsk.opened) return "libdsk does not open it";
  if (!libdsk.geometry) return "libdsk finds no geometry of 512-byte sectors";
  if (libdsk.readable.size() != sectors)
    return "libdsk reads " + std::to_string(libdsk.readable.size()) + " sectors, not " + std::to_string(sectors);
  static const uint8_t kZeros[512] = {};
  // With `held` 700 of 720 sectors, 0 to 699 must be readable and match `bytes`, which must hold
  // at least 700 * 512 bytes; 700 to 719 must be unreadable and still zero.
  for (uint32_t sector = 0; sector < sectors; ++sector) {
    const bool readable = sector < held;
    if (readable != (libdsk.readable[sector] == 1))
      return "sector " + std::to_string(sector) + (readable ? " is unreadable to libdsk" : " is readable to libdsk");
    const uint8_t* ours = readable ? bytes.data() + size_t{sector} * 512 : kZeros;
    if (std::memcmp(ours, libdsk.bytes.data() + size_t{sector} * 512, 512) != 0)
      return "sector " + std::to_string(sector) + " holds other bytes";
  }
  return "";
}

// The process id in the file name keeps fuzzers running side by side apart. Failing to write the
// file aborts, so that it is not mistaken for a difference between the decoders.
bool LibdskReadsTheSame(const std::vector<uint8_t>& file, const char* driver, uint32_t sectors, uint32_t held,
                        const std::vector<uint8_t>& bytes) {
  const char* base = std::getenv("TMPDIR");
  const std::string path = std::string(base && *base ? base : "/tmp") + "/" + driver + "-fuzz-" +
                           std::to_string(::getpid());
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0)
    std::abort();
  const bool same = DifferenceFromLibdsk(path, driver, sectors, held, bytes).empty();
  ::unlink(path.c_str());
  return same;
}

}  // namespace zeb::testing
