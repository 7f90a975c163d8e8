#pragma once
// The terminal ZEB runs in: raw mode, given back whatever happens.

#include <memory>
#include <string>
#include <string_view>

namespace zeb {

/// Takes the terminal on standard input and output over and gives it back
/// as it was: at the end (or when this object goes), on Ctrl-C, SIGTERM,
/// SIGHUP and SIGQUIT (then the signal ends the program as it would have),
/// on Ctrl-Z (given back while stopped, taken again on SIGCONT; nothing
/// happens where no stop can: StopCanHappen) and after a
/// crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: given back with
/// write() and tcsetattr() alone, then the signal is raised again).
/// Pending input is discarded when the terminal is given back, so that no
/// stray key reaches the shell.
///
/// Signals that matter to a waiting program (a resize, a resume) write to a
/// pipe, so that a poll() on the terminal wakes for them too.
///
/// Only one session exists at a time: the signal handlers reach it through
/// state of its own file.
/// True when Ctrl-Z can stop this process: its process group has a member
/// whose parent is in another group of the same session (a shell with job
/// control). False for a session leader (xterm -e zeb, ssh -t host zeb,
/// tmux new-session zeb) and an orphaned group, where the kernel never
/// stops it. Safe in a signal handler.
bool StopCanHappen();

class TerminalSession {
 public:
  /// Takes the terminal over, sending enter; leave is sent when it is given
  /// back. Null with a message when standard input or output is not a terminal.
  static std::unique_ptr<TerminalSession> Open(const std::string& enter, const std::string& leave,
                                               std::string& error);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  /// Gives the terminal back now; later calls do nothing.
  void Close();
  /// Adds bytes to what is sent when the terminal is given back (at the
  /// end, on a signal, or while stopped).
  void AddToLeave(std::string_view bytes);

  int InputFd() const;
  /// Readable when a signal has something to say (TakeEvents).
  int SignalFd() const;

  struct Events {
    bool resized = false;  ///< SIGWINCH
    bool resumed = false;  ///< SIGCONT: the terminal was taken again, its screen is lost
  };
  /// What the signals since the last call said.
  Events TakeEvents();

  /// The terminal's size; 25 x 80 when it does not say.
  void Size(int& rows, int& cols) const;
  /// Sends all the bytes, in as few write() calls as the terminal allows.
  void Write(std::string_view bytes) const;

 private:
  TerminalSession() = default;
};

}  // namespace zeb
