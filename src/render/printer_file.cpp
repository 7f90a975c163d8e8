#include "render/printer_file.h"

#include <algorithm>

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
  // NUL bytes print nothing and harm nothing: the padding at the end is left
  // out, and the share of stray codes is taken over the other bytes.
  const auto last = std::find_if(bytes.rbegin(), bytes.rend(), [](uint8_t b) { return b != 0; });
  const auto text = bytes.first(static_cast<size_t>(bytes.rend() - last));
  const size_t nuls = static_cast<size_t>(std::count(text.begin(), text.end(), uint8_t{0}));
  const size_t others = text.size() - nuls;
  if (others > 0) facts.stray_share = static_cast<double>(interpreter.StrayControls()) / others;
  facts.mostly_nul = nuls > 9 * others;
  facts.not_printer_text = facts.mostly_nul || interpreter.StrayControls() * 50 > others;
  return facts;
}

}  // namespace zeb::render
