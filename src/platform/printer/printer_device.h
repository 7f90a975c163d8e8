#pragma once
// The printer device target (device:PATH, and a FIFO named by file:PATH):
// what the kernel tells of a printer, turned into the status the BIOS
// printer service would return; and the waiting it shares with the printer
// command target (printer_pipe.h).

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/printer_port.h"

namespace zeb {

/// A printer device such as /dev/usb/lp0 or /dev/lp0, a FIFO, or a file.
std::unique_ptr<PrinterPort> OpenDevicePrinter(const std::string& path, std::string& error);

/// The status byte a printer device reports through LPGETSTATUS (the
/// parallel port's status register for /dev/lp*, the IEEE 1284 port status
/// for /dev/usb/lp*), as the BIOS printer service reports it:
///
/// | bit | port register           | BIOS status            |
/// |-----|-------------------------|------------------------|
/// | 7   | not busy                | not busy (as it is)    |
/// | 6   | acknowledge, active low | acknowledge (inverted) |
/// | 5   | out of paper            | out of paper           |
/// | 4   | selected                | selected               |
/// | 3   | no error, active low    | I/O error (inverted)   |
/// | 0-2 | unused                  | bit 0 time-out, never from the port |
constexpr uint8_t BiosStatusFromPortStatus(int port_status) {
  return static_cast<uint8_t>((port_status & 0xF8) ^ 0x48);
}

/// How long one byte may wait for a device or command that takes nothing
/// before the port answers with the time-out status.
inline constexpr std::chrono::milliseconds kPrinterWait{1000};
/// How long one byte may wait while the device reports itself selected and
/// without error, only busy printing what it has.
inline constexpr std::chrono::milliseconds kPrinterBusyWait{10000};
/// After a time-out every byte gets the time-out status at once, and the
/// device or command is tried again this often, without waiting, until it
/// takes a byte: a printer that is off costs one time-out, not one a byte.
inline constexpr std::chrono::milliseconds kPrinterLookAgain{1000};

/// The status of a byte that failed for good.
inline constexpr uint8_t kIoErrorStatus = kPrinterIoError | kPrinterSelected;

/// A device or command that timed out: its bytes fail at once with the
/// time-out status, and one byte every kPrinterLookAgain is tried again,
/// without waiting, until one goes through.
class PrinterStall {
 public:
  using Clock = std::chrono::steady_clock;
  bool On() const { return on_; }
  void Begin() {
    on_ = true;
    next_look_ = Clock::now() + kPrinterLookAgain;
  }
  void End() { on_ = false; }
  /// True when this byte is the one to try; the others fail at once.
  bool LookNow() {
    const auto now = Clock::now();
    if (now < next_look_) return false;
    next_look_ = now + kPrinterLookAgain;
    return true;
  }

 private:
  bool on_ = false;
  Clock::time_point next_look_{};
};

/// Waits until the descriptor takes bytes, at most one retry step (20 ms)
/// and never past the deadline.
void WaitWritable(int fd, std::chrono::steady_clock::time_point deadline);

}  // namespace zeb
