#pragma once
// The count and master questions, the printer-ready screen, the print run.

#include "state/program_state.h"

namespace zeb {

/// Stage 15: how many labels, and whether one is for the master disk.
void CountStage(ProgramState& s);
/// The answers of stage 15 taken, asked or given: count labels (1-99) from
/// the first, the title kept for the way back and marked "  M" for the
/// master disk, else "  *".
void TakeCountAnswers(ProgramState& s, double count, bool master);
/// Stage 16: waits until the printer is ready (F8 nudges the paper).
void PrinterReadyStage(ProgramState& s);
/// Stage 16 with nobody to press its key: the printer is made ready for
/// the labels as when the key comes at once.
void PrinterReadyWithoutKey(ProgramState& s);
/// Stage 17: prints LabelCount labels. False when Esc between two labels
/// stopped the run (the stage sequence then goes to the drive menu).
bool PrintRun(ProgramState& s);

}  // namespace zeb
