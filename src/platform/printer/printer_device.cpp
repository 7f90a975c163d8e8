#include "platform/printer/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "render/posix_io.h"

namespace zeb {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kPaperOutStatus = kPrinterOutOfPaper | kPrinterSelected;
// How long one look at a device that is not ready lasts before it is retried.
constexpr std::chrono::milliseconds kRetryStep{20};

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

bool Fails(uint8_t status) { return status & (kPrinterTimeout | kPrinterIoError | kPrinterOutOfPaper); }

/// A printer device (/dev/usb/lp0, /dev/lp0, or anything that takes bytes),
/// opened write-only and non-blocking on the first byte, and again whenever
/// it went away, so that no write waits longer than its time-out. A path
/// that is not there yet is a printer switched off: its device file appears
/// when it is switched on.
class DevicePrinter : public PrinterPort {
 public:
  explicit DevicePrinter(std::string path) : path_(std::move(path)) {}
  ~DevicePrinter() override { Finish(); }

  uint8_t Send(uint8_t byte) override {
    if (stall_.On()) {
      if (!stall_.LookNow()) return kPrinterTimeout;
      const std::optional<uint8_t> status = TryByte(byte);
      if (!status) return kPrinterTimeout;
      stall_.End();
      return Took(*status);
    }
    const auto start = Clock::now();
    const auto deadline = start + kPrinterWait;
    const auto busy_deadline = start + kPrinterBusyWait;
    for (;;) {
      const std::optional<uint8_t> status = TryByte(byte);
      if (status) return Took(*status);
      const auto now = Clock::now();
      if (now >= deadline && !(now < busy_deadline && OnlineAndBusy())) break;
      if (fd_ >= 0) {
        WaitWritable(fd_, deadline > now ? deadline : busy_deadline);
      } else {
        std::this_thread::sleep_for(std::min<Clock::duration>(kRetryStep, deadline - now));
      }
    }
    stall_.Begin();
    Note(last_error_ == EAGAIN ? path_ + " took no byte for a second" : Described(last_error_));
    return kPrinterTimeout;
  }

  void Finish() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  bool MayWait() const override { return true; }
  std::string Name() const override { return path_; }

  std::string Problem() const override {
    if (!opened_ && last_error_ == ENOENT) return path_ + " never appeared (is the printer switched on?)";
    return problem_;
  }

 private:
  // The status of the byte when it went through or failed for good; empty
  // while the device is absent, not ready or busy.
  std::optional<uint8_t> TryByte(uint8_t byte) {
    // Appending, so that a path that names an ordinary file by mistake
    // loses nothing of it.
    if (fd_ < 0) fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
      last_error_ = errno;
      return std::nullopt;
    }
    opened_ = true;
    const ssize_t written = RetryInterrupted([&] { return write(fd_, &byte, 1); });
    if (written == 1) return kPrinterReady;
    const int error = written == 0 ? EAGAIN : errno;
    last_error_ = error;
    if (const std::optional<uint8_t> port = PortStatus()) {
      // The device's own word on it: told as its status, not as the errno.
      if ((*port & kPrinterOutOfPaper) || ((*port & kPrinterIoError) && (*port & kPrinterSelected))) {
        last_error_ = 0;
        return *port;
      }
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

  uint8_t Took(uint8_t status) {
    if (Fails(status))
      Note(last_error_ && last_error_ != EAGAIN ? Described(last_error_) : path_ + ": " + PrinterStatusText(status));
    return status;
  }

  std::string Described(int error) const {
    if (error == ENXIO && IsFifo()) return "nothing reads from " + path_;
    return path_ + ": " + std::strerror(error);
  }

  bool IsFifo() const {
    struct stat info {};
    return stat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
  }

  void Note(const std::string& problem) {
    if (problem_.empty()) problem_ = problem;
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
  bool opened_ = false;
  int last_error_ = 0;
  PrinterStall stall_;
  std::string problem_;
};

}  // namespace

// Some drivers answer every poll at once; then the step is slept instead,
// so that no wait turns into a busy loop.
void WaitWritable(int fd, Clock::time_point deadline) {
  const int step_ms = std::min<int>(MillisecondsUntil(deadline), kRetryStep.count());
  pollfd entry{fd, POLLOUT, 0};
  const auto before = Clock::now();
  if (poll(&entry, 1, step_ms) != 0 && Clock::now() - before < std::chrono::milliseconds(1))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(step_ms, 5)));
}

std::unique_ptr<PrinterPort> OpenDevicePrinter(const std::string& path, std::string& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode) &&
      !S_ISREG(info.st_mode)) {
    error = "the printer device " + path + " is neither a character device, a FIFO nor a file";
    return nullptr;
  }
  return std::make_unique<DevicePrinter>(path);
}

}  // namespace zeb
