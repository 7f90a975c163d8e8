/*
 * Records bytes, model changes and label ends as 16-bit items in one list, so that Replay can
 * repeat them in order on a real printer and tally the result there.
 */
#include "app/recording_printer.h"

#include <algorithm>

#include "app/messages.h"
#include "printing/printer_output.h"

namespace zeb {

uint8_t RecordingPrinter::Send(uint8_t byte) {
  sent_.push_back(byte);
  return kPrinterReady;
}

void RecordingPrinter::SetPrinterModel(int model) {
  // The mask keeps the model clear of the mark bits: 0x141 is kept as 0x41.
  sent_.push_back(kModel | static_cast<uint16_t>(model & 0xFF));
}

void RecordingPrinter::LabelDone(bool) { sent_.push_back(kLabelEnd); }

bool RecordingPrinter::Replay(PrinterPort& printer, LabelTally& tally, bool preamble,
                              std::string& reason) const {
  int whole = 0;
  const auto labels = static_cast<int>(std::count(sent_.begin(), sent_.end(), kLabelEnd));
  for (size_t i = 0; i < sent_.size(); ++i) {
    if (sent_[i] == kLabelEnd) {
      TallyLabel(tally, printer, true);
      ++whole;
      continue;
    }
    if (sent_[i] & kModel) {
      printer.SetPrinterModel(sent_[i] & 0xFF);
      continue;
    }
    // Tested after the marks, so a model set in the preamble is passed on even when its bytes are
    // skipped.
    if (!preamble && i < preamble_end_) continue;
    if (!TallyByte(tally, printer.Send(static_cast<uint8_t>(sent_[i])))) {
      // A refusal after the last label end breaks no label.
      if (whole < labels) TallyLabel(tally, printer, false);
      reason = "printer failed: " + PrinterFailure(printer, tally);
      if (whole > 0) reason += " (" + std::to_string(whole) + " of " + Labels(labels) + " written whole)";
      return false;
    }
  }
  return true;
}

}  // namespace zeb
