#include "printing/startup_options.h"

#include <gtest/gtest.h>

#include "printing/printer_output.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::MachineOptions;
using testing::TestMachine;

// What the options may set.
struct Settings {
  int model;
  std::string rule;
  int sound;
  int stock;
  std::string drive;
  int sort;
  int no_stacking;
  int kind;
};

struct Case {
  const char* tail;
  Settings want;
};

std::string Describe(const Settings& s) {
  return "model " + std::to_string(s.model) + " rule " + s.rule + " sound " + std::to_string(s.sound) +
         " stock " + std::to_string(s.stock) + " drive '" + s.drive + "' sort " + std::to_string(s.sort) +
         " unstacked " + std::to_string(s.no_stacking) + " kind " + std::to_string(s.kind);
}

Settings Read(const std::string& tail) {
  MachineOptions options;
  options.tail = tail;
  TestMachine m(std::move(options));
  ProgramState& s = m.StartedState();
  ReadStartupOptions(s);
  EXPECT_EQ(s.HLine == "-", s.VLine == "|") << tail;
  return {s.PrinterModel, s.HLine,     s.SoundOn,    s.PresetStock,
          s.PresetDrive,  s.SortFiles, s.NoStacking, s.PresetKind};
}

TEST(StartupOptions, PositionalPlacesAndWholeTailLengthStops) {
  const std::string line = "\xC4";
  // Columns: printer model, rule, sound, preset stock, preset drive, sort,
  // no stacking, preset kind.
  const Case cases[] = {
      {"", {1, line, 0, 0, "", 1, 0, 0}},
      {"/Q", {2, line, 0, 0, "", 1, 0, 0}},
      {"/R", {1, "-", 0, 0, "", 1, 0, 0}},
      {"/r", {1, "-", 0, 0, "", 1, 0, 0}},
      {"/q7bz2", {2, line, 1, 2, "b", 1, 1, 2}},
      {"/x5", {1, line, 1, 0, "", 1, 0, 0}},
      {"/x9", {1, line, 1, 4, "", 1, 0, 0}},
      {"/x0AX9", {1, line, 0, 0, "A", 0, 0, 7}},
      {"/x0xu8", {1, line, 0, 0, "x", 0, 1, 7}},
      {"/x3cz0", {1, line, 0, 3, "c", 1, 1, 0}},
      {"/xzc", {1, line, 0, 0, "c", 1, 0, 0}},
      // Without a slash the places start at the first character, but the
      // whole tail's length still stops the reading: its last character
      // is never an option.
      {"Q1", {2, line, 0, 0, "", 1, 0, 0}},
      {"Q12", {2, line, 0, 1, "", 1, 0, 0}},
      {"x0b", {1, line, 0, 0, "", 1, 0, 0}},
      {"x0bU", {1, line, 0, 0, "b", 1, 0, 0}},
      {"x0bU3", {1, line, 0, 0, "b", 0, 1, 0}},
      {"x0bU36", {1, line, 0, 0, "b", 0, 1, 3}},
      // With a slash first, the stops fall on places that are empty anyway.
      {"/q7", {2, line, 1, 2, "", 1, 0, 0}},
      {"/x0b", {1, line, 0, 0, "b", 1, 0, 0}},
      {"/u", {1, line, 0, 0, "", 1, 0, 0}},
      {"/", {1, line, 0, 0, "", 1, 0, 0}},
      // Text before the slash makes the tail longer, so the stops come later.
      {"ab/Q", {2, line, 0, 0, "", 1, 0, 0}},
      {"ab/Q3", {2, line, 0, 3, "", 1, 0, 0}},
      {"ab/Q3b", {2, line, 0, 3, "b", 1, 0, 0}},
      // Leading spaces are not part of the tail.
      {"   /R", {1, "-", 0, 0, "", 1, 0, 0}},
      {"  Q1", {2, line, 0, 0, "", 1, 0, 0}},
  };
  for (const Case& c : cases) {
    const Settings got = Read(c.tail);
    EXPECT_EQ(Describe(got), Describe(c.want)) << "With tail \"" << c.tail << "\"";
  }
}

TEST(StartupOptions, LqReplacesTheThreeSpacingCommandsOnly) {
  for (const char* tail : {"/Q", "/q7bz2", "Q1"}) {
    MachineOptions options;
    options.tail = tail;
    TestMachine m(std::move(options));
    ProgramState& s = m.StartedState();
    const auto before = s.PrinterCmd;
    ReadStartupOptions(s);
    EXPECT_EQ(s.PrinterCmd[CmdLogoSpacing], "\x1B\x33\x0A") << tail;
    EXPECT_EQ(s.PrinterCmd[CmdBodySpacing], "\x1B\x33\x0F") << tail;
    EXPECT_EQ(s.PrinterCmd[CmdFineSpacing], "\x1B\x33\x07") << tail;
    for (int i = 1; i <= 23; ++i) {
      if (i < CmdLogoSpacing || i > CmdFineSpacing) {
        EXPECT_EQ(s.PrinterCmd[i], before[i]) << tail << " entry " << i;
      }
    }
  }
}

TEST(StartupOptions, FxKeepsItsSpacingCommands) {
  for (const char* tail : {"", "/R", "/x5", "q"}) {
    MachineOptions options;
    options.tail = tail;
    TestMachine m(std::move(options));
    ProgramState& s = m.StartedState();
    ReadStartupOptions(s);
    // A one-character "q" is read (only a 2-character tail stops first).
    const bool lq = std::string(tail) == "q";
    EXPECT_EQ(s.PrinterModel, lq ? 2 : 1) << tail;
    EXPECT_EQ(s.PrinterCmd[CmdBodySpacing], lq ? "\x1B\x33\x0F" : "\x1B\x33\x12") << tail;
    EXPECT_EQ(s.PrinterCmd[CmdLogoSpacing], lq ? "\x1B\x33\x0A" : "\x1B\x33\x0C") << tail;
  }
}

}  // namespace
}  // namespace zeb
