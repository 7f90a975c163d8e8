/*
 * Parses arguments against two tables: one leads from option names to setters that check and store
 * a value, the other from names to bools. ParseCommandLine builds both over the caller's
 * CommandLine, adds the layout options, runs ParseOptions, checks which options go together and
 * joins the remaining arguments into the tail. The setters hold references into the CommandLine,
 * so it must outlive the tables. A failure returns false with a message and leaves in place what
 * earlier options had stored.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace zeb {

// Takes exactly YYYY-MM-DD, from 1980 to 2099, and writes date only when the whole text is valid.
// The fixed length and dash places cut the text into fields: 1994-03-07 gives 1994, 3 and 7, while
// 1994-3-7 fails on its length.
bool ParseDate(const std::string& text, DosDate& date) {
  int y = 0, m = 0, d = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const auto number = [&](size_t pos, size_t len, int& out) {
    auto [end, ec] = std::from_chars(text.data() + pos, text.data() + pos + len, out);
    // from_chars stops quietly at the first character that is no digit, so the end is compared
    // too; otherwise a month of 1x would pass as 1.
    return ec == std::errc() && end == text.data() + pos + len;
  };
  if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be tested before it indexes kDays, since 0 or 13 would read outside the table.
  // February counts 29 days here, and common years are sorted out afterwards.
  if (y < 1980 || y > 2099 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  // 1996-02-29 passes as a fourth year and 2000-02-29 by the rule of 400; 2023-02-29 is refused.
  if (m == 2 && d == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) return false;
  date = {y, m, d};
  return true;
}

// Walks the arguments once and stops at the first error. The walk starts at argv[0], so the caller
// passes the arguments without the program's name, which would otherwise become an operand. A
// repeated option calls its setter again, so the setter decides whether the last value wins or all
// are kept.
bool ParseOptions(int argc, const char* const* argv, const std::map<std::string, OptionSetter>& with_value,
                  const std::map<std::string, bool*>& flags, const std::string& help, std::vector<std::string>& operands,
                  std::string& error) {
  bool options_done = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // Only two dashes make an option: /q7bz2 and -x are operands, and may stand between options.
    // After a bare -- everything is an operand, even a second --.
    if (options_done || arg.rfind("--", 0) != 0) {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    const size_t equals = arg.find('=');
    // The name ends at the first '=': in --offset=1mm,-0.5mm that is at index 8, so 6 characters
    // from index 2 give offset. Further '=' signs belong to the value.
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (const auto flag = flags.find(name); flag != flags.end()) {
      // A flag never consumes the next argument, and even an empty value, as in --mono=, is
      // refused.
      if (equals != std::string::npos) {
        error = "option --" + name + " takes no value";
        return false;
      }
      *flag->second = true;
      continue;
    }
    const auto option = with_value.find(name);
    if (option == with_value.end()) {
      error = "unknown option '" + arg + "' (see " + help + ")";
      return false;
    }
    std::string value;
    // With '=' the value may be empty, and the setter judges it. Without it the next argument is
    // taken whatever it looks like, even with dashes in front, and ++i keeps the loop from parsing
    // it a second time.
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      error = "option --" + name + " needs a value";
      return false;
    }
    if (!option->second(value)) {
      error = "bad value '" + value + "' for --" + name + " (see " + help + ")";
      return false;
    }
  }
  return true;
}

// Adds to tables the caller already has, replacing an entry of the same name. The setters keep a
// reference to layout, which must outlive them. Sheet, offset and correction are only checked for
// being non-empty here and are stored as text.
void AddLayoutOptions(RenderedLayout& layout, std::map<std::string, OptionSetter>& with_value,
                      std::map<std::string, bool*>& flags) {
  with_value["sheet"] = [&layout](const std::string& value) {
    layout.sheet = value;
    return !value.empty();
  };
  with_value["start-at"] = [&layout](const std::string& value) {
    // The whole value must be a number of 1 or more. from_chars writes straight into the layout,
    // so a refused 0 is already stored there when the setter returns false.
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), layout.start_at);
    return ec == std::errc() && end == value.data() + value.size() && layout.start_at >= 1;
  };
  with_value["offset"] = [&layout](const std::string& value) {
    layout.offset = value;
    return !value.empty();
  };
  with_value["correction"] = [&layout](const std::string& value) {
    layout.correction = value;
    return !value.empty();
  };
  flags["outline"] = &layout.outline;
}

// A separate piece that HelpText puts between --force and --sound. The text is raw, so its
// indentation and line breaks are printed as they stand, and its last line end lets the next
// option start on a line of its own.
std::string LayoutHelpText() {
  return R"(  --sheet=NAME|FILE   pdf:, png: and drawn cups: targets: the labels on a
                      sheet or roll of labels by maker and part (herma-8803,
                      avery-5196, dymo-30258; zeb sheets WORDS finds them)
                      or plain letter or a4 paper with cut marks, or a sheet
                      file of your own (see zeb-render(1)); a label too
                      large for the sheet's labels is drawn smaller
                      (default: one page a label; cups: the media chosen)
  --start-at=N        begin on label N of the first sheet
  --offset=X,Y        move everything by X across, Y down (--offset=1mm,-0.5mm)
  --correction=DX,DY,SX,SY|NAME
                      the printer's correction, applied to each page after
                      the sheet and --offset: scaled by SX across and SY
                      down from the paper's top left corner, then moved by
                      DX across and DY down (1mm,-0.5mm,100.4%,99.7%);
                      NAME: the one zeb calibrate NAME keeps; none: none
  --outline           a thin grey outline round each label
)";
}

// Nothing derives this text from the option tables: an option added to OptionsWithValue, Flags or
// AddLayoutOptions must be described by hand, here or in LayoutHelpText.
std::string HelpText() {
  return R"(Usage: zeb [OPTION...] [--] [/OPTIONS]
Print labels for 3.5-inch diskettes on Epson FX or LQ dot-matrix printers.

  --drive-a=PATH      what is in drive A: (a directory, a diskette image file:
                      raw FAT, ImageDisk, TeleDisk, CopyQM or DSK, also in
                      gzip, xz, bzip2 or zip, or a block device); default
                      /dev/fd0 when it exists. Given several times, or naming
                      an archive of images or a folder that holds only
                      images, it is a pile: the next diskette goes in each
                      time the program comes back to the drive menu, and
                      after the last the drive is empty
  --drive-b=PATH      what is in drive B: (the same way); default empty
  --label-a=TEXT      volume label of a directory in drive A: (empty: none;
                      default the directory's name)
  --label-b=TEXT      volume label of a directory in drive B:
  --printer=TARGET    where printer bytes go: file:PATH, device:PATH,
                      pipe:COMMAND (run once a print run), cups: or
                      cups:NAME (a CUPS destination, a job a print run;
                      zeb printers lists them), pdf:PATH or png:PATH (the
                      labels drawn at true size, one PNG a label, or a sheet
                      with --sheet: PATH-1, PATH-2 ... or a %d in PATH),
                      fail:timeout|paper|io (default file:zeb-labels.prn)
  --force             let a pdf: or png: target replace files that exist
)" + LayoutHelpText() +
         R"(  --sound=MODE        auto, none, or wav:PATH (the sound written to a WAV
                      file) (default auto; headless: none)
  --logo=PATH         the logo file (default MYLOGO.TXT here, else the
                      installed copy)
  --mono              the display reports a monochrome adapter, and the
                      terminal shows it as one (grey, white, reverse and
                      underline in place of colours)
  --date=YYYY-MM-DD   the date DOS reports (default today)
  --seed=N            seed of the random numbers (default from the clock)
  --headless          no terminal: an in-memory screen, keys from --keys
  --window            show the screen in a window of its own, in the PC's
                      font and colours (the default when there is no
                      terminal but a graphical display); Alt-Enter switches
                      to full screen, closing the window ends zeb at once
  --keys=FILE         the key script of a headless run; with --window,
                      typed into the window
  --screen-dump=FILE  write screen snapshots there
  --window-dump=DIR   with --window, write a PNG of the window beside each
                      snapshot: DIR/screen-001.png, screen-002.png ...
  --trace=FILE        write the event trace there
  --clock=real|virtual  virtual: waits and tones take no time
                      (default real; headless: virtual)
  --help              show this help and exit
  --version           show the version and exit

The option string /PLACES presets printer and rules (Q: LQ printer, R: plain
rules), sound and stock (0-9), drive (A or B), file list (U, X or Z) and
content kind (0-9), for instance: zeb /q7bz2

zeb batch [OPTION...] DISK... labels many diskettes with no screen and no
keys (see zeb batch --help); zeb catalog [OPTION...] DISK... writes their
catalogue without printing (see zeb catalog --help); zeb sheets [WORDS...]
lists the sheets and rolls --sheet can name (see zeb sheets --help); zeb
calibrate NAME works out the correction of a printer that prints
off its mark (see zeb calibrate --help); zeb printers lists the CUPS
destinations and what each takes.

When the program ends it says on standard error how many labels went to
the printer target, and why any did not.

Exit status: 0 normal end, 1 logo file missing or altered, 2 usage error,
3 a key script ran out (standard error says where).
)";
}

namespace {

// Accepts an empty text too: --label-a= stores an empty string, which stays distinct from an
// option not given, where the field is left untouched.
OptionSetter TextOption(std::optional<std::string>& field) {
  return [&field](const std::string& value) {
    field = value;
    return true;
  };
}

// The list is moved into the setter, because the parameter is gone by the time the setter runs.
// Values must match exactly, case included.
OptionSetter ChoiceOption(std::optional<std::string>& field, std::vector<std::string> allowed) {
  return [&field, allowed = std::move(allowed)](const std::string& value) {
    if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) return false;
    field = value;
    return true;
  };
}

// An option that may be given more than once, each value kept in order.
OptionSetter RepeatedOption(std::vector<std::string>& field) {
  return [&field](const std::string& value) {
    field.push_back(value);
    return true;
  };
}

OptionSetter SoundOption(std::optional<std::string>& field) {
  return [&field](const std::string& value) {
    // The prefix wav: is 4 characters long, so a longer value has a path: wav:a passes, wav: alone
    // does not.
    if (value != "auto" && value != "none" && (value.rfind("wav:", 0) != 0 || value.size() <= 4)) return false;
    field = value;
    return true;
  };
}

OptionSetter DateOption(std::optional<DosDate>& field) {
  return [&field](const std::string& value) {
    // Parsed into a local first, so that a bad date leaves the field as it was.
    DosDate date;
    if (!ParseDate(value, date)) return false;
    field = date;
    return true;
  };
}

OptionSetter SeedOption(std::optional<uint64_t>& field) {
  return [&field](const std::string& value) {
    uint64_t seed = 0;
    // The value must be an unsigned decimal number from end to end: an empty text, a sign,
    // trailing characters or a number beyond 64 bits is refused.
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
    if (ec != std::errc() || end != value.data() + value.size()) return false;
    field = seed;
    return true;
  };
}

std::map<std::string, OptionSetter> OptionsWithValue(CommandLine& line) {
  // The printer's setter stores the value and then tests what it stored, so --printer= is refused,
  // while the options made by TextOption take an empty text.
  return {
      {"drive-a", RepeatedOption(line.drive_a)},
      {"drive-b", RepeatedOption(line.drive_b)},
      {"label-a", TextOption(line.label_a)},
      {"label-b", TextOption(line.label_b)},
      {"printer", [&line](const std::string& value) { return !(line.printer = value).empty(); }},
      {"sound", SoundOption(line.sound)},
      {"logo", TextOption(line.logo)},
      {"date", DateOption(line.date)},
      {"seed", SeedOption(line.seed)},
      {"keys", TextOption(line.keys)},
      {"screen-dump", TextOption(line.screen_dump)},
      {"window-dump", TextOption(line.window_dump)},
      {"trace", TextOption(line.trace)},
      {"clock", ChoiceOption(line.clock, {"real", "virtual"})},
  };
}

std::map<std::string, bool*> Flags(CommandLine& line) {
  // ParseOptions only sets these to true, so a flag not given keeps the value it had in line.
  return {{"mono", &line.mono},   {"headless", &line.headless}, {"window", &line.window},
          {"force", &line.force}, {"help", &line.help},         {"version", &line.version}};
}

// The options that need or exclude each other.
bool CheckCombinations(const CommandLine& line, std::string& error) {
  // Checked on the finished line rather than in the setters, so the order in which the options
  // were given does not matter.
  if (line.headless && line.window) {
    error = "--headless and --window exclude each other (see zeb --help)";
    return false;
  }
  if (line.window_dump && !line.window) {
    error = "--window-dump needs --window (see zeb --help)";
    return false;
  }
  return true;
}

// The DOS command tail: the arguments after the options, joined by blanks,
// without the blanks in front.
std::string CommandTail(const std::vector<std::string>& parts) {
  std::string joined;
  // No blank is added while joined is still empty, so empty parts in front leave no trace: an
  // empty part, /q7 and bz2 give "/q7 bz2". Blanks inside the parts are kept.
  for (const std::string& part : parts) joined += (joined.empty() ? "" : " ") + part;
  const size_t first = joined.find_first_not_of(' ');
  return first == std::string::npos ? "" : joined.substr(first);
}

}  // namespace

// --help and --version only set their flags here: parsing goes on, a bad option after them still
// fails, and acting on them is left to the caller.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
  std::map<std::string, OptionSetter> with_value = OptionsWithValue(line);
  std::map<std::string, bool*> flags = Flags(line);
  AddLayoutOptions(line.layout, with_value, flags);
  std::vector<std::string> tail;
  // The combinations are checked only once every option has parsed, so error holds the first
  // failure met; the tail is set only when both steps succeed.
  if (!ParseOptions(argc, argv, with_value, flags, "zeb --help", tail, error) || !CheckCombinations(line, error))
    return false;
  line.tail = CommandTail(tail);
  return true;
}

}  // namespace zeb
