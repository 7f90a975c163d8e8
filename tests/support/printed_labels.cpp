#include "support/printed_labels.h"

namespace zeb::testing {

namespace {

// The parameter bytes that follow ESC and a command byte, in the commands
// the program sends.
size_t ParameterBytes(char command) {
  switch (command) {
    case '3':  // line spacing n/216 (n/180)
    case 'C':  // page length
    case 'S':  // super/subscript
    case 'j':  // reverse feed
    case 'r':  // ribbon colour
      return 1;
    default:
      return 0;
  }
}

}  // namespace

std::vector<std::string> SplitAtFormFeeds(const std::string& bytes) {
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1B' && i + 1 < bytes.size()) {
      i += 1 + ParameterBytes(bytes[i + 1]);
    } else if (bytes[i] == '\x0C') {
      pages.push_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  }
  return pages;
}

std::vector<std::string> TitleMarkers(const std::string& bytes, const std::string& title) {
  std::vector<std::string> markers;
  const size_t run = bytes.find("\x1B\x47");
  if (run == std::string::npos) return markers;
  for (const std::string& page : SplitAtFormFeeds(bytes.substr(run))) {
    std::string marks;
    if (page.find(title + "  M") != std::string::npos) marks += "M";
    if (page.find(title + "  *") != std::string::npos) marks += "*";
    markers.push_back(marks);
  }
  return markers;
}

}  // namespace zeb::testing
