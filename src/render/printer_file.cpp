/*
 * Runs the bytes once through an FX interpreter, noting commands that mark an LQ stream, then
 * derives the model and the share of stray controls.
 */
#include "render/printer_file.h"

namespace zeb::render {

PrinterFileFacts JudgePrinterFile(std::span<const uint8_t> bytes) {
  PrinterFileFacts facts;
  EscpInterpreter interpreter(PrinterProfile::kFx);
  bool lq = false;
  interpreter.OnSequence([&](std::span<const uint8_t> sequence) {
    const uint8_t command = sequence[1];
    const uint8_t n = sequence.size() > 2 ? sequence[2] : 0;
    if (command == 'r' || (command == '3' && (n == 7 || n == 10 || n == 15))) lq = true;
  });
  interpreter.Feed(bytes);
  facts.model = lq ? PrinterProfile::kLq : PrinterProfile::kFx;
  if (!bytes.empty()) facts.stray_share = static_cast<double>(interpreter.StrayControls()) / bytes.size();
  // Whole-number form of the limit: in 100 bytes, 3 strays give 150 > 100, true; 2 give 100,
  // false.
  facts.not_printer_text = interpreter.StrayControls() * 50 > bytes.size();
  return facts;
}

}  // namespace zeb::render
