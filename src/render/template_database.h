#pragma once
// The label template database of the open label designer (Debian's
// glabels-data: one XML file of paper sizes, then files of templates, one
// element a sheet or roll), read with expat into ZEB's sheets. Only
// rectangular labels are drawn: a round, elliptical or CD template is
// known by name so that it can be refused in words.

#include <string>
#include <vector>

#include "render/label_sheets.h"

namespace zeb::render {

/// A template that is not of rectangular labels.
struct RefusedTemplate {
  std::string name;
  std::string shape;  ///< "round", "elliptical", "CD"
};

/// A template or a file that cannot be read.
struct TemplateFault {
  std::string name;  ///< the sheet's, or empty for a whole file
  std::string why;   ///< with the file's name
};

struct SheetDatabase {
  std::string folder;
  /// Why the database could not be read ("" when it was): the folder or
  /// its paper sizes missing.
  std::string missing;
  std::vector<LabelSheet> sheets;  ///< in the files' order, an equivalent part among its sheet's `also`
  std::vector<RefusedTemplate> refused;
  std::vector<TemplateFault> faults;
};

/// The folder of the database: $ZEB_TEMPLATES when set, else where
/// glabels-data installs it.
std::string TemplateFolder();

/// Reads every "*-templates.xml" file of the folder (in byte order of their
/// names) with the paper sizes of its "paper-sizes.xml"; with `mentioning`,
/// only the files whose bytes hold that word in any case. Every template of
/// a maker's name is in a file that mentions the maker, so the sheets of
/// those files are the database's sheets of that maker.
SheetDatabase ReadTemplateDatabase(const std::string& folder, const std::string& mentioning = "");

/// The database of TemplateFolder(), read once a run.
const SheetDatabase& TemplateDatabase();

/// "herma-8803": a maker and a part as a sheet's name, in lower case, with
/// blanks and other marks a shell would need quoted as "-".
std::string SheetName(const std::string& maker, const std::string& part);
/// A name as typed made plain the same way ("Herma 8803": "herma-8803").
std::string PlainName(const std::string& text);

/// A length of the database: a number and its unit (pt, in, mm, cm, pc;
/// none is points), in 1/2160 inch. False for anything else.
bool ParseTemplateLength(const std::string& text, double& length);

}  // namespace zeb::render
