#include "platform/console/terminal/terminal_backends.h"

#include <unistd.h>

#include <cstdlib>

namespace zeb {

bool TerminalAvailable(std::string& error) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
  error = "standard input and output must be a terminal (or run with --headless)";
  return false;
}

bool OpenTerminalBackends(uint8_t equipment_byte, EventTrace* trace, TerminalBackends& backends,
                          std::string& error) {
  if (!TerminalAvailable(error)) return false;
  const TerminalTraits traits = TerminalTraitsFromEnvironment(std::getenv("COLORTERM"), std::getenv("TERM"));
  KeyDecoder decoder = TerminalKeyDecoder();  // terminfo is read before the terminal is taken over
  backends.session = TerminalSession::Open(TerminalEnterSequence(traits), TerminalLeaveSequence(traits), error);
  if (!backends.session) return false;
  backends.console = std::make_unique<TerminalConsole>(equipment_byte, trace, *backends.session, traits);
  backends.keyboard =
      std::make_unique<TerminalKeyboard>(*backends.session, *backends.console, std::move(decoder));
  return true;
}

}  // namespace zeb
