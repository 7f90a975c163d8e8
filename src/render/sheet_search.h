#pragma once
// The sheets one can name to --sheet, found by words: what `zeb sheets`
// lists, and the names a shell's completion offers.

#include <string>
#include <vector>

#include "render/template_database.h"

namespace zeb::render {

/// Every sheet one can name: the database's, the built-in ones it lacks,
/// then plain paper.
std::vector<LabelSheet> NamedSheets(const SheetDatabase& database);

/// The sheets whose name, other names, description, paper or label size
/// hold every word (any letter case; none: all), diskette labels first,
/// each as a line of a table under a heading: the name, the paper, the
/// number of labels, their size, and for each of ZEB's label lengths
/// (2, 2 7/8 and 3 in) "true size" or the scale it is drawn at. Empty when
/// none matches.
std::string ListSheets(const std::vector<std::string>& words, const SheetDatabase& database);

/// Every name and other name of NamedSheets, one a line.
std::string SheetNameLines(const SheetDatabase& database);

}  // namespace zeb::render
