#include "state/program_state.h"

#include <string_view>


namespace zeb {

namespace {

using namespace std::string_view_literals;

// The built-in data list, read from its first item at every start: the 23
// printer commands, the menu texts, the colour names, then the numbers of
// the layout tables (logo, notes and file lines by stock and kind, then the
// blank lines of an Only Notes label by printer model and stock).
constexpr std::string_view kDataList[] = {
    // Printer commands 1-23.
    "\x1B\x40"sv, "\x1B\x38"sv, "\x1B\x30"sv, "\x1B\x32"sv, "\x1B\x43"sv, "\x1B\x33\x02"sv,
    "\x0F"sv, "\x12"sv, "\x1B\x53\x30"sv, "\x1B\x53\x31"sv, "\x1B\x54"sv, "\x1B\x47"sv,
    "\x1B\x48"sv, "\x0E"sv, "\x14"sv, "\x1B\x72"sv, "\x0C"sv, "\x1B\x33\x0C"sv,
    "\x1B\x33\x12"sv, "\x1B\x33\x08"sv, "\x1B\x4F"sv, "\x1B\x6A\x0C"sv, "\x1B\x72"sv,
    // Label stocks.
    " 2 in. Flat Label", " 2 in. Wraparound", " 2 7/8 Wraparound", " 3 in. Wraparound",
    // Drive menu.
    " Disk in Drive  A:  ", " Disk in Drive  B:  ", " Program Information", " Special Setups     ",
    // Content kinds.
    " Logo + Notes + Files ", "    Logo  + Notes     ", "    Logo  + Files     ",
    "    Notes + Files     ", "      Only  Files     ", "      Only  Notes     ",
    "      View  Files     ",
    // Ribbon colours.
    "  Black ", "  Red   ", "  Blue  ", "  Violet", "  Yellow", "  Orange", "  Green ", "  Brown ",
    // Logo lines by stock, kinds 1-6.
    "9", "9", "9", "0", "0", "0",  "9", "9", "10", "0", "0", "0",
    "9", "18", "9", "0", "0", "0", "9", "18", "9", "0", "0", "0",
    // Notes lines.
    "4", "8", "0", "4", "0", "9",  "3", "5", "0", "4", "0", "9",
    "4", "9", "0", "4", "0", "9",  "4", "9", "0", "4", "0", "9",
    // File lines.
    "4", "0", "9", "11", "16", "0",   "4", "0", "7", "9", "14", "0",
    "13", "0", "17", "19", "23", "0", "13", "0", "17", "19", "23", "0",
    // Blank lines of an Only Notes label, FX then LQ, stocks 1-4.
    "4", "2", "7", "7",  "4", "2", "7", "7",
};

std::string ReadData(ProgramState& s) {
  if (s.DataPointer >= std::size(kDataList)) return {};
  return std::string(kDataList[s.DataPointer++]);
}

int ReadNumber(ProgramState& s) { return std::stoi(ReadData(s)); }

template <size_t Rows, size_t Cols>
void ReadTable(ProgramState& s, std::array<std::array<int, Cols>, Rows>& table, size_t rows,
               size_t cols) {
  for (size_t row = 1; row <= rows; ++row)
    for (size_t col = 1; col <= cols; ++col) table[row][col] = ReadNumber(s);
}

}  // namespace

void LoadConstantTables(ProgramState& s) {
  for (int i = 1; i <= 23; ++i) s.PrinterCmd[i] = ReadData(s);
  for (int i = 1; i <= 4; ++i) s.StockName[i] = ReadData(s);
  for (int i = 1; i <= 4; ++i) s.DriveMenuItem[i] = ReadData(s);
  for (int i = 1; i <= 7; ++i) s.KindMenuItem[i] = ReadData(s);
  for (int i = 1; i <= 8; ++i) s.ColourName[i] = ReadData(s);
  ReadTable(s, s.LogoRowTable, 4, 6);
  ReadTable(s, s.NoteRowTable, 4, 6);
  ReadTable(s, s.FileRowTable, 4, 6);
  ReadTable(s, s.PadLineTable, 2, 4);
}

}  // namespace zeb
