/*
 * Turns bytes read from the terminal into key codes and waits for them without spinning. Pump
 * reads what is there, runs it through the decoder into decoded_, and passes the keys to buffer_,
 * or ends the program if the screen does not fit. WaitForInput alternates Pump, a screen refresh
 * and poll(), whose timeout NextTimeoutMs takes from the nearer of the decoder's wait and the next
 * blink.
 */
#include "platform/console/terminal/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/console/terminal/terminfo_keys.h"
#include "platform/platform.h"
#include "render/posix_io.h"

namespace zeb {

namespace {

// The keys that leave ZEB while the terminal is too small for its screen.
bool LeavesWhileTooSmall(KeyCode key) {
  return key == kKeyEsc || key == FunctionKey(10) || key == 'q' || key == 'Q';
}

}  // namespace

KeyDecoder TerminalKeyDecoder() {
  KeyDecoder decoder(EscapeWaitMs(std::getenv("ESCDELAY")));
  for (const KeySequence& sequence : TerminfoKeySequences()) decoder.Add(sequence.bytes, sequence.key);
  return decoder;
}

TerminalKeyboard::TerminalKeyboard(TerminalSession& session, TerminalConsole& console, KeyDecoder decoder)
    : session_(session), console_(console), decoder_(std::move(decoder)) {}

void TerminalKeyboard::Pump() {
  const Clock::time_point now = Clock::now();
  char bytes[256];
  bool got = false;
  for (;;) {
    const ssize_t n = RetryInterrupted([&] { return read(session_.InputFd(), bytes, sizeof bytes); });
    if (n <= 0) break;
    decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), decoded_);
    got = true;
    // A short read means the input was drained; a full 256 bytes may have left more behind, so it
    // reads again.
    if (static_cast<size_t>(n) < sizeof bytes) break;
  }
  // Time is handed over only when no bytes came, since new ones may complete the held sequence.
  // last_pump_ moves on either way, so no interval is passed twice.
  if (!got && decoder_.Holding())
    decoder_.Timeout(std::chrono::duration<double, std::milli>(now - last_pump_).count(), decoded_);
  last_pump_ = now;
  // While the screen cannot be seen, the keys that would act on it are
  // dropped, and Esc, F10 and q leave, as the message on the terminal says.
  if (!decoded_.empty() && console_.TooSmall()) {
    for (const KeyCode key : decoded_) {
      if (!LeavesWhileTooSmall(key)) continue;
      throw ProgramEnd{0, "left while the terminal was too small: " + std::to_string(console_.Cols()) +
                              " x " + std::to_string(console_.Rows()) + ", at least 80 x 25 is needed"};
    }
    decoded_.clear();
  }
  for (const KeyCode key : decoded_) buffer_.Press(key);
  decoded_.clear();
}

int TerminalKeyboard::NextTimeoutMs() const {
  double ms = -1;
  if (decoder_.Holding()) ms = decoder_.WaitLeftMs();
  if (const auto blink = console_.NextBlink()) {
    const double blink_ms = std::chrono::duration<double, std::milli>(*blink - Clock::now()).count();
    ms = ms < 0 ? blink_ms : std::min(ms, blink_ms);
  }
  // Rounded up plus one, so that poll() does not wake before the timer is due and loop: 0.2 ms
  // gives 2, an overdue timer 1. A result of -1 makes poll() wait without limit.
  return ms < 0 ? -1 : static_cast<int>(std::ceil(std::max(0.0, ms))) + 1;
}

void TerminalKeyboard::WaitForInput() {
  for (;;) {
    Pump();
    // A trapped key sets a flag and leaves the buffer empty, so both are checked.
    if (!buffer_.Empty() || buffer_.TrapPressed()) return;
    console_.Refresh();
    pollfd fds[2] = {{session_.InputFd(), POLLIN, 0}, {session_.SignalFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, NextTimeoutMs());
    if (ready < 0 && errno != EINTR) throw ProgramEnd{129, "cannot wait for the terminal"};
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
      throw ProgramEnd{129, "the terminal has gone away"};
  }
}

}  // namespace zeb
