// The zeb-terminfo plug-in: the terminal description library's calls.

#include "platform/console/terminal/terminfo_library.h"

#include <unistd.h>


#include "platform/plugins.h"

// The terminfo headers define a macro for every capability name; they come
// last and stay in this file.
#include <curses.h>
#include <term.h>

namespace zeb {

namespace {

bool Open() {
  int error = 0;
  return setupterm(nullptr, STDOUT_FILENO, &error) == OK;
}

const char* String(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

void Close() { del_curterm(cur_term); }

constexpr TerminfoFunctions kFunctions{Open, String, Flag, Close};

}  // namespace

// C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY const TerminfoFunctions* zeb_terminfo() { return &kFunctions; }

}  // namespace zeb
