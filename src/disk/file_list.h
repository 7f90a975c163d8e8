#pragma once
// The file list as the label shows it: sorted on request, each name in a
// 15-character cell with its extension aligned, three cells to a 42-character
// label line, stacked column by column or filled line by line.

#include "state/program_state.h"

namespace zeb {

/// The names the file list holds: FileCount, less the files found beyond
/// the 750 the list has room for.
int ListedFiles(const ProgramState& s);

/// Shows "Sorting Files" and sorts the list when SortFiles is 1, else shows
/// "Files left unsorted".
void SortFileList(ProgramState& s);

/// The 13-character name field of a name: base name in columns 1-8, the dot
/// in column 9 and the extension after it; a name without a dot padded.
std::string NameField(const std::string& name);

/// Computes StackRows, shows "Arranging Files", clicks, and fills FileCell
/// 1..750: the name field, VLine and a blank (an empty field past the list).
void FormatFileCells(ProgramState& s);

/// Shows "Stacking Files" or "Files Not Stacked", fills FileLine 1..250
/// with the first 42 characters of three cells each, and clicks.
void StackFileLines(ProgramState& s);

}  // namespace zeb
