#pragma once
// Batch mode: many diskettes labelled in one command, with no screen and no
// keys, by the same stages and recipes as the interactive job.

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/printer/printer_targets.h"
#include "platform/printer_port.h"

namespace zeb {

struct BatchOptions {
  std::string options;                        ///< the DOS option string (/q4..1)
  int stock = 0;                              ///< 1-4; 0: from the option string
  int kind = 0;                               ///< 1-6; 0: from the option string
  int copies = 1;                             ///< 1-99
  bool master = false;                        ///< the first copy marked "  M"
  int edge_title = -1;                        ///< 1 on, 0 off, -1 as the program starts
  std::optional<std::array<int, 3>> colours;  ///< logo, title, body (LQ)
  std::string titles;                         ///< CSV: disk, title, library code, notes 1-9
  std::string catalog;                        ///< where the catalogue goes (CSV or JSON)
  int jobs = 0;                               ///< disks read and composed at a time; 0: one per processor
  std::string printer = "file:zeb-labels.prn";
  RenderedLayout layout;  ///< how the pdf: and png: targets lay labels out
  bool force = false;     ///< outputs may replace files that exist
  std::string logo;       ///< the logo file's host path
  DosDate date;
  std::vector<std::string> disks;
};

/// Parses the arguments after "batch". False with a one-line message.
bool ParseBatchCommandLine(int argc, const char* const* argv, BatchOptions& options, std::string& error);

/// The text of zeb batch --help.
std::string BatchHelpText();

/// Parses the arguments after "catalog": the catalogue's options and the
/// disks. False with a one-line message.
bool ParseCatalogCommandLine(int argc, const char* const* argv, BatchOptions& options, std::string& error);

/// The text of zeb catalog --help.
std::string CatalogHelpText();

/// Writes the catalogue of every disk, to the file options.catalog names or
/// as JSON to out; reports on err. Returns the exit status: 0 when every
/// disk could be read, else 1 (2 when the catalogue would replace a file
/// without --force).
int RunCatalog(const BatchOptions& options, std::ostream& out, std::ostream& err, bool progress);

/// Labels every disk, several at a time (options.jobs), the printer stream
/// and the catalogue in the order of the disks all the same; reports on
/// err, one line a disk and the counts at the end. A disk whose labels did
/// not all reach the printer failed; a blank one is skipped. Returns the
/// exit status: 0 when every disk was labelled, 1 when any failed or was
/// skipped (2 for a usage problem found late, such as a catalogue that
/// would replace a file without --force).
int RunBatch(const BatchOptions& options, PrinterPort& printer, std::ostream& err, bool progress);

}  // namespace zeb
