#pragma once
// `zeb sheets [WORDS...]`: the sheets and rolls --sheet can name, found by
// words, from the label template database. The database is read by the
// zeb-sheets plug-in (expat), loaded only by this command.

#include <string>
#include <vector>

#include "platform/plugins.h"

namespace zeb {

/// What the zeb-sheets plug-in offers: zeb_sheets_list(words, names_only,
/// out, err) puts the table of the sheets matching every word (or, with
/// names_only, every name one a line) in *out, and a remark on the
/// database (missing, files it could not read) in *err; 0 when a sheet
/// matched, 1 when none.
using SheetsListEntry = int(const std::vector<std::string>* words, int names_only, std::string* out,
                            std::string* err);
ZEB_PLUGIN_ENTRY SheetsListEntry zeb_sheets_list;
inline constexpr const char* kSheetsPlugin = "zeb-sheets";
inline constexpr const char* kSheetsListEntry = "zeb_sheets_list";

std::string SheetsHelpText();

/// The command's arguments after "sheets": the table on `out`, messages on
/// `err`; the exit status (0 found, 1 none, 2 a usage error or no plug-in).
int RunSheetsCommand(int argc, const char* const* argv, std::string& out, std::string& err);

}  // namespace zeb
