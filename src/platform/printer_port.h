#pragma once
// The first parallel printer port.

#include <cstdint>

namespace zeb {

/// Printer status bits as the BIOS printer service returns them.
/// Bit 7 not busy, bit 6 acknowledge, bit 5 out of paper, bit 4 selected,
/// bit 3 I/O error, bit 0 time-out.
inline constexpr uint8_t kPrinterTimeout = 0x01;
inline constexpr uint8_t kPrinterIoError = 0x08;
inline constexpr uint8_t kPrinterSelected = 0x10;
inline constexpr uint8_t kPrinterOutOfPaper = 0x20;
inline constexpr uint8_t kPrinterNotBusy = 0x80;
inline constexpr uint8_t kPrinterReady = kPrinterNotBusy | kPrinterSelected;

/// One byte at a time to the printer, each answered by a status. Abstract
/// so that the bytes can go to a file, a device, a command or a renderer.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  /// Prints one byte and returns the printer status.
  virtual uint8_t Send(uint8_t byte) = 0;
  /// The program ends: finish whatever the target still holds.
  virtual void Finish() {}
  /// The printer model the program drives (1 FX, 2 LQ), for targets that
  /// interpret the bytes; called whenever the program sets it.
  virtual void SetPrinterModel(int /*model*/) {}
};

}  // namespace zeb
