/*
 * Turns a folder of XML files into a SheetDatabase in two stages. First expat's handlers gather
 * paper sizes and the raw attributes of templates, file after file, into containers that
 * ReadTemplateDatabase owns. Then Resolve makes sheets of them, once everything is read, because
 * an equivalent part may come before the template it refers to. A missing folder, paper file or
 * set of template files ends the reading with `missing` set, while a fault in one template or
 * template file is noted and the rest goes on.
 */
#include "render/template_database.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "render/escp_interpreter.h"
#include "render/lengths.h"

namespace zeb::render {

namespace {

using Attributes = std::map<std::string, std::string>;

// A template as the file writes it, before its lengths are read.
struct RawTemplate {
  Attributes sheet;  // of <Template>
  std::string shape;  // "rectangle", "round", "ellipse", "cd": the first <Label-...>
  Attributes label;
  std::vector<Attributes> layouts;
  // Counts the labels after the first as well, though only the first is kept, so that MakeSheet
  // can refuse a template with several.
  int label_elements = 0;
  std::string file;
};

struct PaperSize {
  double width = 0, height = 0;
  std::string name;
};

// What expat's handlers fill while one file is read.
struct Reading {
  // Borrowed: both containers belong to the caller and must outlive the parsing.
  std::vector<RawTemplate>* templates = nullptr;
  std::map<std::string, PaperSize>* papers = nullptr;
  std::string file;
  // Labels and layouts are taken only while this is set, so templates->back() is then the template
  // being read.
  bool in_template = false;
};

Attributes ToMap(const XML_Char** attributes) {
  Attributes map;
  // Expat passes names and values by turns, with a null pointer after the last.
  for (size_t i = 0; attributes[i] && attributes[i + 1]; i += 2) map[attributes[i]] = attributes[i + 1];
  return map;
}

// The fallback stands in only for an attribute that is absent; one that is present but empty gives
// the empty string.
std::string Get(const Attributes& attributes, const char* key, const char* otherwise = "") {
  const auto found = attributes.find(key);
  return found == attributes.end() ? otherwise : found->second;
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& reading = *static_cast<Reading*>(data);
  const std::string element = name;
  if (element == "Paper-size") {
    const Attributes a = ToMap(attributes);
    PaperSize paper;
    // The nested fallbacks are temporaries whose c_str() stays valid to the end of this statement,
    // and Get returns a copy.
    paper.name = Get(a, "_name", Get(a, "name", Get(a, "id").c_str()).c_str());
    // A paper with an unreadable length is not stored, so a template that names it fails later in
    // MakeSheet.
    if (ParseTemplateLength(Get(a, "width"), paper.width) && ParseTemplateLength(Get(a, "height"), paper.height))
      (*reading.papers)[Get(a, "id")] = paper;
    return;
  }
  if (element == "Template") {
    reading.templates->push_back({});
    reading.templates->back().sheet = ToMap(attributes);
    reading.templates->back().file = reading.file;
    reading.in_template = true;
    return;
  }
  if (!reading.in_template) return;
  RawTemplate& t = reading.templates->back();
  if (element.rfind("Label-", 0) == 0) {
    // Later labels only raise the count; the shape and attributes stay those of the first.
    if (t.label_elements++ == 0) {
      t.shape = element.substr(6);
      t.label = ToMap(attributes);
    }
  } else if (element == "Layout" && t.label_elements == 1) {
    t.layouts.push_back(ToMap(attributes));
  }
}

void XMLCALL EndElement(void* data, const XML_Char* name) {
  if (std::strcmp(name, "Template") == 0) static_cast<Reading*>(data)->in_template = false;
}

bool ReadFile(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return error = path + ": " + std::strerror(errno), false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return true;
}

// One XML file through expat: false with the parser's words and line.
bool ParseXmlBytes(const std::string& path, const std::string& bytes, Reading& reading, std::string& error) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) return error = path + ": out of memory", false;
  // One Reading serves all files. A file that broke off inside a template leaves in_template set,
  // so it is cleared before the next.
  reading.file = path;
  reading.in_template = false;
  XML_SetUserData(parser, &reading);
  XML_SetElementHandler(parser, StartElement, EndElement);
  // The last argument tells expat that this is the whole document, so an element still open at the
  // end is an error.
  const bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
  if (!ok)
    error = path + ", line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
            XML_ErrorString(XML_GetErrorCode(parser));
  // Freed only now, since the line number and error code above are read from the parser.
  XML_ParserFree(parser);
  return ok;
}

bool ParseXml(const std::string& path, Reading& reading, std::string& error) {
  std::string bytes;
  return ReadFile(path, bytes, error) && ParseXmlBytes(path, bytes, reading, error);
}

// Whether the bytes hold the word in any case.
bool Mentions(const std::string& bytes, const std::string& word) {
  const auto same = [](char a, char b) {
    // std::tolower is undefined for negative values, which a plain char can have for bytes outside
    // ASCII.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  // An empty word is found at the start of any bytes there are, so the default of `mentioning`
  // lets every file through that is not empty.
  return std::search(bytes.begin(), bytes.end(), word.begin(), word.end(), same) != bytes.end();
}

// "2.75in", "70mm", "71.9mm": a length in the unit its template used,
// points shown as millimetres.
std::string LengthText(double length, const std::string& written) {
  // With "70mm" the text goes from "70.00" to "70." to "70mm": the point stops the stripping
  // before the zero of 70. In inches 5940 gives "2.7500", then "2.75in".
  const bool inches = written.find("in") != std::string::npos;
  char text[32];
  std::snprintf(text, sizeof text, inches ? "%.4f" : "%.2f",
                inches ? length / kUnitsPerInch : length * 25.4 / kUnitsPerInch);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s + (inches ? "in" : "mm");
}

// Null stands for every other shape, "rectangle" and the empty one included; Resolve tells those
// apart.
const char* ShapeWord(const std::string& shape) {
  if (shape == "round") return "round";
  if (shape == "ellipse") return "elliptical";
  if (shape == "cd") return "CD";
  return nullptr;
}

// The labels across or down a block: the database's most is 40.
bool Count(const std::string& text, int& count) {
  char* end = nullptr;
  // Base 0 also takes hexadecimal and octal: "0x10" is 16 and "010" is 8. A number too large for
  // long comes back as the largest long and fails the range check.
  const long value = std::strtol(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || value < 1 || value > 200) return false;
  count = static_cast<int>(value);
  return true;
}

// An attribute left out, or left empty, has its default.
bool LengthOr(const Attributes& a, const char* key, double otherwise, double& length) {
  const auto found = a.find(key);
  if (found == a.end() || found->second.empty()) return length = otherwise, true;
  return ParseTemplateLength(found->second, length);
}

// The sheet of a full template, or a message saying what stops it.
bool MakeSheet(const RawTemplate& t, const std::map<std::string, PaperSize>& papers, LabelSheet& sheet,
               std::string& error) {
  sheet = {};
  sheet.name = SheetName(Get(t.sheet, "brand"), Get(t.sheet, "part"));
  sheet.description = Get(t.sheet, "_description", Get(t.sheet, "description").c_str());
  // "Other", or no size at all, means that the template gives its own width and height; any other
  // size is looked up by its id among the papers.
  const std::string size = Get(t.sheet, "size", "Other");
  if (size == "Other") {
    if (!ParseTemplateLength(Get(t.sheet, "width"), sheet.paper_width) ||
        !ParseTemplateLength(Get(t.sheet, "height"), sheet.paper_height))
      return error = "no paper size", false;
  } else {
    const auto paper = papers.find(size);
    if (paper == papers.end()) return error = "the paper size " + size + " is not in paper-sizes.xml", false;
    sheet.paper_width = paper->second.width;
    sheet.paper_height = paper->second.height;
    sheet.paper_name = paper->second.name;
  }
  if (t.label_elements > 1) return error = "labels of more than one kind", false;
  const Attributes& l = t.label;
  const std::string width = Get(l, "width");
  // The order matters: `waste` sets a direction first, and x_waste or y_waste then replaces it if
  // given. With waste="5pt" and y_waste="0pt", waste_x is 150 and waste_y is 0.
  if (!ParseTemplateLength(width, sheet.label_width) ||
      !ParseTemplateLength(Get(l, "height"), sheet.label_height) ||
      !LengthOr(l, "waste", 0, sheet.waste_x) ||
      !LengthOr(l, "x_waste", sheet.waste_x, sheet.waste_x) ||
      !LengthOr(l, "waste", 0, sheet.waste_y) || !LengthOr(l, "y_waste", sheet.waste_y, sheet.waste_y))
    return error = "a label length that cannot be read", false;
  // The corners are only drawn: a radius that cannot be read is none.
  if (!LengthOr(l, "round", 0, sheet.corner_radius)) sheet.corner_radius = 0;
  // Both sizes are shown in the unit of the width, so that the two can be compared.
  sheet.size_text = LengthText(sheet.label_width, width) + " x " + LengthText(sheet.label_height, width);
  for (const Attributes& a : t.layouts) {
    LabelLayout layout;
    // The counts nx and ny are required, since Count refuses an empty text; positions and pitches
    // left out are 0.
    if (!Count(Get(a, "nx"), layout.across) || !Count(Get(a, "ny"), layout.down) ||
        !LengthOr(a, "x0", 0, layout.first_left) || !LengthOr(a, "y0", 0, layout.first_top) ||
        !LengthOr(a, "dx", 0, layout.pitch_across) || !LengthOr(a, "dy", 0, layout.pitch_down))
      return error = "a Layout that cannot be read", false;
    sheet.layouts.push_back(layout);
  }
  // Follows the loop because the number of labels depends on the layouts. A single label on a
  // named paper size is not a roll.
  sheet.roll = size == "Other" && sheet.LabelsPerSheet() == 1;
  if (size == "Other")
    sheet.paper_name = (sheet.roll ? "roll " : "") + LengthText(sheet.paper_width, width) + " x " +
                       LengthText(sheet.paper_height, width);
  // The templates' own figures are often a little off (labels that pass
  // the paper's edge by a millimetre): what is off the paper is not drawn.
  constexpr double kTwoMillimetres = 2 * kUnitsPerInch / 25.4;
  // SheetProblem gives an empty text when nothing is wrong. The tolerance comes to about 170
  // units.
  error = SheetProblem(sheet, kTwoMillimetres);
  return error.empty();
}

// The templates of the files made into sheets; an equivalent part joins
// its sheet's names.
void Resolve(const std::vector<RawTemplate>& templates, const std::map<std::string, PaperSize>& papers,
             SheetDatabase& database) {
  // Holds places rather than pointers, because the vector of sheets moves its elements as it
  // grows.
  std::map<std::string, size_t> sheet_of;        // a name: its place among the sheets
  std::map<std::string, std::string> refused_as;  // a name: its shape
  const auto fault = [&](const RawTemplate& t, const std::string& why) {
    database.faults.push_back({SheetName(Get(t.sheet, "brand"), Get(t.sheet, "part")), t.file + ": " + why});
  };
  const auto taken = [&](const std::string& name) { return sheet_of.count(name) || refused_as.count(name); };
  for (const RawTemplate& t : templates) {
    if (t.sheet.count("equiv")) continue;
    const std::string name = SheetName(Get(t.sheet, "brand"), Get(t.sheet, "part"));
    // Only sheets and refused shapes take a name. A template with a fault leaves its name free for
    // a later one.
    if (taken(name)) continue;  // the first of a name holds
    if (const char* shape = ShapeWord(t.shape)) {
      refused_as[name] = shape;
      database.refused.push_back({name, shape});
      continue;
    }
    LabelSheet sheet;
    std::string why;
    // Round, elliptical and CD labels are gone by now, so this is a template without a label or
    // with one of an unknown shape.
    if (t.shape != "rectangle") {
      fault(t, "no label in it");
    } else if (!MakeSheet(t, papers, sheet, why)) {
      fault(t, why);
    } else {
      sheet_of[name] = database.sheets.size();
      database.sheets.push_back(std::move(sheet));
    }
  }
  // Equivalents join the same maps, so one may refer to another that comes earlier in this pass.
  for (const RawTemplate& t : templates) {
    if (!t.sheet.count("equiv")) continue;
    const std::string brand = Get(t.sheet, "brand");
    const std::string name = SheetName(brand, Get(t.sheet, "part"));
    // The equivalent part is looked up under the same brand, as `equiv` holds only the part.
    const std::string of = SheetName(brand, Get(t.sheet, "equiv"));
    if (taken(name)) continue;
    if (const auto sheet = sheet_of.find(of); sheet != sheet_of.end()) {
      database.sheets[sheet->second].also.push_back(name);
      sheet_of[name] = sheet->second;
    } else if (const auto shape = refused_as.find(of); shape != refused_as.end()) {
      refused_as[name] = shape->second;
      database.refused.push_back({name, shape->second});
    } else {
      // Also reached when the other template exists but was itself noted as a fault.
      fault(t, "equivalent to " + of + ", which is not there");
    }
  }
}

}  // namespace

std::string SheetName(const std::string& maker, const std::string& part) {
  return PlainName(maker + "-" + part);
}

// Each run of other characters becomes a single "-", with none at either end: "Herma / No. 8803 "
// gives "herma-no.-8803". Text without a plain character gives an empty name.
std::string PlainName(const std::string& text) {
  std::string name;
  for (const char c : LowerCase(text)) {
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
    if (plain) {
      name += c;
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name;
}

bool ParseTemplateLength(const std::string& text, double& length) {
  // Picas, which the database allows beside the units of the sheet files.
  const size_t pica = text.size() >= 2 ? text.size() - 2 : 0;
  // Picas are read as points and multiplied by 12: "2pc" is 2 points, 60 units, and so 720. The
  // bare unit without a number is left to ParseLengthIn.
  if (text.size() > 2 && text.compare(pica, 2, "pc") == 0) {
    if (!ParseLength(text.substr(0, pica) + "pt", length)) return false;
    length *= 12;
    return true;
  }
  return ParseLengthIn(text, kUnitsPerInch / 72.0, length);
}

std::string TemplateFolder() {
  const char* chosen = std::getenv("ZEB_TEMPLATES");
  // A variable that is set but empty counts as not set.
  return chosen && *chosen ? chosen : ZEB_TEMPLATE_DIR;
}

SheetDatabase ReadTemplateDatabase(const std::string& folder, const std::string& mentioning) {
  namespace fs = std::filesystem;
  SheetDatabase database;
  database.folder = folder;
  std::error_code failed;
  if (!fs::is_directory(folder, failed)) {
    // `failed` holds no error when the path exists but is not a folder, hence the words of its
    // own.
    database.missing = folder + ": " + (failed ? failed.message() : std::string("no such folder"));
    return database;
  }
  std::map<std::string, PaperSize> papers;
  std::vector<RawTemplate> templates;
  Reading reading{&templates, &papers, {}, false};
  std::string error;
  if (!ParseXml(folder + "/paper-sizes.xml", reading, error)) {
    database.missing = error;
    return database;
  }
  std::vector<std::string> files;
  // If the folder cannot be opened the iterator starts at its end, and the empty list is reported
  // below.
  for (const auto& entry : fs::directory_iterator(folder, failed)) {
    const std::string name = entry.path().filename().string();
    const std::string tail = "-templates.xml";
    if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
      files.push_back(entry.path().string());
  }
  // A folder is listed in no fixed order; sorting makes it the same template on each run that wins
  // a name given twice.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    database.missing = folder + ": no *-templates.xml in it";
    return database;
  }
  for (const std::string& file : files) {
    // A file that is not well-formed XML is left out whole.
    const size_t before = templates.size();
    std::string bytes;
    if (ReadFile(file, bytes, error)) {
      // Tested before parsing, so a file that does not hold the word costs only its reading, and a
      // mistake in its XML is not reported.
      if (!Mentions(bytes, mentioning)) continue;
      if (ParseXmlBytes(file, bytes, reading, error)) continue;
    }
    database.faults.push_back({"", error});
    // Expat calls the handlers as it goes, so templates ahead of the mistake are already in the
    // vector and have to be taken out again.
    templates.resize(before);
  }
  Resolve(templates, papers, database);
  return database;
}

const SheetDatabase& TemplateDatabase() {
  // Read on the first call and kept: a later change of ZEB_TEMPLATES or of the files is not seen
  // by this process.
  static const SheetDatabase database = ReadTemplateDatabase(TemplateFolder());
  return database;
}

}  // namespace zeb::render
