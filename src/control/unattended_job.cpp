/*
 * Runs the same stages as the interactive program, with prepared answers in place of menus and
 * keys. StartUnattendedJob must return kReady first; LabelDiskUnattended then handles one disk on
 * the same ProgramState. A ProgramEnd thrown by a shared stage is turned into a result code at the
 * calls that expect one.
 */
#include "control/unattended_job.h"

#include "control/logo_file.h"
#include "control/stage_sequence.h"
#include "control/startup.h"
#include "printing/print_run.h"
#include "printing/printer_output.h"
#include "printing/startup_options.h"

namespace zeb {

namespace {

constexpr int kNoteLines = 9;

// Pads with blanks or cuts, so the result has exactly `width` characters.
std::string Fit(std::string text, int width) {
  text.resize(static_cast<size_t>(width), ' ');
  return text;
}

// The title and notes stages answered: the notes file's library code and
// notes come first, as they stand in the fields a person would find.
void TakeTitleAnswers(ProgramState& s, const DiskAnswers& answers) {
  s.Title = Fit(answers.title.empty() ? s.Title : answers.title, kTitleWidth);
  s.LibraryCode = Fit(s.LibraryCode, kLibraryCodeWidth);
  // The code was padded first, so an empty one and a blank one both match here and take the
  // answer.
  if (s.LibraryCode == std::string(kLibraryCodeWidth, ' ')) s.LibraryCode = Fit(answers.library_code, kLibraryCodeWidth);
  // One filled line is enough to drop all the notes from the answers; the two sets are not mixed.
  for (int i = 1; i <= kNoteLines; ++i)
    if (!s.NoteLine[i].empty()) return;
  for (size_t i = 0; i < answers.notes.size() && i < kNoteLines; ++i)
    s.NoteLine[i + 1] = answers.notes[i].substr(0, kLabelLineWidth);
}

}  // namespace

JobStart StartUnattendedJob(ProgramState& s, const JobAnswers& answers, std::string& logo_message) {
  StartupInitialisation(s);
  try {
    ReadLogoFile(s);
  } catch (const ProgramEnd& end) {
    logo_message = end.message;
    return JobStart::kBadLogoFile;
  }
  ReadStartupOptions(s);
  s.LabelStock = answers.stock ? answers.stock : s.PresetStock;
  s.ContentKind = answers.kind ? answers.kind : s.PresetKind;
  s.PresetStock = s.PresetKind = 0;
  s.PresetDrive.clear();
  // Zero in both the answer and the preset ends here. Kinds 0 and 7 are refused below, being menu
  // actions only.
  if (s.LabelStock < 1 || s.LabelStock > 4) return JobStart::kNoStock;
  if (s.ContentKind < 1 || s.ContentKind > 6) return JobStart::kNoKind;
  if (answers.edge_title >= 0) s.EdgeTitle = answers.edge_title;
  if (answers.colours) {
    s.LogoColour = (*answers.colours)[0];
    s.TitleColour = (*answers.colours)[1];
    s.BodyColour = (*answers.colours)[2];
  }
  PrinterWakeUp(s);
  // Comes after the stock is settled, because the set-up picks its character code from LabelStock.
  PrinterSetUp(s);
  return JobStart::kReady;
}

DiskEnd LabelDiskUnattended(ProgramState& s, const DiskAnswers& answers) {
  // Choice 1 makes the scan read drive A.
  s.DriveChoice = 1;
  try {
    if (!DiskScanStageUnlessBlank(s)) return DiskEnd::kBlank;
  } catch (const ProgramEnd&) {
    return DiskEnd::kScanStopped;
  }
  PrepareLayoutAndTitle(s);
  TakeTitleAnswers(s, answers);
  try {
    EnterCountStage(s);
    TakeCountAnswers(s, answers.count, answers.master);
    EnterPrinterReadyStage(s);
    PrinterReadyWithoutKey(s);
    PrintingStage(s);
  } catch (const ProgramEnd&) {
    return DiskEnd::kNeedsAPerson;
  }
  return DiskEnd::kLabelled;
}

}  // namespace zeb
