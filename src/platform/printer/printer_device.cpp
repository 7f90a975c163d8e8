#include "platform/printer/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

#include "platform/printer/printer_targets.h"

extern char** environ;

namespace zeb {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kIoErrorStatus = kPrinterIoError | kPrinterSelected;
constexpr uint8_t kPaperOutStatus = kPrinterOutOfPaper | kPrinterSelected;
// How long one look at a device that is not ready lasts before it is retried.
constexpr std::chrono::milliseconds kRetryStep{20};
// A command's pipe large enough for a whole run of labels, so that a command
// that reads slowly never holds the program up.
constexpr int kPipeBytes = 1 << 20;

// A printer that vanishes, or a reader that goes away, must come back as a
// status, not as a signal that ends the program.
void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// Waits until the descriptor takes bytes, at most one retry step. Some
// drivers answer every poll at once; then the step is slept instead, so
// that no wait turns into a busy loop.
void WaitWritable(int fd, Clock::time_point deadline) {
  const int step_ms = std::min<int>(MillisecondsUntil(deadline), kRetryStep.count());
  pollfd entry{fd, POLLOUT, 0};
  const auto before = Clock::now();
  if (poll(&entry, 1, step_ms) != 0 && Clock::now() - before < std::chrono::milliseconds(1))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(step_ms, 5)));
}

/// A printer device (/dev/usb/lp0, /dev/lp0, or anything that takes bytes),
/// opened write-only and non-blocking on the first byte, and again whenever
/// it went away, so that no write waits longer than its time-out.
class DevicePrinter : public PrinterPort {
 public:
  explicit DevicePrinter(std::string path) : path_(std::move(path)) { IgnoreBrokenPipes(); }
  ~DevicePrinter() override { Finish(); }

  uint8_t Send(uint8_t byte) override {
    const auto start = Clock::now();
    const auto deadline = start + kPrinterWait;
    const auto busy_deadline = start + (stalled_ ? kPrinterWait : kPrinterBusyWait);
    for (;;) {
      const std::optional<uint8_t> status = TryByte(byte);
      if (status) {
        stalled_ = false;
        return *status;
      }
      const auto now = Clock::now();
      if (now >= deadline && !(now < busy_deadline && OnlineAndBusy())) break;
      if (fd_ >= 0) {
        WaitWritable(fd_, deadline > now ? deadline : busy_deadline);
      } else {
        std::this_thread::sleep_for(std::min<Clock::duration>(kRetryStep, deadline - now));
      }
    }
    stalled_ = true;
    return kPrinterTimeout;
  }

  void Finish() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  // The status of the byte when it went through or failed for good; empty
  // while the device is absent, not ready or busy.
  std::optional<uint8_t> TryByte(uint8_t byte) {
    // Appending, so that a path that names an ordinary file by mistake
    // loses nothing of it.
    if (fd_ < 0) fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return std::nullopt;
    ssize_t written;
    do {
      written = write(fd_, &byte, 1);
    } while (written < 0 && errno == EINTR);
    if (written == 1) return kPrinterReady;
    const int error = written == 0 ? EAGAIN : errno;
    if (const std::optional<uint8_t> port = PortStatus()) {
      if (*port & kPrinterOutOfPaper) return *port;
      if ((*port & kPrinterIoError) && (*port & kPrinterSelected)) return *port;
    }
    switch (error) {
      case EAGAIN:
        return std::nullopt;
      case ENOSPC:
        return kPaperOutStatus;
      case EIO:
        // An offline printer is only not ready; without a status to tell,
        // the failure stands.
        if (PortStatus()) return std::nullopt;
        return kIoErrorStatus;
      case ENODEV:
      case ENXIO:
      case EPIPE:
      case EBADF:
        // Unplugged, or its reader gone: look for it again until the time-out.
        Finish();
        return std::nullopt;
      default:
        return kIoErrorStatus;
    }
  }

  // The device's own status where the kernel offers one (ENOTTY elsewhere).
  std::optional<uint8_t> PortStatus() {
    int port_status = 0;
    if (fd_ < 0 || ioctl(fd_, LPGETSTATUS, &port_status) != 0) return std::nullopt;
    return BiosStatusFromPortStatus(port_status);
  }

  bool OnlineAndBusy() {
    const std::optional<uint8_t> port = PortStatus();
    return port && (*port & kPrinterSelected) && !(*port & (kPrinterIoError | kPrinterOutOfPaper));
  }

  std::string path_;
  int fd_ = -1;
  bool stalled_ = false;
};

/// A command started with /bin/sh -c on the first byte, reading the bytes
/// on its standard input; its standard output is discarded so that it
/// cannot write over the screen. It ends when the program ends.
class PipePrinter : public PrinterPort {
 public:
  explicit PipePrinter(std::string command) : command_(std::move(command)) { IgnoreBrokenPipes(); }
  ~PipePrinter() override { Finish(); }

  uint8_t Send(uint8_t byte) override {
    if (!started_) Start();
    if (fd_ < 0) return kIoErrorStatus;
    const auto deadline = Clock::now() + kPrinterWait;
    for (;;) {
      const ssize_t written = write(fd_, &byte, 1);
      if (written == 1) return kPrinterReady;
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno != EAGAIN) {
        // The command is gone: every later byte fails the same way.
        close(fd_);
        fd_ = -1;
        return kIoErrorStatus;
      }
      if (Clock::now() >= deadline) return kPrinterTimeout;
      WaitWritable(fd_, deadline);
    }
  }

  /// Closes the command's input and waits for it to end.
  void Finish() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    pid_ = -1;
  }

 private:
  void Start() {
    started_ = true;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe still works
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char sh[] = "/bin/sh", dash_c[] = "-c";
    std::string command = command_;
    char* argv[] = {sh, dash_c, command.data(), nullptr};
    const int failed = posix_spawn(&pid_, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (failed) {
      pid_ = -1;
      close(ends[1]);
      return;
    }
    fd_ = ends[1];
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }

  std::string command_;
  bool started_ = false;
  pid_t pid_ = -1;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrinterPort> OpenDevicePrinter(const std::string& path, std::string&) {
  return std::make_unique<DevicePrinter>(path);
}

std::unique_ptr<PrinterPort> OpenPipePrinter(const std::string& command, std::string&) {
  return std::make_unique<PipePrinter>(command);
}

}  // namespace zeb
