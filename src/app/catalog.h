#pragma once
// The catalogue of a batch run: one row per file of every disk labelled.

#include <string>
#include <vector>

#include "platform/drive.h"

namespace zeb {

struct CatalogRow {
  std::string disk;          ///< the disk as named on the command line
  std::string volume_label;  ///< blank-trimmed, empty when there is none
  std::string directory;     ///< "\" for the root, "\SUB\DEEP" below it
  std::string name;          ///< the 8.3 name
  uint32_t size = 0;
  uint8_t attributes = 0;
};

/// Adds a row for every file of the disk, the root first and then each
/// directory depth first in directory order. False when a directory could
/// not be read (the rows read so far stay).
bool CollectCatalogRows(Drive& drive, const std::string& disk, const std::string& volume_label,
                        std::vector<CatalogRow>& rows);

/// The attribute letters of a file: R, H, S, A in that order ("RA", "").
std::string AttributeLetters(uint8_t attributes);

/// Writes the catalogue, JSON when the path ends in .json, else CSV, to a
/// temporary file beside it that is renamed into place at the end, so that
/// an interrupted run leaves no half catalogue.
bool WriteCatalog(const std::string& path, const std::vector<CatalogRow>& rows, std::string& error);

}  // namespace zeb
