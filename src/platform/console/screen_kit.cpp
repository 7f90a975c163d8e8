#include "platform/console/screen_kit.h"

namespace zeb {

namespace {

// The cells are fetched once per routine: the console hands them out
// through a virtual call.
ScreenCell& CellAt(ScreenCells& cells, int row, int col) {
  return cells[(row - 1) * kScreenCols + (col - 1)];
}

void BlankCharacter(ScreenCell& cell) { cell = static_cast<ScreenCell>((cell & 0xFF00) | ' '); }

}  // namespace

void PaintBox(Console& console, int top, int left, int bottom, int right, uint8_t attribute) {
  ScreenCells& cells = console.Cells();
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) {
      ScreenCell& cell = CellAt(cells, row, col);
      cell = static_cast<ScreenCell>(attribute << 8 | (cell & 0xFF));
    }
}

void ScrnSave(Console& console, int top, int left, int bottom, int right, ScreenCell* buffer) {
  ScreenCells& cells = console.Cells();
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) *buffer++ = CellAt(cells, row, col);
}

void ScrnRest(Console& console, int top, int left, int bottom, int right, const ScreenCell* buffer) {
  ScreenCells& cells = console.Cells();
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) CellAt(cells, row, col) = *buffer++;
}

void LScroll(Console& console, int top, int left, int bottom, int right, int n) {
  ScreenCells& cells = console.Cells();
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) CellAt(cells, row, col - n) = CellAt(cells, row, col);
    for (int col = right - n + 1; col <= right; ++col) BlankCharacter(CellAt(cells, row, col));
  }
}

void RScroll(Console& console, int top, int left, int bottom, int right, int n) {
  ScreenCells& cells = console.Cells();
  for (int row = top; row <= bottom; ++row) {
    for (int col = right; col >= left; --col) CellAt(cells, row, col + n) = CellAt(cells, row, col);
    for (int col = left; col <= left + n - 1; ++col) BlankCharacter(CellAt(cells, row, col));
  }
}

}  // namespace zeb

#include <algorithm>
#include <cctype>

namespace zeb {

void GetVol(Dos& dos, const std::string& drive_letter, std::string& target) {
  if (drive_letter.empty()) return;
  const int drive = std::toupper(static_cast<unsigned char>(drive_letter[0])) - 64;
  std::string label;
  if (!dos.VolumeLabel(drive, label) || target.size() < 11) return;
  target.replace(0, 11, label.substr(0, 11));
}

namespace {

bool ComesBefore(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

}  // namespace

void Sort(std::span<std::string> texts, int last) {
  if (last < 0 || texts.empty()) return;
  const size_t end = std::min(static_cast<size_t>(last) + 1, texts.size());
  std::sort(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(end), ComesBefore);
}

}  // namespace zeb
