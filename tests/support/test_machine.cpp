/*
 * Builds a machine inside the test process, with scripted keys, a console whose cells can be read,
 * and a trace kept in a temporary folder. TestMachine joins the devices into the platform that its
 * ProgramState works on, and StartedState takes that state through startup. MemoryDrive serves
 * directories and files from maps, with the empty path as its root.
 */
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "control/startup.h"
#include "platform/console/headless/screen_dump.h"

namespace zeb::testing {

namespace {

// A script that does not parse fails the test but does not stop it; the machine is still built
// with the steps this returns.
std::vector<ScriptStep> Parse(const std::string& keys) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(keys, steps, error)) << error;
  return steps;
}

}  // namespace

// Paths are joined with a backslash: X.TXT in SUB is kept as SUB\X.TXT, while a root entry keeps
// its bare name. Add a directory before its contents, because adding it sets its listing afresh.
void MemoryDrive::Add(const std::string& dir, DirEntry entry, std::string contents) {
  const std::string path = dir.empty() ? entry.name : dir + "\\" + entry.name;
  if (entry.attributes & kAttrVolumeLabel) {  // a label is neither file nor directory
    dirs_[dir].push_back(std::move(entry));
    return;
  }
  if (entry.attributes & kAttrDirectory) {
    dirs_[path] = {{".", kAttrDirectory, 0}, {"..", kAttrDirectory, 0}};
  } else {
    files_[path] = std::move(contents);
    // The size is taken from the contents, whatever the caller put in the entry.
    entry.size = static_cast<uint32_t>(files_[path].size());
  }
  dirs_[dir].push_back(std::move(entry));
}

// An unknown path returns false and leaves entries as it was.
bool MemoryDrive::ListDirectory(const std::string& path, std::vector<DirEntry>& entries) {
  const auto found = dirs_.find(path);
  if (found == dirs_.end()) return false;
  entries = found->second;
  return true;
}

bool MemoryDrive::ReadFile(const std::string& path, std::string& contents) {
  const auto found = files_.find(path);
  if (found == files_.end()) return false;
  contents = found->second;
  return true;
}

bool MemoryDrive::FreeSpace(DiskFreeSpace& out) {
  out = space;
  return true;
}

// The drive is moved out of options. The keyboard's callback appends the console's present screen
// to dumps, each numbered 0 whatever its place there.
TestMachine::TestMachine(MachineOptions options)
    : trace_path(folder / "trace.txt"),
      console(options.mono ? kEquipmentMonochrome : kEquipmentColour, &trace),
      keyboard(Parse(options.keys), [this] { dumps.push_back(FormatSnapshot(0, console)); }),
      speaker(&trace, nullptr, false, 1),
      dos(std::move(options.drive_a), nullptr, std::make_unique<LogoDrive>(options.logo_path),
          options.date, options.tail),
      platform{console, keyboard, speaker, printer, dos},
      state_(std::make_unique<ProgramState>(platform)) {
  trace.Open(trace_path);
}

// Each call runs the startup again on the same state.
ProgramState& TestMachine::StartedState() {
  StartupInitialisation(*state_);
  return *state_;
}

std::string TestMachine::Row(int row) const { return Text(row, 1, kScreenCols); }

// Cells lie row by row, so row 2, column 3 is index kScreenCols + 2. The low byte is returned as
// the raw character code, not as UTF-8, and text running past the right edge is cut.
std::string TestMachine::Text(int row, int col, int length) const {
  std::string text;
  for (int c = col; c < col + length && c <= kScreenCols; ++c)
    text += static_cast<char>(console.Cells()[(row - 1) * kScreenCols + c - 1] & 0xFF);
  return text;
}

uint8_t TestMachine::AttributeAt(int row, int col) const {
  // The attribute is the high byte: a cell of 0x1F41 holds character 0x41 with attribute 0x1F.
  return static_cast<uint8_t>(console.Cells()[(row - 1) * kScreenCols + col - 1] >> 8);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the trace back from disk, so it shows only what has reached the file by then.
std::vector<std::string> TraceLines(const TestMachine& machine) {
  std::vector<std::string> lines;
  std::stringstream text(ReadFile(machine.trace_path));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

}  // namespace zeb::testing
