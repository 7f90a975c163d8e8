/*
 * Runs a CUPS scheduler through a helper script and reads its results straight from files in a
 * private folder. The constructor starts it or records why it could not; queues are then added
 * with lpadmin, and jobs are looked up by id in the "jobs" and "spool" folders.
 */
#include "support/private_cups.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/test_machine.h"

namespace zeb::testing {

namespace {

const std::string kScript = std::string(ZEB_SOURCE_DIR) + "/tests/support/private-cups";

}  // namespace

PrivateCups::PrivateCups() {
  if (geteuid() != 0) {
    missing_ = "a scheduler of the test's own runs its backends as lp: it needs root";
    return;
  }
  if (!std::filesystem::exists("/usr/sbin/cupsd")) {
    missing_ = "cupsd is not installed (Debian package cups)";
    return;
  }
  bool ok = false;
  const std::string said = Shell(Quoted(kScript) + " start " + Quoted(folder_.Path()) + " 2>&1", &ok);
  if (!ok) {
    missing_ = "the scheduler did not start: " + said;
    return;
  }
  // Set only after a successful start, so a test that is skipped does not point its programs at a
  // socket nobody serves.
  setenv("CUPS_SERVER", (folder_ / "cups.sock").c_str(), 1);
}

// folder_ is destroyed after this body, so the stop script still finds the folder it is given.
PrivateCups::~PrivateCups() {
  unsetenv("CUPS_SERVER");
  Shell(Quoted(kScript) + " stop " + Quoted(folder_.Path()));
}

bool PrivateCups::Run(const std::string& command, std::string* output) const {
  bool ok = false;
  const std::string said = Shell(command + " 2>&1", &ok);
  if (output) *output = said;
  return ok;
}

bool PrivateCups::AddQueue(const std::string& name, const std::string& model, bool failing) {
  // The slash binds tighter than the plus: the device is "capture:" followed by the path of the
  // jobs folder.
  const std::string device = failing ? "capture:fail" : "capture:" + folder_ / "jobs";
  return Run("lpadmin -p " + Quoted(name) + " -E -v " + Quoted(device) + " -m " + Quoted(model));
}

std::string PrivateCups::Printed(const std::string& queue, int id) const {
  const std::string path = folder_ / ("jobs/" + queue + "-" + std::to_string(id));
  return std::filesystem::exists(path) ? ReadFile(path) : "";
}

std::vector<int> PrivateCups::PrintedJobs(const std::string& queue) const {
  std::vector<int> ids;
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "jobs")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(queue + "-", 0) == 0) ids.push_back(std::atoi(name.c_str() + queue.size() + 1));
  }
  // Directory order is unspecified; sorting the numbers puts job 9 before job 10.
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string PrivateCups::Document(int id) const {
  char name[32];
  // Job 7 is read from "spool/d00007-001".
  std::snprintf(name, sizeof name, "spool/d%05d-001", id);
  return ReadFile(folder_ / name);
}

std::string PrivateCups::Control(int id) const {
  char name[32];
  std::snprintf(name, sizeof name, "spool/c%05d", id);
  return ReadFile(folder_ / name);
}

}  // namespace zeb::testing
