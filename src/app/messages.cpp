/*
 * Turns printer results, logo file trouble and echoed text into lines fit for a terminal.
 * PrinterReport gets the reason from PrinterFailure and the counts from the tally, picks a
 * summary, escapes what it has, then appends the lines of PrinterRemarks, which come escaped
 * already. LogoFileAccount looks at the file afresh to name the first obstacle it meets.
 */
#include "app/messages.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "control/logo_file.h"
#include "platform/text/cp437.h"

namespace zeb {

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", byte);
  out += text;
}

}  // namespace

std::string LogoFileAccount(const std::string& path) {
  if (path.empty()) return "no MYLOGO.TXT here and no installed copy (--logo=PATH names one)";
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "the logo file " + path + ": " + std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "the logo file " + path + " is not a file";
  // A file that stat finds may still refuse to open, for want of read permission for instance, so
  // opening it is a test of its own.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    return "the logo file " + path + ": " + std::strerror(errno);
  }
  // The contents are not read here: a file that opens is taken to have been refused for its check
  // line, so call this only after such a refusal.
  return "the logo file " + path + ": its 21st item is not the check line \"" + std::string(LogoCheckLine) +
         "\"";
}

// Each round removes at least one byte, so the loop ends on malformed input too. A backslash
// passes unchanged, so escaping a text twice gives the same result as once.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80) {
      if (first < 0x20 || first == 0x7F) {
        AppendEscaped(out, first);
      } else {
        out += text[0];
      }
      text.remove_prefix(1);
      continue;
    }
    char32_t code = 0;
    size_t length = 0;
    if (!DecodeUtf8(text, length, code)) length = 0;
    // A malformed sequence costs one byte and decoding resumes at the next: a lone FF becomes
    // \xff. U+009B, encoded C2 9B, becomes \xc2\x9b.
    if (length == 0 || (code >= 0x80 && code <= 0x9F)) {
      // A C1 control is escaped byte by byte as well.
      const size_t bytes = length == 0 ? 1 : length;
      for (size_t i = 0; i < bytes; ++i) AppendEscaped(out, static_cast<unsigned char>(text[i]));
      text.remove_prefix(bytes);
      continue;
    }
    out.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return out;
}

std::string PrinterFailure(const PrinterPort& printer, const LabelTally& labels) {
  const std::string problem = printer.Problem();
  if (!problem.empty()) return problem;
  return PrinterStatusText(labels.first_failure);
}

std::string Labels(int count) { return std::to_string(count) + (count == 1 ? " label" : " labels"); }

std::vector<std::string> PrinterReport(const PrinterPort& printer, const LabelTally& tally) {
  const std::string failure = PrinterFailure(printer, tally);
  const std::string name = printer.Name();
  std::vector<std::string> lines = printer.JobReport();
  // The jobs' own lines suffice only while no label broke; otherwise the summary with the counts
  // and the reason is added after them.
  if (!lines.empty() && tally.broken == 0) {
    // The jobs tell where the labels went.
  } else if (tally.broken > 0) {
    // A command that ended badly may have lost the labels it took too.
    const char* went = printer.LostWhatItTook() ? " sent to " : " printed to ";
    lines.push_back(Labels(tally.whole) + went + name + ", " + std::to_string(tally.broken) +
                    " did not reach it: " + failure);
  } else if (tally.whole > 0 && !failure.empty()) {
    // Every byte was taken, and the target failed later on (a command
    // that ended badly): the labels may be lost.
    lines.push_back(Labels(tally.whole) + " sent to " + name + ", which then failed: " + failure);
  } else if (tally.whole > 0) {
    lines.push_back(Labels(tally.whole) + " printed to " + name);
  } else if (!failure.empty()) {
    lines.push_back("printer " + name + " failed: " + failure);
  }
  // Names and reasons were put in raw, so the escaping waits until the lines are complete.
  for (std::string& line : lines) line = Escaped(line);
  for (std::string& line : PrinterRemarks(printer)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> PrinterRemarks(const PrinterPort& printer) {
  std::vector<std::string> lines;
  const std::string remarks = printer.Remarks();
  // Empty lines are dropped and a last line needs no line end: "a\n\nb" gives two lines, for a and
  // b.
  for (size_t start = 0; start < remarks.size();) {
    size_t end = remarks.find('\n', start);
    if (end == std::string::npos) end = remarks.size();
    if (end > start)
      lines.push_back(Escaped(printer.Name() + " said: " + remarks.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

}  // namespace zeb
