#pragma once
// The stage sequence: start-up, then the endless cycle over diskettes.

#include "state/program_state.h"

namespace zeb {

/// The stages of one run, in their order.
enum class Stage {
  kStockMenu,      ///< 7, then 8 printer set-up
  kDriveMenu,      ///< 9, then 10 disk scan
  kKindMenu,       ///< 11, then 12 layout and title preparation
  kTitleAndCode,   ///< 13
  kNotes,          ///< 14
  kCount,          ///< 15
  kPrinterReady,   ///< 16
  kPrinting,       ///< 17
  kEndOfRun,       ///< 18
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
Stage KindMenuStage(ProgramState& s);     ///< stage 11 and its dispatch, stage 12
void PrepareLayoutAndTitle(ProgramState& s);  ///< stage 12

/// The stage in words, as a message names it ("the drive menu").
const char* StageName(Stage stage);

/// One step of the cycle: runs the stage and says which comes next.
Stage RunStage(ProgramState& s, Stage stage);

}  // namespace zeb
