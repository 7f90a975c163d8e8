#pragma once
// Sheets of labels for laser and inkjet printers: the table of known sheets
// (data/label-sheets.txt, built into the program) and sheets of the user's
// own in a file of the same format.

#include <optional>
#include <string>
#include <vector>

#include "render/lengths.h"

namespace zeb::render {

/// Lengths are in 1/2160 inch, as everywhere on the printer's side.
struct LabelSheet {
  std::string name;
  std::vector<std::string> also;  ///< other names of the same sheet
  double paper_width = 0, paper_height = 0;
  std::string paper_name;  ///< "letter", "a4" or the size as written
  /// Plain paper: as many labels as fit at their true size, with cut marks.
  bool fit = false;
  int across = 0, down = 0;
  double label_width = 0, label_height = 0;
  std::string size_text;  ///< the label's size as the table writes it, for messages
  double first_left = 0, first_top = 0;
  double pitch_across = 0, pitch_down = 0;
  /// The radius of the labels' rounded corners (0: square corners).
  double corner_radius = 0;
  double margin = 0, gap = 0;  ///< plain paper only

  int LabelsPerSheet() const { return across * down; }
};

/// Every sheet of a table in the format of data/label-sheets.txt. False
/// with a message naming the line for a table that is not.
bool ParseSheetTable(const std::string& text, std::vector<LabelSheet>& sheets, std::string& error);

/// The table built into the program.
const std::vector<LabelSheet>& KnownSheets();

/// The names of the known sheets, "avery-5196, ..., a4".
std::string KnownSheetNames();

/// A known sheet by one of its names (any letter case), else the one sheet
/// of the file of that name. Nullopt with a message when neither.
std::optional<LabelSheet> FindSheet(const std::string& name_or_file, std::string& error);

}  // namespace zeb::render
