/*
 * Runs a real zeb process inside a private tmux server and reads back what it shows and leaves
 * behind. The constructor writes a shell script into the test's folder and has a detached session
 * run it. After that, methods ask the server for the screen, the terminal or the shell's pid, or
 * read the script's files and zeb's /proc entries. Waiting is done by polling, and typing is paced
 * by a count of zeb's sleeps kept from one key to the next. The comparison with a headless run is
 * built on these.
 */
#include "support/tmux_zeb.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/console/headless/key_script.h"
#include "platform/keyboard.h"
#include "platform/text/cp437.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb::testing {

namespace {

// Makes one shell word: a quote inside closes the string, adds an escaped quote and reopens it, so
// it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The exit status is dropped, and a command that cannot be started gives the same empty string as
// one that prints nothing.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

// An empty TMUX_TMPDIR counts as unset: user 1000 and name x then give /tmp/tmux-1000/x.
std::string TmuxSocketPath(const std::string& name) {
  const char* dir = std::getenv("TMUX_TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/tmux-" + std::to_string(getuid()) + "/" + name;
}

bool TmuxZeb::Available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

std::string TmuxZeb::Printed() const { return ReadFile(dir_ + "/printed.prn"); }

std::vector<std::string> TmuxZeb::MachineArgs(const std::string& dir) {
  return {"--printer=file:" + dir + "/printed.prn", "--logo=" + std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT",
          "--date=1994-03-07", "--seed=7"};
}

TmuxZeb::TmuxZeb(const std::vector<std::string>& args) : TmuxZeb(args, {}, 80, 25) {}

std::string TmuxZeb::Errors() const { return ReadFile(dir_ + "/stderr"); }

TmuxZeb::TmuxZeb(const std::vector<std::string>& args, const std::vector<std::string>& env, int cols, int rows) {
  static int counter = 0;
  // The pid keeps test processes running side by side apart, the counter the instances within one
  // process, so no two share a server.
  const std::string id = std::to_string(getpid()) + "-" + std::to_string(++counter);
  socket_ = "zeb-test-" + id;
  std::string command = env.empty() ? "" : "env";
  for (const std::string& assignment : env) command += " " + Quote(assignment);
  command += (env.empty() ? "" : " ") + Quote(ZEB_BINARY);
  for (const std::string& arg : MachineArgs(dir_)) command += " " + Quote(arg);
  for (const std::string& arg : args) command += " " + Quote(arg);
  // The temporary stream closes at the end of this statement, so the script is complete before
  // tmux starts it. The exit status is written under another name and moved last: once status
  // exists it is whole, and stty-after is there too. The final exec turns the shell into sleep,
  // which keeps the last screen up and leaves no child for ZebPid to find.
  std::ofstream(dir_ + "/run.sh") << "cd " << Quote(dir_) << "\n"
                                  << "stty -g > stty-before\n"
                                  // The shell outlives zeb's Ctrl-C and Ctrl-Z to report on them.
                                  << "trap : INT QUIT TSTP\n"
                                  << command << " 2>stderr\n"
                                  << "echo $? > status.new\n"
                                  << "stty -g > stty-after\n"
                                  << "mv status.new status\n"
                                  << "exec sleep 600\n";
  // The script's path is quoted twice, once for the shell that tmux starts and once for the one
  // popen starts. The null configuration keeps the user's own tmux settings out.
  Tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -s zeb " +
       Quote("sh " + Quote(dir_ + "/run.sh")));
}

TmuxZeb::~TmuxZeb() {
  // This runs before the members are destroyed, so the server is told to stop while its folder
  // still exists.
  Tmux("kill-server");
  std::filesystem::remove(TmuxSocketPath(socket_));
}

std::string TmuxZeb::Tmux(const std::string& arguments) const {
  return Output("env -u TMUX tmux -L " + Quote(socket_) + " " + arguments + " 2>/dev/null");
}

std::vector<std::string> TmuxZeb::Screen() const {
  std::vector<std::string> rows;
  std::stringstream in(Tmux("capture-pane -p -t zeb"));
  std::string line;
  while (std::getline(in, line)) rows.push_back(TrimEnd(line));
  // Missing rows become empty and extra ones are cut, as in TrimmedRows, so the two lists compare
  // at equal length.
  rows.resize(25);
  return rows;
}

std::string TmuxZeb::ScreenWithAttributes() const { return Tmux("capture-pane -p -e -t zeb"); }

bool TmuxZeb::WaitForScreen(const std::vector<std::string>& rows, double timeout_s) const {
  const std::vector<std::string> expected = TrimmedRows(rows);
  // Only the pauses count towards the timeout, not the time tmux takes: 10 seconds means about 200
  // looks.
  for (double waited = 0; waited < timeout_s; waited += 0.05) {
    if (Screen() == expected) return true;
    Sleep(0.05);
  }
  return false;
}

bool TmuxZeb::WaitForText(const std::string& text, double timeout_s) const {
  for (double waited = 0; waited < timeout_s; waited += 0.05) {
    for (const std::string& row : Screen()) {
      if (row.find(text) != std::string::npos) return true;
    }
    Sleep(0.05);
  }
  return false;
}

long TmuxZeb::Sleeps() const {
  std::ifstream status("/proc/" + std::to_string(ZebPid()) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // Matching at position 0 passes over the nonvoluntary line, which ends in the same words; 24
    // is the length of the label.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

double TmuxZeb::CpuSeconds() const {
  // utime and stime, fields 14 and 15, after the parenthesised name.
  const std::string stat = ReadFile("/proc/" + std::to_string(ZebPid()) + "/stat");
  // The name may itself hold spaces or brackets, so the last bracket is sought; two characters on,
  // field 3 begins.
  std::stringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n)
    if (n >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool TmuxZeb::AsleepInPoll() const {
  return ReadFile("/proc/" + std::to_string(ZebPid()) + "/wchan").find("poll") != std::string::npos;
}

bool TmuxZeb::TypeWhenWaiting(const std::string& key, double timeout_s) {
  for (double waited = 0;; waited += 0.01) {
    if (waited >= timeout_s) return false;
    // Being asleep is not enough, as zeb may not have woken for the previous key yet. If the count
    // was 41 at that key, it must reach 42, a new sleep, before the next one goes out. The initial
    // -1 lets the first key go at the first wait.
    if (ZebPid() != 0 && Sleeps() > sleeps_at_last_key_ && AsleepInPoll()) break;
    Sleep(0.01);
  }
  // Read before the key is sent: afterwards zeb might already have taken it and slept again, and
  // the next call would wait for one sleep too many.
  sleeps_at_last_key_ = Sleeps();
  SendKeys(key);
  // zeb holds a lone Esc for its wait: a key typed meanwhile would make it Alt.
  if (key == "Escape") Sleep(0.1);
  return true;
}

void TmuxZeb::Resize(int cols, int rows) const {
  Tmux("resize-window -t zeb -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

// The keys go in unquoted, since they may be several names or an option with its own quoted text,
// as TmuxKeyName returns.
void TmuxZeb::SendKeys(const std::string& keys) const { Tmux("send-keys -t zeb " + keys); }

int TmuxZeb::ZebPid() const {
  const std::string shell = TrimEnd(Tmux("display-message -p -t zeb '#{pane_pid}'"));
  if (shell.empty()) return 0;
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  int pid = 0;
  // The pane's process is the shell and zeb its child; with no child to read, pid stays 0.
  children >> pid;
  return pid;
}

void TmuxZeb::Signal(int signal_number, bool whole_group) const {
  // A pid of 0 must not reach kill, which would then signal the test's own process group.
  if (const int pid = ZebPid()) kill(whole_group ? -getpgid(pid) : pid, signal_number);
}

int TmuxZeb::WaitForExit(double timeout_s) const {
  for (double waited = 0; waited < timeout_s; waited += 0.05) {
    const std::string status = ReadFile(dir_ + "/status");
    // The shell reports death by a signal as 128 plus its number, so 130 after SIGINT.
    if (!status.empty()) return std::stoi(status);
    Sleep(0.05);
  }
  return -1;
}

bool TmuxZeb::AlternateScreen() const { return TrimEnd(Tmux("display-message -p -t zeb '#{alternate_on}'")) == "1"; }

std::string TmuxZeb::SttyNow() const {
  const std::string tty = TrimEnd(Tmux("display-message -p -t zeb '#{pane_tty}'"));
  return TrimEnd(Output("stty -g -F " + Quote(tty)));
}

std::string TmuxZeb::SttyBefore() const { return TrimEnd(ReadFile(dir_ + "/stty-before")); }

std::string TmuxZeb::SttyAfter() const { return TrimEnd(ReadFile(dir_ + "/stty-after")); }

std::string TmuxKeyName(int key) {
  static const std::pair<KeyCode, const char*> kNames[] = {
      {kKeyEnter, "Enter"},      {kKeyEsc, "Escape"},    {kKeyTab, "Tab"},         {kKeyBackspace, "BSpace"},
      {kKeyUp, "Up"},            {kKeyDown, "Down"},     {kKeyLeft, "Left"},       {kKeyRight, "Right"},
      {kKeyHome, "Home"},        {kKeyEnd, "End"},       {kKeyIns, "IC"},          {kKeyDel, "DC"},
      {kKeyShiftTab, "BTab"},    {kKeyCtrlLeft, "C-Left"}, {kKeyCtrlRight, "C-Right"}, {kKeyCtrlEnd, "C-End"},
      {kKeyAltC, "M-c"},         {kKeyAltR, "M-r"},
  };
  for (const auto& [code, name] : kNames) {
    if (code == key) return name;
  }
  if (const int n = FunctionKeyNumber(key)) return "F" + std::to_string(n);
  // Key 65 gives -l 'A'; control codes without a name above, and 127, fall through to the empty
  // string.
  if (key >= 32 && key < 256 && key != 127) {
    std::string text;
    AppendCp437AsUtf8(text, static_cast<uint8_t>(key));
    return "-l " + Quote(text);
  }
  return "";
}

std::string ShowRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += "|" + row + "\n";
  return text;
}

void ExpectSameScreensAsHeadless(const std::string& script, const std::vector<std::string>& args) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseKeyScript(script, steps, error)) << error;
  const ZebRun run = RunHeadlessZeb(script, args);
  const std::vector<Snapshot> snapshots = ParseScreenDump(run.dump);
  TmuxZeb zeb(args);  // typed into as keys arrive in the headless run
  size_t dumps = 0;
  for (const ScriptStep& step : steps) {
    if (step.kind == ScriptStep::Kind::kDump) {
      ASSERT_LT(dumps, snapshots.size()) << "the headless run of " << script << " ended early";
      // The index moves on here, so the failure message below counts screens from 1.
      const std::vector<std::string>& expected = snapshots[dumps++].rows;
      ASSERT_TRUE(zeb.WaitForScreen(expected))
          << "With script " << script << ", screen " << dumps << " expected:\n"
          << ShowRows(TrimmedRows(expected)) << "shown:\n" << ShowRows(zeb.Screen());
      continue;
    }
    const std::string name = TmuxKeyName(step.key);
    ASSERT_FALSE(name.empty()) << "tmux cannot type key " << step.key;
    ASSERT_TRUE(zeb.TypeWhenWaiting(name)) << "zeb did not wait for key " << name << " of " << script;
  }
}

std::vector<std::string> TrimmedRows(const std::vector<std::string>& rows) {
  std::vector<std::string> trimmed;
  for (const std::string& row : rows) trimmed.push_back(TrimEnd(row));
  trimmed.resize(25);
  return trimmed;
}

}  // namespace zeb::testing
