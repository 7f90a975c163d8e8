#pragma once
// Batch mode: many diskettes labelled in one command, with no screen and no
// keys, by the same stages and recipes as the interactive job.

#include <ostream>

#include "app/batch_options.h"
#include "platform/printer_port.h"

namespace zeb {

/// Labels every disk, several at a time (options.jobs), the printer stream
/// and the catalogue in the order of the disks all the same; reports on
/// err, one line a disk and the counts at the end. A disk whose labels did
/// not all reach the printer failed; a blank one is skipped. Returns the
/// exit status: 0 when every disk was labelled, 1 when any failed or was
/// skipped (2 for a usage problem found late, such as a catalogue that
/// would replace a file without --force).
int RunBatch(const BatchOptions& options, PrinterPort& printer, std::ostream& err, bool progress);

}  // namespace zeb
