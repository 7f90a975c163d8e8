// zeb-render: draws a printer file (the raw bytes that ZEB or anything else
// sent to an Epson FX or LQ printer) as labels in a PDF or PNG files.

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "render/escp_interpreter.h"
#include "render/label_drawing.h"
#include "render/rendered_files.h"

namespace {

using namespace zeb;
using namespace zeb::render;

// The text quotes the default model from Arguments, the dpi option and the exit codes of Usage and
// Failure, so a change to one of those needs a change here too.
constexpr const char* kHelp = R"(Usage: zeb-render [OPTION...] FILE.prn
Draws the labels of a printer file for Epson FX or LQ printers as they
would come out of the printer: one label per printer page, at true size.

  --model=fx|lq          the printer the file was made for (default fx)
  --layout=label|sheet   label: one PDF page per label, at the label's size;
                         sheet: labels in rows on Letter or A4 with cut marks
                         (default label)
  --paper=letter|a4      paper of the sheet layout (default letter)
  --outline              a thin grey outline round each label (label layout)
  --dpi=N                resolution of PNG output (default 300)
  -o OUT, --output=OUT   OUT.pdf: one PDF; OUT.png: one PNG a label, named
                         OUT-1.png, OUT-2.png ... or by a %d in OUT
                         (default FILE with the extension .pdf)
  --force                overwrite files that exist already
  --help, --version      print and exit

An existing file is never overwritten without --force.
Exit status: 0 done, 1 the file cannot be read or written, 2 usage error.
)";

// Returns the exit status for a usage error, so that main can report and leave in a single return
// statement.
int Usage(const std::string& message) {
  std::cerr << "zeb-render: " << message << "\n";
  return 2;
}

int Failure(const std::string& message) {
  std::cerr << "zeb-render: " << message << "\n";
  return 1;
}

// The length test comes first so that the pointer never starts before the string. Case is ignored:
// OUT.PNG counts as PNG output, while a name such as "png" is too short and leads to a PDF.
bool EndsWithPng(const std::string& path) {
  return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}

// The settings of one run, preset to the defaults. An empty output means that no name was given,
// and ParseArguments then derives one from input.
struct Arguments {
  PrinterProfile profile = PrinterProfile::kFx;
  DrawOptions draw;
  std::string input, output;
  bool force = false;
};

// GNU style: --name=value or --name value, -o OUT, -- ends the options.
bool ParseArguments(int argc, char** argv, Arguments& args, std::string& error, bool& help, bool& version) {
  // Files and options may come in any order: names are collected here and counted only after the
  // loop.
  std::vector<std::string> positional;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" is shorter than two characters and so counts as a file name, as does everything
    // after "--".
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    std::string name = arg, value;
    bool has_value = false;
    // Only long options are split, and at the first '=', so --output=a=b.pdf gives the value
    // "a=b.pdf". The form -o=x stays whole and ends as an unknown option.
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      name = arg.substr(0, arg.find('='));
      value = arg.substr(arg.find('=') + 1);
      has_value = true;
    }
    // Without an '=' value this takes the next argument, even one that starts with a dash, and
    // moves i past it. It stands after && in the tests below, so it runs only once the name has
    // matched; when it fails, the chain falls through to the final error.
    const auto take_value = [&]() {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (name == "--help") {
      help = true;
    } else if (name == "--version") {
      version = true;
    } else if (name == "--force") {
      args.force = true;
    } else if (name == "--outline") {
      args.draw.outline = true;
    } else if (name == "--model" && take_value()) {
      if (value != "fx" && value != "lq") return error = "--model must be fx or lq", false;
      args.profile = value == "lq" ? PrinterProfile::kLq : PrinterProfile::kFx;
    } else if (name == "--layout" && take_value()) {
      if (value != "label" && value != "sheet") return error = "--layout must be label or sheet", false;
      args.draw.layout = value == "sheet" ? Layout::kSheet : Layout::kLabel;
    } else if (name == "--paper" && take_value()) {
      if (value != "letter" && value != "a4") return error = "--paper must be letter or a4", false;
      args.draw.paper = value == "a4" ? Paper::kA4 : Paper::kLetter;
    } else if (name == "--dpi" && take_value()) {
      char* end = nullptr;
      const long dpi = std::strtol(value.c_str(), &end, 10);
      // Text after the number leaves *end non-zero, so "300x" is refused. A number too large for
      // long comes back as the limit of long and fails the range test, so the cast to int cannot
      // lose digits.
      if (value.empty() || *end || dpi < 10 || dpi > 2400) return error = "--dpi must be 10 to 2400", false;
      args.draw.png_dpi = static_cast<int>(dpi);
    } else if ((name == "-o" || name == "--output") && take_value()) {
      // An empty name has to be refused here, because further down it would pass for a missing
      // option and get the default name.
      if (value.empty()) return error = "the output name is empty", false;
      args.output = value;
    } else {
      return error = "unknown option or missing value: " + arg, false;
    }
  }
  // Help and version need no file, so they leave before the count; a bad option anywhere on the
  // line still fails first.
  if (help || version) return true;
  if (positional.size() != 1) return error = "one printer file expected (zeb-render --help)", false;
  args.input = positional[0];
  if (args.output.empty()) {
    const size_t slash = args.input.rfind('/');
    const size_t dot = args.input.rfind('.');
    // A dot in a directory name is no extension: "jobs.d/disk" has its dot at 4 and its slash at
    // 6, so the output is "jobs.d/disk.pdf", while "jobs/disk.prn" becomes "jobs/disk.pdf".
    const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    args.output = (has_ext ? args.input.substr(0, dot) : args.input) + ".pdf";
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  std::string error;
  bool help = false, version = false;
  if (!ParseArguments(argc, argv, args, error, help, version)) return Usage(error);
  if (help) {
    std::cout << kHelp;
    return 0;
  }
  if (version) {
    std::cout << "zeb-render " << ZEB_VERSION << "\n";
    return 0;
  }
  std::ifstream in(args.input, std::ios::binary);
  if (!in) return Failure("cannot read " + args.input);
  std::stringstream content;
  content << in.rdbuf();
  if (in.bad()) return Failure("cannot read " + args.input);
  // The span passed below only points into this string, which therefore has to outlive the call.
  const std::string bytes = content.str();
  const std::vector<PrintedPage> pages = InterpretPrinterStream(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), args.profile);
  if (pages.empty()) return Failure(args.input + " prints nothing");

  if (!EndsWithPng(args.output)) {
    if (!args.force && PathExists(args.output))
      return Failure(args.output + " exists already (--force overwrites it, -o names another file)");
    std::string pdf;
    // The whole PDF is built in memory before the file is touched, so a failed drawing leaves an
    // existing output as it was.
    if (!DrawPdf(pages, args.draw, pdf)) return Failure("cannot draw the labels");
    if (!WriteFileWhole(args.output, pdf, error)) return Failure(error);
    return 0;
  }
  // All the numbered names are checked before the first is written: an existing file for page 3
  // stops the run before page 1 is drawn.
  if (!args.force)
    for (size_t i = 0; i < pages.size(); ++i)
      if (PathExists(NumberedPath(args.output, static_cast<int>(i + 1))))
        return Failure(NumberedPath(args.output, static_cast<int>(i + 1)) +
                       " exists already (--force overwrites it, -o names other files)");
  // Pages are drawn and written one by one, so a failure on page 3 leaves the files of pages 1 and
  // 2 in place.
  for (size_t i = 0; i < pages.size(); ++i) {
    std::string png;
    if (!DrawPng(pages[i], args.draw, png)) return Failure("cannot draw the labels");
    if (!WriteFileWhole(NumberedPath(args.output, static_cast<int>(i + 1)), png, error)) return Failure(error);
  }
  return 0;
}
