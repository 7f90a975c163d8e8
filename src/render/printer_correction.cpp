/*
 * Works out, reads and writes the map, a move and a scale each way, that makes up for a printer's
 * drift. ResolveCorrection turns a setting into such a map, from typed figures or from the one
 * stored under a printer's name. For calibration, MarksOf places the crosses, and
 * CorrectionFromMeasures compares them with where the ruler found them, then uses Inverse and
 * Compose to get the new map. ParseCorrection and CorrectionFromMeasures hold their results to the
 * same limits and set their output only on success.
 */
#include "render/printer_correction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "render/escp_interpreter.h"
#include "render/lengths.h"
#include "render/printers_conf.h"

namespace zeb::render {

namespace {

constexpr double kMostMove = 2.0 * kUnitsPerInch;
constexpr double kLeastScale = 0.9, kMostScale = 1.1;
constexpr double kMillimetre = kUnitsPerInch / 25.4;

// "1.004", "100.4%": a scale as a factor.
bool ParseScale(const std::string& text, double& scale) {
  std::string number = Trimmed(text);
  const bool percent = !number.empty() && number.back() == '%';
  if (percent) number = Trimmed(number.substr(0, number.size() - 1));
  if (!ParseNumber(number, scale)) return false;
  if (percent) scale /= 100;
  return true;
}

bool InRange(const PrinterCorrection& c) {
  return std::fabs(c.dx) <= kMostMove && std::fabs(c.dy) <= kMostMove && IsPrintersScale(c.sx) &&
         IsPrintersScale(c.sy);
}

// A number to two decimals, without the zeros that say nothing: "1", "-0.5", "100.4".
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  // The point stops the erasing: "100.00" becomes "100." and then "100", while -0.001, printed as
  // "-0.00", ends as "0".
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string Percent(double scale) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", scale * 100);
  return text;
}

}  // namespace

bool IsPrintersScale(double scale) { return scale >= kLeastScale && scale <= kMostScale; }

PrinterCorrection Compose(const PrinterCorrection& first, const PrinterCorrection& then) {
  // This is then.dx + then.sx * (first.dx + first.sx * x), multiplied out. A first move of 10
  // under a later scale of 1.1 becomes 11, so the order of the two counts.
  return {then.dx + then.sx * first.dx, then.dy + then.sy * first.dy, then.sx * first.sx, then.sy * first.sy};
}

// Solves y = dx + sx * x for x, so neither scale may be zero; CorrectionFromMeasures checks them
// before it calls this.
PrinterCorrection Inverse(const PrinterCorrection& c) { return {-c.dx / c.sx, -c.dy / c.sy, 1 / c.sx, 1 / c.sy}; }

bool ParseCorrection(const std::string& text, PrinterCorrection& correction, std::string& error) {
  std::vector<std::string> parts;
  std::stringstream fields(text);
  for (std::string part; std::getline(fields, part, ',');) parts.push_back(part);
  PrinterCorrection c;
  // getline gives no empty field after a last comma, so without the test of text.back() "0,0,1,1,"
  // would count as four parts. On empty text the count fails first, and back() is not reached.
  if (parts.size() != 4 || text.back() == ',' || !ParseLength(parts[0], c.dx) || !ParseLength(parts[1], c.dy) ||
      !ParseScale(parts[2], c.sx) || !ParseScale(parts[3], c.sy) || !InRange(c)) {
    error =
        "a correction is DX,DY,SX,SY: two moves with their units, at most 2 in, and two scales of 90-110 % "
        "(1mm,-0.5mm,100.4%,99.7%)";
    return false;
  }
  correction = c;
  return true;
}

std::string CorrectionText(const PrinterCorrection& c) {
  return Figure(c.dx / kMillimetre) + "mm," + Figure(c.dy / kMillimetre) + "mm," + Figure(c.sx * 100) + "%," +
         Figure(c.sy * 100) + "%";
}

bool ResolveCorrection(const std::string& text, PrinterCorrection& correction, std::string& error) {
  correction = {};
  if (text.empty() || text == "none") return true;
  if (text.find(',') != std::string::npos || !IsPrinterName(text)) return ParseCorrection(text, correction, error);
  const std::optional<PrinterCorrection> stored = StoredCorrection(text, error);
  if (!stored) {
    // An empty `error` means only that nothing is kept for this name; a message about the file
    // itself is passed on as it is.
    if (error.empty())
      error = "no correction is kept for the printer " + text + " in " + PrintersConfPath() +
              " (zeb calibrate " + text + " makes one)";
    return false;
  }
  correction = *stored;
  return true;
}

double CalibrationMarks::Unit() const { return metric ? kMillimetre : kUnitsPerInch; }

CalibrationMarks MarksOf(double paper_width, double paper_height) {
  CalibrationMarks marks;
  marks.paper_width = paper_width;
  marks.paper_height = paper_height;
  // The rule of the page's ruler: paper narrower than Letter is metric.
  marks.metric = paper_width < 8.4 * kUnitsPerInch;
  // A quarter of a small page (a label printer's) in, but clear of the
  // rulers along the edges.
  const double in = std::max(0.7 * kUnitsPerInch, std::min(marks.metric ? 25 * kMillimetre : kUnitsPerInch,
                                                            std::min(paper_width, paper_height) / 4));
  // Paper 3 in wide and 5 in high has its marks 0.75 in from the edges; at 2 in wide a quarter
  // would be 0.5 in, which is raised to 0.7.
  marks.ax = marks.ay = in;
  marks.bx = paper_width - in;
  marks.cy = paper_height - in;
  return marks;
}

bool CorrectionFromMeasures(const CalibrationMarks& marks, const CalibrationMeasures& measured,
                            const PrinterCorrection& used, PrinterCorrection& correction, std::string& error) {
  // What the printer made of the page: the drawing's A, B and C carried to
  // where the ruler found them.
  PrinterCorrection printed;
  // The distance between two marks gives the scale free of any move; the move is then what is left
  // over at A. With A meant at 25 mm and B at 185 mm, 160.8 mm between them is a scale of 1.005,
  // and A found at 26 mm leaves 26 - 25.125 = 0.875 mm.
  printed.sx = measured.a_to_b / (marks.bx - marks.ax);
  printed.sy = measured.a_to_c / (marks.cy - marks.ay);
  printed.dx = measured.a_from_left - printed.sx * marks.ax;
  printed.dy = measured.a_from_top - printed.sy * marks.ay;
  if (!IsPrintersScale(printed.sx) || !IsPrintersScale(printed.sy)) {
    error = "those figures say the page came out at " + Percent(printed.sx) + " across and " +
            Percent(printed.sy) + " down (was it printed at actual size, and were A, B and C measured?)";
    return false;
  }
  // The printer did `printed` to a page drawn with `used`: drawn with this,
  // the page comes out as it was meant.
  const PrinterCorrection result = Compose(Inverse(printed), used);
  if (!InRange(result)) {
    error = "those figures need a correction of " + CorrectionText(result) +
            ", more than 2 in or beyond 90-110 % (were A, B and C measured from the paper's edges?)";
    return false;
  }
  correction = result;
  return true;
}

}  // namespace zeb::render
