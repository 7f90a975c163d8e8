#pragma once
// Runs zeb in a real terminal: a tmux server of its own, an 80 x 25 window.

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace zeb::testing {

/// zeb in tmux, started by a shell that records the terminal's modes
/// (stty -g) before and after zeb and zeb's exit status, then stays.
class TmuxZeb {
 public:
  /// True when tmux can be run here.
  static bool Available();

  /// Starts zeb with the arguments of a headless run's machine (logo, date,
  /// seed, printer file) plus these, in a fresh folder.
  explicit TmuxZeb(const std::vector<std::string>& args = {});
  /// The same with NAME=value settings for zeb, in a window of this size.
  TmuxZeb(const std::vector<std::string>& args, const std::vector<std::string>& env, int cols, int rows);
  ~TmuxZeb();
  TmuxZeb(const TmuxZeb&) = delete;
  TmuxZeb& operator=(const TmuxZeb&) = delete;

  /// The 25 rows the pane shows, blanks at their ends removed.
  std::vector<std::string> Screen() const;
  /// The pane's rows with the escape sequences of their colours and other
  /// attributes, as tmux writes them.
  std::string ScreenWithAttributes() const;
  /// Waits until the pane shows these rows (ends trimmed alike); false
  /// after timeout_s.
  bool WaitForScreen(const std::vector<std::string>& rows, double timeout_s = 10) const;
  /// Waits until some row of the pane holds this text; false after timeout_s.
  bool WaitForText(const std::string& text, double timeout_s = 10) const;
  /// Types one key the way a key script's keys arrive: once zeb waits for
  /// a key (asleep in poll()) after it has taken the key typed before.
  bool TypeWhenWaiting(const std::string& key, double timeout_s = 10);
  /// Types keys, named as tmux names them ("1", "F10", "C-c").
  void SendKeys(const std::string& keys) const;
  /// Makes the window this size.
  void Resize(int cols, int rows) const;
  /// Sends a signal to zeb (negative: to its process group).
  void Signal(int signal_number, bool whole_group = false) const;
  /// Waits for zeb to end; its exit status as the shell reports it, or -1.
  int WaitForExit(double timeout_s = 10) const;
  /// True while the pane shows tmux's alternate screen.
  bool AlternateScreen() const;
  /// The pane's terminal modes now (stty -g), and as they were before zeb.
  std::string SttyNow() const;
  std::string SttyBefore() const;
  std::string SttyAfter() const;
  /// zeb's process id, or 0 when it does not run.
  int ZebPid() const;
  /// What zeb wrote on standard error.
  std::string Errors() const;
  /// The CPU time zeb has used so far, in seconds.
  double CpuSeconds() const;
  /// The bytes the printer file holds so far.
  std::string Printed() const;

  /// The arguments that make a run comparable with RunHeadlessZeb's.
  static std::vector<std::string> MachineArgs(const std::string& dir);

 private:
  std::string Tmux(const std::string& arguments) const;

  /// zeb's voluntary context switches so far (each sleep counts one).
  long Sleeps() const;
  bool AsleepInPoll() const;

  TempFolder folder_;
  std::string dir_ = folder_.Path();
  std::string socket_;
  long sleeps_at_last_key_ = -1;
};

/// Rows of a screen as a failure message shows them: each after a bar, on a
/// line of its own.
std::string ShowRows(const std::vector<std::string>& rows);

/// Where the socket of a tmux server started with -L name lies; tmux
/// leaves it behind when the server is killed.
std::string TmuxSocketPath(const std::string& name);

/// The tmux key name (for send-keys) of a DOS key, or "" for one tmux
/// cannot type. Characters come as -l literals in UTF-8.
std::string TmuxKeyName(int key);

/// Types a key script into zeb in tmux and compares the screen at each
/// <dump> with the snapshots of the same script's headless run. Keys go one
/// at a time, as a person types, with a pause after Esc so that it is not
/// taken for the start of a sequence. Fails the test on a difference.
void ExpectSameScreensAsHeadless(const std::string& script, const std::vector<std::string>& args = {});

/// Rows of a snapshot with their ends trimmed, as tmux shows them.
std::vector<std::string> TrimmedRows(const std::vector<std::string>& rows);

}  // namespace zeb::testing
