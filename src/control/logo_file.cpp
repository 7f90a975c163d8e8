#include "control/logo_file.h"

#include <string>

#include "disk/field_reader.h"
#include "disk/notes_file.h"
#include "platform/plugins.h"
#include "render/posix_io.h"
#include "screen/text_screen.h"
#include "state/error_trap.h"
#include "state/event_pump.h"
#include "state/program_exit.h"

namespace zeb {

namespace {

constexpr double kMessagePause_s = 3;

// The message stays on the screen for the pause; standard error gets it
// without its framing blanks once the screen is given back.
[[noreturn]] void EndWithMessage(ProgramState& s, std::string_view message) {
  Console& con = s.pf.console;
  SetColour(con, 31, 4);
  Show(con, 12, 20, message);
  EndLine(con);
  Pause(s, kMessagePause_s);
  const size_t first = message.find_first_not_of(' ');
  const size_t last = message.find_last_not_of(' ');
  EndProgram(s, kLogoFileFault, std::string(message.substr(first, last - first + 1)));
}

}  // namespace

std::string FindLogoFile() {
  const std::string here = FindNameAnyCase(".", kLogoFileName);
  if (!here.empty()) return here;
  for (const std::string& dir : {BesideProgram(ZEB_DATA_DIR_FROM_PROGRAM), std::string(ZEB_DATA_DIR),
                                 std::string(ZEB_SOURCE_DATA_DIR)}) {
    const std::string path = dir + "/" + std::string(kLogoFileName);
    if (IsRegularFile(path)) return path;
  }
  return {};
}

void ReadLogoFile(ProgramState& s) {
  Dos& dos = s.pf.dos;
  if (!FileExists(s, std::string(kLogoFileName))) EndWithMessage(s, kLogoMissingMessage);
  const int handle = dos.OpenFile(std::string(kLogoFileName));
  if (handle < 0) ErrorTrap(s, kErrorFileNotFound);
  FieldReader reader(dos, handle, FieldReader::FullField::kTakesDelimiter);
  // An item that cannot be read keeps its line as it was, and the next
  // item is read all the same.
  for (int i = 1; i <= kLogoItems; ++i) {
    if (!reader.ReadField(s.LogoLine[i])) ErrorTrap(s, kErrorInputPastEnd);
  }
  if (handle >= 0) dos.CloseFile(handle);
  if (s.LogoLine[kLogoCheckItem] != LogoCheckLine) EndWithMessage(s, kLogoAlteredMessage);
}

}  // namespace zeb
