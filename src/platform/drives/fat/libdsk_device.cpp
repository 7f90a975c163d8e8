#include "platform/drives/fat/libdsk_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/drives/archive_reader.h"

extern "C" {
#include <libdsk.h>
}

namespace zeb {

namespace {

struct Format {
  const char* driver;      ///< libdsk's name for it
  const char* short_name;  ///< ImageFormat()
  const char* title;       ///< for messages
};
// Each driver checks the file's own signature, so the order only matters
// for speed.
constexpr Format kFormats[] = {
    {"imd", "imd", "ImageDisk"}, {"tele", "td0", "TeleDisk"},      {"copyqm", "cqm", "CopyQM"},
    {"dsk", "dsk", "DSK"},       {"edsk", "edsk", "extended DSK"},
};
constexpr uint32_t kFormatCount = sizeof kFormats / sizeof kFormats[0];

constexpr uint32_t kMaxSectors = kMaxImageBytes / kDeviceSectorBytes;
/// More than any sector libdsk's drivers make (8 KiB in these formats): a
/// driver that writes a sector's own size instead of the geometry's
/// stays inside the buffer.
constexpr size_t kScratchBytes = 65536;
/// What the child may take: seconds of processor and of the clock, and the
/// size of any file it writes (libdsk's own temporary files included).
constexpr rlim_t kChildSeconds = 8;
constexpr rlim_t kChildFileBytes = 2 * kMaxImageBytes + (1 << 20);

// The child's exit statuses.
constexpr int kDecoded = 0;
constexpr int kNoDriver = 3;
constexpr int kNoGeometry = 4;
constexpr int kOddSectors = 5;
constexpr int kTooBig = 6;
constexpr int kCannotWrite = 7;
constexpr int kCrashed = 8;

// What the child writes at the start of its output.
constexpr uint32_t kMagic = 0x4B53445A;  // "ZDSK"
struct Header {
  uint32_t magic = kMagic;
  uint32_t format = 0;
  uint32_t sectors = 0;
  uint32_t sector_bytes = kDeviceSectorBytes;
};
constexpr size_t kRecordBytes = 1 + kDeviceSectorBytes;  // a status byte, then the sector

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t done = ::write(fd, bytes, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

void Quiet(const char*) {}
void QuietEnd() {}

}  // namespace

// Present only in a build with a sanitizer (the tests, the fuzzer): its
// report of a fault in libdsk then ends the child like any other crash,
// instead of running the handlers the child inherited from its parent.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

[[noreturn]] void DieQuietly() { ::_exit(kCrashed); }

// In the child: the limits, then libdsk. Never returns.
[[noreturn]] void DecodeInChild(const std::string& path, int output, const std::string& temp_dir) {
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
  }
  // A crash, a time-out or a file too big ends the child at once, whatever
  // handlers the parent had set.
  for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM, SIGXCPU, SIGXFSZ})
    ::signal(number, SIG_DFL);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(DieQuietly);
  const rlimit cpu{kChildSeconds, kChildSeconds};
  const rlimit file{kChildFileBytes, kChildFileBytes};
  ::setrlimit(RLIMIT_CPU, &cpu);
  ::setrlimit(RLIMIT_FSIZE, &file);
  ::alarm(static_cast<unsigned>(kChildSeconds));
  ::setenv("TMPDIR", temp_dir.c_str(), 1);
  dsk_reportfunc_set(Quiet, QuietEnd);

  DSK_PDRIVER driver = nullptr;
  uint32_t format = 0;
  while (format < kFormatCount &&
         dsk_open(&driver, path.c_str(), kFormats[format].driver, nullptr) != DSK_ERR_OK)
    ++format;
  if (format == kFormatCount) ::_exit(kNoDriver);
  DSK_GEOMETRY geometry{};
  if (dsk_getgeom(driver, &geometry) != DSK_ERR_OK) ::_exit(kNoGeometry);
  const uint64_t sectors = uint64_t{geometry.dg_cylinders} * geometry.dg_heads * geometry.dg_sectors;
  Header header;
  header.format = format;
  if (geometry.dg_secsize != kDeviceSectorBytes) {
    header.sector_bytes = static_cast<uint32_t>(geometry.dg_secsize);
    ::_exit(WriteAll(output, &header, sizeof header) ? kOddSectors : kCannotWrite);
  }
  if (sectors == 0 || sectors > kMaxSectors) ::_exit(kTooBig);
  header.sectors = static_cast<uint32_t>(sectors);
  if (!WriteAll(output, &header, sizeof header)) ::_exit(kCannotWrite);
  // The records in memory first, then one write.
  static uint8_t scratch[kScratchBytes];
  std::vector<uint8_t> records(sectors * kRecordBytes);
  for (uint64_t sector = 0; sector < sectors; ++sector) {
    std::memset(scratch, 0, kDeviceSectorBytes);
    uint8_t* record = records.data() + sector * kRecordBytes;
    record[0] = dsk_lread(driver, &geometry, scratch, static_cast<dsk_lsect_t>(sector)) == DSK_ERR_OK ? 1 : 0;
    std::memcpy(record + 1, scratch, kDeviceSectorBytes);
  }
  if (!WriteAll(output, records.data(), records.size())) ::_exit(kCannotWrite);
  // Not closed: nothing was written to the image, and a driver's close
  // could only rewrite it.
  ::_exit(kDecoded);
}

// A file in memory, for the child to read or write; -1 when none can be made.
int MemoryFile(const char* name) { return ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING); }

void RemoveFolder(const std::string& path) {
  if (DIR* dir = ::opendir(path.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink((path + "/" + name).c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(path.c_str());
}

std::string TempFolderPattern() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/zeb-image-XXXXXX";
}

struct FileCloser {
  int fd = -1;
  ~FileCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Runs the child on the sealed input; its status, or -1 when it could not run.
int RunChild(int input, int output, std::string& error) {
  std::string temp_dir = TempFolderPattern();
  if (!::mkdtemp(temp_dir.data())) {
    error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    return -1;
  }
  // Made before the fork: the child does as little as it can besides libdsk.
  const std::string path = "/proc/self/fd/" + std::to_string(input);
  const pid_t child = ::fork();
  if (child == 0) DecodeInChild(path, output, temp_dir);
  int status = 0;
  if (child < 0) {
    error = std::string("cannot start the image reader: ") + std::strerror(errno);
  } else {
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -1;  // nothing known of it: taken as a failure
        break;
      }
    }
  }
  RemoveFolder(temp_dir);
  if (child < 0) return -1;
  if (status == -1) {
    error = "the image reader was lost";
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  const int number = WTERMSIG(status);
  if (number == SIGALRM || number == SIGXCPU) {
    error = "libdsk took more than " + std::to_string(kChildSeconds) + " seconds on it";
  } else if (number == SIGXFSZ) {
    error = "libdsk wrote more than the image could need";
  } else {
    error = "libdsk failed on it (signal " + std::to_string(number) + ")";
  }
  return -1;
}

// The child's output, checked against what its header says.
bool ReadOutput(int output, DecodedImage& image, std::string& error) {
  struct stat info {};
  Header header{};
  if (::fstat(output, &info) != 0 || static_cast<size_t>(info.st_size) < sizeof header ||
      ::pread(output, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      header.magic != kMagic || header.format >= kFormatCount || header.sectors > kMaxSectors ||
      static_cast<uint64_t>(info.st_size) != sizeof header + uint64_t{header.sectors} * kRecordBytes) {
    error = "libdsk handed back no whole image";
    return false;
  }
  image.format = kFormats[header.format].short_name;
  std::vector<uint8_t> records(size_t{header.sectors} * kRecordBytes);
  if (!records.empty() && ::pread(output, records.data(), records.size(), sizeof header) !=
                              static_cast<ssize_t>(records.size())) {
    error = "libdsk handed back no whole image";
    return false;
  }
  image.bytes.resize(size_t{header.sectors} * kDeviceSectorBytes);
  image.readable.resize(header.sectors);
  for (size_t k = 0; k < header.sectors; ++k) {
    image.readable[k] = records[k * kRecordBytes] == 1;
    std::memcpy(image.bytes.data() + k * kDeviceSectorBytes, records.data() + k * kRecordBytes + 1,
                kDeviceSectorBytes);
  }
  return true;
}

}  // namespace

std::string LibdskFormatsTried() {
  std::string names;
  for (const Format& format : kFormats) names += std::string(names.empty() ? "" : ", ") + format.title;
  return names;
}

bool DecodeWithLibdsk(const std::vector<uint8_t>& file, DecodedImage& image, std::string& error) {
  image = {};
  error.clear();
  if (file.size() > kMaxImageBytes) {
    error = "bigger than " + std::to_string(kMaxImageBytes >> 20) + " MiB: too big for a diskette image";
    return false;
  }
  FileCloser input{MemoryFile("zeb-image")}, output{MemoryFile("zeb-sectors")};
  if (input.fd < 0 || output.fd < 0 || !WriteAll(input.fd, file.data(), file.size()) ||
      ::fcntl(input.fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    error = std::string("cannot hold the image in memory: ") + std::strerror(errno);
    return false;
  }
  const int status = RunChild(input.fd, output.fd, error);
  switch (status) {
    case -1:
      return false;
    case kDecoded:
      return ReadOutput(output.fd, image, error);
    case kNoDriver:
      return false;
    case kNoGeometry:
      error = "libdsk finds no diskette geometry in it";
      return false;
    case kOddSectors: {
      Header header{};
      const bool told = ::pread(output.fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
      error = "its sectors hold " + (told ? std::to_string(header.sector_bytes) : std::string("other than")) +
              " bytes; a DOS diskette's hold 512";
      return false;
    }
    case kTooBig:
      error = "its geometry holds no sectors or more than " + std::to_string(kMaxImageBytes >> 20) + " MiB";
      return false;
    case kCrashed:
      error = "libdsk failed on it (a memory fault)";
      return false;
    default:
      error = "libdsk could not read it (status " + std::to_string(status) + ")";
      return false;
  }
}

bool DecodedImageDevice::Start(uint64_t& sector_count) {
  sector_count = image_.readable.size();
  return true;
}

bool DecodedImageDevice::ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) {
  const uint64_t sectors = image_.readable.size();
  if (first > sectors || count > sectors - first) return false;
  for (uint64_t k = first; k < first + count; ++k)
    if (!image_.readable[k]) return false;
  std::memcpy(buffer, image_.bytes.data() + first * kDeviceSectorBytes, size_t{count} * kDeviceSectorBytes);
  return true;
}

}  // namespace zeb
