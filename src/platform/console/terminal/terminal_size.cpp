/*
 * Builds window-size requests and waits for the terminal to grow. The wait trusts only the size
 * read back, not the signal that woke it.
 */
#include "platform/console/terminal/terminal_size.h"

#include <poll.h>

#include <algorithm>

#include "platform/console.h"

namespace zeb {

std::string SizeRequest(int rows, int cols) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

std::string ScreenSizeRequest(int rows, int cols) {
  if (rows >= kScreenRows && cols >= kScreenCols) return {};
  // Each side is raised on its own: 24 x 100 asks for 25 x 100.
  return SizeRequest(std::max(rows, kScreenRows), std::max(cols, kScreenCols));
}

bool AskForScreenSize(TerminalSession& session, std::chrono::milliseconds wait) {
  int rows = 0, cols = 0;
  session.Size(rows, cols);
  const std::string request = ScreenSizeRequest(rows, cols);
  if (request.empty()) return true;
  // A terminal that ignores the request ignores the give-back too.
  session.AddToLeave(SizeRequest(rows, cols));
  session.Write(request);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + wait;
  for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
    // The cast rounds down, so 0.4 ms left would give a timeout of 0 and a busy loop; the added 1
    // makes poll() sleep.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
    pollfd signals = {session.SignalFd(), POLLIN, 0};
    // Emptying the pipe matters: bytes left in it would make the next poll() return at once.
    if (poll(&signals, 1, static_cast<int>(left)) > 0) session.TakeEvents();
    int now_rows = 0, now_cols = 0;
    session.Size(now_rows, now_cols);
    if (now_rows >= kScreenRows && now_cols >= kScreenCols) return true;
  }
  return false;
}

}  // namespace zeb
