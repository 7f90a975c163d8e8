/*
 * Joins a machine's collected dumps into one text for ParseScreenDump, and drops the first lines
 * of a trace.
 */
#include "support/machine_snapshots.h"

namespace zeb::testing {

std::vector<Snapshot> MachineSnapshots(const TestMachine& machine) {
  std::string text;
  int number = 0;
  for (const std::string& dump : machine.dumps) {
    // An in-process dump carries no number of its own.
    const std::string header = "=== screen 0 ";
    // ParseScreenDump expects 1, 2, 3 in order, so the 0 in each such header gives way to a
    // running number.
    text += dump.rfind(header, 0) == 0
                ? "=== screen " + std::to_string(++number) + " " + dump.substr(header.size())
                : dump;
  }
  return ParseScreenDump(text);
}

std::vector<std::string> TraceLinesAfter(const TestMachine& machine, size_t skip) {
  std::vector<std::string> lines = TraceLines(machine);
  lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(skip, lines.size())));
  return lines;
}

}  // namespace zeb::testing
