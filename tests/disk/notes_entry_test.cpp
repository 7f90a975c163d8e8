#include "disk/notes_entry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::TestMachine;
using testing::TraceLines;

struct Notes {
  Notes(const std::string& keys, int lines) : m(keys), s(m.StartedState()) {
    s.DriveLetter = "B";
    s.Title = "WORK              ";
    s.LibraryCode = "AB12  ";
    s.NoteRowCount = lines;
    for (int k = 1; k <= 11; ++k) s.NoteLine[k] = "note " + std::to_string(k);
  }
  TestMachine m;
  ProgramState& s;
};

TEST(NotesEntry, StepBackOnLineOneStaysAndOnLineThreeGoesToTwo) {
  // Line 1: step back (line 1 again), A. Line 2: B. Line 3: step back, so
  // line 2 again: C over the B. Line 3: D.
  Notes n("<Up>A<Enter>B<Enter><Up>C<Enter>D<Enter>", 3);
  n.s.SoundOn = 1;
  EnterNotes(n.s);
  EXPECT_EQ(n.s.StageResult, 0);
  EXPECT_EQ(n.s.NoteLine[1], "Aote 1");
  EXPECT_EQ(n.s.NoteLine[2], "Cote 2");
  EXPECT_EQ(n.s.NoteLine[3], "Dote 3");
  EXPECT_EQ(n.s.NoteLine[4], "note 4");
  EXPECT_EQ(n.s.HelpContext, 3);
  // The low tone after every one of the six edits.
  const auto lines = TraceLines(n.m);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "tone 55 0.5"), 6);
  EXPECT_EQ(n.m.Text(11, 21, 6), "Dote 3");
  EXPECT_EQ(n.m.AttributeAt(11, 21), 0x70);
  EXPECT_FALSE(n.m.console.CursorShown());
  EXPECT_EQ(n.m.console.Attribute(), 0x30);
}

TEST(NotesEntry, EscLeavesAtOnceKeepingTheLinesEdited) {
  Notes n("X<Enter>Y<Esc>", 4);
  EnterNotes(n.s);
  EXPECT_EQ(n.s.StageResult, 2);
  EXPECT_EQ(n.s.NoteLine[1], "Xote 1");
  EXPECT_EQ(n.s.NoteLine[2], "Yote 2");
  EXPECT_EQ(n.s.NoteLine[3], "note 3");
  for (const std::string& line : TraceLines(n.m)) EXPECT_NE(line.substr(0, 5), "tone ");  // sound off
}

TEST(NotesEntry, TheBoxAndTheHeader) {
  Notes n("<Esc>", 9);
  EnterNotes(n.s);
  const TestMachine& m = n.m;
  EXPECT_EQ(m.Text(6, 22, 10), " Drive B: ");
  EXPECT_EQ(m.Text(6, 33, 20), " WORK               ");
  EXPECT_EQ(m.Text(6, 54, 8), " AB12   ");
  EXPECT_EQ(m.AttributeAt(6, 22), 0x17);
  EXPECT_EQ(m.Text(4, 22, 40), "  What NOTES do you want on the Label?  ");
  EXPECT_EQ(m.AttributeAt(4, 22), 0x57);
  // Nine lines: the frame spans rows 8 to 18, columns 19 to 64.
  EXPECT_EQ(m.Text(8, 19, 46), "\xC9" + std::string(44, '\xCD') + "\xBB");
  EXPECT_EQ(m.Text(18, 19, 46), "\xC8" + std::string(44, '\xCD') + "\xBC");
  EXPECT_EQ(m.AttributeAt(18, 19), 0x70);
  EXPECT_EQ(m.Text(17, 19, 1), "\xBA");
  EXPECT_EQ(m.Text(17, 64, 1), "\xBA");
  EXPECT_EQ(m.Text(17, 20, 44), " note 9" + std::string(37, ' '));
  EXPECT_EQ(m.AttributeAt(17, 30), 0x70);
}

TEST(NotesEntry, AKindWithoutNotesShowsTheHeaderAndKeepsTheResult) {
  for (const int before : {0, 2}) {
    Notes n("", 0);
    n.s.StageResult = before;
    n.m.console.Cells().fill(0x1E00 | 'x');
    EnterNotes(n.s);  // an edit would wait for a key and end the empty script
    EXPECT_EQ(n.s.StageResult, before);
    EXPECT_EQ(n.s.HelpContext, 3);
    EXPECT_EQ(n.m.Text(6, 22, 10), " Drive B: ");
    EXPECT_EQ(n.m.Text(4, 22, 10), "xxxxxxxxxx");  // no question
    EXPECT_EQ(n.m.Text(8, 19, 1), " ");            // no box
    EXPECT_EQ(n.m.AttributeAt(8, 19), 0x30);
    EXPECT_EQ(n.m.console.Attribute(), 0x30);
  }
}

}  // namespace
}  // namespace zeb
