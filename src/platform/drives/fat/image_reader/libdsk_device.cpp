#include "platform/drives/fat/image_reader/libdsk_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drives/archive_reader.h"
#include "platform/drives/fat/image_reader/image_reader_protocol.h"
#include "platform/plugins.h"
#include "render/posix_io.h"

extern char** environ;

namespace zeb {

namespace {

using namespace image_reader;

/// How long the program waits for the reader's answer: longer than the
/// reader waits for an image's process, so that the reader speaks first.
constexpr int kAnswerMs = (static_cast<int>(kSeconds) + 2) * 1000;
/// How long a reader let go may take to end by itself.
constexpr int kEndMs = 2000;
/// The pipe the sectors come through: a whole diskette in few turns.
constexpr int kPipeBytes = 1 << 20;

struct FileCloser {
  int fd = -1;
  ~FileCloser() {
    if (fd >= 0) ::close(fd);
  }
};

int MemoryFile(const char* name) { return ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING); }

bool Seal(int fd) {
  return ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) == 0;
}

// The reader of the installation the program runs from, else the one of its
// build tree, else the one where it was to be installed.
std::string FindReader() {
  for (const std::string& path :
       {BesideProgram(ZEB_IMAGE_READER_FROM_PROGRAM), std::string(ZEB_IMAGE_READER_BUILT),
        std::string(ZEB_IMAGE_READER_INSTALLED)})
    if (!path.empty() && ::access(path.c_str(), X_OK) == 0) return path;
  return {};
}

void Pause(long nanoseconds) {
  const timespec pause{0, nanoseconds};
  ::nanosleep(&pause, nullptr);
}

// The output of one image as it comes from the pipe: the header, then as
// much of the body as the header says, never more; body ends up empty when
// what came is not exactly that.
class OutputReader {
 public:
  OutputReader(Header& header, std::vector<uint8_t>& body) : header_(header), body_(body) { body_.clear(); }
  // Takes what the pipe holds; false at its end.
  bool Take(int from) {
    static thread_local uint8_t waste[4096];
    uint8_t* into = waste;
    size_t room = sizeof waste;  // more than was said: read on to the end, and refuse it
    if (have_ < sizeof header_) {
      into = reinterpret_cast<uint8_t*>(&header_) + have_;
      room = sizeof header_ - have_;
    } else if (have_ - sizeof header_ < body_.size()) {
      into = body_.data() + (have_ - sizeof header_);
      room = body_.size() - (have_ - sizeof header_);
    }
    const ssize_t got = RetryInterrupted([&] { return ::read(from, into, room); });
    if (got <= 0) return false;
    if (into == waste) {
      too_much_ = true;
      return true;
    }
    have_ += static_cast<size_t>(got);
    if (have_ == sizeof header_ && body_.empty()) {
      const bool plausible = header_.magic == kOutputMagic && header_.sectors <= kMaxSectors;
      body_.resize(plausible ? BodyBytes(header_.sectors) : 0);
      too_much_ = !plausible;
    }
    return true;
  }
  // True when all of it came, to its end mark.
  bool Whole() const {
    uint32_t end = 0;
    if (too_much_ || body_.size() < sizeof end || have_ != sizeof header_ + body_.size()) return false;
    std::memcpy(&end, body_.data() + body_.size() - sizeof end, sizeof end);
    return end == kOutputEnd;
  }
  // Keeps the body only when it came whole.
  void Finish() {
    if (have_ < sizeof header_) header_ = Header{0, 0, 0, 0};
    if (!Whole()) body_.clear();
  }

 private:
  Header& header_;
  std::vector<uint8_t>& body_;
  size_t have_ = 0;
  bool too_much_ = false;
};

// The image reader of one thread of the program: started on its first
// image, serving every image after it, let go when the thread ends (and
// ended by the kernel when the thread dies).
class ReaderProcess {
 public:
  ReaderProcess() = default;
  ReaderProcess(const ReaderProcess&) = delete;
  ReaderProcess& operator=(const ReaderProcess&) = delete;
  ~ReaderProcess() { Stop(false); }

  // Has one image decoded: its output read from the pipe into body (after
  // the header), and the reader's reply; or false with a message.
  bool Decode(int input, uint32_t first_format, Header& header, std::vector<uint8_t>& body, Reply& reply,
              std::string& error) {
    if (pending_reply_ && !AwaitReply(reply, error)) error.clear();  // the last image's: it was whole
    int pipe[2] = {-1, -1};
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
      error = std::string("cannot talk to the image reader: ") + std::strerror(errno);
      return false;
    }
    FileCloser from{pipe[0]};
    ::fcntl(pipe[1], F_SETPIPE_SZ, kPipeBytes);  // fewer turns; the default size works too
    Request request;
    request.first_format = first_format;
    if (!MakeFolder(request, error)) {
      ::close(pipe[1]);
      return false;
    }
    const int fds[2] = {input, pipe[1]};
    // A reader that ended since the last image is started again, once.
    bool sent = (pid_ > 0 || Start(error)) && SendMessage(socket_, &request, sizeof request, fds, 2);
    if (!sent && error.empty()) {
      Stop(true);  // its folder with it
      sent = MakeFolder(request, error) && Start(error) &&
             SendMessage(socket_, &request, sizeof request, fds, 2);
    }
    ::close(pipe[1]);
    if (!sent) {
      if (error.empty()) error = "the image reader cannot be reached";
      Stop(true);
      return false;
    }
    return AwaitOutput(from.fd, header, body, reply, error);
  }

 private:
  // The image's temporary folder, in the program's: kept here until the
  // reader says it has removed it.
  bool MakeFolder(Request& request, std::string& error) {
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/zeb-image-XXXXXX";
    if (folder.size() >= sizeof request.folder || !::mkdtemp(folder.data())) {
      error = "cannot make a temporary folder " + folder + ": " + std::strerror(errno);
      return false;
    }
    std::memcpy(request.folder, folder.c_str(), folder.size() + 1);
    folder_ = folder;
    return true;
  }

  bool Start(std::string& error) {
    const std::string reader = FindReader();
    if (reader.empty()) {
      error = "the image reader " ZEB_IMAGE_READER_INSTALLED " is not installed";
      return false;
    }
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
      error = std::string("cannot talk to the image reader: ") + std::strerror(errno);
      return false;
    }
    std::string name = reader, parent = std::to_string(::getpid());
    char* argv[] = {name.data(), parent.data(), nullptr};
    // Its socket first; its standard files go nowhere: libdsk talks on them.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kSocketFd);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    const int spawned = ::posix_spawn(&pid_, reader.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    socket_ = ends[0];
    if (spawned != 0) {
      error = "cannot start the image reader " + reader + ": " + std::strerror(spawned);
      pid_ = -1;
      Stop(true);
      return false;
    }
    return true;
  }

  // Lets the reader go: it ends when its socket closes (at_once: it is
  // killed), removing the folder of the image it reads, if any; a folder it
  // could not remove is removed here once it has ended.
  void Stop(bool at_once) {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    pending_reply_ = false;
    if (pid_ > 0) {
      if (at_once) ::kill(pid_, SIGKILL);
      pid_t ended = 0;
      for (int waited = 0; (ended = ::waitpid(pid_, nullptr, WNOHANG)) == 0 && waited < kEndMs; ++waited)
        Pause(1000000);
      if (ended == 0) {
        ::kill(pid_, SIGKILL);
        RetryInterrupted([&] { return ::waitpid(pid_, nullptr, 0); });
      }
    }
    pid_ = -1;
    RemoveFolder(folder_);
    folder_.clear();
  }

  // Reads the output to its end and then the reply, within the time the
  // program gives the reader; output that came whole is taken at once, its
  // reply left for the next request.
  bool AwaitOutput(int from, Header& header, std::vector<uint8_t>& body, Reply& reply, std::string& error) {
    OutputReader output{header, body};
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
    bool open = true, answered = false;
    while (open || !answered) {
      if (!open && output.Whole()) {
        output.Finish();
        pending_reply_ = true;
        reply = Reply{};
        reply.status = kDecoded;
        return true;
      }
      pollfd watch[2] = {{answered ? -1 : socket_, POLLIN, 0}, {open ? from : -1, POLLIN, 0}};
      const int ready = RetryInterrupted([&] { return ::poll(watch, 2, MsLeft()); });
      if (ready == 0) return GaveNoAnswer(error);
      if (open && watch[1].revents != 0) open = output.Take(from);
      // The reply comes once the image's process has ended (or the reader
      // is gone): what is left in the pipe is read to its end.
      if (watch[0].revents != 0) answered = true;
    }
    output.Finish();
    return ReceiveReply(reply, error);
  }

  // The reply left from the last image.
  bool AwaitReply(Reply& reply, std::string& error) {
    pending_reply_ = false;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
    pollfd watch{socket_, POLLIN, 0};
    const int ready = RetryInterrupted([&] { return ::poll(&watch, 1, MsLeft()); });
    if (ready == 0) return GaveNoAnswer(error);
    return ReceiveReply(reply, error);
  }

  bool ReceiveReply(Reply& reply, std::string& error) {
    const ssize_t got = RetryInterrupted([&] { return ::recv(socket_, &reply, sizeof reply, 0); });
    if (got != static_cast<ssize_t>(sizeof reply) || reply.magic != kReplyMagic) {
      error = "the image reader was lost";
      Stop(true);
      return false;
    }
    folder_.clear();  // the reader has removed it
    return true;
  }

  bool GaveNoAnswer(std::string& error) {
    error = "the image reader gave no answer in " + std::to_string(kAnswerMs / 1000) + " seconds";
    Stop(true);
    return false;
  }

  int MsLeft() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
  }

  pid_t pid_ = -1;
  int socket_ = -1;
  bool pending_reply_ = false;  ///< the last image's reply is still to come
  std::string folder_;          ///< the folder of the image whose reply has not come
  std::chrono::steady_clock::time_point deadline_{};
};

thread_local ReaderProcess t_reader;

bool StartsWith(std::span<const uint8_t> head, std::string_view prefix) {
  return head.size() >= prefix.size() && std::memcmp(head.data(), prefix.data(), prefix.size()) == 0;
}

// The driver the file's first bytes name, to be tried first.
uint32_t FirstFormat(std::span<const uint8_t> head) {
  if (StartsWith(head, "TD") || StartsWith(head, "td")) return 1;
  if (StartsWith(head, "CQ\x14")) return 2;
  if (StartsWith(head, "MV - CPC")) return 3;
  if (StartsWith(head, "EXTENDED CPC DSK")) return 4;
  return 0;
}

std::string WhyItEnded(const Reply& reply) {
  if (reply.timed_out || reply.signal == SIGALRM || reply.signal == SIGXCPU)
    return "libdsk took more than " + std::to_string(kSeconds) + " seconds on it";
  if (reply.signal == SIGXFSZ) return "libdsk wrote more than the image could need";
  const char* name = ::sigdescr_np(reply.signal);
  return "libdsk crashed on it (" + (name ? std::string(name) + ", signal " : std::string("signal ")) +
         std::to_string(reply.signal) + ")";
}

}  // namespace

std::string LibdskFormatsTried() {
  std::string names;
  for (const Format& format : kFormats) names += std::string(names.empty() ? "" : ", ") + format.title;
  return names;
}

int SealedCopy(std::span<const uint8_t> bytes, std::string& error) {
  const int fd = MemoryFile("zeb-image");
  if (fd < 0 || !WriteAll(fd, bytes.data(), bytes.size()) || !Seal(fd)) {
    error = std::string("cannot hold the image in memory: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

int SealedCopyOfFile(int file, size_t size, std::string& error) {
  const int fd = MemoryFile("zeb-image");
  off_t from = 0;
  bool ok = fd >= 0;
  // In the kernel, without passing through the program's memory.
  while (ok && static_cast<size_t>(from) < size) {
    const ssize_t sent =
        RetryInterrupted([&] { return ::sendfile(fd, file, &from, size - static_cast<size_t>(from)); });
    if (sent == 0) break;  // the file is shorter now: what is there
    ok = sent > 0;
  }
  if (!ok || !Seal(fd)) {
    error = std::string("cannot hold the image in memory: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

bool DecodeWithLibdsk(int sealed, std::span<const uint8_t> head, DecodedImage& image, std::string& error) {
  image = {};
  error.clear();
  Header header;
  std::vector<uint8_t> body;
  Reply reply;
  if (!t_reader.Decode(sealed, FirstFormat(head), header, body, reply, error)) return false;
  if (reply.timed_out || reply.signal != 0) {
    error = WhyItEnded(reply);
    return false;
  }
  switch (reply.status) {
    case kDecoded:
      if (header.magic != kOutputMagic || header.format >= kFormatCount || header.sectors == 0 ||
          body.empty()) {
        error = "libdsk handed back no whole image";
        return false;
      }
      image = DecodedImage(std::move(body), header.sectors, kFormats[header.format].short_name);
      return true;
    case kNoDriver:
      return false;
    case kNoGeometry:
      error = "libdsk finds no diskette geometry in it";
      return false;
    case kOddSectors:
      error =
          "its sectors hold " +
          (header.magic == kOutputMagic ? std::to_string(header.sector_bytes) : std::string("other than")) +
          " bytes; a DOS diskette's hold 512";
      return false;
    case kTooBig:
      error = "its geometry holds no sectors or more than " + std::to_string(kMaxImageBytes >> 20) + " MiB";
      return false;
    default:
      error = "libdsk could not read it (status " + std::to_string(reply.status) + ")";
      return false;
  }
}

bool DecodedImageDevice::Start(uint64_t& sector_count) {
  sector_count = image_.SectorCount();
  return true;
}

bool DecodedImageDevice::ReadSectors(uint64_t first, uint32_t count, uint8_t* buffer) {
  const uint64_t sectors = image_.SectorCount();
  if (first > sectors || count > sectors - first) return false;
  for (uint64_t k = first; k < first + count; ++k)
    if (!image_.Readable(k)) return false;
  std::memcpy(buffer, image_.Bytes().data() + first * kDeviceSectorBytes, size_t{count} * kDeviceSectorBytes);
  return true;
}

}  // namespace zeb
