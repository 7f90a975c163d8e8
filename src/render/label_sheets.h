#pragma once
// Sheets of labels for laser and inkjet printers: the table of known sheets
// (data/label-sheets.txt, built into the program) and sheets of the user's
// own in a file of the same format.

#include <optional>
#include <string>
#include <vector>

#include "render/escp_interpreter.h"
#include "render/lengths.h"

namespace zeb::render {

/// One block of labels of a sheet, in rows: lengths in 1/2160 inch.
struct LabelLayout {
  int across = 0, down = 0;
  double first_left = 0, first_top = 0;  ///< the first label's top left corner
  double pitch_across = 0, pitch_down = 0;
};

/// Lengths are in 1/2160 inch, as everywhere on the printer's side.
struct LabelSheet {
  std::string name;
  std::vector<std::string> also;  ///< other names of the same sheet
  double paper_width = 0, paper_height = 0;
  std::string paper_name;  ///< "letter", "a4" or the size as written
  /// Plain paper: as many labels as fit at their true size, with cut marks.
  bool fit = false;
  /// A roll of a label printer: one label a page, the page the label's size.
  bool roll = false;
  /// The blocks of labels, each label of the same size; the labels of a
  /// sheet are counted block by block, each in its rows.
  std::vector<LabelLayout> layouts;
  double label_width = 0, label_height = 0;
  std::string size_text;  ///< the label's size as the table writes it, for messages
  /// The radius of the labels' rounded corners (0: square corners).
  double corner_radius = 0;
  /// How far past a label's edges printing may go (across, down): room a
  /// label drawn smaller may take.
  double waste_x = 0, waste_y = 0;
  double margin = 0, gap = 0;  ///< plain paper only
  std::string description;     ///< what its maker calls it (the template database's sheets)

  int LabelsPerSheet() const;
};

/// The text in lower case (ASCII letters only).
std::string LowerCase(std::string text);

/// What is wrong with a sheet's facts (no paper, labels that overlap or
/// leave the paper by more than `slack` ...), or nothing.
std::string SheetProblem(const LabelSheet& sheet, double slack = kUnitsPerInch / 100.0);

/// Every sheet of a table in the format of data/label-sheets.txt. False
/// with a message naming the line for a table that is not.
bool ParseSheetTable(const std::string& text, std::vector<LabelSheet>& sheets, std::string& error);

/// The table built into the program.
const std::vector<LabelSheet>& KnownSheets();

/// The names of the built-in sheets, "avery-5196, ..., a4".
std::string KnownSheetNames();

/// A sheet by one of its names (any letter case): the template database's
/// (render/template_database.h), else the built-in table's; else the one
/// sheet of the file of that name. Plain paper (letter, a4) is always the
/// built-in table's. Nullopt with a message when none, naming what is
/// missing when the database is.
std::optional<LabelSheet> FindSheet(const std::string& name_or_file, std::string& error);

}  // namespace zeb::render
