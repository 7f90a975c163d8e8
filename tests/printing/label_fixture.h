#pragma once
// The label fixture shared by the printer tests: a started program state
// whose job fields match tests/files/labels/make_labels.py.

#include <cstdio>
#include <string>

#include "printing/label_recipes.h"
#include "printing/printer_output.h"
#include "state/program_state.h"

namespace zeb::testing {

inline std::string FixtureLogoLine(int i) {
  char head[16];
  std::snprintf(head, sizeof head, "LOGO %02d ", i);
  return head + std::string(40, '=');  // 48 characters: the label shows 42
}

inline std::string FixtureNoteLine(int i) { return "Note " + std::to_string(i); }

inline std::string FixtureFileLine(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "FILE%02d  TXT", i);
  std::string line = text;
  line.resize(42, ' ');
  return line;
}

inline const std::string kFixtureTitle =
    "WORK DISK         "
    "  *";
inline const std::string kFixtureDate = "03-07-1994";  // the machine's date 1994-03-07

/// Fills the job fields of a started state and lays out stock and kind.
inline void PrepareLabelJob(ProgramState& s, int stock, int kind) {
  for (int i = 1; i <= 18; ++i) s.LogoLine[i] = FixtureLogoLine(i);
  for (int i = 1; i <= 9; ++i) s.NoteLine[i] = FixtureNoteLine(i);
  for (int i = 1; i <= 23; ++i) s.FileLine[i] = FixtureFileLine(i);
  s.Title = kFixtureTitle;
  s.LibraryCode = "LIB042";
  s.FileCount = 12;
  s.DirCount = 3;
  s.TotalBytes = 1457664;
  s.FreeBytes = 654321;
  s.LabelStock = stock;
  s.ContentKind = kind;
  SelectLayout(s);
}

/// One label by the recipe of its stock, as the print run chooses it.
inline bool PrintOneLabel(ProgramState& s) {
  return s.LabelStock == 1 ? PrintFlatLabel(s) : PrintWraparoundLabel(s);
}

}  // namespace zeb::testing
