// zeb-image-reader: reads diskette images in the archival formats, each in
// a process of its own: CopyQM, ImageDisk and TeleDisk images of DOS
// diskettes with its own decoders (copyqm_image.h, imagedisk_image.h,
// teledisk_image.h), every other image with libdsk, so that the library's faults on crafted files (crashes,
// overruns, endless loops, temporary files without end) cost nothing but
// that image. Started by the program only, once for a thread of it; see
// image_reader_protocol.h for what it reads and writes.
//
// It ends with the program: when the thread that started it ends (the
// kernel's parent-death signal), when the program closes its socket or
// dies, and on SIGTERM, SIGINT and SIGHUP; on every one of these it ends the
// image's process first and removes the image's temporary folder.
//   zeb-image-reader PARENT-PID

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/fat/image_reader/copyqm_image.h"
#include "platform/drives/fat/image_reader/image_reader_protocol.h"
#include "platform/drives/fat/image_reader/imagedisk_image.h"
#include "platform/drives/fat/image_reader/teledisk_image.h"
#include "render/posix_io.h"

extern "C" {
#include <libdsk.h>
}

namespace {

using namespace zeb;
using namespace zeb::image_reader;

/// More than any sector libdsk's drivers make (8 KiB in these formats): a
/// driver that writes a sector's own size instead of the geometry's stays
/// inside the buffer.
constexpr size_t kScratchBytes = 65536;
/// How long past the image's own time limit the reader waits for it.
constexpr int kGraceSeconds = 1;

void Quiet(const char*) {}
void QuietEnd() {}

// ---- One image, in the process forked for it.

DSK_PDRIVER OpenImage(int input, uint32_t first, uint32_t& format) {
  const std::string path = "/proc/self/fd/" + std::to_string(input);
  for (uint32_t k = 0; k < kFormatCount; ++k) {
    format = k == 0 ? first : (k <= first ? k - 1 : k);
    DSK_PDRIVER driver = nullptr;
    if (dsk_open(&driver, path.c_str(), kFormats[format].driver, nullptr) == DSK_ERR_OK) return driver;
  }
  return nullptr;
}

// The output, gathered into blocks.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  bool Put(const void* data, size_t size) {
    if (used_ + size > sizeof block_ && !Flush()) return false;
    if (size > sizeof block_) return WriteAll(fd_, data, size).error == 0;
    std::memcpy(block_ + used_, data, size);
    used_ += size;
    return true;
  }
  bool Flush() {
    const bool ok = WriteAll(fd_, block_, used_).error == 0;
    used_ = 0;
    return ok;
  }

 private:
  int fd_;
  size_t used_ = 0;
  uint8_t block_[kScratchBytes];
};

constexpr uint32_t kImageDisk = 0;
constexpr uint32_t kTeleDisk = 1;
constexpr uint32_t kCopyQm = 2;
static_assert(std::string_view(kFormats[kImageDisk].short_name) == "imd");
static_assert(std::string_view(kFormats[kTeleDisk].short_name) == "td0");
static_assert(std::string_view(kFormats[kCopyQm].short_name) == "cqm");

// The image's bytes, mapped: its sealed copy cannot change under them.
std::span<const uint8_t> MapInput(int input) {
  struct stat about {};
  if (::fstat(input, &about) != 0 || about.st_size <= 0) return {};
  void* bytes = ::mmap(nullptr, static_cast<size_t>(about.st_size), PROT_READ, MAP_PRIVATE, input, 0);
  if (bytes == MAP_FAILED) return {};
  return {static_cast<const uint8_t*>(bytes), static_cast<size_t>(about.st_size)};
}

// A disk one of the reader's own decoders has taken on, written as
// libdsk's would be: `put` writes the first `held` of its `sectors`, the
// rest are zeros, unreadable. Its status: whether it could be written.
template <typename PutSectors>
int PutDecoded(uint32_t format, uint32_t held, uint32_t sectors, Output& out, const std::string& folder,
               PutSectors put) {
  Header header;
  header.format = format;
  header.sectors = sectors;
  bool written = out.Put(&header, sizeof header) && put();
  static const uint8_t zeros[zeb::kDeviceSectorBytes] = {};
  for (uint32_t sector = held; written && sector < sectors; ++sector) written = out.Put(zeros, sizeof zeros);
  std::vector<uint8_t> readable(sectors, 0);
  std::fill_n(readable.begin(), held, 1);
  written = written && out.Put(readable.data(), readable.size());
  RemoveFolder(folder);  // as below
  written = written && out.Put(&kOutputEnd, sizeof kOutputEnd) && out.Flush();
  return written ? kDecoded : kCannotWrite;
}

// Whether the file begins with these bytes.
bool Starts(int input, std::string_view magic) {
  char start[8] = {};
  return magic.size() <= sizeof start &&
         ::pread(input, start, magic.size(), 0) == static_cast<ssize_t>(magic.size()) &&
         magic == std::string_view(start, magic.size());
}

// A CopyQM image the decoder takes on, written whole (status says whether
// it could be); false, nothing written, for one it declines. Its data is
// expanded a piece at a time into the output.
bool DecodeCopyQm(int input, Output& out, const std::string& folder, int& status) {
  if (!Starts(input, "CQ")) return false;
  // The mapping goes with this process.
  const std::span<const uint8_t> file = MapInput(input);
  zeb::copyqm::Disk disk;
  if (!zeb::copyqm::Inspect(file, disk)) return false;
  status = PutDecoded(kCopyQm, disk.held, disk.sectors, out, folder, [&] {
    static uint8_t piece[2 * kScratchBytes];  // past the output's block: written at once
    zeb::copyqm::Expander data(file.subspan(disk.data));
    for (size_t left = size_t{disk.held} * zeb::kDeviceSectorBytes; left > 0;) {
      const size_t size = std::min(left, sizeof piece);
      if (!data.Fill({piece, size}) || !out.Put(piece, size)) return false;
      left -= size;
    }
    return true;
  });
  return true;
}

// An image a decoder that reads one sector at a time takes on (a file
// beginning with `magic`), as DecodeCopyQm. A disk without `held` has all
// its sectors in the file.
template <typename Disk>
bool DecodeBySectors(int input, std::string_view magic, uint32_t format,
                     bool (*inspect)(std::span<const uint8_t>, Disk&),
                     void (*read)(std::span<const uint8_t>, const Disk&, uint32_t, uint8_t*), Output& out,
                     const std::string& folder, int& status) {
  if (!Starts(input, magic)) return false;
  const std::span<const uint8_t> file = MapInput(input);
  Disk disk;
  if (!inspect(file, disk)) return false;
  uint32_t held = disk.sectors;
  if constexpr (requires { disk.held; }) held = disk.held;
  status = PutDecoded(format, held, disk.sectors, out, folder, [&] {
    uint8_t sector_bytes[zeb::kDeviceSectorBytes];
    for (uint32_t sector = 0; sector < held; ++sector) {
      read(file, disk, sector, sector_bytes);
      if (!out.Put(sector_bytes, sizeof sector_bytes)) return false;
    }
    return true;
  });
  return true;
}

int Decode(int input, int output, uint32_t first, const std::string& folder) {
  static Output out(output);
  if (int status = kDecoded; DecodeCopyQm(input, out, folder, status) ||
                             DecodeBySectors(input, "IMD ", kImageDisk, zeb::imagedisk::Inspect,
                                             zeb::imagedisk::ReadSector, out, folder, status) ||
                             DecodeBySectors(input, "TD", kTeleDisk, zeb::teledisk::Inspect,
                                             zeb::teledisk::ReadSector, out, folder, status) ||
                             DecodeBySectors(input, "td", kTeleDisk, zeb::teledisk::Inspect,
                                             zeb::teledisk::ReadSector, out, folder, status))
    return status;
  uint32_t format = 0;
  DSK_PDRIVER driver = OpenImage(input, first < kFormatCount ? first : 0, format);
  if (!driver) return kNoDriver;
  DSK_GEOMETRY geometry{};
  if (dsk_getgeom(driver, &geometry) != DSK_ERR_OK) return kNoGeometry;
  const uint64_t sectors = uint64_t{geometry.dg_cylinders} * geometry.dg_heads * geometry.dg_sectors;
  Header header;
  header.format = format;
  if (geometry.dg_secsize != zeb::kDeviceSectorBytes) {
    header.sector_bytes = static_cast<uint32_t>(geometry.dg_secsize);
    return out.Put(&header, sizeof header) && out.Flush() ? kOddSectors : kCannotWrite;
  }
  if (sectors == 0 || sectors > kMaxSectors) return kTooBig;
  header.sectors = static_cast<uint32_t>(sectors);
  if (!out.Put(&header, sizeof header)) return kCannotWrite;
  static uint8_t scratch[kScratchBytes];
  static uint8_t readable[kMaxSectors];
  for (uint64_t sector = 0; sector < sectors; ++sector) {
    std::memset(scratch, 0, zeb::kDeviceSectorBytes);
    readable[sector] = dsk_lread(driver, &geometry, scratch, static_cast<dsk_lsect_t>(sector)) == DSK_ERR_OK;
    if (!out.Put(scratch, zeb::kDeviceSectorBytes)) return kCannotWrite;
  }
  // The program goes on as soon as the output is whole, before the reader
  // has reaped this process: its folder goes first, so that none is left
  // once the disk is read (what libdsk holds open there goes when it ends).
  RemoveFolder(folder);
  if (!out.Put(readable, sectors) || !out.Put(&kOutputEnd, sizeof kOutputEnd) || !out.Flush())
    return kCannotWrite;
  ::close(output);
  // Not closed: nothing was written to the image, and a driver's close
  // could only rewrite it.
  return kDecoded;
}

// The image's own process: ends when the reader does, and at its limits.
[[noreturn]] void DecodeInChild(pid_t reader, int input, int output, uint32_t first,
                                const std::string& folder) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != reader) ::_exit(kCannotWrite);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit cpu{kSeconds, kSeconds};
  ::setrlimit(RLIMIT_CPU, &cpu);
  ::alarm(static_cast<unsigned>(kSeconds));
  ::_exit(Decode(input, output, first, folder));
}

// ---- The reader.

struct Reader {
  int signals = -1;    ///< a signalfd: SIGTERM, SIGINT, SIGHUP, SIGCHLD
  std::string folder;  ///< the image's own temporary folder, while it is read
};

void KillAndReap(pid_t child) {
  ::kill(child, SIGKILL);
  RetryInterrupted([&] { return ::waitpid(child, nullptr, 0); });
}

[[noreturn]] void End(const Reader& reader, pid_t child) {
  if (child > 0) KillAndReap(child);
  RemoveFolder(reader.folder);
  ::_exit(0);
}

long long MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits for the image's process to end, by itself or at its deadline; ends
// the reader when the program goes or a signal asks.
Reply AwaitChild(const Reader& reader, pid_t child) {
  Reply reply;
  const long long deadline = MonotonicMs() + (static_cast<long long>(kSeconds) + kGraceSeconds) * 1000;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) {
      if (WIFEXITED(status)) {
        reply.status = WEXITSTATUS(status);
      } else {
        reply.signal = WTERMSIG(status);
      }
      return reply;
    }
    const long long left = deadline - MonotonicMs();
    if (left <= 0) {
      KillAndReap(child);
      reply.signal = SIGKILL;
      reply.timed_out = 1;
      return reply;
    }
    pollfd watch[2] = {{reader.signals, POLLIN, 0}, {kSocketFd, POLLIN, 0}};
    if (::poll(watch, 2, static_cast<int>(left)) < 0 && errno != EINTR) End(reader, child);
    // Anything from the program while an image is read is its end.
    if (watch[1].revents != 0) End(reader, child);
    if (watch[0].revents & POLLIN) {
      signalfd_siginfo info{};
      if (::read(reader.signals, &info, sizeof info) == sizeof info && info.ssi_signo != SIGCHLD)
        End(reader, child);
    }
  }
}

// Receives one request and its two descriptors; false when the program is gone.
bool Receive(Request& request, int& input, int& output) {
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
  iovec part{&request, sizeof request};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t got = RetryInterrupted([&] { return ::recvmsg(kSocketFd, &message, MSG_CMSG_CLOEXEC); });
  input = output = -1;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    int fds[2] = {-1, -1};
    std::memcpy(fds, CMSG_DATA(header), std::min<size_t>(count, 2) * sizeof(int));
    input = fds[0];
    output = fds[1];
  }
  const bool whole = got == sizeof request && request.magic == kRequestMagic && input >= 0 && output >= 0;
  if (!whole) {
    if (input >= 0) ::close(input);
    if (output >= 0) ::close(output);
  }
  return whole;
}

// Waits for the next request; ends the reader when the program goes or a
// signal asks.
void AwaitRequest(const Reader& reader) {
  for (;;) {
    pollfd watch[2] = {{reader.signals, POLLIN, 0}, {kSocketFd, POLLIN, 0}};
    if (RetryInterrupted([&] { return ::poll(watch, 2, -1); }) < 0) End(reader, -1);
    if (watch[0].revents & POLLIN) {
      signalfd_siginfo info{};
      if (::read(reader.signals, &info, sizeof info) == sizeof info && info.ssi_signo != SIGCHLD)
        End(reader, -1);
    }
    if (watch[1].revents != 0) return;
  }
}

[[noreturn]] void Serve(Reader& reader) {
  const pid_t self = ::getpid();
  for (;;) {
    AwaitRequest(reader);
    Request request;
    int input = -1, output = -1;
    if (!Receive(request, input, output)) End(reader, -1);
    request.folder[sizeof request.folder - 1] = '\0';
    reader.folder = request.folder;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(kSocketFd);
      ::close(reader.signals);
      if (!reader.folder.empty()) ::setenv("TMPDIR", reader.folder.c_str(), 1);
      DecodeInChild(self, input, output, request.first_format, reader.folder);
    }
    // The image's process holds them now: the pipe ends with it.
    ::close(input);
    ::close(output);
    Reply reply;
    if (child < 0) {
      reply.status = kCannotWrite;
    } else {
      reply = AwaitChild(reader, child);
    }
    RemoveFolder(reader.folder);
    reader.folder.clear();
    if (!SendMessage(kSocketFd, &reply, sizeof reply, nullptr, 0)) End(reader, -1);
  }
}

// Closes every descriptor above the socket: what the program inherited
// without close-on-exec (from its shell, say) is passed on at every exec,
// and no image's process may write through it.
void CloseInherited() {
  if (::close_range(kSocketFd + 1, ~0U, 0) == 0) return;
  rlimit open{};
  ::getrlimit(RLIMIT_NOFILE, &open);
  const int last = static_cast<int>(std::min<rlim_t>(open.rlim_cur, 1 << 16));
  for (int fd = kSocketFd + 1; fd < last; ++fd) ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  // Ends with the thread that started it; a parent already gone before the
  // request took hold is seen at once.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (argc < 2 || ::getppid() != static_cast<pid_t>(std::atol(argv[1]))) return 1;
  CloseInherited();
  Reader reader;
  sigset_t watched;
  sigemptyset(&watched);
  for (int number : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&watched, number);
  ::sigprocmask(SIG_BLOCK, &watched, nullptr);
  reader.signals = ::signalfd(-1, &watched, SFD_CLOEXEC);
  if (reader.signals < 0) End(reader, -1);
  IgnoreBrokenPipes();
  // The limits every image's process inherits: a file too big ends it at
  // once, and so does memory past the bound (left out under the address
  // sanitizer, which reserves far more address space than that).
  const rlimit file{kFileBytes, kFileBytes};
  ::setrlimit(RLIMIT_FSIZE, &file);
#if !defined(__SANITIZE_ADDRESS__)
  const rlimit memory{kMemoryBytes, kMemoryBytes};
  ::setrlimit(RLIMIT_AS, &memory);
#endif
  dsk_reportfunc_set(Quiet, QuietEnd);
  Serve(reader);
}
