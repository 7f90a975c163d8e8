#pragma once
// The zeb command line.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/printer/printer_targets.h"

namespace zeb {

/// The exit status of a usage error (a bad option or value), of zeb and of
/// its batch and catalogue commands.
inline constexpr int kUsageError = 2;

struct CommandLine {
  /// Each --drive-a in order (more than one diskette: the disk changer's
  /// pile); none: /dev/fd0 when it exists.
  std::vector<std::string> drive_a;
  std::vector<std::string> drive_b;
  std::optional<std::string> label_a;  ///< unset: the directory's own name
  std::optional<std::string> label_b;
  std::string printer = "file:zeb-labels.prn";
  RenderedLayout layout;             ///< how the pdf: and png: targets lay labels out
  std::optional<std::string> sound;  ///< auto, none or wav:PATH
  std::optional<std::string> logo;
  bool mono = false;
  bool force = false;  ///< outputs may replace files that exist
  std::optional<DosDate> date;
  std::optional<uint64_t> seed;
  bool headless = false;
  bool window = false;  ///< the screen in a window of its own
  std::optional<std::string> keys;
  std::optional<std::string> window_dump;  ///< folder for a PNG of the window at each snapshot
  std::optional<std::string> screen_dump;
  std::optional<std::string> trace;
  std::optional<std::string> clock;  ///< real or virtual
  bool help = false;
  bool version = false;
  std::string tail;  ///< the DOS command tail
};

/// Parses the arguments after the program name. False with a one-line
/// message for an unknown option or a bad value.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

/// Sets one option from its value; false for a bad value.
using OptionSetter = std::function<bool(const std::string&)>;

/// Walks GNU-style arguments: --name=value and --name value for the options
/// with a value, --name for the flags, "--" ends the options; every other
/// argument goes to operands in its order. False with a one-line message
/// (naming `help`, the command that explains them) for an unknown option
/// or a bad value.
bool ParseOptions(int argc, const char* const* argv, const std::map<std::string, OptionSetter>& with_value,
                  const std::map<std::string, bool*>& flags, const std::string& help,
                  std::vector<std::string>& operands, std::string& error);

/// Adds --sheet, --start-at, --offset, --correction and --outline, the
/// layout of the pdf: and png: targets, to a command's options.
void AddLayoutOptions(RenderedLayout& layout, std::map<std::string, OptionSetter>& with_value,
                      std::map<std::string, bool*>& flags);
/// Their lines of --help.
std::string LayoutHelpText();

/// A date written YYYY-MM-DD, as DOS can hold it (1980-2099).
bool ParseDate(const std::string& text, DosDate& date);

/// The text of --help.
std::string HelpText();

}  // namespace zeb
