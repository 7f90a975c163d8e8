#pragma once
// The machine as the program sees it: one object per service.

#include <string>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/speaker.h"

namespace zeb {

/// The services the program logic reaches the machine through; chosen at
/// start-up (terminal or headless) and owned by main.
struct Platform {
  Console& console;
  Keyboard& keyboard;
  Speaker& speaker;
  PrinterPort& printer;
  Dos& dos;
};

/// The two ways out of the program that never return, and the end of the
/// program itself. They unwind to the top of the program, which acts on them.
struct RestartRequest {};
/// The exit status of a scripted run whose key script ran out.
inline constexpr int kKeyScriptRanOut = 3;
struct ProgramEnd {
  int status = 0;
  /// The message the program ended with, repeated on standard error.
  std::string message;
};

}  // namespace zeb
