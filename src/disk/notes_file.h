#pragma once
// The notes file THIS350.TXT in the root of the diskette, and the file
// existence test that the logo file uses as well.

#include <string>

#include "state/program_state.h"

namespace zeb {

/// True when a find-first for the name (mask 0: ordinary files only, so a
/// hidden or system file counts as absent) in the current directory of the
/// current drive finds an entry; case does not matter. Opens nothing.
bool FileExists(ProgramState& s, const std::string& name);

/// A note as the program may hold it: bytes 0-31 and 127, tab excepted,
/// become blanks, so that nothing read from a diskette can act as a printer
/// or terminal command.
std::string CleanNote(std::string text);

/// Reads NoteLine 1..11 from THIS350.TXT in the current directory (the root
/// of the target drive), each field cut to 42 characters and cleaned; shows
/// "Reading Disk Notes" or "No Notes on Disk" at row 14, column 48, and
/// clicks. A field that cannot be read leaves its note as it was.
void ReadNotesFile(ProgramState& s);

}  // namespace zeb
