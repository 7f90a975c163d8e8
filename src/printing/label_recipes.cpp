/*
 * Works out how many lines of each sort a label gets, then prints one label as a fixed sequence of
 * printer writes. SelectLayout has to run first, because the recipes and the line writers they
 * call read its row counts and PadLines from ProgramState. The wraparound recipe puts title and
 * totals last, the flat one puts them first. Both end by returning the key poll's answer.
 */
#include "printing/label_recipes.h"

#include <string>

#include "printing/between_labels.h"
#include "printing/printer_output.h"

namespace zeb {

namespace {

// A number in the summary line: a space and its digits.
std::string Figure(int n) {
  std::string figure(1, ' ');
  return figure += std::to_string(n);
}

void EmptyLines(ProgramState& s, int count) {
  for (int i = 0; i < count; ++i) PrinterWrite(s, {}, true);
}

void Command(ProgramState& s, int entry) { PrinterWrite(s, s.PrinterCmd[entry], false); }

std::string Summary(const ProgramState& s) {
  switch (s.ContentKind) {
    case 1:
      return "Printing Logo +" + Figure(s.NoteRowCount) + " lines of Notes +" + Figure(s.MaxFiles) +
             " files (max)";
    case 2:
      return "Printing Large Logo +" + Figure(s.NoteRowCount) + " lines of Notes (max)";
    case 3:
      return "Printing Logo +" + Figure(s.MaxFiles) + " files (max)";
    case 4:
      return "Printing" + Figure(s.NoteRowCount) + " lines of Notes +" + Figure(s.MaxFiles) + " files (max)";
    case 5:
      return "Printing" + Figure(s.MaxFiles) + " files (max)";
    case 6:
      return "Printing Notes only";
  }
  // A kind outside 1-6 leaves the summary empty.
  return {};
}

}  // namespace

void SelectLayout(ProgramState& s) {
  s.LogoRowCount = s.LogoRowTable[s.LabelStock][s.ContentKind];
  s.NoteRowCount = s.NoteRowTable[s.LabelStock][s.ContentKind];
  s.FileRowCount = s.FileRowTable[s.LabelStock][s.ContentKind];
  // Three files are counted per line, so 5 rows give 15.
  s.MaxFiles = 3 * s.FileRowCount;
  s.PadLines = s.PadLineTable[s.PrinterModel][s.LabelStock];
  s.SummaryLine = Summary(s);
}

bool PrintWraparoundLabel(ProgramState& s) {
  const int kind = s.ContentKind;
  SetLogoMode(s);
  EmptyLines(s, 2);
  PrintLogoLines(s);
  if (kind == 1 || kind == 2) EmptyLines(s, 1);
  SetBodyMode(s);
  if (kind == 6) {
    PrintLine(s, "-");  // a hyphen whatever the rule character is
    EmptyLines(s, s.PadLines);
  }
  PrintNotesBlock(s);
  if (kind == 2) EmptyLines(s, 2);
  // PrintNotesBlock has already printed a closing line for this kind, hence one less: with
  // PadLines 6, 6 lines stand before the notes and 1 + 5 after.
  if (kind == 6) EmptyLines(s, s.PadLines - 1);
  PrintFileLines(s);
  if (s.LabelStock == 2) {
    EmptyLines(s, 1);
    SetBodyMode(s);
  }
  if (s.LabelStock == 3 || s.LabelStock == 4) EmptyLines(s, 1);
  PrintEdgeTitleLine(s);
  PrintLine(s, RuleOf(s.HLine));
  // The title prints at full height; SetBodyMode turns subscript on again for the totals.
  Command(s, CmdScriptOff);
  EmptyLines(s, 1);
  PrintTitleLine(s);
  SetBodyMode(s);
  PrintTotalsLines(s);
  // The form feed comes before the poll, so Esc stops the run only after a whole label.
  Command(s, CmdFormFeed);
  return BetweenLabelsPoll(s);
}

bool PrintFlatLabel(ProgramState& s) {
  const int kind = s.ContentKind;
  SetBodyMode(s);
  Command(s, CmdScriptOff);
  // Sent with a line end, so it also moves the paper down one line.
  PrinterWrite(s, s.PrinterCmd[CmdCondensed], true);
  PrintTitleLine(s);
  SetBodyMode(s);
  PrintTotalsLines(s);
  if (kind != 5) PrintLine(s, RuleOf("\xC4"));  // the PC rule byte whatever HLine is
  SetLogoMode(s);
  PrintLogoLines(s);
  // Restored before the gap lines, which would otherwise advance by the logo spacing.
  Command(s, CmdBodySpacing);
  if (kind == 1 || kind == 2) EmptyLines(s, 1);
  if (kind == 6) EmptyLines(s, 3);
  SetBodyMode(s);
  PrintNotesBlock(s);
  PrintFileLines(s);
  Command(s, CmdFormFeed);
  return BetweenLabelsPoll(s);
}

}  // namespace zeb
