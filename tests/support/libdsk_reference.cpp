#include "support/libdsk_reference.h"

#include <cstring>

extern "C" {
#include <libdsk.h>
}

namespace zeb::testing {

namespace {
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

}  // namespace zeb::testing
