#include "disk/file_list.h"

#include <algorithm>

#include "platform/text/sort.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"

namespace zeb {

namespace {

constexpr size_t kFieldWidth = 13;
constexpr size_t kDotColumn = 9;
constexpr size_t kLineWidth = 42;

// The cells past the list are empty; so is any index beyond the 750 cells,
// which keeps the stacking from reading past them.
std::string CellOrEmpty(const ProgramState& s, int k) {
  if (k >= 1 && k <= kMaxFiles) return s.FileCell[k];
  return std::string(kFieldWidth, ' ') + s.VLine + " ";
}

std::string LineOf(const ProgramState& s, int a, int b, int c) {
  return (CellOrEmpty(s, a) + CellOrEmpty(s, b) + CellOrEmpty(s, c)).substr(0, kLineWidth);
}

}  // namespace

int ListedFiles(const ProgramState& s) { return std::clamp(s.FileCount - s.FilesNotListed, 0, kMaxFiles); }

void SortFileList(ProgramState& s) {
  if (s.SortFiles == 1) {
    ShowLine(s.pf.console, 8, 48, "Sorting Files");
    Sort(s.FileName, ListedFiles(s));
  } else {
    ShowLine(s.pf.console, 8, 48, "Files left unsorted");
  }
}

std::string NameField(const std::string& name) {
  std::string field = name.substr(0, kFieldWidth);
  field.resize(kFieldWidth, ' ');
  // Each dot among the first nine characters is moved to column 9; once a
  // dot stands there the step changes nothing, and the field stays 13 long.
  for (size_t j = 1; j <= kDotColumn; ++j) {
    if (field[j - 1] == '.')
      field = field.substr(0, j - 1) + std::string(kDotColumn - j, ' ') + field.substr(j - 1, 5);
  }
  return field;
}

void FormatFileCells(ProgramState& s) {
  const int listed = ListedFiles(s);
  s.StackRows = (listed + 2) / 3;
  ShowLine(s.pf.console, 10, 48, "Arranging Files");
  Click(s);
  for (int k = 1; k <= kMaxFiles; ++k) {
    const std::string field = k <= listed ? NameField(s.FileName[k]) : std::string(kFieldWidth, ' ');
    s.FileCell[k] = field + s.VLine + " ";
  }
}

void StackFileLines(ProgramState& s) {
  const int listed = ListedFiles(s);
  const int rows = s.StackRows;
  if (s.NoStacking == 0) {
    ShowLine(s.pf.console, 12, 48, "Stacking Files");
    for (int k = 1; k <= kMaxFileLines; ++k) {
      s.FileLine[k] =
          k <= rows ? LineOf(s, k, rows + k, 2 * rows + k) : LineOf(s, listed + 1, listed + 2, listed + 3);
    }
  } else {
    ShowLine(s.pf.console, 12, 48, "Files Not Stacked");
    for (int k = 1; k <= kMaxFileLines; ++k) s.FileLine[k] = LineOf(s, 3 * k - 2, 3 * k - 1, 3 * k);
  }
  Click(s);
}

}  // namespace zeb
