// zeb-image-reader: reads one diskette image in an archival format with
// libdsk, in a process of its own, so that the library's faults on crafted
// files (crashes, overruns, endless loops, temporary files without end)
// cost nothing but that image. Started by the program only; see
// image_reader_protocol.h for what it reads and writes.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/drives/fat/image_reader_protocol.h"

extern "C" {
#include <libdsk.h>
}

namespace {

using namespace zeb::image_reader;

/// More than any sector libdsk's drivers make (8 KiB in these formats): a
/// driver that writes a sector's own size instead of the geometry's stays
/// inside the buffer.
constexpr size_t kScratchBytes = 65536;

void Quiet(const char*) {}
void QuietEnd() {}

int Decode() {
  DSK_PDRIVER driver = nullptr;
  const std::string path = "/proc/self/fd/" + std::to_string(kInputFd);
  uint32_t format = 0;
  while (format < kFormatCount &&
         dsk_open(&driver, path.c_str(), kFormats[format].driver, nullptr) != DSK_ERR_OK)
    ++format;
  if (format == kFormatCount) return kNoDriver;
  DSK_GEOMETRY geometry{};
  if (dsk_getgeom(driver, &geometry) != DSK_ERR_OK) return kNoGeometry;
  const uint64_t sectors = uint64_t{geometry.dg_cylinders} * geometry.dg_heads * geometry.dg_sectors;
  Header header;
  header.format = format;
  if (geometry.dg_secsize != zeb::kDeviceSectorBytes) {
    header.sector_bytes = static_cast<uint32_t>(geometry.dg_secsize);
    return WriteAll(kOutputFd, &header, sizeof header) ? kOddSectors : kCannotWrite;
  }
  if (sectors == 0 || sectors > kMaxSectors) return kTooBig;
  header.sectors = static_cast<uint32_t>(sectors);
  // The records in memory first, then one write.
  static uint8_t scratch[kScratchBytes];
  std::vector<uint8_t> records(sectors * kRecordBytes);
  for (uint64_t sector = 0; sector < sectors; ++sector) {
    std::memset(scratch, 0, zeb::kDeviceSectorBytes);
    uint8_t* record = records.data() + sector * kRecordBytes;
    record[0] = dsk_lread(driver, &geometry, scratch, static_cast<dsk_lsect_t>(sector)) == DSK_ERR_OK ? 1 : 0;
    std::memcpy(record + 1, scratch, zeb::kDeviceSectorBytes);
  }
  if (!WriteAll(kOutputFd, &header, sizeof header) || !WriteAll(kOutputFd, records.data(), records.size()))
    return kCannotWrite;
  // Not closed: nothing was written to the image, and a driver's close
  // could only rewrite it.
  return kDecoded;
}

}  // namespace

int main() {
  // A time-out or a file too big ends the reader at once.
  const rlimit cpu{kSeconds, kSeconds};
  const rlimit file{kFileBytes, kFileBytes};
  ::setrlimit(RLIMIT_CPU, &cpu);
  ::setrlimit(RLIMIT_FSIZE, &file);
  ::alarm(static_cast<unsigned>(kSeconds));
  dsk_reportfunc_set(Quiet, QuietEnd);
  ::_exit(Decode());
}
