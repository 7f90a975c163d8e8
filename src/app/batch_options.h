#pragma once
// The options of zeb batch and zeb catalog, and their help.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/printer/printer_targets.h"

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

}  // namespace zeb
