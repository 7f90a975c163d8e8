#pragma once
// The keyboard of a person at a terminal.

#include <chrono>
#include <vector>

#include "platform/console/key_buffer.h"
#include "platform/console/terminal/key_decoder.h"
#include "platform/console/terminal/terminal_console.h"
#include "platform/console/terminal/terminal_session.h"
#include "platform/keyboard.h"

namespace zeb {

/// The key decoder for the terminal in TERM: the standard table with what
/// terminfo knows merged in, and the Esc wait of ESCDELAY.
KeyDecoder TerminalKeyDecoder();

/// Keys typed at the terminal, decoded into a buffer as DOS keeps it. While
/// the terminal is too small for the screen, Esc, F10 and q end the program
/// (status 0, no closing sequence) and other keys are dropped.
/// Trapped function keys go to their trap flags instead. Every call reads
/// what the terminal has sent so far without waiting; WaitForInput blocks in
/// poll() on the terminal and the signal pipe until a key comes or a timer
/// (blink, the Esc wait) is due, so a waiting program uses no CPU.
class TerminalKeyboard : public ScreenKeyboard {
 public:
  TerminalKeyboard(TerminalSession& session, TerminalConsole& console, KeyDecoder decoder);

  void WaitForInput() override;

 protected:
  void Poll() override { Pump(); }
  void KeepScreenLive() override { console_.RefreshIfOlder(kBusyFrameAge); }

 private:
  using Clock = std::chrono::steady_clock;
  /// Reads and decodes what the terminal has sent; serves the Esc wait.
  void Pump();
  /// Milliseconds until the next timer is due; -1 for none.
  int NextTimeoutMs() const;

  TerminalSession& session_;
  TerminalConsole& console_;
  KeyDecoder decoder_;
  Clock::time_point last_pump_ = Clock::now();
  std::vector<KeyCode> decoded_;
};

}  // namespace zeb
