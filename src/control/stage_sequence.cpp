/*
 * Drives the interactive program as a state machine: each stage works on one shared ProgramState
 * and names the stage to run next. Start-up runs once, then the loop goes on until an exception
 * leaves it; RunProgram catches that, starting over with a new state on a restart and returning on
 * the program's end. StageResult 2 after a dialogue means going back one step. Two saved screens,
 * the start screen and the finished scan, are replayed on the way back.
 */
#include "control/stage_sequence.h"

#include <memory>

#include "control/banner.h"
#include "control/end_of_run.h"
#include "control/function_keys.h"
#include "control/logo_file.h"
#include "control/startup.h"
#include "disk/disk_requests.h"
#include "disk/notes_entry.h"
#include "disk/scan_disk.h"
#include "disk/title_entry.h"
#include "platform/console/screen_kit.h"
#include "printing/job_menus.h"
#include "printing/label_recipes.h"
#include "printing/print_run.h"
#include "printing/printer_output.h"
#include "printing/special_setups.h"
#include "printing/startup_options.h"
#include "screen/help_screens.h"
#include "screen/text_screen.h"
#include "state/event_pump.h"

namespace zeb {

namespace {

void TakeSnapshot(ProgramState& s, ScreenBuffer& buffer) {
  buffer.fill(0);
  ScrnSave(s.pf.console, 1, 1, kScreenRows, kScreenCols, buffer.data());
}

void Replay(ProgramState& s, const ScreenBuffer& buffer) {
  ScrnRest(s.pf.console, 1, 1, kScreenRows, kScreenCols, buffer.data());
}

// Stage 10 before the scan: the drive chosen, F7 no longer sorts.
void BeginScan(ProgramState& s) {
  // Any choice but 1 selects drive B, so DriveChoice must be settled before the scan begins.
  s.DirPattern = s.DriveChoice == 1 ? "A:*.*" : "B:*.*";
  EnableKey(s, 7, false);
  Locate(s.pf.console, 1, 1);
}

}  // namespace

void PrinterWakeUp(ProgramState& s) {
  Console& con = s.pf.console;
  Locate(con, 12, 30);
  con.ShowCursor(false);
  SetForeground(con, 31);
  Print(con, "Turn Your Printer ON");
  PrinterWrite(s, s.PrinterCmd[CmdNoPerfSkip], false);
  ClearScreen(con);
}

// The boxes are painted from back to front, so their order matters. The banner fills rows 8 to 11
// and the caption row 12; at 26 characters from column 42 they end at column 67, inside the box
// that reaches column 71.
void StartScreen(ProgramState& s) {
  Console& con = s.pf.console;
  const bool mono = s.ColourDisplay == 0;
  ClearScreen(con);
  PaintBox(con, 4, 9, 20, 69, 0x00);
  if (mono) PaintBox(con, 2, 9, 20, 73, 0x70);
  PaintBox(con, 3, 11, 19, 71, 0x30);
  if (mono) SetColour(con, 7, 0); else SetColour(con, 9, 3);
  for (int i = 0; i < 4; ++i) Show(con, 8 + i, 42, kBannerRows[i]);
  if (mono) SetColour(con, 15, 0); else SetColour(con, 0, 3);
  Show(con, 12, 42, kBannerCaption);
}

// LabelStock must be chosen first. PageLength becomes a single character with that code, not
// digits: stock 3 gives character 23, stock 4 gives 24, and any other stock gives 16. The snapshot
// comes last, because the drive menu replays the screen as it stands after the set-up.
void PrinterSetUp(ProgramState& s) {
  const char pitch = s.LabelStock == 3 ? 23 : s.LabelStock == 4 ? 24 : 16;
  s.PageLength = std::string(1, pitch);
  Show(s.pf.console, 6, 36, "Turn printer ON");
  InitialisePrinter(s);
  PrinterWrite(s, s.PrinterCmd[CmdNudgeSpacing], true);
  TakeSnapshot(s, s.StartScreenBuf);
}

// The snapshot has to follow the scan: RunStage replays it when Esc at the title leads back to the
// content menu.
void DiskScanStage(ProgramState& s) {
  BeginScan(s);
  ScanDisk(s);
  TakeSnapshot(s, s.ScanScreenBuf);
}

// On a blank disk it returns before the snapshot, so ScanScreenBuf keeps what it held.
bool DiskScanStageUnlessBlank(ProgramState& s) {
  BeginScan(s);
  if (!ScanDiskUnlessBlank(s)) return false;
  TakeSnapshot(s, s.ScanScreenBuf);
  return true;
}

Stage DriveMenuStage(ProgramState& s) {
  Console& con = s.pf.console;
  // Back at the drive menu the person puts the next diskette in, if they have a pile.
  s.pf.dos.ChangeDiskettes();
  for (int i = 1; i <= 11; ++i) s.NoteLine[i].clear();
  Locate(con, 1, 1);
  con.ShowCursor(false);
  s.HelpContext = 1;
  Replay(s, s.StartScreenBuf);
  DriveMenu(s);
  // Choice 0 goes back to the stock menu, 1 and 2 scan a drive, and 3 and 4 open a side screen and
  // come back here. Choice 0 also blanks the menu's area; the 15 blanks from column 36 of row 6
  // cover exactly "Turn printer ON".
  switch (s.DriveChoice) {
    case 0:
      Replay(s, s.StartScreenBuf);
      if (s.ColourDisplay == 0) SetColour(con, 7, 0); else SetColour(con, 0, 3);
      Locate(con, 4, 12);
      Blanks(con, 23);
      Locate(con, 5, 12);
      Blanks(con, 23);
      Locate(con, 6, 36);
      Blanks(con, 15);
      return Stage::kStockMenu;
    case 1:
    case 2:
      DiskScanStage(s);
      return Stage::kKindMenu;
    case 3:
      ProgramInfo(s);
      return Stage::kDriveMenu;
    case 4:
      SpecialSetupsDialogue(s);
      return Stage::kDriveMenu;
    default:
      return Stage::kDriveMenu;
  }
}

void PrepareLayoutAndTitle(ProgramState& s) {
  SelectLayout(s);
  s.ScreenFg = 0;
  s.ScreenBg = 3;
  BindKey(s, 1, ContextHelp);
  EnableKey(s, 1, true);
  // Twelve blanks go in so that a label still blank after GetVol can be recognised and replaced by
  // the unnamed-disk text, which then becomes the title too.
  s.VolumeLabel = std::string(12, ' ');
  GetVol(s.pf.dos, s.DriveLetter, s.VolumeLabel);
  if (s.VolumeLabel == std::string(12, ' ')) s.VolumeLabel = "<- Unnamed Disk ->";
  s.Title = s.VolumeLabel;
  // A fresh title has not reached the printer-ready stage: without this, an
  // Esc at the count question would bring back the title saved for the
  // previous disk.
  s.PrintStageReached = 1;
  s.DiskLibraryCode = s.NoteLine[10].substr(0, kLibraryCodeWidth);
  s.LibraryCode = s.DiskLibraryCode;
}

// Kinds 0 and 7 are menu actions, not label contents: 0 returns to the drive menu, and 7 shows the
// files and asks again.
Stage KindMenuStage(ProgramState& s) {
  KindMenu(s);
  if (s.ContentKind == 0) return Stage::kDriveMenu;
  if (s.ContentKind == 7) {
    FilesView(s);
    return Stage::kKindMenu;
  }
  PrepareLayoutAndTitle(s);
  return Stage::kTitleAndCode;
}

void EnterCountStage(ProgramState& s) { s.HelpContext = 4; }

void EnterPrinterReadyStage(ProgramState& s) {
  EnableKey(s, 6, false);
  s.PrintStageReached = 2;
}

bool PrintingStage(ProgramState& s) {
  const bool finished = PrintRun(s);
  // The labels come out while the person answers the end-of-run questions.
  s.pf.printer.EndOfPrintRun();
  // Judged by the labels printed, not by `finished`: a run stopped by Esc after one label still
  // reports its disk as labelled.
  if (s.LabelsPrinted > 0) s.pf.dos.DiskLabelled(s.DriveLetter == "B" ? 2 : 1);
  return finished;
}

const char* StageName(Stage stage) {
  switch (stage) {
    case Stage::kStockMenu: return "the label stock menu";
    case Stage::kDriveMenu: return "the drive menu";
    case Stage::kKindMenu: return "the content menu";
    case Stage::kTitleAndCode: return "the title and library code";
    case Stage::kNotes: return "the notes";
    case Stage::kCount: return "the label count";
    case Stage::kPrinterReadyScreen: return "the printer-ready screen";
    case Stage::kPrinting: return "the print run";
    case Stage::kEndOfRun: return "the end-of-run question";
  }
  return "";
}

// s.Screen is set before the stage runs, so that an exception thrown within it can be reported
// with the right place. Each way back undoes by hand what the later stage changed, such as
// HelpContext, the title or an enabled key; a new stage must do the same.
Stage RunStage(ProgramState& s, Stage stage) {
  s.Screen = StageName(stage);
  switch (stage) {
    case Stage::kStockMenu:
      StockMenu(s);
      PrinterSetUp(s);
      return Stage::kDriveMenu;
    case Stage::kDriveMenu:
      return DriveMenuStage(s);
    case Stage::kKindMenu:
      return KindMenuStage(s);
    case Stage::kTitleAndCode:
      EnterTitleAndCode(s);
      if (s.StageResult == 2) {
        EnableKey(s, 1, false);
        Replay(s, s.ScanScreenBuf);
        return Stage::kKindMenu;
      }
      return Stage::kNotes;
    case Stage::kNotes:
      EnterNotes(s);
      if (s.StageResult == 2) {
        s.HelpContext = 1;
        s.PrintStageReached = 1;
        return Stage::kTitleAndCode;
      }
      return Stage::kCount;
    case Stage::kCount:
      EnterCountStage(s);
      CountStage(s);
      if (s.StageResult == 2) {
        s.HelpContext = 3;
        // TitleSaved is used only once the printer-ready stage has been entered for this disk;
        // before that it may belong to another one.
        if (s.PrintStageReached == 2) s.Title = s.TitleSaved;
        return Stage::kNotes;
      }
      return Stage::kPrinterReadyScreen;
    case Stage::kPrinterReadyScreen:
      EnterPrinterReadyStage(s);
      PrinterReadyStage(s);
      if (s.StageResult == 2) {
        s.Title = s.TitleSaved;
        EnableKey(s, 6, true);
        return Stage::kCount;
      }
      return Stage::kPrinting;
    case Stage::kPrinting:
      return PrintingStage(s) ? Stage::kEndOfRun : Stage::kDriveMenu;
    case Stage::kEndOfRun:
      // More labels for the same disk rejoin at the count, so the scan, title and notes are kept.
      if (EndOfRunStage(s) == EndOfRun::kMoreLabels) return Stage::kCount;
      if (s.StageResult == 2) s.HelpContext = 1;
      return Stage::kDriveMenu;
  }
  return Stage::kDriveMenu;
}

// The logo check comes before the function keys are bound, and the startup options are read before
// the stock menu, the first stage.
void RunStages(ProgramState& s) {
  StartupInitialisation(s);
  PrinterWakeUp(s);
  ReadLogoFile(s);
  BindFunctionKeys(s);
  ReadStartupOptions(s);
  StartScreen(s);
  for (Stage stage = Stage::kStockMenu;;) stage = RunStage(s, stage);
}

ProgramEnd RunProgram(Platform& platform, LabelTally& labels) {
  // A restart can come while a stage has another drive current (F9 during
  // the disk scan, or at its blank-disk message): the program goes back to
  // the drive and directory it was started in before anything looks for
  // the logo file there.
  Dos& dos = platform.dos;
  const int start_drive = dos.CurrentDrive();
  std::string start_dir;
  const bool start_dir_known = dos.CurrentDirectory(0, start_dir);
  for (;;) {
    // A new state on each pass puts every setting back to its start; only the label tally is
    // carried over.
    auto state = std::make_unique<ProgramState>(platform);
    state->Labels = labels;
    try {
      RunStages(*state);
    } catch (const RestartRequest&) {
      // The tally is copied out before the old state is destroyed at the end of this pass. The
      // drive is selected before the directory, because the path has no drive letter and so
      // applies to the current drive.
      labels = state->Labels;
      dos.SelectDrive(start_drive);
      if (start_dir_known) dos.ChangeDirectory("\\" + start_dir);
      continue;
    } catch (const ProgramEnd& end) {
      labels = state->Labels;
      // Only a key script that ran out gets the place added, for example ", at the drive menu".
      return end.status == kKeyScriptRanOut ? ProgramEnd{end.status, end.message + ", at " + state->Screen}
                                            : end;
    }
  }
}

ProgramEnd RunProgram(Platform& platform) {
  LabelTally labels;
  return RunProgram(platform, labels);
}

}  // namespace zeb
