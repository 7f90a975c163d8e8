/*
 * Prints labels from the shared fixture into memory and checks the bytes, either whole against
 * golden files or as a short signature of line kinds. A test takes a started state, picks the
 * printer model and colours, lets PrepareLabelJob fill the job and lay it out, and then prints.
 * Changes to single logo or note lines have to come after PrepareLabelJob, which overwrites them
 * all. Two tests build their own ProgramState instead, to put another printer port in the place of
 * the machine's.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "control/startup.h"
#include "platform/printer/printer_targets.h"
#include "printing/between_labels.h"
#include "printing/label_fixture.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::kFixtureDate;
using testing::kFixtureTitle;
using testing::PrepareLabelJob;
using testing::PrintOneLabel;
using testing::ReadFile;
using testing::TestMachine;

// An empty result fails here under the file's name, so an absent golden file is not mistaken for a
// wrong label.
std::string Golden(const std::string& name) {
  const std::string bytes = ReadFile(std::string(ZEB_TEST_FILES) + "/labels/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// Shows where two byte streams part, in hex around the first difference.
std::string FirstDifference(const std::string& got, const std::string& want) {
  // If one stream is the start of the other, this stops at the shorter length and the shorter
  // one's hex comes out empty.
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const auto hex = [&](const std::string& bytes) {
    std::ostringstream out;
    for (size_t i = at; i < bytes.size() && i < at + 16; ++i) {
      char byte[4];
      // Two digits, a space and the closing zero fill the four bytes. Without the cast a negative
      // char would widen to FFFFFF.. and be cut off.
      std::snprintf(byte, sizeof byte, "%02X ", static_cast<uint8_t>(bytes[i]));
      out << byte;
    }
    return out.str();
  };
  return "streams part at byte " + std::to_string(at) + " of " + std::to_string(got.size()) + "/" +
         std::to_string(want.size()) + "\n got: " + hex(got) + "\nwant: " + hex(want);
}

// Model 2 switches the started state to the LQ printer; model 1 keeps the printer it starts with.
struct Example {
  const char* golden;
  int model;
  int stock;
  int kind;
  int logo_colour, title_colour, body_colour;
};

TEST(LabelRecipes, TheThreeExampleLabelsAreByteExact) {
  for (const Example& example :
       {Example{"fx-stock4-kind5.prn", 1, 4, 5, 0, 0, 0}, Example{"fx-stock1-kind4.prn", 1, 1, 4, 0, 0, 0},
        Example{"lq-stock2-kind1.prn", 2, 2, 1, 1, 2, 0},
        // Colours chosen for an FX printer are never sent.
        Example{"fx-stock4-kind5.prn", 1, 4, 5, 1, 2, 3}}) {
    TestMachine m("");
    ProgramState& s = m.StartedState();
    if (example.model == 2) SelectLqPrinter(s);
    s.LogoColour = example.logo_colour;
    s.TitleColour = example.title_colour;
    s.BodyColour = example.body_colour;
    PrepareLabelJob(s, example.stock, example.kind);
    EXPECT_TRUE(PrintOneLabel(s));
    const std::string want = Golden(example.golden);
    // Compared with == inside EXPECT_TRUE so that a failure prints the short hex excerpt and not
    // two whole binary streams.
    EXPECT_TRUE(m.printer.bytes == want)
        << example.golden << " with colours " << example.logo_colour << "," << example.title_colour << ","
        << example.body_colour << ": " << FirstDifference(m.printer.bytes, want);
    EXPECT_EQ(s.LastError, 0);
  }
}

// The label as a line signature: each line (the bytes up to a CR LF) with
// its control sequences taken out is one token, runs of a token counted:
// E empty, L logo, N notes, F files, R rule of 42 HLine, - hyphen, S a
// space, D edge title (date, 11 blanks, title), T title, 1 and 2 the totals.
std::string StripControls(const std::string& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(line[i]);
    if (byte == 0x1B) {
      // An ESC as the last byte of a line gives command 0, which is not in the list below, so
      // nothing past the end is read.
      const char command = i + 1 < line.size() ? line[i + 1] : 0;
      // The loop's own ++i comes on top: ESC 3 n skips three bytes, any other ESC pair two. The
      // parameter must be skipped unread, since it may be a printable byte and would end up in the
      // text.
      i += std::string("C3Sr").find(command) != std::string::npos ? 2 : 1;
    } else if (byte != 0x0F && byte != 0x12 && byte != 0x0E && byte != 0x14 && byte != 0x0C) {
      // Control bytes not listed above are kept, so an unexpected one makes the line an unknown
      // token.
      text += line[i];
    }
  }
  return text;
}

std::string Token(const ProgramState& s, const std::string& text) {
  if (text.empty()) return "E";
  // The fixture's logo lines are 48 characters long, so L also proves the cut to 42. A line of
  // another length becomes "L?" and breaks the signature.
  if (text.rfind("LOGO ", 0) == 0) return text.size() == 42 ? "L" : "L?";
  if (text.rfind("Note ", 0) == 0) return "N";
  if (text.rfind("FILE", 0) == 0) return text.size() == 42 ? "F" : "F?";
  // The rule is built from the state's own HLine, so the signature holds for a changed rule
  // character as well.
  if (text == RuleOf(s.HLine)) return "R";
  if (text == "-") return "-";
  if (text == " ") return "S";
  // 10 characters of date, 11 blanks and 21 of title fill the label's 42 columns exactly.
  if (text == kFixtureDate + std::string(11, ' ') + kFixtureTitle) return "D";
  if (text == kFixtureTitle) return "T";
  if (text == "LIB042     Files  12 Bytes:1,457,664 Total") return "1";
  if (text == kFixtureDate + " Dirs    3         654,321 Free") return "2";
  // The unknown text is kept in the token, so a failed comparison shows what was printed.
  return "?" + text;
}

std::string Signature(const ProgramState& s, const std::string& bytes) {
  std::vector<std::string> tokens;
  size_t start = 0;
  // Only complete lines become tokens; what follows the last CR LF is checked apart as the tail.
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    tokens.push_back(Token(s, StripControls(bytes.substr(start, end - start))));
  const std::string tail = bytes.substr(start);
  // A label has to end in a form feed with nothing but control sequences before it on that last
  // line. Text there, or no form feed, adds a token that no recipe has.
  if (!StripControls(tail).empty() || tail.empty() || tail.back() != '\x0C') tokens.push_back("?tail");
  std::string signature;
  // Equal neighbours are counted together: E, E and nine L become "E2 L9", and a single token gets
  // no number.
  for (size_t i = 0; i < tokens.size();) {
    size_t run = 1;
    while (i + run < tokens.size() && tokens[i + run] == tokens[i]) ++run;
    if (!signature.empty()) signature += ' ';
    signature += tokens[i] + (run > 1 ? std::to_string(run) : "");
    i += run;
  }
  return signature;
}

TEST(LabelRecipes, EveryStockAndKindFollowsItsRecipe) {
  // Stock, kind, lines of the label from the top of form.
  const std::map<std::pair<int, int>, std::string> recipes = {
      {{1, 1}, "E T 1 2 R L9 E N4 R F4"},
      {{1, 2}, "E T 1 2 R L9 E N8 S"},
      {{1, 3}, "E T 1 2 R L9 R F9"},
      {{1, 4}, "E T 1 2 R N4 R F11"},
      {{1, 5}, "E T 1 2 R F16"},  // no rule under the totals: this is the notes block's
      {{1, 6}, "E T 1 2 R E3 N9 S"},
      {{2, 1}, "E2 L9 E N3 R F4 E D R E T 1 2"},
      {{2, 2}, "E2 L9 E N5 S E3 D R E T 1 2"},
      {{2, 3}, "E2 L10 R F7 E D R E T 1 2"},
      {{2, 4}, "E2 N4 R F9 E D R E T 1 2"},
      {{2, 5}, "E2 F14 E D R E T 1 2"},
      {{2, 6}, "E2 - E2 N9 S E2 D R E T 1 2"},
      {{3, 1}, "E2 L9 E N4 R F13 E D R E T 1 2"},
      {{3, 2}, "E2 L18 E N9 S E3 D R E T 1 2"},
      {{3, 3}, "E2 L9 R F17 E D R E T 1 2"},
      {{3, 4}, "E2 N4 R F19 E D R E T 1 2"},
      {{3, 5}, "E2 R F23 E D R E T 1 2"},
      {{3, 6}, "E2 - E7 N9 S E7 D R E T 1 2"},
      {{4, 1}, "E2 L9 E N4 R F13 E D R E T 1 2"},
      {{4, 2}, "E2 L18 E N9 S E3 D R E T 1 2"},
      {{4, 3}, "E2 L9 R F17 E D R E T 1 2"},
      {{4, 4}, "E2 N4 R F19 E D R E T 1 2"},
      {{4, 5}, "E2 R F23 E D R E T 1 2"},
      {{4, 6}, "E2 - E7 N9 S E7 D R E T 1 2"},
  };
  // Both printers share one table: their control sequences may differ, but StripControls takes
  // those out and the lines left must be the same.
  for (const int model : {1, 2}) {
    for (const auto& [job, signature] : recipes) {
      TestMachine m("");
      ProgramState& s = m.StartedState();
      if (model == 2) SelectLqPrinter(s);
      PrepareLabelJob(s, job.first, job.second);
      // The padding depends on the stock alone: 4 for stock 1, 2 for stock 2 and 7 for stocks 3
      // and 4.
      EXPECT_EQ(s.PadLines, job.first == 1 ? 4 : job.first == 2 ? 2 : 7);
      ASSERT_TRUE(PrintOneLabel(s));
      EXPECT_EQ(Signature(s, m.printer.bytes), signature)
          << "model " << model << " stock " << job.first << " kind " << job.second;
      // No line reaches 80 bytes, control bytes included.
      std::istringstream lines(m.printer.bytes);
      // getline drops the LF but leaves the CR in the line, so the 1 added makes up the full count
      // of bytes sent.
      for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size() + 1, 80u);
    }
  }
}

TEST(LabelRecipes, WithEdgeTitleOffTheEdgeLineIsABareLineEnd) {
  // Stock 1 is left out because its recipes have no edge title line.
  for (const int stock : {2, 3, 4}) {
    TestMachine on(""), off("");
    ProgramState& with = on.StartedState();
    ProgramState& without = off.StartedState();
    without.EdgeTitle = 0;
    PrepareLabelJob(with, stock, 1);
    PrepareLabelJob(without, stock, 1);
    PrintOneLabel(with);
    PrintOneLabel(without);
    std::string expected = on.printer.bytes;
    const std::string edge = kFixtureDate + std::string(11, ' ') + kFixtureTitle + "\r\n";
    // The expected label is the one with the edge title, less that text but with its line end, so
    // the number of lines stays the same. If the edge line were not printed at all, find would
    // give npos and replace would throw.
    expected.replace(expected.find(edge), edge.size(), "\r\n");
    EXPECT_EQ(off.printer.bytes, expected) << "stock " << stock;
  }
}

TEST(LabelRecipes, AHyphenRuleCharacterChangesTheRulesButNotTheFlatLabelsTopRule) {
  TestMachine wrap(""), flat("");
  ProgramState& w = wrap.StartedState();
  ProgramState& f = flat.StartedState();
  // Set before printing, as the recipes and RuleOf take the rule character from the state.
  w.HLine = f.HLine = "-";
  PrepareLabelJob(w, 3, 1);
  PrepareLabelJob(f, 1, 1);
  PrintOneLabel(w);
  PrintOneLabel(f);
  const std::string dashes(42, '-'), pc_rule(42, '\xC4');
  EXPECT_EQ(wrap.printer.bytes.find(pc_rule), std::string::npos);
  EXPECT_NE(wrap.printer.bytes.find(dashes + "\r\n"), std::string::npos);
  // The flat label: byte 196 under the totals, hyphens closing the notes.
  const size_t top = flat.printer.bytes.find(pc_rule + "\r\n");
  const size_t closing = flat.printer.bytes.find(dashes + "\r\n");
  ASSERT_NE(top, std::string::npos);
  ASSERT_NE(closing, std::string::npos);
  EXPECT_LT(top, closing);
  // The hyphen rules count as R here, so the changed character moves no line. The flat label gets
  // no such check: its top rule of byte 196 would not match HLine.
  EXPECT_EQ(Signature(w, wrap.printer.bytes), "E2 L9 E N4 R F13 E D R E T 1 2");
}

TEST(LabelRecipes, LinesAreCutTo42AndEmptyNotesPrintAsEmptyLines) {
  TestMachine m("");
  ProgramState& s = m.StartedState();
  // Stock 4 with kind 2 prints all 18 logo lines and all 9 notes, so each line changed below is on
  // the label.
  PrepareLabelJob(s, 4, 2);
  s.NoteLine[2] = std::string(50, 'n');
  s.NoteLine[3].clear();
  s.LogoLine[18] = "short";
  PrintOneLabel(s);
  const std::string& bytes = m.printer.bytes;
  // One search covers three things: note 2 is cut to 42, note 3 still takes a line of its own, and
  // note 4 follows it.
  EXPECT_NE(bytes.find("\r\n" + std::string(42, 'n') + "\r\n\r\nNote 4\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nshort\r\n\r\n"), std::string::npos);  // unchanged, no blanks added
  EXPECT_EQ(bytes.find(std::string(43, 'n')), std::string::npos);
}

TEST(LabelRecipes, EscBetweenLabelsStopsTheRunAfterTheFormFeed) {
  TestMachine m("<busy 0><Esc>");
  ProgramState& s = m.StartedState();
  PrepareLabelJob(s, 2, 5);
  // False tells the caller to stop the run, yet the label itself is finished: the form feed has
  // gone out as its last byte.
  EXPECT_FALSE(PrintOneLabel(s));
  EXPECT_EQ(m.printer.bytes.back(), '\x0C');
  TestMachine go_on("<busy 0>x");
  ProgramState& t = go_on.StartedState();
  // Stock 1 goes through the flat recipe and stock 2 above through the wraparound one, so both are
  // run with a key waiting.
  PrepareLabelJob(t, 1, 5);
  EXPECT_TRUE(PrintOneLabel(t));
}

TEST(SelectLayout, CountsComeFromTheTablesAndTheSummaryTellsWhatFits) {
  struct Row {
    int model, stock, kind;
    int logo, notes, files, pad;
    const char* summary;
  };
  // "Large Logo" goes with kind 2 and not with the number of logo rows: stock 2 has 9 rows under
  // kind 2, as many as stock 1 has under kind 1, where the text says "Logo".
  for (const Row& row : {
           Row{1, 1, 1, 9, 4, 4, 4, "Printing Logo + 4 lines of Notes + 12 files (max)"},
           Row{1, 3, 1, 9, 4, 13, 7, "Printing Logo + 4 lines of Notes + 39 files (max)"},
           Row{1, 4, 2, 18, 9, 0, 7, "Printing Large Logo + 9 lines of Notes (max)"},
           Row{2, 2, 2, 9, 5, 0, 2, "Printing Large Logo + 5 lines of Notes (max)"},
           Row{1, 2, 3, 10, 0, 7, 2, "Printing Logo + 21 files (max)"},
           Row{2, 1, 4, 0, 4, 11, 4, "Printing 4 lines of Notes + 33 files (max)"},
           Row{1, 4, 5, 0, 0, 23, 7, "Printing 69 files (max)"},
           Row{1, 2, 5, 0, 0, 14, 2, "Printing 42 files (max)"},
           Row{1, 3, 6, 0, 9, 0, 7, "Printing Notes only"},
       }) {
    TestMachine m("");
    ProgramState& s = m.StartedState();
    if (row.model == 2) SelectLqPrinter(s);
    s.LabelStock = row.stock;
    s.ContentKind = row.kind;
    // The layout needs only the stock and the kind, so no label fields are filled.
    SelectLayout(s);
    const std::string where = "stock " + std::to_string(row.stock) + " kind " + std::to_string(row.kind);
    EXPECT_EQ(s.LogoRowCount, row.logo) << where;
    EXPECT_EQ(s.NoteRowCount, row.notes) << where;
    EXPECT_EQ(s.FileRowCount, row.files) << where;
    // Each file row counts for three files: 13 rows give the 39 named in the summary.
    EXPECT_EQ(s.MaxFiles, 3 * row.files) << where;
    EXPECT_EQ(s.PadLines, row.pad) << where;
    EXPECT_EQ(s.SummaryLine, row.summary) << where;
  }
}

// A failing printer target: every byte fails with the same status, and the
// attempts are counted.
class CountingFailure : public PrinterPort {
 public:
  // Takes ownership of the target that does the failing.
  explicit CountingFailure(std::unique_ptr<PrinterPort> inner) : inner_(std::move(inner)) {}
  uint8_t Send(uint8_t byte) override {
    // Counted before the byte is passed on, so failed sends are included.
    ++attempts;
    return inner_->Send(byte);
  }
  int attempts = 0;

 private:
  std::unique_ptr<PrinterPort> inner_;
};

// Send takes single bytes, yet the count below equals the number of writes, because a write gives
// up at its first failed byte. A retry, or going on with the rest of a 42-character line, would
// raise it.
TEST(LabelRecipes, OnAFailingPrinterEveryWriteIsTriedOnceAndTheLabelCompletes) {
  for (const auto& [target, error] :
       std::vector<std::pair<std::string, int>>{{"fail:timeout", 24}, {"fail:paper", 27}, {"fail:io", 57}}) {
    std::string problem;
    auto inner = OpenPrinterTarget(target, problem);
    ASSERT_TRUE(inner) << problem;
    CountingFailure port(std::move(inner));
    TestMachine m("");
    // The machine lends its console, keyboard, speaker and DOS, but printing goes to the failing
    // port, so m.printer sees none of it.
    Platform platform{m.console, m.keyboard, m.speaker, port, m.dos};
    ProgramState s(platform);
    // A state built by hand has to be initialised before the job is filled in.
    StartupInitialisation(s);
    PrepareLabelJob(s, 4, 5);
    // Two labels: the run goes on through both.
    EXPECT_TRUE(PrintOneLabel(s)) << target;
    EXPECT_TRUE(PrintOneLabel(s)) << target;
    // The writes of one such label: logo mode 3, two empty lines, body mode
    // 2, the notes block's rule, 23 file lines, an empty line, the edge
    // title, the rule, script off, an empty line, the title's 3, body mode
    // 2, the totals' 4 and 2 mode commands, the form feed.
    EXPECT_EQ(port.attempts, 2 * 48) << target;
    // The error number is still there after the label has run to its end, and differs with the
    // kind of failure.
    EXPECT_EQ(s.LastError, error) << target;
  }
}

TEST(LabelRecipes, LabelsComposedIntoAFileTargetAreAppendedByteForByte) {
  const testing::TempFolder folder;
  const std::string path = folder / "labels.prn";
  // The unnamed stream is closed at the end of this statement, so its text is in the file before
  // the target opens it.
  std::ofstream(path, std::ios::binary) << "earlier run\r\n";
  {
    std::string problem;
    // Declared before the platform and the state that refer to it, so it outlives both.
    auto port = OpenPrinterTarget("file:" + path, problem);
    ASSERT_TRUE(port) << problem;
    TestMachine m("");
    Platform platform{m.console, m.keyboard, m.speaker, *port, m.dos};
    ProgramState s(platform);
    StartupInitialisation(s);
    // The same printer, colours, stock and kind as the LQ row among the example labels, so its
    // golden file serves here too.
    SelectLqPrinter(s);
    s.LogoColour = 1;
    s.TitleColour = 2;
    PrepareLabelJob(s, 2, 1);
    EXPECT_TRUE(PrintOneLabel(s));
    EXPECT_TRUE(PrintOneLabel(s));
    // Called before LastError is checked; the port is then destroyed at the end of this block,
    // before the file is read back.
    port->Finish();
    EXPECT_EQ(s.LastError, 0);
  }
  const std::string label = Golden("lq-stock2-kind1.prn");
  const std::string bytes = ReadFile(path);
  EXPECT_TRUE(bytes == "earlier run\r\n" + label + label)
      << FirstDifference(bytes, "earlier run\r\n" + label + label);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace zeb
