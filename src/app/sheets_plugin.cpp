// The zeb-sheets plug-in: the label template database, read with expat,
// for `zeb sheets`.

#include <type_traits>

#include "app/sheets.h"
#include "platform/plugins.h"
#include "render/sheet_search.h"

namespace zeb {

namespace {

// Remarks are appended to *err, while *out is replaced. A missing database does not stop the
// listing, and the status depends only on whether *out ends up empty. With names_only set, the
// words are not used.
int ListSheets(const std::vector<std::string>* words, int names_only, std::string* out, std::string* err) {
  const render::SheetDatabase& database = render::TemplateDatabase();
  if (!database.missing.empty())
    *err += "zeb sheets: the label template database is missing (" + database.missing +
            "): only the built-in sheets are listed\n";
  // A fault that carries a name is passed over here; the others become remarks.
  for (const render::TemplateFault& fault : database.faults)
    if (fault.name.empty()) *err += "zeb sheets: " + fault.why + "\n";
  *out = names_only ? render::SheetNameLines(database) : render::ListSheets(*words, database);
  return out->empty() ? 1 : 0;
}

// Fails the build when this signature drifts from the type the header gives the entry point.
static_assert(std::is_same_v<decltype(ListSheets), SheetsListEntry>);

}  // namespace

ZEB_PLUGIN_ENTRY int zeb_sheets_list(const std::vector<std::string>* words, int names_only, std::string* out,
                                     std::string* err) {
  return ListSheets(words, names_only, out, err);
}

}  // namespace zeb
