#include "printing/label_recipes.h"

namespace zeb {

// Stand-in until the recipes are built: the counts only.
void SelectLayout(ProgramState& s) {
  s.LogoRowCount = s.LogoRowTable[s.LabelStock][s.ContentKind];
  s.NoteRowCount = s.NoteRowTable[s.LabelStock][s.ContentKind];
  s.FileRowCount = s.FileRowTable[s.LabelStock][s.ContentKind];
  s.MaxFiles = 3 * s.FileRowCount;
  s.PadLines = s.PadLineTable[s.PrinterModel][s.LabelStock];
}

}  // namespace zeb
