#pragma once
// What a file of printer bytes is: for which of the two printers ZEB wrote
// it, and whether it is printer text at all.

#include <cstdint>
#include <span>

#include "render/escp_interpreter.h"

namespace zeb::render {

struct PrinterFileFacts {
  /// LQ when the stream holds commands that ZEB sends only to an LQ printer
  /// (ribbon colours, and the LQ's own line spacings 7/180, 10/180 and
  /// 15/180 inch); FX otherwise.
  PrinterProfile model = PrinterProfile::kFx;
  /// The share of the bytes that are control codes no printer acts on.
  double stray_share = 0;
  /// Plainly not printer text: more than 1 byte in 50 is such a code (a disk
  /// image, a picture, a program).
  bool not_printer_text = false;
};

PrinterFileFacts JudgePrinterFile(std::span<const uint8_t> bytes);

}  // namespace zeb::render
