#pragma once
// The printer command target (pipe:COMMAND): the bytes fed to a command's
// standard input, a command a print run.

#include <memory>
#include <string>

#include "platform/printer_port.h"

namespace zeb {

/// A command that reads the bytes on its standard input, started with
/// /bin/sh -c on the first byte. A command gone makes the writes fail with
/// EPIPE only where the process ignores SIGPIPE (IgnoreBrokenPipes), as zeb
/// does from the start of a run that prints.
std::unique_ptr<PrinterPort> OpenPipePrinter(const std::string& command, std::string& error);

}  // namespace zeb
