#pragma once
// zeb calibrate NAME: a calibration page for a printer, the distances a
// ruler finds on it as printed, and the correction they call for, kept
// under the printer's name in printers.conf.

#include <istream>
#include <ostream>
#include <string>

#include "render/printer_correction.h"

namespace zeb {

struct CalibrateOptions {
  std::string printer;     ///< the name the correction is kept under
  std::string sheet;       ///< the page's sheet or paper; empty: the system's paper size
  std::string correction;  ///< what the page is drawn with; empty: the one kept for the printer
  std::string output;      ///< where the page is written (PDF, or PNG by its extension)
  bool force = false;      ///< the page may replace a file that exists
};

/// Parses the arguments after "calibrate". False with a one-line message.
bool ParseCalibrateCommandLine(int argc, const char* const* argv, CalibrateOptions& options, std::string& error);

/// The text of zeb calibrate --help.
std::string CalibrateHelpText();

/// The paper of the system, as libpaper's users take it: $PAPERSIZE, else
/// the first word of /etc/papersize; "letter" or "a4" (a4 for anything else).
std::string SystemPaper();

/// Asks for the figures a ruler finds on the printed page, one question a
/// line on `out`, the answers from `in`: the centre of cross A from the
/// paper's left and top edges, then A to B and A to C. A figure without its
/// unit counts in the page's unit (millimetres, or inches on inch paper);
/// an empty answer keeps what the page means. On a terminal (`again`) a bad
/// answer is asked again; else it ends the questions. False with a message
/// for a bad answer or for answers that end early.
bool AskMeasures(const render::CalibrationMarks& marks, std::istream& in, std::ostream& out, bool again,
                 render::CalibrationMeasures& measures, std::string& error);

/// The whole command: the page written, the questions asked, the
/// correction kept. Returns the exit status: 0 when the correction is kept,
/// 1 when no correction came of the figures, 2 for a usage problem.
int RunCalibrate(const CalibrateOptions& options, std::istream& in, std::ostream& out, std::ostream& err,
                 bool terminal);

}  // namespace zeb
