#pragma once
// zeb catalog, and the catalogue's file as zeb batch writes it too.

#include <memory>
#include <ostream>

#include "app/batch_options.h"
#include "app/catalog.h"

namespace zeb {

/// A catalogue named on the command line replaces no file without --force:
/// false, said on err, when it would.
bool CatalogMayBeWritten(const BatchOptions& options, std::ostream& err);

/// The writer of the catalogue options.catalog names (none: JSON on out),
/// begun; null, with the cause said on err, when it cannot be begun.
std::unique_ptr<CatalogWriter> BeginCatalog(const BatchOptions& options, std::ostream* out,
                                            std::ostream& err);

/// Writes the catalogue of every disk, to the file options.catalog names or
/// as JSON to out; reports on err. Returns the exit status: 0 when every
/// disk could be read, else 1 (2 when the catalogue would replace a file
/// without --force).
int RunCatalog(const BatchOptions& options, std::ostream& out, std::ostream& err, bool progress);

}  // namespace zeb
