// Any byte stream: the interpreter must neither crash nor hang, and every
// glyph it places lies on its page.

#include <cstdlib>

#include "render/escp_interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zeb::render;
  if (size == 0) return 0;
  // The first byte picks the model and where it changes, as SetPrinterModel may.
  EscpInterpreter interpreter((data[0] & 1) ? PrinterProfile::kLq : PrinterProfile::kFx);
  const size_t switch_at = data[0] >> 1;
  for (size_t i = 1; i < size; ++i) {
    if (i == switch_at) interpreter.SetProfile(PrinterProfile::kLq);
    interpreter.Feed(data[i]);
  }
  interpreter.Finish();
  for (const PrintedPage& page : interpreter.Pages()) {
    if (page.length <= 0) std::abort();
    for (const PrintedGlyph& glyph : page.glyphs)
      if (glyph.y < 0 || glyph.y >= page.length || glyph.x < 0 || glyph.width <= 0) std::abort();
  }
  return 0;
}
