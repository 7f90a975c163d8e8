#pragma once
// The stage sequence: start-up, then the endless cycle over diskettes.

#include "state/program_state.h"

namespace zeb {

/// The stages of one run, in their order.
enum class Stage {
  kStockMenu,           ///< 7, then 8 printer set-up
  kDriveMenu,           ///< 9, then 10 disk scan
  kKindMenu,            ///< 11, then 12 layout and title preparation
  kTitleAndCode,        ///< 13
  kNotes,               ///< 14
  kCount,               ///< 15
  kPrinterReadyScreen,  ///< 16
  kPrinting,            ///< 17
  kEndOfRun,            ///< 18
};

/// Runs the start-up and the cycle. Returns only by the exceptions of a
/// restart or of the program's end.
void RunStages(ProgramState& s);

/// Runs the program until it ends, starting over after each restart. A key
/// script that runs out ends it with a message that says where. The tally
/// counts on from what it holds, over every restart.
ProgramEnd RunProgram(Platform& platform, LabelTally& labels);
/// The same, for a caller that has no use for the tally.
ProgramEnd RunProgram(Platform& platform);

// The steps of the stage sequence itself.
void PrinterWakeUp(ProgramState& s);      ///< stage 2
void StartScreen(ProgramState& s);        ///< stage 6
void PrinterSetUp(ProgramState& s);       ///< stage 8
Stage DriveMenuStage(ProgramState& s);    ///< stage 9 and its dispatch, stage 10
void DiskScanStage(ProgramState& s);      ///< stage 10
/// Stage 10 with nobody at the keyboard: false when the disk is blank.
bool DiskScanStageUnlessBlank(ProgramState& s);
Stage KindMenuStage(ProgramState& s);     ///< stage 11 and its dispatch, stage 12
void PrepareLayoutAndTitle(ProgramState& s);  ///< stage 12
/// Stage 15 entered: F1 shows the help on printing.
void EnterCountStage(ProgramState& s);
/// Stage 16 entered: F6 no longer turns the edge title, and the way back
/// to the count brings back the title it marked.
void EnterPrinterReadyStage(ProgramState& s);
/// Stage 17: the print run, its labels handed over, the disk told as
/// labelled. False when Esc stopped the run.
bool PrintingStage(ProgramState& s);

/// The stage in words, as a message names it ("the drive menu").
const char* StageName(Stage stage);

/// One step of the cycle: runs the stage and says which comes next.
Stage RunStage(ProgramState& s, Stage stage);

}  // namespace zeb
