/*
 * Renders the console's cells as text and writes numbered snapshots to a file. Write does nothing
 * until Open has succeeded, and the destructor closes the file.
 */
#include "platform/console/headless/screen_dump.h"

#include "platform/text/cp437.h"

namespace zeb {

std::string FormatSnapshot(int number, Console& console) {
  std::string out = "=== screen " + std::to_string(number) + " cursor " +
                    std::to_string(console.CursorRow()) + " " + std::to_string(console.CursorCol()) +
                    (console.CursorShown() ? " shown\n" : " hidden\n");
  const ScreenCells& cells = console.Cells();
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      AppendCp437AsUtf8(out, static_cast<uint8_t>(cells[row * kScreenCols + col] & 0xFF));
    }
    out += '\n';
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      // For cell 0x1F41 the shift leaves attribute 0x1F, written as 1f.
      const int attribute = cells[row * kScreenCols + col] >> 8;
      out += kHex[attribute >> 4];
      out += kHex[attribute & 15];
    }
    out += '\n';
  }
  return out;
}

ScreenDump::~ScreenDump() {
  if (file_) std::fclose(file_);
}

bool ScreenDump::Open(const std::string& path) {
  // Mode w empties an existing file; e, a glibc extension, closes the descriptor on exec.
  file_ = std::fopen(path.c_str(), "we");
  return file_ != nullptr;
}

void ScreenDump::Write(Console& console) {
  if (!file_) return;
  const std::string text = FormatSnapshot(++count_, console);
  std::fwrite(text.data(), 1, text.size(), file_);
  // Flushed each time so that a finished snapshot leaves the stdio buffer even if the run later
  // ends abruptly.
  std::fflush(file_);
}

}  // namespace zeb
