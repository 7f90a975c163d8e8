/*
 * Checks how a diskette's notes file turns into the eleven note lines on the state, and which
 * names a file lookup finds. The notes tests go through ReadNotes, which builds a machine around a
 * drive, runs ReadNotesFile and hands back the notes with the message shown on screen. Plain
 * contents are first wrapped in an in-memory drive, while tests that need a missing, hidden,
 * unreadable or host-folder file pass their own drive. Then builds the expected list, so each
 * comparison also proves that the notes not reached were left alone.
 */
#include "disk/notes_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/drives/host_dir_drive.h"
#include "state/error_trap.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::MemoryDrive;
using testing::TestMachine;
using Notes = std::vector<std::string>;

// The notes read from a diskette whose root holds this THIS350.TXT, with
// every note set to "old" first: a field that cannot be read keeps it.
struct NotesRead {
  // Zero-based here: note k is notes[k - 1], so the tenth note is notes[9].
  Notes notes;  // NoteLine 1..11
  std::string message;
};

// Takes over the drive and moves it into a machine that lives only for this call, so the results
// are copied out before returning.
NotesRead ReadNotes(std::unique_ptr<Drive> drive) {
  MachineOptions options;
  options.drive_a = std::move(drive);
  TestMachine m(std::move(options));
  ProgramState& s = m.StartedState();
  for (int k = 1; k <= 11; ++k) s.NoteLine[k] = "old";
  // ReadNotesFile is given no drive, so the drive under test has to be made current first.
  m.dos.SelectDrive(kDriveA);
  ReadNotesFile(s);
  NotesRead read;
  // NoteLine counts from 1, so element 0 is skipped; the end is exclusive, and 1 up to 12 gives
  // eleven notes.
  read.notes.assign(s.NoteLine.begin() + 1, s.NoteLine.begin() + 12);
  // Eighteen characters hold "Reading Disk Notes" exactly; the shorter message is compared with
  // two blanks after it.
  read.message = m.Text(14, 48, 18);
  EXPECT_EQ(m.AttributeAt(14, 48), 0x17) << "in the colours in force";
  return read;
}

NotesRead ReadNotes(const std::string& contents) {
  auto d = std::make_unique<MemoryDrive>();
  d->Add("", {"THIS350.TXT", kAttrArchive, 0}, contents);
  return ReadNotes(std::move(d));
}

// The first n notes as given, the rest kept as "old".
Notes Then(Notes first) {
  first.resize(11, "old");
  return first;
}

TEST(NotesFile, FieldsBecomeNotes) {
  const std::string line60(60, 'n');
  std::string eleven;
  for (int k = 1; k <= 11; ++k) eleven += "Note line " + std::to_string(k) + "\r\n";
  struct Case {
    const char* what;
    std::string contents;
    Notes notes;
  };
  const Case cases[] = {
      {"eleven CR LF lines",
       eleven,
       {"Note line 1", "Note line 2", "Note line 3", "Note line 4", "Note line 5", "Note line 6",
        "Note line 7", "Note line 8", "Note line 9", "Note line 10", "Note line 11"}},
      {"a comma splits a line and moves the later lines down", "one\r\nBack-up, 1989\r\nthree\r\n",
       Then({"one", "Back-up", "1989", "three"})},
      {"quotes keep the commas and go", "\"Disk 1, of 2\"\r\nnext\r\n", Then({"Disk 1, of 2", "next"})},
      {"leading blanks go, leading tabs and trailing blanks stay", "   lead\r\n\ttab  \r\n",
       Then({"lead", "\ttab  "})},
      {"two CR LF line ends give an empty note", "a\r\n\r\nb\r\n", Then({"a", "", "b"})},
      {"two bare line feeds do not", "a\n\nb\n", Then({"a", "b"})},
      {"a 60-character line is cut to 42", line60 + "\r\n", Then({std::string(42, 'n')})},
      {"a line of 255 characters ends there, its line end gives an empty note",
       std::string(255, 'f') + "\r\nnext\r\n", Then({std::string(42, 'f'), "", "next"})},
      {"three lines fill notes 1 to 3", "1\r\n2\r\n3\r\n", Then({"1", "2", "3"})},
      {"a last line without a line end is lost", "kept\r\nlost", Then({"kept"})},
      {"Ctrl-Z ends the file",
       "a\r\n\x1A"
       "b\r\n",
       Then({"a"})},
      {"an empty file reads nothing", "", Then({})},
  };
  for (const Case& c : cases) {
    const NotesRead read = ReadNotes(c.contents);
    EXPECT_EQ(read.notes, c.notes) << c.what;
    EXPECT_EQ(read.message, "Reading Disk Notes") << c.what;
  }
}

// Each control byte becomes one blank, so the quoted CR LF leaves two between "two" and "lines",
// while bytes from 80h up pass unchanged. The literals are split after a hex escape because a
// following E, B or C would be taken as another hex digit.
TEST(NotesFile, ControlBytesBecomeBlanksButTabsStay) {
  // An escape sequence, a form feed, DEL and line ends inside quotes must not
  // reach the printer or the terminal as commands.
  const NotesRead read = ReadNotes(
      "A\x1B"
      "E\x0C"
      "B\x7F"
      "C\tD\x01\r\n\"two\r\nlines\"\r\n\x82t\xFF\r\n");
  EXPECT_EQ(read.notes, Then({"A E B C\tD ", "two  lines", "\x82t\xFF"}));
}

TEST(NotesFile, TheTenthLineGivesTheLibraryCode) {
  std::string file;
  for (int k = 1; k <= 9; ++k) file += "note " + std::to_string(k) + "\r\n";
  file += "LIB042 and more\r\n";
  const NotesRead read = ReadNotes(file);
  EXPECT_EQ(read.notes[9], "LIB042 and more");
  EXPECT_EQ(read.notes[10], "old") << "no eleventh field";
}

// A notes file written on Linux, with empty lines: on a folder drive each
// line is a note and the tenth gives the library code; copied to a diskette
// as it is, the empty lines go (the DOS reading).
TEST(NotesFile, LinuxLineEndsOnAFolderDriveKeepTheEmptyLines) {
  const std::string file = "Letters\n\n\n\n\n\n\n\n\nLET094\n";
  const testing::TempFolder folder;
  std::ofstream(folder / "THIS350.TXT", std::ios::binary) << file;
  const NotesRead on_folder = ReadNotes(std::make_unique<HostDirDrive>(folder.Path(), nullptr));
  EXPECT_EQ(on_folder.notes, Then({"Letters", "", "", "", "", "", "", "", "", "LET094"}));
  EXPECT_EQ(ReadNotes(file).notes, Then({"Letters", "LET094"}));
}

// A hidden file, a system file and a directory of the right name must all give the same result as
// no file.
TEST(NotesFile, NoNotesFileOrOnlyAHiddenOneShowsNoNotes) {
  auto none = std::make_unique<MemoryDrive>();
  none->Add("", {"OTHER.TXT", kAttrArchive, 0}, "x\r\n");
  auto hidden = std::make_unique<MemoryDrive>();
  hidden->Add("", {"THIS350.TXT", kAttrArchive | kAttrHidden, 0}, "secret\r\n");
  auto system = std::make_unique<MemoryDrive>();
  system->Add("", {"THIS350.TXT", kAttrSystem, 0}, "secret\r\n");
  auto directory = std::make_unique<MemoryDrive>();
  directory->Add("", {"THIS350.TXT", kAttrDirectory, 0});
  std::unique_ptr<Drive> drives[] = {std::move(none), std::move(hidden), std::move(system),
                                     std::move(directory)};
  for (auto& drive : drives) {
    const NotesRead read = ReadNotes(std::move(drive));
    EXPECT_EQ(read.message, "No Notes on Disk  ");
    EXPECT_EQ(read.notes, Then({}));
  }
}

TEST(NotesFile, AFileThatCannotBeOpenedLeavesTheNotes) {
  // The directory entry is still listed, so the file is found and the reading message appears;
  // only fetching its contents fails.
  class Unreadable : public MemoryDrive {
    bool ReadFile(const std::string&, std::string&) override { return false; }
  };
  auto d = std::make_unique<Unreadable>();
  d->Add("", {"THIS350.TXT", kAttrArchive, 0}, "never read\r\n");
  const NotesRead read = ReadNotes(std::move(d));
  EXPECT_EQ(read.message, "Reading Disk Notes");
  EXPECT_EQ(read.notes, Then({}));
}

// Read-only does not hide a file from the lookup, but the hidden attribute does, and a directory
// does not count as a file.
TEST(FileExists, FindsOrdinaryFilesOfTheCurrentDirectoryInAnyCase) {
  auto d = std::make_unique<MemoryDrive>();
  d->Add("", {"MYLOGO.TXT", kAttrReadOnly | kAttrArchive, 0}, "x");
  d->Add("", {"HIDDEN.TXT", kAttrHidden, 0}, "x");
  d->Add("", {"SUB", kAttrDirectory, 0});
  d->Add("SUB", {"DEEP.TXT", 0, 0}, "x");
  MachineOptions options;
  options.drive_a = std::move(d);
  TestMachine m(std::move(options));
  ProgramState& s = m.StartedState();
  m.dos.SelectDrive(kDriveA);
  EXPECT_TRUE(FileExists(s, "Mylogo.txt"));
  EXPECT_TRUE(FileExists(s, "MYLOGO.TXT"));
  EXPECT_FALSE(FileExists(s, "HIDDEN.TXT"));
  EXPECT_FALSE(FileExists(s, "SUB"));
  EXPECT_FALSE(FileExists(s, "DEEP.TXT"));
  // The lookup follows the current directory: after the change DEEP.TXT is found and the root's
  // MYLOGO.TXT no longer is.
  ASSERT_TRUE(m.dos.ChangeDirectory("\\SUB"));
  EXPECT_TRUE(FileExists(s, "deep.txt"));
  EXPECT_FALSE(FileExists(s, "Mylogo.txt"));
  EXPECT_EQ(s.LastError, 0) << "a name not found is no failure";
}

}  // namespace
}  // namespace zeb
