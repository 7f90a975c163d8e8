/*
 * Sorts the arguments into search words and the names switch, then lets a plug-in do the search
 * and write the list. Usage errors return before the plug-in is loaded, and its status is passed
 * on as the exit status.
 */
#include "app/sheets.h"

#include "platform/plugins.h"

namespace zeb {

std::string SheetsHelpText() {
  return R"(Usage: zeb sheets [--names] [WORDS...]
List the sheets and rolls of labels --sheet can name: those of the label
template database (glabels-data; ZEB_TEMPLATES=FOLDER names another), the
built-in ones and plain paper. Only the sheets whose name, description,
paper or label size hold every word are listed (any letter case), labels
for diskettes first; each line says the paper, the number of labels, their
size, and for labels 2, 2 7/8 and 3 in tall whether they are drawn at true
size or at what scale.

  --names             every name, one a line (for a shell's completion)

Exit status: 0 a sheet listed, 1 none matches, 2 a usage error.
)";
}

int RunSheetsCommand(int argc, const char* const* argv, std::string& out, std::string& err) {
  std::vector<std::string> words;
  bool names = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      out = SheetsHelpText();
      return 0;
    }
    if (arg == "--names") {
      // Only a double dash makes an option: -x is kept as a search word.
      names = true;
    } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
      err = "zeb sheets: unknown option " + arg + " (zeb sheets --help)\n";
      return 2;
    } else if (arg != "--") {
      words.push_back(arg);
    }
  }
  // Checked after the loop so that the order of --names and the words does not matter.
  if (names && !words.empty()) {
    err = "zeb sheets: --names takes no words\n";
    return 2;
  }
  std::string error;
  auto* list = reinterpret_cast<SheetsListEntry*>(PluginEntry(kSheetsPlugin, kSheetsListEntry, error));
  if (!list) {
    err = "zeb sheets: " + error + "\n";
    return 2;
  }
  const int status = list(&words, names ? 1 : 0, &out, &err);
  // Status 1 means no match; the words are joined again with single spaces, so disk and 3 are
  // shown as 'disk 3'. The message is appended, which keeps what the plug-in wrote to err.
  if (status == 1) {
    std::string typed;
    for (const std::string& word : words) typed += (typed.empty() ? "" : " ") + word;
    err += "zeb sheets: no sheet matches '" + typed + "'\n";
  }
  return status;
}

}  // namespace zeb
