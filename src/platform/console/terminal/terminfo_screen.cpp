/*
 * Copies the drawing capabilities out of the terminal's entry, which is open only meanwhile, and
 * judges from them whether a full screen can be shown.
 */
#include "platform/console/terminal/terminfo_screen.h"

#include <string_view>

#include "platform/console/terminal/terminfo_library.h"

namespace zeb {

namespace {

// A string capability without its padding ($<5>): the terminal is fast enough.
std::string Capability(const TerminfoFunctions& terminfo, const char* name) {
  const char* value = terminfo.string(name);
  if (value == nullptr) return {};
  std::string text = value;
  // Each pass cuts one mark and searches afresh: "\x1b[H$<5>" becomes "\x1b[H".
  for (size_t at; (at = text.find("$<")) != std::string::npos;) {
    const size_t end = text.find('>', at);
    // Without this exit an unclosed "$<" would be found again for ever; it stays in the text.
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

}  // namespace

TerminfoScreen ReadTerminfoScreen() {
  TerminfoScreen info;
  const TerminfoFunctions* terminfo = Terminfo();
  if (!terminfo || !terminfo->open()) return info;
  info.known = true;
  info.cursor_addressing = !Capability(*terminfo, "cup").empty();
  info.erases_in_colour = terminfo->flag("bce");
  info.acsc = Capability(*terminfo, "acsc");
  info.smacs = Capability(*terminfo, "smacs");
  info.rmacs = Capability(*terminfo, "rmacs");
  info.enacs = Capability(*terminfo, "enacs");
  terminfo->close();
  return info;
}

bool FullScreenTerminal(const char* term, const TerminfoScreen& info) {
  // Only the first four characters count, so "dumb-emacs" is refused too, whatever its entry says.
  if (term && std::string_view(term).substr(0, 4) == "dumb") return false;
  return !info.known || info.cursor_addressing;
}

}  // namespace zeb
