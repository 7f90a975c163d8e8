#pragma once
// Where the labels go on the pages of a drawing: one page a label at its
// true size, or the labels of a sheet in its rows, scaled down where a
// label does not fit, with outlines, cut marks and the calibration sheet.
// Pure geometry: nothing is drawn here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/escp_interpreter.h"
#include "render/label_sheets.h"
#include "render/printer_correction.h"

namespace zeb::render {

/// ZEB's label stocks are 2 3/4 inches wide. The printer's column 0 sits
/// 0.15 inch from the label's left edge, which centres the 42 condensed
/// characters (2.45 inches) of a label line.
inline constexpr int32_t kLabelWidth = 5940;
inline constexpr int32_t kColumnZero = 324;
/// The width a label needs on a sheet: the stock less the 1/16 inch at each
/// side that ZEB never prints on.
inline constexpr int32_t kPrintWidth = kLabelWidth - kUnitsPerInch / 8;

struct SheetOptions {
  std::optional<LabelSheet> sheet;    ///< none: one page a label, of the label's size
  int start_at = 1;                   ///< the first label's place on the first sheet, from 1
  double offset_x = 0, offset_y = 0;  ///< everything moved by this, 1/2160 inch
  bool outline = false;               ///< a thin grey outline round each label
  /// The printer's correction, applied to every page after everything is
  /// placed on it (--offset included).
  PrinterCorrection correction;
};

/// The options as the command lines give them: --sheet=NAME|FILE (empty:
/// none), --start-at=N, --offset=X,Y (lengths with their units), --outline.
/// False with a message for a sheet that cannot be had or a bad value.
bool MakeSheetOptions(const std::string& sheet, int start_at, const std::string& offset, bool outline,
                      SheetOptions& options, std::string& error);

/// A label on a page: the top left corner of the box the printed page (the
/// stock label, 2 3/4 inches wide and its page length tall) takes on the
/// page, its scale, and whether it is turned a quarter turn to the left
/// (its top edge then lies along the box's left edge).
struct LabelPlacement {
  size_t label = 0;  ///< which printed page
  double left = 0, top = 0;
  double scale = 1;
  bool turned = false;

  /// From the printed page's place to the page's: x' = xx x + xy y + x0,
  /// y' = yx x + yy y + y0, given as {xx, yx, xy, yy, x0, y0} (the order of
  /// cairo's matrices and of PDF's "cm").
  std::array<double, 6> Matrix() const;
};

struct Box {
  double left = 0, top = 0, width = 0, height = 0;
  double radius = 0;  ///< of rounded corners
};

struct Line {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// One page of the drawing, in 1/2160 inch from its top left corner.
struct SheetPage {
  double width = 0, height = 0;
  std::vector<LabelPlacement> labels;
  std::vector<Box> outlines;  ///< thin grey
  std::vector<Line> marks;    ///< thin black: cut marks and rulers
  /// Words printed on the page itself (the calibration sheet's), in the
  /// printer's characters; x and y are page positions.
  std::vector<PrintedGlyph> captions;
  /// What the drawing does to the whole page: its printer's correction.
  PrinterCorrection correction;
};

/// Places labels one after another, as a printer target receives them.
class SheetPlacer {
 public:
  explicit SheetPlacer(SheetOptions options);

  /// Places the next label, `length` tall; the page it went on.
  size_t Place(int32_t length);
  const std::vector<SheetPage>& Pages() const { return pages_; }
  /// No place is left on the page: every label of a page of its own, a
  /// sheet once its last place is taken.
  bool Filled(size_t page) const;
  /// What a user should know of the placing so far, one line each, said
  /// once a run (a scale below 100 %); cleared by the call.
  std::vector<std::string> TakeNotes();
  /// The place on its sheet the next label takes, from 1 (1 without a
  /// sheet): where a later run on the same sheet begins (--start-at).
  int NextFree() const;

 private:
  /// The places of one sheet, in the order they are filled, each of the
  /// same size, and the room a label drawn smaller may take.
  struct Places {
    std::vector<Box> cells;
    double room_width = 0, room_height = 0;
  };
  Places PlacesFor(int32_t length) const;
  void SayScale(int32_t length, double scale, bool turned);

  SheetOptions options_;
  std::vector<SheetPage> pages_;
  std::optional<Places> places_;  // of the sheet, settled by the first label on plain paper
  size_t placed_ = 0;
  size_t slot_ = 0;  // the place of the next label, counted over all sheets
  std::vector<double> scales_said_;
  bool turn_said_ = false;
  std::vector<std::string> notes_;
};

/// All labels of a drawing at once.
std::vector<SheetPage> LayOutLabels(const std::vector<PrintedPage>& pages, const SheetOptions& options,
                                    std::vector<std::string>& notes);

/// The calibration sheet: every label's outline with its number, a ruler
/// along each edge of the paper and the sheet's name. Plain paper shows the
/// places of 3-inch labels.
SheetPage CalibrationPage(const SheetOptions& options);

}  // namespace zeb::render
