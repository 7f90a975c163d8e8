#pragma once
// A printer's drift made good. A printer that prints a little off its mark,
// or a little larger or smaller than it was told, is sent every page moved
// and scaled the other way: the correction, across and down, applied to
// the whole page after the sheet's geometry has put everything on it.
// zeb calibrate works one out from a calibration page measured with a
// ruler; printers.conf keeps them under the printers' names.

#include <string>

namespace zeb::render {

/// A point (x, y) of a page, from its top left corner, is drawn at
/// (dx + sx x, dy + sy y). Lengths in 1/2160 inch.
struct PrinterCorrection {
  double dx = 0, dy = 0;
  double sx = 1, sy = 1;

  double X(double x) const { return dx + sx * x; }
  double Y(double y) const { return dy + sy * y; }
  bool IsNone() const { return dx == 0 && dy == 0 && sx == 1 && sy == 1; }
};

/// A scale a printer can be off by, or be corrected by: 90-110 %. Beyond
/// that the page was fitted to the paper, or the wrong marks measured.
bool IsPrintersScale(double scale);

/// `first`, and then `then` applied to what it drew.
PrinterCorrection Compose(const PrinterCorrection& first, const PrinterCorrection& then);
/// The correction that undoes this one.
PrinterCorrection Inverse(const PrinterCorrection& correction);

/// "DX,DY,SX,SY": two lengths with their units and two scales, in per cent
/// or as factors ("1mm,-0.5mm,100.4%,99.7%", "0,0.02in,1.002,1"), at most
/// 2 in each way and 90-110 %. False with a message for anything else.
bool ParseCorrection(const std::string& text, PrinterCorrection& correction, std::string& error);

/// The correction as ParseCorrection reads it: "1mm,-0.5mm,100.4%,99.7%",
/// to a hundredth of a millimetre and of a per cent.
std::string CorrectionText(const PrinterCorrection& correction);

/// The value of --correction: empty or "none" (no correction), DX,DY,SX,SY,
/// or the name of a printer whose correction printers.conf keeps. False
/// with a message when it is none of them.
bool ResolveCorrection(const std::string& text, PrinterCorrection& correction, std::string& error);

/// The crosses a ruler measures on the calibration page: A near the top
/// left corner of the paper, B level with it near the right edge, C below
/// it near the bottom edge, all 25 mm (1 in on inch paper) in from the edges,
/// or on a smaller page a quarter of its width or height, and never less
/// than 0.7 in, clear of the page's rulers.
struct CalibrationMarks {
  double ax = 0, ay = 0;  ///< A
  double bx = 0;          ///< B is at (bx, ay)
  double cy = 0;          ///< C is at (ax, cy)
  bool metric = true;     ///< the page's ruler, and the figures asked for, in millimetres (else inches)
  double paper_width = 0, paper_height = 0;  ///< the page's

  /// What a figure without its unit counts in, in 1/2160 inch.
  double Unit() const;
};
CalibrationMarks MarksOf(double paper_width, double paper_height);

/// What a ruler found on the printed page: the centre of A from the paper's
/// left and top edges, and from A to B and from A to C. 1/2160 inch.
struct CalibrationMeasures {
  double a_from_left = 0, a_from_top = 0;
  double a_to_b = 0, a_to_c = 0;
};

/// The correction that makes the printer print where the page means, from
/// a calibration page drawn with the correction `used` and measured on
/// paper. False with a message when the figures cannot be right (a scale
/// beyond 90-110 %, a move of more than 2 in).
bool CorrectionFromMeasures(const CalibrationMarks& marks, const CalibrationMeasures& measured,
                            const PrinterCorrection& used, PrinterCorrection& correction, std::string& error);

}  // namespace zeb::render
