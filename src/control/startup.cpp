/*
 * Gives the settings their start values and assumes a CGA colour display until the equipment byte
 * says otherwise.
 */
#include "control/startup.h"

#include "control/end_of_run.h"
#include "screen/display_schemes.h"
#include "screen/text_screen.h"

namespace zeb {

void StartupInitialisation(ProgramState& s) {
  Console& con = s.pf.console;
  s.LogoColour = s.TitleColour = s.BodyColour = 0;
  s.PageLength = std::string(1, '\x18');
  s.SoundOn = 0;
  s.NoStacking = 0;
  s.PresetKind = 0;
  s.PrinterModel = 1;
  s.pf.printer.SetPrinterModel(1);
  s.EdgeTitle = 1;
  s.ColourScheme = 1;
  s.SortFiles = 1;
  s.ColourDisplay = 1;
  s.PrintStageReached = 1;
  s.HLine = std::string(1, '\xC4');
  s.VLine = std::string(1, '\xB3');
  LoadSchemePalette(con, DisplayScheme::kCga);
  // Bits 4 and 5 both set report a monochrome adapter. Scheme -1 then makes EgaToggle do nothing,
  // while MonoToggle can still switch to colour.
  if ((con.EquipmentByte() & 0x30) == 0x30) {
    s.ColourDisplay = 0;
    s.ColourScheme = -1;
  }
  SetColour(con, 7, 1);
  ClearScreen(con);
  LoadConstantTables(s);
  s.QuitSequenceCall = QuitSequence;
}

}  // namespace zeb
