#include "platform/console/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "render/posix_io.h"

namespace zeb {

namespace {

// State the signal handlers use; written before they are installed. The
// handlers call only async-signal-safe functions (write, poll, tcsetattr,
// sigaction, sigprocmask, raise).
constexpr size_t kSequenceMax = 256;
char g_enter[kSequenceMax];
size_t g_enter_length = 0;
char g_leave[kSequenceMax];
size_t g_leave_length = 0;
termios g_saved {};
termios g_raw {};
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_active = 0;  // the terminal is ours (raw, alternate screen)

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction g_previous[3][5];

// Safe in a signal handler: it only writes and polls.
void WriteToTerminal(const char* bytes, size_t length) {
  for (;;) {
    const IoResult wrote = WriteAll(STDOUT_FILENO, bytes, length);
    if (wrote.error != EAGAIN) return;  // all written, or failed for good
    // A terminal left non-blocking by someone else: on once it takes more.
    bytes += wrote.bytes;
    length -= wrote.bytes;
    pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    if (poll(&out, 1, 1000) <= 0) return;
  }
}

// Sends the leave sequence and puts the saved modes back, discarding
// pending input (TCSAFLUSH).
void GiveBack() {
  WriteToTerminal(g_leave, g_leave_length);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
}

void TakeOver() {
  tcsetattr(STDIN_FILENO, TCSANOW, &g_raw);
  WriteToTerminal(g_enter, g_enter_length);
}

void Notify(char what) {
  if (g_pipe[1] >= 0) {
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &what, 1);
  }
}

// Lets the signal do what it would have done without us.
void RaiseAgain(int signal_number) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
}

void OnEndSignal(int signal_number) {
  if (g_active) {
    g_active = 0;
    GiveBack();
  }
  RaiseAgain(signal_number);
}

void Install(int signal_number, void (*handler)(int), int flags, struct sigaction* previous);

// The parent and process group of a process, from /proc/PID/stat: "pid
// (name) state ppid pgrp session ...", the name possibly holding blanks and
// parentheses. Only open, read and close: safe in a signal handler.
bool ParentAndGroup(pid_t pid, pid_t& parent, pid_t& group, pid_t& session) {
  char path[32] = "/proc/";
  char digits[16];
  int n = 0;
  for (pid_t rest = pid; rest > 0 && n < 15; rest /= 10) digits[n++] = static_cast<char>('0' + rest % 10);
  size_t at = 6;
  while (n > 0) path[at++] = digits[--n];
  std::memcpy(path + at, "/stat", 6);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  const char* p = nullptr;
  for (ssize_t i = got - 1; i >= 0 && !p; --i)
    if (text[i] == ')') p = text + i + 1;
  if (!p) return false;
  long fields[3] = {0, 0, 0};
  // " S ppid pgrp session"
  while (*p == ' ') ++p;
  while (*p && *p != ' ') ++p;
  for (long& field : fields) {
    while (*p == ' ') ++p;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') field = field * 10 + (*p++ - '0');
  }
  parent = static_cast<pid_t>(fields[0]);
  group = static_cast<pid_t>(fields[1]);
  session = static_cast<pid_t>(fields[2]);
  return true;
}

}  // namespace

bool StopCanHappen() {
  // The kernel stops a process on Ctrl-Z only when some member of its
  // process group has a parent in another group of the same session (a
  // shell with job control); a session leader's group never has one.
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  if (getpid() == session) return false;
  pid_t parent = getppid();
  for (int depth = 0; depth < 16 && parent > 1; ++depth) {
    pid_t parent_parent = 0, parent_group = 0, parent_session = 0;
    if (!ParentAndGroup(parent, parent_parent, parent_group, parent_session))
      return true;  // cannot tell: try
    if (parent_session != session) return false;
    if (parent_group != group) return true;
    parent = parent_parent;
  }
  return false;
}

namespace {

void OnStop(int signal_number) {
  const int saved_errno = errno;
  // Where no stop can happen, Ctrl-Z does nothing: giving the terminal back
  // would leave the program running on a cooked terminal.
  if (!StopCanHappen()) {
    errno = saved_errno;
    return;
  }
  if (g_active) GiveBack();
  RaiseAgain(signal_number);  // stops here; SIGCONT takes the terminal again
  Install(SIGTSTP, OnStop, SA_RESTART, nullptr);
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  if (g_active) {
    TakeOver();
    Notify('C');
  }
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  Notify('W');
  errno = saved_errno;
}

void Install(int signal_number, void (*handler)(int), int flags, struct sigaction* previous) {
  // A signal ignored when the program started (nohup) stays ignored.
  struct sigaction now {};
  sigaction(signal_number, nullptr, &now);
  if (previous) *previous = now;
  if (now.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void CopySequence(const std::string& text, char* buffer, size_t& length) {
  length = std::min(text.size(), kSequenceMax);
  std::memcpy(buffer, text.data(), length);
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::Open(const std::string& enter, const std::string& leave,
                                                       std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal (or run with --headless)";
    return nullptr;
  }
  if (g_pipe[0] >= 0 || tcgetattr(STDIN_FILENO, &g_saved) != 0 || pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot take the terminal over: ") + std::strerror(errno);
    return nullptr;
  }
  CopySequence(enter, g_enter, g_enter_length);
  CopySequence(leave, g_leave, g_leave_length);
  // Raw input, but Ctrl-C, Ctrl-\ and Ctrl-Z keep their signals: a person
  // who presses Ctrl-C expects the program to stop.
  g_raw = g_saved;
  g_raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  g_raw.c_oflag &= ~OPOST;
  g_raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  g_raw.c_cflag |= CS8;
  g_raw.c_cc[VMIN] = 0;  // read() returns at once with what is there
  g_raw.c_cc[VTIME] = 0;

  for (size_t i = 0; i < std::size(kEndSignals); ++i) Install(kEndSignals[i], OnEndSignal, 0, &g_previous[0][i]);
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    Install(kCrashSignals[i], OnEndSignal, 0, &g_previous[1][i]);
  Install(SIGTSTP, OnStop, SA_RESTART, &g_previous[2][0]);
  Install(SIGCONT, OnContinue, SA_RESTART, &g_previous[2][1]);
  Install(SIGWINCH, OnResize, SA_RESTART, &g_previous[2][2]);
  g_active = 1;
  TakeOver();
  return std::unique_ptr<TerminalSession>(new TerminalSession());
}

TerminalSession::~TerminalSession() { Close(); }

void TerminalSession::Close() {
  if (g_pipe[0] < 0) return;
  if (g_active) {
    GiveBack();  // a signal meanwhile gives it back once more: no harm
    g_active = 0;
  }
  for (size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &g_previous[0][i], nullptr);
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &g_previous[1][i], nullptr);
  for (size_t i = 0; i < std::size(kOtherSignals); ++i) sigaction(kOtherSignals[i], &g_previous[2][i], nullptr);
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TerminalSession::AddToLeave(std::string_view bytes) {
  // The bytes first, then the length: a signal meanwhile sends the old sequence whole.
  const size_t length = std::min(bytes.size(), kSequenceMax - g_leave_length);
  std::memcpy(g_leave + g_leave_length, bytes.data(), length);
  g_leave_length += length;
}

int TerminalSession::InputFd() const { return STDIN_FILENO; }

int TerminalSession::SignalFd() const { return g_pipe[0]; }

TerminalSession::Events TerminalSession::TakeEvents() {
  Events events;
  char buffer[64];
  ssize_t n;
  while ((n = read(g_pipe[0], buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      events.resized |= buffer[i] == 'W';
      events.resumed |= buffer[i] == 'C';
    }
  }
  return events;
}

void TerminalSession::Size(int& rows, int& cols) const {
  winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    cols = size.ws_col;
  } else {
    rows = 25;
    cols = 80;
  }
}

void TerminalSession::Write(std::string_view bytes) const { WriteToTerminal(bytes.data(), bytes.size()); }

}  // namespace zeb
