/*
 * Reads the notes file of the example diskette from the source tree through ReadNotesFile, so a
 * change to either the example or the reader that breaks their agreement shows up here.
 */
#include <gtest/gtest.h>

#include "disk/notes_file.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::MemoryDrive;
using testing::TestMachine;

// ZEB_SOURCE_DIR is a macro set by the build, so the test does not depend on the directory it is
// run from.
const std::string kSample = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";

TEST(SampleDiskette, ItsNotesFileGivesNineNotesAndTheLibraryCode) {
  const std::string contents = testing::ReadFile(kSample + "/THIS350.TXT");
  // Stops here if nothing was read, rather than comparing ten notes with an empty file.
  ASSERT_FALSE(contents.empty());
  auto d = std::make_unique<MemoryDrive>();
  d->Add("", {"THIS350.TXT", kAttrArchive, 0}, contents);
  MachineOptions options;
  options.drive_a = std::move(d);
  TestMachine m(std::move(options));
  ProgramState& s = m.StartedState();
  m.dos.SelectDrive(kDriveA);
  ReadNotesFile(s);
  const std::vector<std::string> notes(s.NoteLine.begin() + 1, s.NoteLine.begin() + 11);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "Sample diskette for a first label", "Letters and recipes with a small budget",
                       "Kept in the kitchen drawer, box 2",
                       "Made to show how notes are read:", "nine lines like these come from the",
                       "file THIS350.TXT in the root folder.", "Edit them before printing or keep",
                       "them as they stand on the diskette.", "Line ten holds the library code.", "SMP001"}))
      << "nine whole notes (none cut at 42, the quoted one with its comma), then the code";
  // The file has ten fields, so the eleventh note keeps its empty starting value.
  EXPECT_EQ(s.NoteLine[11], "");
}

}  // namespace
}  // namespace zeb
