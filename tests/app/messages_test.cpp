#include "app/messages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/printer/printer_targets.h"
#include "platform/printer_port.h"
#include "printing/printer_output.h"
#include "support/run_zeb.h"

namespace zeb {
namespace {

using testing::RunHeadlessZeb;
using testing::RunZeb;

const std::string kSample = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";

TEST(Messages, ControlBytesAndBrokenUtf8AreShownEscaped) {
  struct Case {
    std::string text;
    std::string shown;
  };
  for (const Case& c : {Case{"plain text, \xC3\xA9t\xC3\xA9", "plain text, \xC3\xA9t\xC3\xA9"},
                        Case{"\x1B]2;owned\x07", "\\x1b]2;owned\\x07"},
                        Case{"two\nlines\r", "two\\x0alines\\x0d"}, Case{"del\x7F", "del\\x7f"},
                        Case{"c1 \xC2\x9B"
                             "31m",
                             "c1 \\xc2\\x9b31m"},
                        Case{"latin-1 \xE9t\xE9", "latin-1 \\xe9t\\xe9"},
                        Case{"overlong \xC0\xAF, cut \xE2\x82", "overlong \\xc0\\xaf, cut \\xe2\\x82"}}) {
    EXPECT_EQ(Escaped(c.text), c.shown);
  }
}

// Whatever an argument or a key script holds, the message is one line with
// no control byte in it, and a usage error comes before the terminal is
// looked for (standard input is not one here).
TEST(Messages, UsageErrorsNameTheBadArgumentEscapedAndBeforeTheTerminal) {
  const testing::TempFolder temp;
  const std::string& folder = temp.Path();
  std::ofstream(folder + "/keys.txt") << "<F\x1B]2;x\x07>";
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  for (const Case& c : {Case{{"--printer=foo:bar"}, "foo:bar"}, Case{{"--printer=pdf:/tmp/"}, "/tmp/"},
                        Case{{"--frob=\x1B]2;owned\x07"}, "\\x1b]2;owned\\x07"},
                        Case{{"--headless", "--keys=" + folder + "/keys.txt"}, "\\x1b]2;x\\x07"}}) {
    const auto run = RunZeb(c.args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("terminal"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

// Two labels of a job typed as a person would, then the end.
const std::string kTwoLabels =
    "<Down><Down><Down><Enter><Enter><Down><Down><Down><Down><Enter>"
    "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
    "<Enter><Enter><Enter>2<Enter>y<Enter>nn<Enter>";

// When the program ends it tells how many labels went where, and why any
// did not; the exit status stays that of a normal end.
TEST(Messages, TheEndOfTheProgramTellsWhereTheLabelsWent) {
  const std::string command = "cat >/dev/null; echo oops >&2; exit 3";
  struct Case {
    std::string target;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"fail:io", {"zeb: 0 labels printed to fail:io, 2 did not reach it: I/O error\n"}},
      {"device:/nonexistent/lp0",
       {"zeb: 0 labels printed to /nonexistent/lp0, 2 did not reach it: /nonexistent/lp0 never appeared"}},
      {"pipe:" + command,
       {"zeb: 2 labels sent to the command '" + command +
            "', which then failed: the command ended with status 3\n",
        "zeb: the command '" + command + "' said: oops\n"}},
      // A command that ends well without reading the labels lost them.
      {"pipe:sleep 0.1",
       {"zeb: 2 labels sent to the command 'sleep 0.1', which then failed: the command ended without "
        "reading the last "}},
  };
  for (const Case& c : cases) {
    const auto run = RunHeadlessZeb(kTwoLabels, {"--drive-a=" + kSample, "--printer=" + c.target});
    EXPECT_EQ(run.status, 0) << c.target << "\n" << run.err;
    for (const std::string& said : c.said) EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
  }
  const auto printed = RunHeadlessZeb(kTwoLabels, {"--drive-a=" + kSample});
  EXPECT_EQ(printed.status, 0);
  EXPECT_NE(printed.err.find("zeb: 2 labels printed to "), std::string::npos) << printed.err;
  EXPECT_NE(printed.err.find("printed.prn\n"), std::string::npos) << printed.err;
  EXPECT_FALSE(printed.printed.empty());
}

// Interactive, each print run has a command of its own: when one run's
// command takes its label and then fails, and the next run's command is
// gone before its label, no label is told as printed.
TEST(Messages, LabelsACommandTookAndThenLostAreNotToldAsPrinted) {
  const testing::TempFolder temp;
  const std::string mark = temp.Path() + "/second", gone = temp.Path() + "/gone";
  // The first command reads its run and fails; the second leaves at once.
  const std::string command = "if [ -e " + mark + " ]; then exec <&-; touch " + gone + "; exit 5; fi; touch " +
                              mark + "; cat >/dev/null; exit 4";
  std::string error;
  std::unique_ptr<PrinterPort> port = OpenPrinterTarget("pipe:" + command, error, false, {});
  ASSERT_TRUE(port) << error;
  const auto send = [&](int bytes) {
    bool whole = true;
    for (int i = 0; i < bytes; ++i) whole = port->Send('x') == kPrinterReady && whole;
    return whole;
  };
  LabelTally labels;
  TallyLabel(labels, *port, send(100));
  port->EndOfPrintRun();
  // The next byte starts the second command; once its input is closed the
  // rest of its run's bytes have no reader.
  const bool first_byte = send(1);
  for (int i = 0; i < 2000 && !std::filesystem::exists(gone); ++i) usleep(5000);
  TallyLabel(labels, *port, send(100) && first_byte);
  port->Finish();
  ASSERT_EQ(labels.whole, 1);
  ASSERT_EQ(labels.broken, 1);
  const std::vector<std::string> lines = PrinterReport(*port, labels);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("1 label sent to the command '", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(", 1 did not reach it: the command ended with status "), std::string::npos) << lines[0];
}

// A key script that runs out ends the run with status 3 and says, on
// standard error, how far it went and where the program was waiting.
TEST(Messages, AKeyScriptThatRunsOutSaysWhere) {
  const std::string to_title = "<Down><Down><Down><Enter><Enter><Down><Down><Down><Down><Enter>";
  std::string fourteen_enters;
  for (int i = 0; i < 14; ++i) fourteen_enters += "<Enter>";
  struct Case {
    std::string keys;
    std::string said;
  };
  for (const Case& c : {
           Case{"", "after 0 keys, at the label stock menu"},
           Case{"<Enter>", "after 1 key, at the drive menu"},
           Case{"<Down><Down><Down><Enter><Down><Down><Enter>", "after 7 keys, at the program information"},
           Case{"<Down><Down><Down><Enter><Down><Down><Down><Enter>", "after 8 keys, at the special setups"},
           Case{to_title, "after 10 keys, at the title and library code"},
           Case{to_title + "<F1>", "after 11 keys, at the help screen"},
           Case{to_title + "<F1><Enter>", "after 12 keys, at the title and library code"},
           Case{to_title + fourteen_enters, "after 24 keys, at the label count"},
           Case{"<Esc>", "after 1 key, at the closing sequence"},
       }) {
    const auto run = RunHeadlessZeb(c.keys, {"--drive-a=" + kSample});
    EXPECT_EQ(run.status, 3) << c.keys;
    EXPECT_EQ(run.err, "zeb: the key script ran out " + c.said + "\n") << c.keys;
  }
}

}  // namespace
}  // namespace zeb
