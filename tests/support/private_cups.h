#pragma once
// A CUPS scheduler of the test's own (tests/support/private-cups): on a
// socket in a private folder, printing through a capture backend that
// keeps each job's bytes. Started by the constructor, stopped and removed
// by the destructor; while it runs, CUPS_SERVER names it for the test
// process and every program it starts.

#include <string>
#include <vector>

#include "support/disk_images.h"

namespace zeb::testing {

class PrivateCups {
 public:
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  /// Empty when it runs; else why not (no cupsd, not root), for GTEST_SKIP.
  const std::string& Missing() const { return missing_; }

  /// A queue: model "raw", a PPD of a driver ("drv:///sample.drv/generic.ppd",
  /// "dymo:0/cups/model/lw450.ppd"); a failing one's backend fails every job.
  bool AddQueue(const std::string& name, const std::string& model, bool failing = false);
  /// A command run against this scheduler (lpadmin, cupsdisable ...).
  bool Run(const std::string& command, std::string* output = nullptr) const;

  /// The bytes the printer of job `id` on `queue` received, once printed;
  /// empty until then.
  std::string Printed(const std::string& queue, int id) const;
  /// The ids of the jobs `queue` has printed, in order.
  std::vector<int> PrintedJobs(const std::string& queue) const;
  /// The document job `id` was given, and its attributes (the options it
  /// was sent with, in IPP's encoding), as the scheduler keeps them.
  std::string Document(int id) const;
  std::string Control(int id) const;

 private:
  TempFolder folder_;
  std::string missing_;
};

}  // namespace zeb::testing
