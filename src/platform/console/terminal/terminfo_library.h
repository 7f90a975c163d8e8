#pragma once
// The terminal description library (libtinfo of ncurses), reached through
// the zeb-terminfo plug-in so that only a run in a terminal maps it.

#include "platform/plugins.h"

namespace zeb {

/// The library's calls that the terminal uses, for the terminfo entry of
/// TERM on standard output.
struct TerminfoFunctions {
  bool (*open)();                           ///< setupterm: false when TERM has no entry
  const char* (*string)(const char* name);  ///< tigetstr: null when the entry lacks it
  bool (*flag)(const char* name);           ///< tigetflag
  void (*close)();                          ///< del_curterm
};
using TerminfoEntry = const TerminfoFunctions*();
ZEB_PLUGIN_ENTRY TerminfoEntry zeb_terminfo;
inline constexpr const char* kTerminfoPlugin = "zeb-terminfo";
inline constexpr const char* kTerminfoEntry = "zeb_terminfo";

/// The functions, the plug-in loaded on first use; null when it cannot be
/// loaded (the terminal then counts as one without an entry).
const TerminfoFunctions* Terminfo();

}  // namespace zeb
