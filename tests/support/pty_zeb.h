#pragma once
// Runs zeb on a pseudo-terminal of its own: a terminal double that can
// answer the window operations a real terminal emulator honours.

#include <string>
#include <vector>

#include "support/emulated_terminal.h"
#include "support/temp_folder.h"

namespace zeb::testing {

/// zeb on a pseudo-terminal whose other side this object holds. What zeb
/// writes is kept and shown on an emulated terminal of the same size.
class PtyZeb {
 public:
  struct Options {
    int rows = 25, cols = 80;
    /// Resize when zeb asks with CSI 8 ; rows ; cols t, as xterm does.
    bool honour_resize = false;
    std::vector<std::string> env;  ///< NAME=value set for zeb
  };

  /// Starts zeb with the arguments of a headless run's machine plus these,
  /// in a fresh folder.
  PtyZeb(const std::vector<std::string>& args, const Options& options);
  ~PtyZeb();
  PtyZeb(const PtyZeb&) = delete;
  PtyZeb& operator=(const PtyZeb&) = delete;

  /// Reads what zeb has written (answering as the options say) for up to
  /// timeout_s, until some row of the terminal holds this text.
  bool WaitForText(const std::string& text, double timeout_s = 10);
  /// Types bytes.
  void Type(const std::string& bytes) const;
  /// Waits for zeb to end, reading all it writes; its exit status, or -1.
  int WaitForExit(double timeout_s = 10);

  /// zeb's process id, to signal it or to look for its children.
  int Pid() const { return pid_; }
  /// Every byte zeb has written to the terminal so far.
  const std::string& Output() const { return output_; }
  /// What zeb wrote on standard error (a file, not the terminal).
  std::string Errors() const;
  /// The terminal's rows as UTF-8, and its size now.
  std::vector<std::string> Screen() const;
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

 private:
  void Read(double timeout_s);
  void Answer();

  Options options_;
  TempFolder folder_;
  std::string dir_ = folder_.Path();
  int master_ = -1;
  int pid_ = -1;
  int status_ = -1;
  int rows_, cols_;
  std::string output_;
  size_t answered_ = 0;  ///< output_ up to here has been looked at for requests
  EmulatedTerminal term_;
};

}  // namespace zeb::testing
