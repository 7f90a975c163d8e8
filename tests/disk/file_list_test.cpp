/*
 * Checks how a list of file names becomes the 42-character lines of the label. Names are padded
 * into 13-character fields, a field with its separator makes a 15-character cell, and three cells
 * make a line, filled either down the columns or across. The tests write FileCount and the 1-based
 * FileName entries into a started state, call FormatFileCells and then StackFileLines on that same
 * state, and read back the cells, the lines and the progress message on the screen. The sort is
 * tested by itself on short lists.
 */
#include "disk/file_list.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::TestMachine;

// The vertical line of code page 437. It is a single byte, so string lengths here equal screen
// columns.
const std::string kBar = "\xB3";
const std::string kEmptyCell = std::string(13, ' ') + kBar + " ";
// Three cells make 45 characters. The cut to 42 takes the last blank of the third field together
// with its separator and the blank after it.
const std::string kEmptyLine = (kEmptyCell + kEmptyCell + kEmptyCell).substr(0, 42);

// Expects a field already padded to 13 characters; only then is the cell 15 wide.
std::string Cell(const std::string& field) { return field + kBar + " "; }
std::string Line(const std::string& a, const std::string& b, const std::string& c) {
  return (Cell(a) + Cell(b) + Cell(c)).substr(0, 42);
}

// A started state holding files A.TXT, B.TXT ... as the walk left them.
ProgramState& WithFiles(TestMachine& m, int count) {
  // The state belongs to m, so the returned reference is good only as long as m lives.
  ProgramState& s = m.StartedState();
  s.FileCount = count;
  for (int k = 1; k <= count; ++k) s.FileName[k] = std::string(1, static_cast<char>('A' + k - 1)) + ".TXT";
  return s;
}

// One letter, seven blanks and ".TXT " give 8 + 5 = 13 characters, the padded form of a name such
// as A.TXT.
std::string F(char letter) { return std::string(1, letter) + "       .TXT "; }
const std::string kBlank(13, ' ');

TEST(NameField, BaseLeftExtensionAfterTheDotInColumnNine) {
  // A name without a dot is laid out from column one. With a dot, the extension starts in column
  // nine and keeps at most four characters, so ".PROFILE" gives eight blanks and ".PROF".
  const std::pair<std::string, std::string> cases[] = {
      {"README", "README       "},       {"A.B", "A       .B   "},      {"AB.C", "AB      .C   "},
      {"ABCDEFGH.TXT", "ABCDEFGH.TXT "}, {"X.", "X       .    "},       {"", "             "},
      {"ABCDEFGH", "ABCDEFGH     "},     {".PROFILE", "        .PROF"},
  };
  for (const auto& [name, field] : cases) EXPECT_EQ(NameField(name), field) << name;
}

TEST(FileCells, EveryCellIs15CharactersAndEmptyPastTheList) {
  TestMachine m("");
  ProgramState& s = WithFiles(m, 2);
  s.FileName[2] = "README";
  s.FileName[3] = "STALE.TXT";  // left from an earlier disk: past the list, so not shown
  FormatFileCells(s);
  EXPECT_EQ(s.FileCell[1], Cell(F('A')));
  EXPECT_EQ(s.FileCell[2], Cell("README       "));
  EXPECT_EQ(s.FileCell[3], kEmptyCell);
  EXPECT_EQ(s.FileCell[750], kEmptyCell);
  for (int k = 1; k <= kMaxFiles; ++k) ASSERT_EQ(s.FileCell[k].size(), 15u) << k;
  EXPECT_EQ(m.Text(10, 48, 15), "Arranging Files");
}

TEST(FileCells, StackRowsIsAThirdOfTheFilesRoundedUp) {
  // Rows are files divided by three, rounded up: 4 files need 2 rows, 747 fill exactly 249, and
  // 750 give 250.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1},  {2, 1},     {3, 1},
                                       {4, 2}, {10, 4}, {747, 249}, {750, 250}};
  for (auto [files, rows] : cases) {
    TestMachine m("");
    ProgramState& s = m.StartedState();
    s.FileCount = files;
    FormatFileCells(s);
    EXPECT_EQ(s.StackRows, rows) << files << " files";
  }
}

TEST(FileLines, TenFilesStackedFillColumnByColumn) {
  TestMachine m("");
  ProgramState& s = WithFiles(m, 10);
  FormatFileCells(s);
  StackFileLines(s);
  EXPECT_EQ(s.StackRows, 4);
  EXPECT_EQ(s.FileLine[1], Line(F('A'), F('E'), F('I')));
  EXPECT_EQ(s.FileLine[2], Line(F('B'), F('F'), F('J')));
  EXPECT_EQ(s.FileLine[4], Line(F('D'), F('H'), kBlank));
  for (int k = 5; k <= kMaxFileLines; ++k) ASSERT_EQ(s.FileLine[k], kEmptyLine) << "line " << k;
  EXPECT_EQ(m.Text(12, 48, 14), "Stacking Files");
}

TEST(FileLines, TenFilesUnstackedRunAcrossTheLines) {
  TestMachine m("");
  ProgramState& s = WithFiles(m, 10);
  s.NoStacking = 1;
  FormatFileCells(s);
  StackFileLines(s);
  EXPECT_EQ(s.FileLine[1], Line(F('A'), F('B'), F('C')));
  EXPECT_EQ(s.FileLine[3], Line(F('G'), F('H'), F('I')));
  EXPECT_EQ(s.FileLine[4], Line(F('J'), kBlank, kBlank));
  EXPECT_EQ(s.FileLine[5], kEmptyLine);
  EXPECT_EQ(m.Text(12, 48, 17), "Files Not Stacked");
}

TEST(FileLines, NoFilesGiveEmptyCellLinesWithBothSeparators) {
  for (const int stacking : {0, 1}) {
    TestMachine m("");
    ProgramState& s = m.StartedState();
    s.DirCount = 3;
    s.NoStacking = stacking;
    FormatFileCells(s);
    StackFileLines(s);
    EXPECT_EQ(s.StackRows, 0);
    for (int k = 1; k <= kMaxFileLines; ++k) ASSERT_EQ(s.FileLine[k], kEmptyLine) << "line " << k;
    EXPECT_EQ(kEmptyLine.size(), 42u);
    // The separators stand at offsets 13 and 15 + 13 = 28.
    EXPECT_EQ(kEmptyLine.substr(13, 2), kBar + " ");
    EXPECT_EQ(kEmptyLine.substr(28, 2), kBar + " ");
  }
}

TEST(FileLines, AFullListStacksToTheLastCellAndNoFurther) {
  for (const int files : {747, 748, 749, 750}) {
    TestMachine m("");
    ProgramState& s = m.StartedState();
    s.FileCount = files;
    for (int k = 1; k <= files; ++k) s.FileName[k] = "F" + std::to_string(k);
    FormatFileCells(s);
    StackFileLines(s);
    const int rows = s.StackRows;
    EXPECT_EQ(s.FileLine[1].substr(0, 4), "F1  ");
    EXPECT_EQ(s.FileLine[1].substr(15, 13), NameField("F" + std::to_string(rows + 1)));
    const int last_third = 2 * rows + kMaxFileLines;
    EXPECT_EQ(s.FileLine[250].substr(30, 12),
              (last_third <= files ? NameField("F" + std::to_string(last_third)) : kBlank).substr(0, 12))
        << files << " files";
  }
}

TEST(FileLines, TheSeparatorIsTheVLineInForce) {
  TestMachine m("");
  ProgramState& s = WithFiles(m, 1);
  s.VLine = "|";
  FormatFileCells(s);
  StackFileLines(s);
  EXPECT_EQ(s.FileLine[1], F('A') + "| " + kBlank + "| " + kBlank.substr(0, 12));
}

TEST(SortFileList, SortsOnlyWhenAskedAndSaysSo) {
  for (const int sort : {0, 1}) {
    TestMachine m("");
    ProgramState& s = m.StartedState();
    s.SortFiles = sort;
    s.FileCount = 4;
    s.FileName[1] = "ABC.TXT";
    s.FileName[2] = "A.TXT";
    s.FileName[3] = "AB.TXT";
    s.FileName[4] = "A-B.TXT";
    SortFileList(s);
    // Entry 0 is compared too, to show that the sort leaves the unused entry in its place.
    const std::vector<std::string> names(s.FileName.begin(), s.FileName.begin() + 5);
    if (sort) {
      // Names compare by character code: "-" comes before ".", and "." before the letters, so
      // A-B.TXT precedes A.TXT and A.TXT precedes AB.TXT.
      EXPECT_EQ(names, (std::vector<std::string>{"", "A-B.TXT", "A.TXT", "AB.TXT", "ABC.TXT"}));
      EXPECT_EQ(m.Text(8, 48, 13), "Sorting Files");
    } else {
      EXPECT_EQ(names, (std::vector<std::string>{"", "ABC.TXT", "A.TXT", "AB.TXT", "A-B.TXT"}));
      EXPECT_EQ(m.Text(8, 48, 19), "Files left unsorted");
    }
    EXPECT_EQ(m.AttributeAt(8, 48), 0x17) << "in the colours in force (the scan sets red on cyan)";
  }
}

TEST(SortFileList, OnlyTheListedFilesAreSorted) {
  TestMachine m("");
  ProgramState& s = m.StartedState();
  s.FileCount = 3;
  s.FileName[1] = "B";
  s.FileName[2] = "A";
  s.FileName[3] = "C";
  // "0" sorts before "A", so a sort that ran past FileCount would move it to entry 1.
  s.FileName[4] = "0";  // past the list
  SortFileList(s);
  EXPECT_EQ(s.FileName[1], "A");
  EXPECT_EQ(s.FileName[4], "0");
}

}  // namespace
}  // namespace zeb
