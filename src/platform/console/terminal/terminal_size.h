#pragma once
// Asking a terminal that is too small for the screen to grow.

#include <chrono>
#include <string>

#include "platform/console/terminal/terminal_session.h"

namespace zeb {

/// The xterm window operation (CSI 8 ; rows ; cols t) that asks a terminal
/// of rows x cols for room for the 80 x 25 screen, keeping a larger side;
/// empty when the screen fits already.
std::string ScreenSizeRequest(int rows, int cols);

/// The same operation asking for exactly rows x cols (to give a size back).
std::string SizeRequest(int rows, int cols);

/// Asks a terminal smaller than the screen to grow, and waits up to wait
/// for it to say (SIGWINCH) that it has. When it was asked, its old size is
/// asked back when the terminal is given back. True when the screen fits.
bool AskForScreenSize(TerminalSession& session, std::chrono::milliseconds wait);

}  // namespace zeb
