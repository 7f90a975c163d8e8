#pragma once
// The first parallel printer port.

#include <cstdint>
#include <string>
#include <vector>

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

/// The failure a status shows in words ("out of paper"); empty when none.
std::string PrinterStatusText(uint8_t status);

/// One byte at a time to the printer, each answered by a status. Abstract
/// so that the bytes can go to a file, a device, a command or a renderer.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  /// Prints one byte and returns the printer status.
  virtual uint8_t Send(uint8_t byte) = 0;
  /// The program ends: finish whatever the target still holds.
  virtual void Finish() {}
  /// A print run has ended, its last label made or stopped by Esc: a
  /// target that prints in jobs hands the run's job over now. The
  /// interactive program calls it after every run; a batch, whose whole
  /// run is one job, never does.
  virtual void EndOfPrintRun() {}
  /// The person lines the labels up and waits to see the paper move (F8
  /// at the printer-ready screen): a target that prints in jobs sends what
  /// it holds of the printer's own bytes now.
  virtual void FeedNow() {}
  /// True when a byte may have to wait for the target (a device, a
  /// command): the program shows its screen before it writes.
  virtual bool MayWait() const { return false; }
  /// The target as a message names it: a file's path, a command.
  virtual std::string Name() const { return "the printer"; }
  /// The first failure of the target in words, when it can tell more than
  /// the status does; a failure found at Finish (a command that ended
  /// badly) only after it.
  virtual std::string Problem() const { return {}; }
  /// True when the target lost bytes after it took them (a command that
  /// ended badly, or without reading them): the labels it took are told as
  /// sent, not as printed. Complete after Finish.
  virtual bool LostWhatItTook() const { return false; }
  /// What the target said besides (a command's standard error), complete
  /// after Finish; shown once the terminal is given back.
  virtual std::string Remarks() const { return {}; }
  /// For a target that prints in jobs, what became of each, a line each
  /// ("3 labels sent to labels as job 14: completed"), and what it chose
  /// for them; complete after Finish. Empty for every other target.
  virtual std::vector<std::string> JobReport() const { return {}; }
  /// The printer model the program drives (1 FX, 2 LQ), for targets that
  /// interpret the bytes; called whenever the program sets it.
  virtual void SetPrinterModel(int /*model*/) {}
  /// The print run has finished a label: whole when every byte of it went
  /// through.
  virtual void LabelDone(bool /*whole*/) {}
};

}  // namespace zeb
