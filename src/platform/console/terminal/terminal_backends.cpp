/*
 * Decides whether the process can run full screen on its terminal, gathers that terminal's traits,
 * and builds the session, console and keyboard that share it. OpenTerminalBackends checks first,
 * reads the environment and terminfo next, and opens the session only then. Failure comes back as
 * false, with the reason in error.
 */
#include "platform/console/terminal/terminal_backends.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/console/terminal/terminal_size.h"
#include "platform/console/terminal/terminfo_screen.h"

namespace zeb {

namespace {

// How long a terminal asked to grow is given to do it.
constexpr std::chrono::milliseconds kResizeWait(400);

}  // namespace

bool TerminalAvailable(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal (or run with --window or --headless)";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (!FullScreenTerminal(term, ReadTerminfoScreen())) {
    // A null TERM is shown as empty, since a std::string must not be built from a null pointer.
    error = std::string("this terminal (TERM=") + (term ? term : "") +
            ") cannot move its cursor: run zeb in a full-screen terminal, or with --window";
    return false;
  }
  return true;
}

TerminalTraits TerminalTraitsOfEnvironment() {
  TerminalTraits traits = TerminalTraitsFromEnvironment(std::getenv("COLORTERM"), std::getenv("TERM"));
  const TerminfoScreen info = ReadTerminfoScreen();
  traits.erase_in_colour = info.erases_in_colour;
  LocaleEncoder encode;
  // In a UTF-8 locale no glyph table is made, and the renderer then sends each glyph as UTF-8.
  if (!LocaleIsUtf8(&encode))
    traits.narrow = MakeNarrowGlyphs(info.acsc, info.smacs, info.rmacs, info.enacs, encode);
  return traits;
}

bool OpenTerminalBackends(uint8_t equipment_byte, EventTrace* trace, TerminalBackends& backends,
                          std::string& error) {
  if (!TerminalAvailable(error)) return false;
  const TerminalTraits traits = TerminalTraitsOfEnvironment();
  KeyDecoder decoder = TerminalKeyDecoder();  // terminfo is read before the terminal is taken over
  backends.session = TerminalSession::Open(TerminalEnterSequence(traits), TerminalLeaveSequence(traits), error);
  if (!backends.session) return false;
  // This comes before the console is made, because its constructor reads the size that the
  // renderer centres the screen by.
  AskForScreenSize(*backends.session, kResizeWait);
  backends.console = std::make_unique<TerminalConsole>(equipment_byte, trace, *backends.session, traits);
  // The keyboard keeps references to both the session and the console, so it is made last.
  backends.keyboard =
      std::make_unique<TerminalKeyboard>(*backends.session, *backends.console, std::move(decoder));
  return true;
}

}  // namespace zeb
