/*
 * Loads the notes prepared on a diskette into NoteLine: a directory search tells whether the file
 * is there, FieldReader splits it, and CleanNote blanks control bytes before a field is stored.
 */
#include "disk/notes_file.h"

#include "disk/field_reader.h"
#include "screen/text_screen.h"
#include "state/error_trap.h"
#include "state/event_pump.h"

namespace zeb {

namespace {

constexpr int kNoteFields = 11;
constexpr size_t kNoteWidth = 42;

}  // namespace

bool FileExists(ProgramState& s, const std::string& name) {
  FindRecord dta;
  return s.pf.dos.FindFirst(name, 0, dta);
}

std::string CleanNote(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The unsigned copy matters: where char is signed, bytes above 127 would compare as below 32
    // and be blanked.
    if ((byte < 32 && byte != '\t') || byte == 127) c = ' ';
  }
  return text;
}

void ReadNotesFile(ProgramState& s) {
  Console& con = s.pf.console;
  if (!FileExists(s, "This350.txt")) {
    ShowLine(con, 14, 48, "No Notes on Disk");
    Click(s);
    return;
  }
  ShowLine(con, 14, 48, "Reading Disk Notes");
  Click(s);
  const int handle = s.pf.dos.OpenFile("THIS350.TXT");
  // With handle -1 every ReadField below fails, so all notes stay as they were.
  if (handle < 0) ErrorTrap(s, kErrorFileNotFound);
  FieldReader reader(s.pf.dos, handle, FieldReader::FullField::kEndsThere);
  for (int k = 1; k <= kNoteFields; ++k) {
    std::string field;
    if (!reader.ReadField(field)) {
      ErrorTrap(s, kErrorInputPastEnd);
      continue;
    }
    s.NoteLine[k] = CleanNote(field.substr(0, kNoteWidth));
  }
  if (handle >= 0) s.pf.dos.CloseFile(handle);
}

}  // namespace zeb
