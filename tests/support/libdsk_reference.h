#pragma once
// What libdsk itself reads from an image file, in the calling process: the
// reference the image reader's own decoders are held to. The same
// steps as the reader's libdsk path: open with one driver, probe the
// geometry, read each logical sector into a zeroed buffer.

#include <cstdint>
#include <string>
#include <vector>

namespace zeb::testing {

struct LibdskSectors {
  bool opened = false;            ///< the driver took the file
  bool geometry = false;          ///< and found a geometry of 512-byte sectors
  std::vector<uint8_t> bytes;     ///< every sector, 512 bytes each
  std::vector<uint8_t> readable;  ///< 1 for a sector libdsk read, 0 for one it could not
};

/// Reads the file at path with libdsk's driver of that name ("copyqm", "imd").
LibdskSectors ReadWithLibdsk(const std::string& path, const char* driver);

/// How libdsk's reading of the file at path differs from a decoder's:
/// `sectors` sectors, the first `held` of them `bytes` and the rest
/// unreadable (and so zeros); "" when they are the same.
std::string DifferenceFromLibdsk(const std::string& path, const char* driver, uint32_t sectors, uint32_t held,
                                 const std::vector<uint8_t>& bytes);

/// Whether libdsk's driver reads these bytes of a file (written to a file
/// of its own in $TMPDIR) as `sectors` sectors, the first `held` of them
/// `bytes` and the rest unreadable: the fuzz targets' test of a decoder.
bool LibdskReadsTheSame(const std::vector<uint8_t>& file, const char* driver, uint32_t sectors, uint32_t held,
                        const std::vector<uint8_t>& bytes);

}  // namespace zeb::testing
