#pragma once
// Runs the zeb program as a whole process, the way users and outside tests do.

#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace zeb::testing {

struct ZebRun {
  int status = -1;
  std::string out;      ///< standard output
  std::string err;      ///< standard error
  std::string dump;     ///< the screen-dump file
  std::string trace;    ///< the trace file
  std::string printed;  ///< the printer file
  std::string dir;      ///< the folder it ran in, there as long as the run is
  std::shared_ptr<TempFolder> folder;
};

/// Runs zeb --headless with the key script and the arguments given, a
/// screen dump, a trace and a file: printer in a fresh temporary folder,
/// which is also the current directory (removed when the run goes).
ZebRun RunHeadlessZeb(const std::string& keys, const std::vector<std::string>& args = {});

/// Runs zeb --window the same way, with SDL's offscreen video (no display
/// needed): the key script typed into the window as its key events, and a
/// PNG of the window beside each snapshot in dir/pictures (screen-001.png ...).
ZebRun RunWindowZeb(const std::string& keys, const std::vector<std::string>& args = {});

/// Runs zeb with exactly these arguments (and NAME=value settings, such as
/// SDL_VIDEODRIVER=offscreen, in env).
ZebRun RunZeb(const std::vector<std::string>& args, const std::string& env = "");

/// A diskette folder with a few files (README.TXT, SETUP.EXE and
/// SUB/DATA.DAT), for as long as it lives.
struct WorkDisk : TempFolder {
  WorkDisk();
};

/// One snapshot of a screen dump.
struct Snapshot {
  int number = 0;
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_shown = false;
  std::vector<std::string> rows;        ///< 25 rows as UTF-8
  std::vector<std::string> attributes;  ///< 25 rows of 160 hex digits
  /// The text of a row from col (1-based), length characters, as UTF-8.
  std::string Text(int row, int col, int length) const;
  /// The attribute byte at (row, col).
  int Attribute(int row, int col) const;
};

/// Parses a screen-dump file; fails the test on any deviation from its format.
std::vector<Snapshot> ParseScreenDump(const std::string& text);

}  // namespace zeb::testing
