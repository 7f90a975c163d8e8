/*
 * Keeps one correction for each printer in a text file and changes one without rewriting the rest
 * of the text. Reading goes from Lines through ReadLine, which sorts a line into a kind, to
 * ReadPrinterCorrections, where the first line it cannot take fails the whole file.
 * StoreCorrection makes the folder, locks it, follows links, reads and checks the text, and writes
 * what WithCorrection makes of it. The lock must come before the read and last past the write, or
 * two writers could start from the same text and one change would be lost.
 */
#include "render/printers_conf.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "render/lengths.h"
#include "render/posix_io.h"
#include "render/rendered_files.h"

namespace zeb::render {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// What one line of the file is.
struct ConfLine {
  enum Kind { kBlank, kPrinter, kFact, kBad } kind = kBlank;
  std::string name;  // the printer's, in lower case; or the fact's
  std::string value;
};

// "[ Desk ]" is the printer "desk"; "Correction = 0,0,1,1" is the fact "correction" with the value
// "0,0,1,1". A # makes a comment only at the start of the line.
ConfLine ReadLine(const std::string& raw) {
  const std::string line = Trimmed(raw);
  if (line.empty() || line.front() == '#') return {};
  if (line.front() == '[' && line.back() == ']')
    return {ConfLine::kPrinter, Lower(Trimmed(line.substr(1, line.size() - 2))), ""};
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return {ConfLine::kBad, "", ""};
  return {ConfLine::kFact, Lower(Trimmed(line.substr(0, equals))), Trimmed(line.substr(equals + 1))};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string CorrectionLine(const PrinterCorrection& correction) {
  return "correction = " + CorrectionText(correction);
}

constexpr const char* kHeading =
    "# The corrections of printers that print off their mark or a little larger\n"
    "# or smaller, by the printer's name: zeb calibrate NAME keeps one here, and\n"
    "# --correction=NAME, or the print queue of that name, uses it. A correction\n"
    "# is DX,DY,SX,SY: each page scaled by SX across and SY down from the\n"
    "# paper's top left corner, then moved DX across and DY down (see zeb(1)).\n";

// The file's text; none when there is no file.
bool ReadFile(const std::string& path, std::string& text, std::string& error) {
  const IoResult read = ReadWholeFile(path, text);
  // A missing file reads as empty text, so that the first correction can be stored.
  if (read || read.error == ENOENT) return true;
  error = "cannot read " + path + ": " + std::strerror(read.error);
  return false;
}

// The folder and the ones above it that are missing, made for the user alone.
bool MakeFolders(const std::string& folder, std::string& error) {
  // The search starts past the root's slash: "/home/u/.config" makes "/home", "/home/u" and, when
  // no slash is left, the whole path. A folder already there gives EEXIST and is passed over.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
    if (at == std::string::npos) return true;
  }
}

// The folder locked for one writer at a time while it is open.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) RetryInterrupted([&] { return flock(fd_, LOCK_EX); });
  }
  ~FolderLock() {
    // Closing the descriptor lets go of the lock; a copy of the object would close it a second
    // time, hence no copies.
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A file that is a link to one kept elsewhere is written there, also
// when that one is not made yet: the place the links lead to.
std::string WhereItLeads(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {  // more: a loop, which reading it says
    char target[PATH_MAX];
    const ssize_t size = readlink(path.c_str(), target, sizeof target);
    // An error here means no link, or nothing there yet, and the path stands. A full buffer may
    // hold a target cut short, so it is not followed.
    if (size <= 0 || size == static_cast<ssize_t>(sizeof target)) break;
    const std::string to(target, static_cast<size_t>(size));
    // A relative target counts from the link's own folder: "/a/conf" leading to "b/conf" gives
    // "/a/b/conf".
    path = to.front() == '/' ? to : path.substr(0, path.rfind('/') + 1) + to;
  }
  return path;
}

}  // namespace

// Empty when neither variable gives a place: StoredCorrection then finds nothing kept, and
// StoreCorrection fails with a message.
std::string PrintersConfPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is to be ignored.
  if (config && config[0] == '/') return std::string(config) + "/zeb/printers.conf";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.config/zeb/printers.conf";
  return "";
}

// Spaces, commas, brackets and line breaks are refused, so that a name can be written as a [name]
// line and ResolveCorrection can tell it from typed figures.
bool IsPrinterName(const std::string& name) {
  if (name.empty() || name.size() > 127) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr("-_.@+:/", c) == nullptr) return false;
  return true;
}

bool ReadPrinterCorrections(const std::string& text, std::map<std::string, PrinterCorrection>& corrections,
                            std::string& error) {
  corrections.clear();
  std::string printer;
  bool corrected = false;  // the printer's block has its correction line
  int number = 0;
  for (const std::string& raw : Lines(text)) {
    ++number;
    const ConfLine line = ReadLine(raw);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.kind == ConfLine::kPrinter) {
      // The comma operator sets `error` first and then returns false.
      if (!IsPrinterName(line.name)) return error = where + "not a printer's name: " + raw, false;
      if (corrections.count(line.name)) return error = where + "the printer " + line.name + " again", false;
      printer = line.name;
      // A printer whose block has no correction line keeps this entry, which moves and scales
      // nothing.
      corrections[printer] = {};
      corrected = false;
    } else if (line.kind == ConfLine::kFact) {
      if (printer.empty() || line.name != "correction")
        return error = where + "cannot read \"" + Trimmed(raw) + "\"", false;
      // A second would be the one read, and the first the one replaced.
      if (corrected) return error = where + "a second correction for " + printer, false;
      // ParseCorrection's message is read on the right before the longer one takes its place.
      if (!ParseCorrection(line.value, corrections[printer], error)) return error = where + error, false;
      corrected = true;
    } else if (line.kind == ConfLine::kBad) {
      return error = where + "cannot read \"" + Trimmed(raw) + "\"", false;
    }
  }
  return true;
}

// Edits the lines instead of building them from parsed values, so comments and the other printers'
// blocks are kept. StoreCorrection has the text accepted by ReadPrinterCorrections first, so a
// printer has at most one block, with at most one correction in it.
std::string WithCorrection(const std::string& text, const std::string& printer,
                           const PrinterCorrection& correction) {
  std::vector<std::string> lines = Lines(text);
  const std::string wanted = Lower(printer);
  // lines.size() means "not found" in `header`, and in `end` a block that runs to the last line.
  size_t header = lines.size(), end = lines.size();  // the printer's block
  for (size_t i = 0; i < lines.size(); ++i) {
    const ConfLine line = ReadLine(lines[i]);
    if (line.kind != ConfLine::kPrinter) continue;
    if (header < lines.size()) {
      end = i;
      break;
    }
    if (line.name == wanted) header = i;
  }
  if (header == lines.size()) {
    if (lines.empty()) lines = Lines(kHeading);
    if (!Trimmed(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + printer + "]");
    lines.push_back(CorrectionLine(correction));
  } else {
    // `at` reaches `end` when the block has no correction yet; the new line then goes right under
    // the header, which keeps it out of the next printer's block.
    size_t at = header + 1;
    while (at < end && !(ReadLine(lines[at]).kind == ConfLine::kFact && ReadLine(lines[at]).name == "correction"))
      ++at;
    if (at < end)
      lines[at] = CorrectionLine(correction);
    else
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(header) + 1, CorrectionLine(correction));
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::optional<PrinterCorrection> StoredCorrection(const std::string& printer, std::string& error) {
  // ResolveCorrection tells "nothing kept" from a file that cannot be read by whether `error` is
  // empty, so an old message must go first.
  error.clear();
  const std::string path = PrintersConfPath();
  if (path.empty()) return std::nullopt;
  std::string text;
  if (!ReadFile(path, text, error)) return std::nullopt;
  std::map<std::string, PrinterCorrection> corrections;
  if (!ReadPrinterCorrections(text, corrections, error)) {
    error = path + ": " + error;
    return std::nullopt;
  }
  const auto found = corrections.find(Lower(printer));
  if (found == corrections.end()) return std::nullopt;
  return found->second;
}

bool StoreCorrection(const std::string& printer, const PrinterCorrection& correction, std::string& error) {
  std::string path = PrintersConfPath();
  if (path.empty()) return error = "neither XDG_CONFIG_HOME nor HOME is set: no place for printers.conf", false;
  if (!IsPrinterName(printer)) return error = "not a printer's name: " + printer, false;
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!MakeFolders(folder, error)) return false;
  const FolderLock lock(folder);
  if (!lock.Held()) return error = "cannot lock " + folder + ": " + std::strerror(errno), false;
  // From here on the path is the link's target, while the lock stays on the folder that holds the
  // link.
  path = WhereItLeads(path);
  std::string text;
  if (!ReadFile(path, text, error)) return false;
  std::map<std::string, PrinterCorrection> corrections;
  // The map serves only as a test: text that cannot be read is not written over.
  if (!ReadPrinterCorrections(text, corrections, error))
    return error = path + ": " + error + " (mend it, and nothing is lost)", false;
  return WriteFileWhole(path, WithCorrection(text, printer, correction), error);
}

}  // namespace zeb::render
