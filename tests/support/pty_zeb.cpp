/*
 * Runs zeb on a pseudo-terminal and plays the terminal at the other end. The constructor forks the
 * program; from then on output moves only when Read is called, which WaitForText and WaitForExit
 * do in a loop. Read keeps the raw bytes in output_, feeds them to the emulator that Screen shows,
 * and lets Answer carry out requests to resize the window.
 */
#include "support/pty_zeb.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "platform/text/cp437.h"
#include "support/test_machine.h"
#include "support/tmux_zeb.h"

namespace zeb::testing {

PtyZeb::PtyZeb(const std::vector<std::string>& args, const Options& options)
    : options_(options), rows_(options.rows), cols_(options.cols), term_(options.rows, options.cols) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return;
  }
  const std::string slave = ptsname(master_);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  // The size is set before the fork, so the program finds it from its first query.
  ioctl(master_, TIOCSWINSZ, &size);
  std::vector<std::string> all = {ZEB_BINARY};
  for (const std::string& arg : TmuxZeb::MachineArgs(dir_)) all.push_back(arg);
  all.insert(all.end(), args.begin(), args.end());
  pid_ = fork();
  if (pid_ == 0) {
    setsid();  // the pseudo-terminal becomes the controlling terminal
    const int fd = open(slave.c_str(), O_RDWR);
    const int err = open((dir_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || err < 0 || chdir(dir_.c_str()) != 0) _exit(127);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(err, 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // putenv keeps the pointer instead of copying, so the strings must live until execv; those in
    // options_ do.
    for (const std::string& assignment : options_.env) putenv(const_cast<char*>(assignment.c_str()));
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and stdio buffers the child copied from the test process.
    _exit(127);
  }
}

// A negative status_ means WaitForExit has not collected the child, so pid_ is still its own and
// can be killed and reaped.
PtyZeb::~PtyZeb() {
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// Looks for ESC [ 8 ; rows ; columns t in the output from answered_ on. Without honour_resize the
// requests are passed over, as by a terminal that refuses them.
void PtyZeb::Answer() {
  static const std::regex request("\x1b\\[8;([0-9]+);([0-9]+)t");
  std::smatch match;
  std::string rest = output_.substr(answered_);
  while (std::regex_search(rest, match, request)) {
    if (options_.honour_resize) {
      rows_ = std::stoi(match[1]);
      cols_ = std::stoi(match[2]);
      winsize size{};
      size.ws_row = static_cast<unsigned short>(rows_);
      size.ws_col = static_cast<unsigned short>(cols_);
      term_.Resize(rows_, cols_);
      ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends zeb SIGWINCH
    }
    rest = match.suffix();
  }
  // A request cut in two by a read is looked at again with its end.
  const size_t last_escape = output_.rfind('\x1b');
  // With 100 bytes of output and the last escape at 90, the next search starts at 90, as 90 + 16
  // exceeds 100; with it at 80, the search starts at 100.
  answered_ =
      last_escape != std::string::npos && last_escape + 16 > output_.size() ? last_escape : output_.size();
}

void PtyZeb::Read(double timeout_s) {
  pollfd in = {master_, POLLIN, 0};
  if (poll(&in, 1, static_cast<int>(timeout_s * 1000)) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return;
  const std::string bytes(buffer, static_cast<size_t>(n));
  output_ += bytes;
  term_.Feed(bytes);
  Answer();
}

std::vector<std::string> PtyZeb::Screen() const {
  std::vector<std::string> rows;
  for (int r = 0; r < rows_; ++r) {
    std::string row;
    for (const char32_t c : term_.Row(r, cols_)) AppendUtf8(row, c);
    rows.push_back(row);
  }
  return rows;
}

// Looks at the screen before each read, so text already shown is found without waiting. The text
// must lie within one row.
bool PtyZeb::WaitForText(const std::string& text, double timeout_s) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (std::chrono::steady_clock::now() < until) {
    for (const std::string& row : Screen())
      if (row.find(text) != std::string::npos) return true;
    Read(0.05);
  }
  return false;
}

void PtyZeb::Type(const std::string& bytes) const {
  [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
}

// Goes on reading while it waits, since a program whose output nobody takes can block in a write
// and never exit. Death by signal 9 is returned as 137, and a timeout as the negative status_.
int PtyZeb::WaitForExit(double timeout_s) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (status_ < 0 && std::chrono::steady_clock::now() < until) {
    Read(0.02);
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_)
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
  for (int i = 0; i < 5; ++i) Read(0.01);  // what it wrote last
  return status_;
}

// The child's standard error goes to a file, so its messages do not mix with the screen.
std::string PtyZeb::Errors() const { return ReadFile(dir_ + "/stderr"); }

}  // namespace zeb::testing
