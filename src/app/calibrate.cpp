/*
 * Runs the calibration of a printer from its arguments to the stored correction. RunCalibrate
 * settles which correction the page is drawn with, has the page printed or written to a file, asks
 * for the distances measured on it, and works out and keeps the new correction. Drawing the page
 * fills the CalibrationMarks, which give the later steps the crosses' places and the unit, so the
 * page has to come before the questions. Messages travel back through an error string, and
 * RunCalibrate turns them into an exit status.
 */
#include "app/calibrate.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "app/command_line.h"
#include "platform/printer/printer_targets.h"
#include "render/lengths.h"
#include "render/printers_conf.h"
#include "render/rendered_files.h"

namespace zeb {

namespace {

// A figure in the page's unit, as the questions offer it: "25", "6.5".
std::string Figure(double length, const render::CalibrationMarks& marks) {
  // Rounds to hundredths of the page's unit, and %g then drops the trailing zeros: 6.504 units
  // become 650.4, 650 and at last "6.5".
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::round(length / marks.Unit() * 100) / 100);
  return text;
}

// Splits at white space, so a blank line gives no words; ReadFigures and SystemPaper both rely on
// that to tell an empty line.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// An answer of `count` figures, or none (what the page means); a decimal
// comma is taken, and two figures may be written "25.5,24.8".
bool ReadFigures(const std::string& line, size_t count, const render::CalibrationMarks& marks,
                 std::vector<double>& figures) {
  std::vector<std::string> words = Words(line);
  // An empty answer succeeds without touching figures, so the caller must have put the meant
  // distances there beforehand, as AskMeasures does.
  if (words.empty()) return true;
  // Just a single word is split at its comma when two figures are wanted. In "25,5 24,8" there are
  // two words already, so those commas stay decimal ones, as does the comma of "25,5" when one
  // figure is wanted.
  if (count == 2 && words.size() == 1 && words[0].find(',') != std::string::npos) {
    const size_t comma = words[0].find(',');
    words = {words[0].substr(0, comma), words[0].substr(comma + 1)};
  } else if (count == 2 && words.size() == 3 && words[1] == ",") {
    // The form "25.5 , 24.8", where the comma stands as a word of its own.
    words = {words[0], words[2]};
  }
  if (words.size() != count) return false;
  std::vector<double> read;
  for (std::string word : words) {
    if (word.back() == ',') word.pop_back();
    for (char& c : word)
      if (c == ',') c = '.';
    double length = 0;
    // marks.Unit() is the unit of a figure that names none. Zero is accepted, a negative distance
    // is not.
    if (!render::ParseLengthIn(word, marks.Unit(), length) || length < 0) return false;
    read.push_back(length);
  }
  // Reached once each word has been read, so a bad second figure leaves the caller's figures
  // unchanged.
  figures = read;
  return true;
}

// What is wrong with an answer, or nothing (and its figures): figures that
// do not read, or, on a terminal, a distance no printer makes of the one
// the page means, asked again at once rather than found out after the last
// question (from a file, the figures are judged as a whole).
std::string AnswerFault(const std::string& line, const std::vector<double>& meant,
                        const render::CalibrationMarks& marks, bool terminal, std::vector<double>& figures) {
  const std::string unit = marks.metric ? "mm" : "inches";
  // The example in the message is in the other unit, inches for a metric page, to show that a
  // figure may carry its own.
  if (!ReadFigures(line, meant.size(), marks, figures))
    return "'" + line + "': " + (meant.size() == 2 ? "two figures" : "a figure") + " wanted, in " + unit +
           " or with the unit (" + (marks.metric ? "0.98in" : "25.4mm") + ")";
  // The distance read over the one meant is the print's scale: 99 for 100 gives 0.99. The pair for
  // cross A is left out, since those are offsets from the paper's edges and say nothing reliable
  // about scale.
  if (!terminal || meant.size() != 1 || render::IsPrintersScale(figures[0] / meant[0])) return "";
  char share[32];
  std::snprintf(share, sizeof share, "%.1f %%", figures[0] / meant[0] * 100);
  return "'" + line + "' is " + share + " of the " + Figure(meant[0], marks) + " " + unit +
         " the page means: was it printed at actual size, and measured in " + unit + "?";
}

// The page drawn into a file of its own for a moment, and printed on the
// print service's destination of the printer's name.
bool PrintCalibrationPage(const std::string& printer, const std::string& sheet, const render::PrinterCorrection& used,
                          render::CalibrationMarks& marks, std::string& said, std::string& error) {
  // An empty TMPDIR counts as unset. mkstemps replaces the X's inside path itself, and its 4 is
  // the length of ".pdf", which has to stay at the end because the page's format goes by the
  // extension.
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zeb-calibration-XXXXXX.pdf";
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return error = "cannot make a file for the calibration page in " + path, false;
  // Only the name is needed from here on; the page is written through the path, not through this
  // descriptor.
  close(fd);
  std::string pdf;
  // mkstemps has already created the file, so the page must be allowed to replace it, hence the
  // true.
  const bool drawn = WriteCalibrationPage(sheet, used, path, true, marks, error);
  if (drawn) {
    // The whole page is read into memory, so the file can go before the printing starts and no
    // later return has to remove it.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pdf = bytes.str();
  }
  // Comes before the test of drawn, so that a failed drawing leaves no file behind either.
  unlink(path.c_str());
  if (!drawn) return false;
  // The paper's width and height are those WriteCalibrationPage has just put into marks.
  if (!PrintPage(printer, marks.paper_width, marks.paper_height, pdf, said, error))
    return error += " (-o FILE writes the page into a file instead)", false;
  // RunCalibrate sets this after "The calibration page of a4 ", where its other branch says "is in
  // FILE".
  said = "was " + said;
  return true;
}

}  // namespace

bool ParseCalibrateCommandLine(int argc, const char* const* argv, CalibrateOptions& options, std::string& error) {
  // -o FILE is --output=FILE.
  std::vector<std::string> args;
  // "-o page.pdf" becomes the one argument "--output=page.pdf"; the ++i below steps over the file
  // name so that it is not taken for the printer.
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o") {
      if (i + 1 == argc) return error = "-o wants a file (see zeb calibrate --help)", false;
      args.push_back("--output=" + std::string(argv[++i]));
    } else {
      args.push_back(arg);
    }
  }
  // The pointers are taken after args is complete, because a growing vector may move its strings
  // and leave earlier pointers dangling. args must also live until ParseOptions returns.
  std::vector<const char*> pointers;
  for (const std::string& arg : args) pointers.push_back(arg.c_str());
  const auto text = [](std::string& into) {
    return [&into](const std::string& value) { return !(into = value).empty(); };
  };
  const std::map<std::string, OptionSetter> with_value = {
      {"sheet", text(options.sheet)},
      {"correction", text(options.correction)},
      {"output", text(options.output)},
  };
  const std::map<std::string, bool*> flags = {{"force", &options.force}};
  std::vector<std::string> operands;
  if (!ParseOptions(static_cast<int>(pointers.size()), pointers.data(), with_value, flags, "zeb calibrate --help",
                    operands, error))
    return false;
  if (operands.size() != 1) return error = "one printer's name expected (see zeb calibrate --help)", false;
  options.printer = operands[0];
  // The name serves both as the key the correction is stored under and, without -o, as the print
  // destination, so it is checked before anything is drawn.
  if (!render::IsPrinterName(options.printer))
    return error = "'" + options.printer + "' is not a printer's name: letters, digits and -_.@+:/", false;
  return true;
}

std::string CalibrateHelpText() {
  return R"(Usage: zeb calibrate [OPTION...] [-o FILE] NAME
Works out the correction of a printer that prints off its mark, or a little
larger or smaller than it should, and keeps it under NAME in
$XDG_CONFIG_HOME/zeb/printers.conf (~/.config/zeb/printers.conf).

It prints a calibration page on the CUPS destination NAME at its true size,
or writes it into FILE (print that at actual size, no fitting to the page);
measure the printed page with a ruler and type what you find: the centre of
cross A from the paper's left and top edges, then from cross A to cross B
and from A to C. A figure without its unit is in mm (in inches on Letter
paper); Enter keeps what the page means. Then --correction=NAME (zeb,
zeb batch, zeb-render) draws for that printer.

  -o FILE, --output=FILE  the page into FILE.pdf, or FILE.png (300 dpi),
                          instead of printing it
  --sheet=NAME|FILE       the page's sheet of labels or paper, its labels
                          outlined (default: the system's paper, a4 or
                          letter, from $PAPERSIZE or /etc/papersize)
  --correction=DX,DY,SX,SY|NAME|none
                          the correction the page is drawn with (default:
                          the one kept for the printer, to check or refine
                          it); the figures are taken with it
  --force                 let the page replace a file that exists
  --help                  print this and exit

Exit status: 0 the correction kept, 1 no correction came of the figures or
it could not be kept, 2 usage error or no page made or printed.
)";
}

std::string SystemPaper() {
  std::string paper;
  // A PAPERSIZE that is not empty settles the matter: with "a5" the file is not read and the
  // result is "a4".
  if (const char* size = std::getenv("PAPERSIZE")) paper = size;
  if (paper.empty()) {
    std::ifstream file("/etc/papersize");
    // Stops at the first line with a word before any '#'. The lines "# paper" and "Letter #
    // office" give "Letter", which is lowered below and returned as "letter".
    for (std::string line; paper.empty() && std::getline(file, line);) {
      const std::vector<std::string> words = Words(line.substr(0, line.find('#')));
      if (!words.empty()) paper = words[0];
    }
  }
  // tolower is undefined for negative values other than EOF, which a plain char above 127 may be,
  // hence the cast to unsigned char.
  for (char& c : paper) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return paper == "letter" ? "letter" : "a4";
}

bool AskMeasures(const render::CalibrationMarks& marks, std::istream& in, std::ostream& out, bool again,
                 render::CalibrationMeasures& measures, std::string& error) {
  // In each row, into and meant must have the same length and order: the size of meant sets how
  // many figures are asked for, and figure i goes to into[i]. The rows for B and C ask for
  // distances from cross A, so they are differences of positions.
  const struct {
    std::string question;
    std::vector<double*> into;
    std::vector<double> meant;
  } questions[] = {
      {"Cross A, from the paper's left edge and from its top edge",
       {&measures.a_from_left, &measures.a_from_top},
       {marks.ax, marks.ay}},
      {"From cross A to cross B, across", {&measures.a_to_b}, {marks.bx - marks.ax}},
      {"From cross A to cross C, down", {&measures.a_to_c}, {marks.cy - marks.ay}},
  };
  for (const auto& q : questions) {
    std::string offered;
    for (const double meant : q.meant) offered += (offered.empty() ? "" : " ") + Figure(meant, marks);
    for (;;) {
      out << q.question << " [" << offered << "]: " << std::flush;
      std::string line;
      if (!std::getline(in, line)) {
        out << std::endl;  // the end of the answers (Ctrl-D) leaves the cursor after the question
        return error = "the figures ended before the last question", false;
      }
      if (!again) out << line << "\n";  // what a terminal would have shown
      // Filled anew for each attempt, so an empty answer after a refused one still yields the
      // meant distances.
      std::vector<double> figures = q.meant;
      // Replaces whatever error held, so a message from an earlier attempt is gone once an answer
      // is accepted.
      error = AnswerFault(line, q.meant, marks, again, figures);
      if (error.empty()) {
        // The measures are written only here, after the answer has passed.
        for (size_t i = 0; i < figures.size(); ++i) *q.into[i] = figures[i];
        break;
      }
      if (!again) return false;
      out << error << "\n";
    }
  }
  return true;
}

int RunCalibrate(const CalibrateOptions& options, std::istream& in, std::ostream& out, std::ostream& err,
                 bool terminal) {
  // Hands the status back, so that a failing step can report and leave in one return statement.
  const auto fail = [&](const std::string& message, int status) {
    err << "zeb calibrate: " << message << "\n";
    return status;
  };
  // The page is drawn with the printer's correction so far, so that a
  // correction can be checked and refined; the figures account for it.
  render::PrinterCorrection used;
  std::string error;
  // Known before the page is printed and measured: where the correction goes.
  if (render::PrintersConfPath().empty())
    return fail("neither XDG_CONFIG_HOME nor HOME is set: no place for printers.conf", 1);
  // A correction given on the command line goes before the stored one, which is then not looked
  // up. With neither, used keeps its default.
  if (!options.correction.empty()) {
    if (!render::ResolveCorrection(options.correction, used, error)) return fail(error, 2);
  } else if (const auto stored = render::StoredCorrection(options.printer, error)) {
    used = *stored;
  } else if (!error.empty()) {
    // No stored correction has two meanings, told apart by error: with a message the lookup failed
    // and the command ends; without one nothing is kept yet for this printer, and the page is
    // drawn uncorrected.
    return fail(error, 1);
  }
  const std::string sheet = options.sheet.empty() ? SystemPaper() : options.sheet;
  render::CalibrationMarks marks;
  std::string where;
  if (options.output.empty()) {
    if (!PrintCalibrationPage(options.printer, sheet, used, marks, where, error)) return fail(error, 2);
  } else {
    // Refused before the page is drawn and before any question is asked, with the usage status 2.
    if (!options.force && PathExists(options.output)) return fail(ExistsAlreadyMessage(options.output), 2);
    if (!WriteCalibrationPage(sheet, used, options.output, options.force, marks, error)) return fail(error, 2);
    where = "is in " + options.output;
  }

  out << "The calibration page of " << sheet << " " << where;
  if (!used.IsNone())
    out << ", drawn with the correction " << (options.correction.empty() ? "kept so far " : "")
        << render::CorrectionText(used);
  if (options.output.empty()) {
    out << ".\nWhen it is printed, measure it with a ruler, in ";
  } else {
    out << ".\nPrint it on " << options.printer << " at actual size (no fitting to the page), then measure it "
        << "with a ruler, in ";
  }
  out << (marks.metric ? "mm" : "inches") << " (or give the unit). Enter keeps what the page means.\n";
  render::CalibrationMeasures measures;
  // terminal is passed as again: at a keyboard a bad answer is asked again, while from a file or
  // pipe it ends the command. Nothing has been stored by then, as the message says.
  if (!AskMeasures(marks, in, out, terminal, measures, error)) return fail(error + ": nothing kept", 1);
  render::PrinterCorrection correction;
  // used goes in because the print already includes it. Without it, a page drawn with a good
  // correction and measuring true would seem to need none, and the good one would be lost.
  if (!render::CorrectionFromMeasures(marks, measures, used, correction, error))
    return fail(error + ": nothing kept", 1);
  // The message spells out the correction, so the measuring is not wasted when it cannot be
  // stored: the text can be given to --correction by hand.
  if (!render::StoreCorrection(options.printer, correction, error))
    return fail(error + ": --correction=" + render::CorrectionText(correction) + " not kept", 1);
  out << options.printer << ": --correction=" << render::CorrectionText(correction) << " kept in "
      << render::PrintersConfPath() << "; --correction=" << options.printer << " uses it\n";
  return 0;
}

}  // namespace zeb
