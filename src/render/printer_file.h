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
  /// The share of the bytes other than NUL that are control codes no
  /// printer acts on.
  double stray_share = 0;
  /// Nine bytes in ten NUL, not counting the NUL padding at the end: a
  /// blank disk image or a memory dump, not text.
  bool mostly_nul = false;
  /// Plainly not printer text: mostly NUL, or more than 1 byte in 50 of the
  /// others is a stray code (a disk image, a picture, a program).
  bool not_printer_text = false;
};

PrinterFileFacts JudgePrinterFile(std::span<const uint8_t> bytes);

}  // namespace zeb::render
