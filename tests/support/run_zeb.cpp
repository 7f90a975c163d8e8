/*
 * Runs the zeb binary through the shell in a temporary folder and gathers what it left there once
 * it has ended. RunHeadlessZeb and RunWindowZeb share RunScripted, which writes the key script,
 * adds the fixed arguments and then reads the extra files; RunZeb goes straight to Run.
 * ParseScreenDump turns the dump text into Snapshots, whose lookups count rows and columns from 1.
 */
#include "support/run_zeb.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text/cp437.h"
#include "support/test_machine.h"

namespace zeb::testing {

namespace {

// Inside single quotes the shell treats every character literally except the quote itself, so that
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// env goes into the command unquoted, so it can hold several settings separated by spaces. It
// stands after the -u options and can therefore set again a variable they removed.
ZebRun Run(std::shared_ptr<TempFolder> folder, const std::vector<std::string>& args,
           const std::string& env = "") {
  const std::string dir = folder->Path();
  // No display unless asked for: zeb would open its window where there is no terminal.
  std::string command = "cd " + Quote(dir) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                        env + " " + Quote(ZEB_BINARY);
  for (const std::string& arg : args) command += " " + Quote(arg);
  // With /dev/null as its input, zeb cannot wait on or take input from the terminal the tests run
  // in.
  command += " >" + Quote(dir + "/stdout") + " 2>" + Quote(dir + "/stderr") + " </dev/null";
  const int raw = std::system(command.c_str());
  ZebRun run;
  run.dir = dir;
  // The result takes over the folder, so the files outlive this call; from here on only the copied
  // path in dir is used.
  run.folder = std::move(folder);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(dir + "/stdout");
  run.err = ReadFile(dir + "/stderr");
  return run;
}

}  // namespace

WorkDisk::WorkDisk() {
  std::filesystem::create_directories(*this / "SUB");
  // Each file holds its own name as given here, so README.TXT is 10 bytes long. SUB has to exist
  // first, since opening a file does not create its folder.
  for (const char* name : {"README.TXT", "SETUP.EXE", "SUB/DATA.DAT"}) std::ofstream(*this / name) << name;
}

ZebRun RunZeb(const std::vector<std::string>& args, const std::string& env) {
  return Run(std::make_shared<TempFolder>(), args, env);
}

namespace {

ZebRun RunScripted(const std::string& keys, const std::vector<std::string>& args, bool window) {
  auto folder = std::make_shared<TempFolder>();
  const std::string dir = folder->Path();
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before zeb starts.
  std::ofstream(dir + "/keys.txt", std::ios::binary) << keys;
  std::vector<std::string> all = {window ? "--window" : "--headless",
                                  "--keys=" + dir + "/keys.txt",
                                  "--screen-dump=" + dir + "/dump.txt",
                                  "--trace=" + dir + "/trace.txt",
                                  "--printer=file:" + dir + "/printed.prn",
                                  "--logo=" + std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT",
                                  "--date=1994-03-07",
                                  "--seed=7"};
  if (window)
    all.insert(all.end(), {"--window-dump=" + dir + "/pictures", "--clock=virtual", "--sound=none"});
  all.insert(all.end(), args.begin(), args.end());
  ZebRun run = Run(std::move(folder), all, window ? "SDL_VIDEODRIVER=offscreen" : "");
  // A file that zeb did not write reads as an empty string.
  run.dump = ReadFile(dir + "/dump.txt");
  run.trace = ReadFile(dir + "/trace.txt");
  run.printed = ReadFile(dir + "/printed.prn");
  return run;
}

}  // namespace

ZebRun RunHeadlessZeb(const std::string& keys, const std::vector<std::string>& args) {
  return RunScripted(keys, args, false);
}

ZebRun RunWindowZeb(const std::string& keys, const std::vector<std::string>& args) {
  return RunScripted(keys, args, true);
}

// Columns are counted by decoding from the start of the row, because a character may take several
// bytes. Text(1, 3, 2) passes over columns 1 and 2, copies 3 and 4 and stops; a row that ends
// sooner gives a shorter text.
std::string Snapshot::Text(int row, int col, int length) const {
  const std::string& line = rows.at(row - 1);
  std::string out;
  size_t pos = 0;
  for (int c = 1; pos < line.size() && c < col + length; ++c) {
    const size_t start = pos;
    char32_t cp = 0;
    DecodeUtf8(line, pos, cp);
    if (c >= col) out += line.substr(start, pos - start);
  }
  return out;
}

int Snapshot::Attribute(int row, int col) const {
  // Each column has two hex digits: column 3 starts at offset 4, and "1f" there gives 31.
  return std::stoi(attributes.at(row - 1).substr((col - 1) * 2, 2), nullptr, 16);
}

// A snapshot is a header line, 25 lines of text and 25 lines of attributes, with nothing between
// snapshots.
std::vector<Snapshot> ParseScreenDump(const std::string& text) {
  std::vector<Snapshot> snapshots;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    Snapshot shot;
    char shown[16] = {};
    // %15s leaves room in shown for the terminating zero.
    const int fields = std::sscanf(line.c_str(), "=== screen %d cursor %d %d %15s", &shot.number,
                                   &shot.cursor_row, &shot.cursor_col, shown);
    EXPECT_EQ(fields, 4) << "bad snapshot header: " << line;
    // EXPECT_EQ does not stop the function, so a bad header returns here with the snapshots read
    // so far.
    if (fields != 4) return snapshots;
    EXPECT_EQ(shot.number, static_cast<int>(snapshots.size()) + 1);
    EXPECT_TRUE(std::string(shown) == "shown" || std::string(shown) == "hidden") << line;
    shot.cursor_shown = std::string(shown) == "shown";
    // The row count is tested before getline, so the loop ends without taking the first attribute
    // line.
    for (int row = 0; row < 25 && std::getline(in, line); ++row) {
      size_t pos = 0, count = 0;
      for (char32_t cp = 0; pos < line.size(); ++count) EXPECT_TRUE(DecodeUtf8(line, pos, cp)) << line;
      EXPECT_EQ(count, 80u) << "row " << row + 1 << " of snapshot " << shot.number;
      shot.rows.push_back(line);
    }
    for (int row = 0; row < 25 && std::getline(in, line); ++row) {
      EXPECT_EQ(line.size(), 160u);
      EXPECT_EQ(line.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
      shot.attributes.push_back(line);
    }
    // A dump cut short ends the loops above early, and these counts report it.
    EXPECT_EQ(shot.rows.size(), 25u);
    EXPECT_EQ(shot.attributes.size(), 25u);
    snapshots.push_back(std::move(shot));
  }
  return snapshots;
}

}  // namespace zeb::testing
