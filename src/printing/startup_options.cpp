#include "printing/startup_options.h"

#include <algorithm>
#include <string>

#include "printing/printer_output.h"

namespace zeb {

namespace {

// The character of an option place: the tail's character at position
// slash + place (1-based), or empty when the tail is shorter.
std::string PlaceChar(const std::string& tail, size_t slash, size_t place) {
  const size_t index = slash + place - 1;
  return index < tail.size() ? tail.substr(index, 1) : std::string();
}

// A digit's value; any other character, or none, counts as 0.
int DigitValue(const std::string& c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9' ? c[0] - '0' : 0; }

void SetPrinterAndRules(ProgramState& s, const std::string& c) {
  if (c == "Q" || c == "q") {
    SelectLqPrinter(s);
  } else if (c == "R" || c == "r") {
    s.HLine = "-";
    s.VLine = "|";
  }
}

void SetSoundAndStock(ProgramState& s, const std::string& c) {
  int d = DigitValue(c);
  if (d >= 5) {
    s.SoundOn = 1;
    d -= 5;
  }
  s.PresetStock = d;
}

void SetFileList(ProgramState& s, const std::string& c) {
  if (c == "U" || c == "u") {
    s.SortFiles = 0;
    s.NoStacking = 1;
  } else if (c == "X" || c == "x") {
    s.SortFiles = 0;
  } else if (c == "Z" || c == "z") {
    s.NoStacking = 1;
  }
}

}  // namespace

// The places are counted after the first "/", but the stops test the
// length of the whole tail: a tail without "/" thus never has its last
// character read as an option, which is how the options always behaved.
void ReadStartupOptions(ProgramState& s) {
  std::string tail = s.pf.dos.CommandTail();
  tail.erase(0, std::min(tail.find_first_not_of(' '), tail.size()));
  const size_t found = tail.find('/');
  const size_t slash = found == std::string::npos ? 0 : found + 1;

  SetPrinterAndRules(s, PlaceChar(tail, slash, 1));
  if (tail.size() == 2) return;
  SetSoundAndStock(s, PlaceChar(tail, slash, 2));
  if (tail.size() == 3) return;
  s.PresetDrive = PlaceChar(tail, slash, 3);
  if (tail.size() == 4) return;
  SetFileList(s, PlaceChar(tail, slash, 4));
  if (tail.size() == 5) return;
  s.PresetKind = DigitValue(PlaceChar(tail, slash, 5));
  if (s.PresetKind > 7) s.PresetKind = 7;
}

}  // namespace zeb
