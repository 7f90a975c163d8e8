#pragma once
// The console and keyboard of a run in a terminal, made together.

#include <memory>
#include <string>

#include "platform/console/terminal/terminal_console.h"
#include "platform/console/terminal/terminal_keyboard.h"
#include "platform/console/terminal/terminal_session.h"

namespace zeb {

/// The terminal taken over, and the console and keyboard drawn and read
/// through it. The terminal is given back when session is closed or goes.
struct TerminalBackends {
  std::unique_ptr<TerminalSession> session;
  std::unique_ptr<TerminalConsole> console;
  std::unique_ptr<TerminalKeyboard> keyboard;
};

/// True when standard input and output are a terminal that can hold a full
/// screen; else a message.
bool TerminalAvailable(std::string& error);

/// The traits of the terminal in the environment: COLORTERM, TERM, the
/// locale's character set and terminfo's alternate character set.
TerminalTraits TerminalTraitsOfEnvironment();

/// Takes the terminal over for the console and keyboard (traits of the
/// environment, keys from the table and terminfo); a terminal smaller than
/// the screen is asked to grow first. False with a message when there is
/// no terminal.
bool OpenTerminalBackends(uint8_t equipment_byte, EventTrace* trace, TerminalBackends& backends,
                          std::string& error);

}  // namespace zeb
