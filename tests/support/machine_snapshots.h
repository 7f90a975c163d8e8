#pragma once
// The <dump> snapshots of an in-process machine, parsed like a screen-dump file.

#include <vector>

#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb::testing {

/// The snapshots the machine's key script asked for, numbered from 1.
std::vector<Snapshot> MachineSnapshots(const TestMachine& machine);

/// The trace lines written after the first `skip` lines.
std::vector<std::string> TraceLinesAfter(const TestMachine& machine, size_t skip);

}  // namespace zeb::testing
