#pragma once
// What the terminal description (terminfo) tells about drawing on the terminal.

#include <string>

namespace zeb {

struct TerminfoScreen {
  bool known = false;                     ///< TERM has an entry
  bool cursor_addressing = false;         ///< cup: the cursor can be put anywhere
  bool erases_in_colour = false;          ///< bce: erased cells take the current background
  std::string acsc, smacs, rmacs, enacs;  ///< the alternate character set
};

/// The entry of TERM; known = false when there is none.
TerminfoScreen ReadTerminfoScreen();

/// True unless the terminal plainly cannot hold a full screen: TERM is
/// dumb, or its entry lacks cursor addressing. A terminal without an entry
/// is taken for one that can.
bool FullScreenTerminal(const char* term, const TerminfoScreen& info);

}  // namespace zeb
