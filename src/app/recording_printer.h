#pragma once
// What one disk of zeb batch sent to the printer, kept until the disks
// before it have gone out.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/printer_port.h"
#include "state/program_state.h"

namespace zeb {

/// What a disk sent to the printer, kept until its turn comes: bytes, the
/// printer model set and the ends of labels, in their order. The wake-up
/// and set-up that open the stream come first; they go out only before the
/// first disk labelled.
class RecordingPrinter : public PrinterPort {
 public:
  uint8_t Send(uint8_t byte) override;
  void SetPrinterModel(int model) override;
  void LabelDone(bool whole) override;
  /// What was sent so far is the wake-up and set-up.
  void EndPreamble() { preamble_end_ = sent_.size(); }
  /// Passes it all on to printer, and counts the labels in the tally;
  /// false with the reason at the first byte the printer refuses, as the
  /// print run would have met it, and how many labels went whole before.
  /// The preamble goes too when preamble is set.
  bool Replay(PrinterPort& printer, LabelTally& tally, bool preamble, std::string& reason) const;

 private:
  static constexpr uint16_t kModel = 0x100;
  static constexpr uint16_t kLabelEnd = 0x200;
  std::vector<uint16_t> sent_;
  size_t preamble_end_ = 0;
};

}  // namespace zeb
