#include "platform/printer/printer_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/printer/printer_device.h"
#include "render/posix_io.h"

extern char** environ;

namespace zeb {

namespace {

using Clock = std::chrono::steady_clock;

// A command's pipe large enough for a whole run of labels, so that a command
// that reads slowly never holds the program up.
constexpr int kPipeBytes = 1 << 20;

/// "1,234": a count as a person reads it.
std::string Grouped(long long count) {
  std::string digits = std::to_string(count);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

/// One run of a print command: started with /bin/sh -c, fed on its
/// standard input; its standard output discarded, its standard error kept
/// in a file, so that neither can write over the screen.
struct Command {
  pid_t pid = -1;
  int fd = -1;  ///< the write end of its input, non-blocking; -1 once closed
  std::FILE* errors = nullptr;
  bool exited = false;
  int status = 0;
  long long unread = 0;  ///< bytes still in its input when it ended
};

/// Bytes in the command's input that it has not read yet.
long long Unread(const Command& command) {
  int bytes = 0;
  if (command.fd < 0 || ioctl(command.fd, FIONREAD, &bytes) != 0) return 0;
  return bytes;
}

/// True once the command has ended (reaped then), waiting for it or not.
bool Reaped(Command& command, bool wait) {
  if (command.exited || command.pid <= 0) return true;
  const int options = wait ? 0 : WNOHANG;
  const pid_t ended = RetryInterrupted([&] { return waitpid(command.pid, &command.status, options); });
  command.exited = ended == command.pid || ended < 0;
  return command.exited;
}

/// Ends a command's input: once it has read every byte, or has ended with
/// bytes left unread (which are counted), or `deadline` passed (false, and
/// the input stays open).
bool CloseInput(Command& command, std::optional<Clock::time_point> deadline) {
  if (command.fd < 0) return true;
  for (;;) {
    const long long unread = Unread(command);
    if (unread == 0) break;
    if (Reaped(command, false)) {
      command.unread = unread;
      break;
    }
    if (deadline && Clock::now() >= *deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  close(command.fd);
  command.fd = -1;
  return true;
}

/// A command started with /bin/sh -c on the first byte, reading the bytes
/// on its standard input; what it said on its standard error is shown
/// when the program has ended. The interactive program ends it after each
/// print run, so that each run is one command (one job for `lp`), and the
/// next byte starts it again; a batch keeps one for the whole run. Bytes a
/// command ended without reading are a printer failure.
class PipePrinter : public PrinterPort {
 public:
  explicit PipePrinter(std::string command) : command_(std::move(command)) {}
  ~PipePrinter() override { Finish(); }

  uint8_t Send(uint8_t byte) override {
    if (!started_) Start();
    if (current_.fd < 0) return kIoErrorStatus;
    if (stall_.On() && !stall_.LookNow()) return kPrinterTimeout;
    const auto deadline = Clock::now() + (stall_.On() ? Clock::duration::zero() : kPrinterWait);
    for (;;) {
      const ssize_t written = RetryInterrupted([&] { return write(current_.fd, &byte, 1); });
      if (written == 1) {
        stall_.End();
        return kPrinterReady;
      }
      if (written < 0 && errno != EAGAIN) {
        // The command is gone: every later byte of the run fails the same
        // way, and what it left in its input is lost.
        current_.unread = Unread(current_);
        close(current_.fd);
        current_.fd = -1;
        Note("the command stopped reading");
        return kIoErrorStatus;
      }
      if (Clock::now() >= deadline) {
        if (!stall_.On()) Note("the command took no byte for a second");
        stall_.Begin();
        return kPrinterTimeout;
      }
      WaitWritable(current_.fd, deadline);
    }
  }

  /// The run's command gets the end of its input as soon as it has read
  /// it all (waiting no longer than a printer byte may), and is waited for
  /// when the program ends.
  void EndOfPrintRun() override {
    if (!started_) return;
    CloseInput(current_, Clock::now() + kPrinterWait);
    ending_.push_back(current_);
    current_ = {};
    started_ = false;
    stall_.End();
    for (Command& command : ending_) Reaped(command, false);
  }

  /// A feed of the paper is a command of its own, so that it prints now.
  void FeedNow() override { EndOfPrintRun(); }

  /// Closes every command's input and waits for each to end.
  void Finish() override {
    if (started_) ending_.push_back(current_);
    current_ = {};
    started_ = false;
    for (Command& command : ending_) {
      CloseInput(command, std::nullopt);
      Reaped(command, true);
      Told(command);
    }
    ending_.clear();
  }

  bool MayWait() const override { return true; }
  std::string Name() const override { return "the command '" + command_ + "'"; }
  std::string Problem() const override { return ended_badly_.empty() ? problem_ : ended_badly_; }
  bool LostWhatItTook() const override { return !ended_badly_.empty(); }
  std::string Remarks() const override { return remarks_; }

 private:
  void Note(const std::string& problem) {
    if (problem_.empty()) problem_ = problem;
  }

  // How an ended command went, and what it wrote on its standard error (at
  // most a screenful). Its end is the first word on it: a command that
  // ended badly may also have stopped reading before.
  void Told(Command& command) {
    std::string ended;
    if (command.pid > 0 && WIFEXITED(command.status) && WEXITSTATUS(command.status) != 0) {
      ended = "the command ended with status " + std::to_string(WEXITSTATUS(command.status));
    } else if (command.pid > 0 && WIFSIGNALED(command.status)) {
      ended = "the command was ended by signal " + std::to_string(WTERMSIG(command.status));
    } else if (command.unread > 0) {
      ended = "the command ended without reading the last " + Grouped(command.unread) +
              (command.unread == 1 ? " byte" : " bytes");
    }
    if (ended_badly_.empty()) ended_badly_ = ended;
    if (!command.errors) return;
    std::rewind(command.errors);
    char buffer[4096];
    const size_t got = std::fread(buffer, 1, sizeof buffer, command.errors);
    remarks_.append(buffer, got);
    std::fclose(command.errors);
    command.errors = nullptr;
  }

  void Start() {
    started_ = true;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      Note(std::string("cannot start the command: ") + std::strerror(errno));
      return;
    }
    fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe still works
    std::FILE* errors = std::tmpfile();
    // Only the command's standard error, a copy of it, outlives the start.
    if (errors) fcntl(fileno(errors), F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errors) {
      posix_spawn_file_actions_adddup2(&actions, fileno(errors), STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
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
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (failed) {
      close(ends[1]);
      if (errors) std::fclose(errors);
      Note(std::string("cannot start the command: ") + std::strerror(failed));
      return;
    }
    current_ = {};
    current_.pid = pid;
    current_.fd = ends[1];
    current_.errors = errors;
    fcntl(current_.fd, F_SETFL, fcntl(current_.fd, F_GETFL) | O_NONBLOCK);
  }

  std::string command_;
  bool started_ = false;
  Command current_;               // the command of the run in progress
  std::vector<Command> ending_;   // earlier runs' commands, not yet waited for
  PrinterStall stall_;
  std::string problem_;      // the first failure while bytes were sent
  std::string ended_badly_;  // the first command that ended badly
  std::string remarks_;
};

}  // namespace

std::unique_ptr<PrinterPort> OpenPipePrinter(const std::string& command, std::string&) {
  return std::make_unique<PipePrinter>(command);
}

}  // namespace zeb
