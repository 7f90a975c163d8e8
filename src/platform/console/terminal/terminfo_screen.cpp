#include "platform/console/terminal/terminfo_screen.h"

#include <unistd.h>

#include <string_view>

// The terminfo headers define a macro for every capability name; they come
// last and stay in this file.
#include <curses.h>
#include <term.h>

namespace zeb {

namespace {

// A string capability without its padding ($<5>): the terminal is fast enough.
std::string Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string text = value;
  for (size_t at; (at = text.find("$<")) != std::string::npos;) {
    const size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

}  // namespace

TerminfoScreen ReadTerminfoScreen() {
  TerminfoScreen info;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return info;
  info.known = true;
  info.cursor_addressing = !Capability("cup").empty();
  info.acsc = Capability("acsc");
  info.smacs = Capability("smacs");
  info.rmacs = Capability("rmacs");
  info.enacs = Capability("enacs");
  del_curterm(cur_term);
  return info;
}

bool FullScreenTerminal(const char* term, const TerminfoScreen& info) {
  if (term && std::string_view(term).substr(0, 4) == "dumb") return false;
  return !info.known || info.cursor_addressing;
}

}  // namespace zeb
