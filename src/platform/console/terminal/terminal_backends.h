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

/// True when standard input and output are a terminal; else a message.
bool TerminalAvailable(std::string& error);

/// Takes the terminal over for the console and keyboard (traits from
/// COLORTERM and TERM, keys from the table and terminfo). False with a
/// message when there is no terminal.
bool OpenTerminalBackends(uint8_t equipment_byte, EventTrace* trace, TerminalBackends& backends,
                          std::string& error);

}  // namespace zeb
