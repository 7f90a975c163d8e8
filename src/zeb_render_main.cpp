// zeb-render: draws a printer file (the raw bytes that ZEB or anything else
// sent to an Epson FX or LQ printer) as labels in a PDF or PNG files.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "render/escp_interpreter.h"
#include "render/label_drawing.h"
#include "render/printer_file.h"
#include "render/rendered_files.h"

namespace {

using namespace zeb;
using namespace zeb::render;

// The defaults and limits told here are kept separately in Arguments, SetDpi and
// CompleteArguments, so a change there needs one here.
constexpr const char* kHelp = R"(Usage: zeb-render [OPTION...] FILE.prn
       zeb-render --calibration --sheet=NAME|FILE [OPTION...] [-o OUT]
Draws the labels of a printer file for Epson FX or LQ printers as they
would come out of the printer: one label per printer page, at true size,
one PDF page a label or laid out on a sheet of labels.

  --model=fx|lq          the printer the file was made for (default: LQ when
                         the file holds commands ZEB sends only to an LQ,
                         else FX)
  --sheet=NAME|FILE      put the labels on a sheet or roll of the label
                         template database by maker and part (herma-8803,
                         dymo-30258; zeb sheets WORDS finds them), or the
                         built-in avery-5196, avery-6490, avery-l7664, or
                         plain letter or a4 paper (as many as fit, with cut
                         marks); FILE: a sheet of your own in the format of
                         the table (see zeb-render(1))
  --start-at=N           begin on label N of the first sheet (default 1)
  --offset=X,Y           move everything by X across and Y down, each with
                         its unit: --offset=1.5mm,-0.02in
  --correction=DX,DY,SX,SY|NAME|none
                         the printer's correction, after the sheet and
                         --offset: every page scaled by SX across and SY
                         down from its top left corner, then moved by DX
                         across and DY down (1mm,-0.5mm,100.4%,99.7%); NAME:
                         the one zeb calibrate NAME keeps; none: none
  --outline              a thin grey outline round each label
  --calibration          draw one sheet with every label's outline, a ruler
                         on each edge and the sheet's name; no FILE
                         (default output calibration.pdf)
  --layout=label|sheet   sheet: the same as --sheet=letter (or a4 with
                         --paper=a4); label: one page a label (default)
  --paper=letter|a4      paper of --layout=sheet (default letter)
  --dpi=N                resolution of PNG output, 10-2400 (default 300)
  -o OUT, --output=OUT   OUT.pdf: one PDF; OUT.png: one PNG a label (a sheet
                         with --sheet), named OUT-1.png, OUT-2.png ... or by
                         a %d in OUT (default FILE with the extension .pdf)
  --force                overwrite files that exist already, and draw a
                         file that is plainly not printer text
  --help, --version      print and exit

A label that does not fit the labels of a sheet is drawn smaller, never
cut, and the scale is said on standard error.
An existing file is never overwritten without --force.
Exit status: 0 done, 1 the file cannot be read or written or is not printer
text, 2 usage error.
)";

// Returns the exit status for a usage error, so that main can report and leave in one statement;
// Failure does the same with status 1.
int Usage(const std::string& message) {
  std::cerr << "zeb-render: " << message << "\n";
  return 2;
}

int Failure(const std::string& message) {
  std::cerr << "zeb-render: " << message << "\n";
  return 1;
}

// Chooses between the two outputs: .png in upper or lower case means PNG, every other ending a
// PDF. The length test keeps the pointer from starting before the string.
bool EndsWithPng(const std::string& path) {
  return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}

// What the command line asked for. An empty string or an unset profile means that the option was
// not given; sheet, offset and correction stay as text until main resolves them.
struct Arguments {
  std::optional<PrinterProfile> profile;
  int dpi = 300;
  std::string sheet, offset, correction, layout = "label", paper = "letter";
  int start_at = 1;
  bool outline = false, calibration = false, force = false, help = false, version = false;
  std::string input, output;
};

// The options without a value: false for any other name.
bool SetSwitch(const std::string& name, Arguments& args) {
  bool* const flag = name == "--help"          ? &args.help
                     : name == "--version"     ? &args.version
                     : name == "--force"       ? &args.force
                     : name == "--outline"     ? &args.outline
                     : name == "--calibration" ? &args.calibration
                                               : nullptr;
  if (flag) *flag = true;
  return flag != nullptr;
}

// Takes a decimal whole number from low to high and leaves out unchanged when it refuses. A number
// too large for long comes back from strtol as the largest long, which the upper limit then
// refuses.
bool Number(const std::string& value, long low, long high, int& out) {
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  // An empty value needs its own test, because strtol stops at its end just as after a good
  // number; *end refuses leftovers such as the x of 300x.
  if (value.empty() || *end || n < low || n > high) return false;
  out = static_cast<int>(n);
  return true;
}

// A value kept as it is given; refused with the message `wrong` when empty,
// or when `choices` names the values allowed and it is none of them.
bool Keep(const std::string& value, std::string& into, const char* wrong, std::string& error,
          std::initializer_list<const char*> choices = {}) {
  const bool allowed = choices.size() == 0
                           ? !value.empty()
                           : std::find(choices.begin(), choices.end(), value) != choices.end();
  // The comma stores the message and then yields false, an idiom used for the errors throughout
  // this program.
  if (!allowed) return error = wrong, false;
  into = value;
  return true;
}

// The options with a value, each checked as it is kept: false with a message.
bool SetModel(const std::string& value, Arguments& args, std::string& error) {
  std::string model;
  if (!Keep(value, model, "--model must be fx or lq", error, {"fx", "lq"})) return false;
  // Keep has let only fx and lq through, so whatever is not lq is fx.
  args.profile = model == "lq" ? PrinterProfile::kLq : PrinterProfile::kFx;
  return true;
}
bool SetLayout(const std::string& value, Arguments& args, std::string& error) {
  return Keep(value, args.layout, "--layout must be label or sheet", error, {"label", "sheet"});
}
bool SetPaper(const std::string& value, Arguments& args, std::string& error) {
  return Keep(value, args.paper, "--paper must be letter or a4", error, {"letter", "a4"});
}
bool SetSheet(const std::string& value, Arguments& args, std::string& error) {
  return Keep(value, args.sheet, "--sheet needs a name or a file", error);
}
// Accepts every text, even an empty one; the offset is first interpreted by MakeSheetOptions in
// main.
bool SetOffset(const std::string& value, Arguments& args, std::string&) {
  args.offset = value;
  return true;
}
bool SetCorrection(const std::string& value, Arguments& args, std::string& error) {
  return Keep(value, args.correction, "--correction needs DX,DY,SX,SY or a printer's name", error);
}
bool SetOutput(const std::string& value, Arguments& args, std::string& error) {
  return Keep(value, args.output, "the output name is empty", error);
}
bool SetStartAt(const std::string& value, Arguments& args, std::string& error) {
  if (Number(value, 1, 1000, args.start_at)) return true;
  return error = "--start-at must be a label's number, from 1", false;
}
bool SetDpi(const std::string& value, Arguments& args, std::string& error) {
  if (Number(value, 10, 2400, args.dpi)) return true;
  return error = "--dpi must be 10 to 2400", false;
}

using ValueOption = bool (*)(const std::string& value, Arguments& args, std::string& error);
// Every name here takes a value, which ParseArguments finds before it calls the function. A new
// option with a value needs its function and an entry here; one without a value belongs in
// SetSwitch.
const std::map<std::string, ValueOption> kValueOptions = {
    {"--model", SetModel},           {"--layout", SetLayout},
    {"--paper", SetPaper},           {"--sheet", SetSheet},
    {"--start-at", SetStartAt},      {"--offset", SetOffset},
    {"--correction", SetCorrection}, {"--dpi", SetDpi},
    {"--output", SetOutput},         {"-o", SetOutput},
};

// The input file's name with the extension .pdf in place of its own.
std::string DefaultOutput(const std::string& input) {
  const size_t slash = input.rfind('/');
  const size_t dot = input.rfind('.');
  // A dot counts only inside the last part of the path and not as its first character after a
  // slash: jobs/disk.prn becomes jobs/disk.pdf, but jobs.d/label becomes jobs.d/label.pdf and
  // out/.prn becomes out/.prn.pdf.
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (has_ext ? input.substr(0, dot) : input) + ".pdf";
}

// What the options say together, and the file names, once every option is read.
bool CompleteArguments(const std::vector<std::string>& positional, Arguments& args, std::string& error) {
  // Turned into a sheet name first, so that the rest of the program looks at sheet alone and
  // --calibration is also satisfied by --layout=sheet. With --layout=label the paper has no
  // effect.
  if (args.layout == "sheet") {
    if (!args.sheet.empty()) return error = "--layout=sheet and --sheet: one of them", false;
    args.sheet = args.paper;
  }
  if (args.calibration) {
    if (args.sheet.empty()) return error = "--calibration needs --sheet=NAME|FILE", false;
    if (!positional.empty()) return error = "--calibration draws no printer file", false;
    if (args.output.empty()) args.output = "calibration.pdf";
    return true;
  }
  if (positional.size() != 1) return error = "one printer file expected (zeb-render --help)", false;
  args.input = positional[0];
  // The default is made from the input name, so input must be set before it.
  if (args.output.empty()) args.output = DefaultOutput(args.input);
  return true;
}

// GNU style: --name=value or --name value, -o OUT, -- ends the options.
bool ParseArguments(int argc, char** argv, Arguments& args, std::string& error) {
  std::vector<std::string> positional;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone - and an empty argument count as file names, as does everything after --.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    // Only long options are split at the equals sign: --dpi=600 gives the name --dpi and the value
    // 600. Otherwise equals is npos, and substr then takes the whole argument as the name.
    const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    if (SetSwitch(name, args)) continue;
    const auto option = kValueOptions.find(name);
    // An option in last place without an equals sign has no next argument to take its value from,
    // so this test must come before argv is read below.
    if (option == kValueOptions.end() || (equals == std::string::npos && i + 1 >= argc))
      return error = "unknown option or missing value: " + arg, false;
    // The next argument is taken as it stands, even with a leading dash, so that --offset -1mm,2mm
    // works. Moving i on keeps it from being read again as an option.
    const std::string value = equals != std::string::npos ? arg.substr(equals + 1) : argv[++i];
    // Each value is stored at once, so when an option is repeated the last one holds.
    if (!option->second(value, args, error)) return false;
  }
  // Help and version need no file name, so the final checks are passed over for them; a bad option
  // found earlier in the loop is still an error.
  return args.help || args.version || CompleteArguments(positional, args, error);
}

// The printer file's pages, with the model read from it unless --model said.
bool ReadPages(const Arguments& args, std::vector<PrintedPage>& pages, std::string& error) {
  // Binary, because the printer codes must arrive byte for byte, without any line-end conversion.
  std::ifstream in(args.input, std::ios::binary);
  std::stringstream content;
  // An empty file sets the fail state of content, not of in, so it goes on to the checks below as
  // zero bytes.
  if (in) content << in.rdbuf();
  if (!in || in.bad()) return error = "cannot read " + args.input, false;
  const std::string text = content.str();
  // A view of text, not a copy: text must stay alive and unchanged until InterpretPrinterStream
  // has returned.
  const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  const PrinterFileFacts facts = JudgePrinterFile(bytes);
  if (facts.not_printer_text && !args.force) {
    // The reason given to the user; the share is a fraction, so 0.374 is shown as 37 %.
    const std::string why = facts.mostly_nul ? "most of its bytes are NUL"
                                             : std::to_string(std::lround(facts.stray_share * 100)) +
                                                   " % of its bytes are codes no printer acts on";
    error = args.input + " is plainly not printer text (" + why + "); --force draws it anyway";
    return false;
  }
  // A model given with --model goes before the one judged from the bytes.
  pages = InterpretPrinterStream(bytes, args.profile.value_or(facts.model));
  if (pages.empty()) return error = args.input + " prints nothing", false;
  return true;
}

}  // namespace

// Goes from arguments to sheet settings, pages, sheets and files, and stops at the first step that
// fails. The settings are resolved before the printer file is opened, so a wrong option ends with
// status 2 whether or not that file can be read.
int main(int argc, char** argv) {
  Arguments args;
  std::string error;
  if (!ParseArguments(argc, argv, args, error)) return Usage(error);
  if (args.help) {
    std::cout << kHelp;
    return 0;
  }
  if (args.version) {
    std::cout << "zeb-render " << ZEB_VERSION << "\n";
    return 0;
  }
  SheetOptions layout;
  // The second call runs only when the first succeeded, so error holds the message of the one that
  // failed.
  if (!MakeSheetOptions(args.sheet, args.start_at, args.offset, args.outline, layout, error) ||
      !ResolveCorrection(args.correction, layout.correction, error))
    return Usage(error);

  std::vector<PrintedPage> pages;
  std::vector<SheetPage> sheets;
  std::vector<std::string> notes;
  if (args.calibration) {
    // A calibration sheet stands alone: pages and notes stay empty, and the drawing below is
    // handed the empty pages.
    sheets.push_back(CalibrationPage(layout));
  } else {
    if (!ReadPages(args, pages, error)) return Failure(error);
    sheets = LayOutLabels(pages, layout, notes);
  }

  // Every file is checked before the first is written.
  const bool png = EndsWithPng(args.output);
  std::vector<std::string> outputs;
  // One name a sheet for PNG, numbered from 1, and a single name for a PDF however many sheets it
  // holds. The PNG drawing below relies on outputs[i] belonging to sheets[i].
  for (size_t i = 0; i < (png ? sheets.size() : 1); ++i)
    outputs.push_back(png ? NumberedPath(args.output, static_cast<int>(i + 1)) : args.output);
  if (!args.force)
    for (const std::string& output : outputs)
      if (PathExists(output))
        return Failure(output + " exists already (--force overwrites it, -o names another file)");
  // Each file is drawn and written before the next, so only one file's bytes are held at a time; a
  // failure partway leaves the earlier files in place.
  for (size_t i = 0; i < outputs.size(); ++i) {
    std::string bytes;
    const bool drawn =
        png ? DrawSheetPng(sheets[i], pages, args.dpi, bytes) : DrawSheetsPdf(sheets, pages, bytes);
    if (!drawn) return Failure("cannot draw the labels");
    if (!WriteFileWhole(outputs[i], bytes, error)) return Failure(error);
  }
  // Notes from the layout come only after every file is written, and they do not change the exit
  // status.
  for (const std::string& note : notes) std::cerr << "zeb-render: " << note << "\n";
  return 0;
}
