#pragma once
// The printer device and printer command targets: what the kernel tells of
// a printer, turned into the status the BIOS printer service would return.

#include <chrono>
#include <cstdint>

namespace zeb {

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

}  // namespace zeb
