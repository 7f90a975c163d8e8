/*
 * Feeds ESC/P byte streams to the interpreter and checks the pages that come out: how many, how
 * long, and where each glyph sits with its width, height and colour. The streams come from
 * ComposeRun, which also supplies the expected lines, or are spelled out by hand, so that their
 * expected values can be added up from the bytes themselves. Interpret turns a string into pages
 * and LinesOf groups a page's glyphs into lines for comparison. Positions are in units that suit
 * both printers: 1/216 inch is 10 units on FX and 1/180 inch is 12 on LQ, so an inch is 2160
 * either way.
 */
#include "render/escp_interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "render/label_drawing.h"
#include "support/label_streams.h"

namespace zeb::render {
namespace {

using namespace std::string_literals;

using zeb::testing::ComposeRun;
using zeb::testing::ExpectedLine;
using zeb::testing::LabelJob;

// The length comes from the string's size, not from a terminator, because many streams hold zero
// bytes as parameters. A literal with such a byte needs the s suffix, or it is cut at the first
// zero before it gets here.
std::vector<PrintedPage> Interpret(const std::string& bytes, PrinterProfile profile = PrinterProfile::kFx) {
  return InterpretPrinterStream(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), profile);
}

PrinterProfile ProfileOf(const LabelJob& job) { return job.model == 2 ? PrinterProfile::kLq : PrinterProfile::kFx; }

// The printed lines of a page: glyphs grouped by their vertical position, in
// order down the page, each line's text in the order the glyphs came.
struct Line {
  // The position of the line, not of its topmost dot: a subscript line reports the same y as a
  // full-height line would there.
  int32_t y;
  std::string text;
  std::vector<PrintedGlyph> glyphs;
};
// The map sorts by y, so lines come out from top to bottom even if the paper was moved back up
// between them. A line feed with nothing printed leaves no entry; blank lines therefore show only
// as gaps in y and must not be counted in an expected number of lines.
std::vector<Line> LinesOf(const PrintedPage& page) {
  std::map<int32_t, Line> by_y;
  for (const PrintedGlyph& g : page.glyphs) {
    Line& line = by_y[g.y];
    line.y = g.y;
    line.text += static_cast<char>(g.code);
    line.glyphs.push_back(g);
  }
  std::vector<Line> lines;
  for (auto& [y, line] : by_y) lines.push_back(line);
  return lines;
}

std::string Describe(const LabelJob& job) {
  return "model " + std::to_string(job.model) + " stock " + std::to_string(job.stock) + " kind " +
         std::to_string(job.kind) + (job.edge_title ? "" : " no edge title");
}

// Every stock and content kind on both printers: one page per label, each
// as long as the stock's pitch, every line where the recipe's spacings put
// it, with its width, height and colour.
TEST(EscpInterpreter, EveryStockAndKindPrintsOnePagePerLabelWithLinesInPlace) {
  // 2 models, 4 stocks, 6 kinds and the edge title on or off make 96 jobs of three labels. Three
  // labels show whether a position or setting drifts from one page to the next.
  for (int model : {1, 2})
    for (int stock = 1; stock <= 4; ++stock)
      for (int kind = 1; kind <= 6; ++kind)
        for (bool edge : {true, false}) {
          LabelJob job;
          job.model = model;
          job.stock = stock;
          job.kind = kind;
          job.edge_title = edge;
          // Colours are asked for on model 2 only; on FX the parameter of ESC r is consumed
          // without any effect.
          job.logo_colour = model == 2 ? 1 : 0;
          job.title_colour = model == 2 ? 2 : 0;
          const auto run = ComposeRun(job, 3);
          const auto pages = Interpret(run.bytes, ProfileOf(job));
          SCOPED_TRACE(Describe(job));
          ASSERT_EQ(pages.size(), 3u);
          for (size_t p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(pages[p].length, run.page_length);
            const auto lines = LinesOf(pages[p]);
            const auto& expected = run.pages[p];
            // This has to be an ASSERT: the loop below indexes expected by the printed line's
            // number and would run past its end if there were more lines than expected.
            ASSERT_EQ(lines.size(), expected.size()) << "page " << p + 1;
            for (size_t i = 0; i < lines.size(); ++i) {
              const ExpectedLine& want = expected[i];
              SCOPED_TRACE("page " + std::to_string(p + 1) + " line '" + want.text + "'");
              EXPECT_EQ(lines[i].y, want.y);
              EXPECT_EQ(lines[i].text, want.text);
              // The first glyph stands for the whole line here; a change of width, height or
              // colour within a line would not be noticed by these checks.
              const PrintedGlyph& g = lines[i].glyphs.front();
              EXPECT_EQ(g.width, want.wide ? 2 * kCondensedWidth : kCondensedWidth);
              EXPECT_EQ(g.height, want.subscript ? GlyphHeight::kSubscript : GlyphHeight::kFull);
              EXPECT_EQ(g.colour, want.colour);
              EXPECT_TRUE(g.double_strike);
              // 270 units are 1/8 inch, allowed for the line's own height. On the 3 inch label
              // worked out below, the last line is at 5640, and 5640 + 270 = 5910 is less than
              // 6480.
              EXPECT_LT(lines[i].y + 270, pages[p].length) << "the line runs off the label";
            }
          }
        }
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kTitle = "SAMPLE DISKETTE    M";  // 21 characters with the marker
// Padded to 21 characters because the title line prints in double width: 21 * 2 fills the same 42
// condensed columns as kRule. In the edge line it follows the 10 characters of the date and 11
// spaces, which again makes 42.
const std::string kTitle21 = kTitle + " ";
const std::string kDate = "03-07-1994";
const std::string kRule(42, '\xC4');
const std::string kFileLine = "FILE1   TXT  \xB3 FILE2   TXT  \xB3 FILE3   TXT ";
const std::string kTotals1 = "LIB001     Files  69 Bytes:1,457,664 Total\r\n";
const std::string kTotals2 = kDate + " Dirs    2         654,321 Free\r\n";

// The byte stream of one FX label on the 3 in. stock, only files, as the
// label recipe sends it.
TEST(EscpInterpreter, FxThreeInchOnlyFilesLabelIs582Of216InchOnAThreeInchPage) {
  // ESC 0 sets 1/8 inch spacing and ESC C then counts 0x18 = 24 such lines, which gives 3 inches.
  // The literals are split after \x1b wherever the next character is a hex digit, since "\x1b0" or
  // "\x1bC" would be read as one longer escape.
  const std::string set_up = "\x1b@\x1b" "0\x1b" "C\x18";
  // Two lines of 12/216 come first, then 31 of 18/216: the rule, 23 file lines, a blank, the edge
  // line, a rule, a blank, the title and two totals. That is 24 + 558 = 582. The bytes 0x0c and
  // 0x12 right after ESC 3 are spacings; only the last two bytes are the commands DC2 and FF.
  const std::string label = std::string("\x1b" "3\x0c\x1bS1\x0f") + "\r\n" + "\r\n" + "\x1b" "3\x12\x1bS1" +
                            kRule + "\r\n" + Repeat(kFileLine + "\r\n", 23) + "\r\n" + kDate +
                            std::string(11, ' ') + kTitle21 + "\r\n" + kRule + "\r\n" + "\x1bT" + "\r\n" +
                            "\x0e" + kTitle21 + "\r\n\x14" + "\x1b" "3\x12\x1bS1" + kTotals1 + kTotals2 +
                            "\x1b" "3\x0c" + "\x12" + "\x0c";
  // The set-up is sent once for two labels, so the second page must keep the page length and begin
  // at its own top after the FF.
  const auto pages = Interpret(set_up + label + label);
  ASSERT_EQ(pages.size(), 2u);
  for (const PrintedPage& page : pages) {
    EXPECT_EQ(page.length, 3 * kUnitsPerInch);
    const auto lines = LinesOf(page);
    // 29 lines have ink: the 31 of 18/216 less the two blank ones.
    ASSERT_EQ(lines.size(), 1u + 23 + 1 + 1 + 1 + 2);
    EXPECT_EQ(lines.front().y, 24 * 10);              // two lines of 12/216
    EXPECT_EQ(lines.back().y, (582 - 18) * 10);       // the last of 31 lines of 18/216
    // Third from the end, as the two lines of totals follow the title.
    const Line& title = lines[lines.size() - 3];
    EXPECT_EQ(title.text, kTitle21);
    EXPECT_EQ(title.glyphs[1].x - title.glyphs[0].x, 2 * kCondensedWidth);  // double width condensed
    EXPECT_EQ(title.glyphs[0].height, GlyphHeight::kFull);
    EXPECT_EQ(lines[1].glyphs[1].x - lines[1].glyphs[0].x, kCondensedWidth);  // 17.1 per inch
    EXPECT_EQ(lines[1].glyphs[0].height, GlyphHeight::kSubscript);
  }
}

TEST(EscpInterpreter, FxFlatLabelNotesAndFilesIs378Of216InchOnATwoInchPage) {
  const std::string set_up = "\x1b@\x1b" "0\x1b" "C\x10";
  // 21 line feeds of 18/216 make 378: the blank line after SI, the title, two totals, a rule, four
  // notes, a rule and 11 file lines. The 12/216 spacing in the middle is replaced before any line
  // feed, so it must not move anything.
  const std::string label = std::string("\x1b" "3\x12\x1bS1") + "\x1bT" + "\x0f\r\n" + "\x0e" + kTitle21 +
                            "\r\n\x14" + "\x1b" "3\x12\x1bS1" + kTotals1 + kTotals2 + "\x1bS1" + kRule + "\r\n" +
                            "\x1b" "3\x0c\x1bS1\x0f" + "\x1b" "3\x12" + "\x1b" "3\x12\x1bS1" +
                            Repeat("Note line\r\n", 4) + kRule + "\r\n" + Repeat(kFileLine + "\r\n", 11) + "\x0c";
  const auto pages = Interpret(set_up + label);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].length, 2 * kUnitsPerInch);
  const auto lines = LinesOf(pages[0]);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front().y, 180);  // under the line of SI
  EXPECT_EQ(lines.front().glyphs[0].width, 2 * kCondensedWidth);
  EXPECT_EQ(lines.front().glyphs[0].height, GlyphHeight::kFull);
  EXPECT_EQ(lines[1].glyphs[0].height, GlyphHeight::kSubscript);
  EXPECT_EQ(lines.back().y, (378 - 18) * 10);  // 21 lines of 18/216
}

TEST(EscpInterpreter, LqTwoInchWraparoundCarriesItsColoursAndIs345Of180Inch) {
  // The s suffix keeps the final zero, which is the colour given to ESC r. Without it the command
  // would take the next byte of the label as its colour.
  const std::string body = "\x1b" "3\x0f\x1bS1\x1br\x00"s;
  const std::string set_up = "\x1b@\x1b" "0\x1b" "C\x10";
  // The logo part has 12 lines of 10/180: two blank, nine of text and one blank. The 15 lines
  // after it are 15/180 each, so the label ends at 120 + 225 = 345, within the 360 of a two inch
  // page.
  const std::string label = "\x1b" "3\x0a\x1bS1\x0f\x1br\x01"s + "\r\n\r\n" + Repeat("LOGO\r\n", 9) + "\r\n" +
                            body + Repeat("Notes\r\n", 3) + kRule + "\r\n" + Repeat(kFileLine + "\r\n", 4) +
                            "\r\n" + body + kDate + std::string(11, ' ') + kTitle21 + "\r\n" + kRule + "\r\n" +
                            "\x1bT" + "\r\n" + "\x0e\x1br\x02" + kTitle21 + "\r\n" + "\x14\x1br\x00"s + body +
                            kTotals1 + kTotals2 + "\x1b" "3\x0a" + "\x12" + "\x0c";
  const auto pages = Interpret(set_up + label, PrinterProfile::kLq);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].length, 2 * kUnitsPerInch);
  const auto lines = LinesOf(pages[0]);
  ASSERT_EQ(lines.size(), 9u + 3 + 1 + 4 + 1 + 1 + 1 + 2);
  EXPECT_EQ(lines.front().y, 2 * 10 * 12);  // two lines of 10/180
  EXPECT_EQ(lines.front().glyphs[0].colour, 1);
  EXPECT_EQ(lines[9].glyphs[0].colour, 0);
  const Line& title = lines[lines.size() - 3];
  EXPECT_EQ(title.text, kTitle21);
  EXPECT_EQ(title.glyphs[0].colour, 2);
  EXPECT_EQ(lines.back().glyphs[0].colour, 0);
  EXPECT_EQ(lines.back().y, (345 - 15) * 12);  // 12 lines of 10/180 and 15 of 15/180
}

// The faults other interpreters have, each as a stream and what the paper must show.
TEST(EscpInterpreter, Pitfalls) {
  struct Case {
    const char* name;
    std::string bytes;
    PrinterProfile profile;
    // An ASSERT that fails in here leaves only this function, so the remaining cases still run.
    std::function<void(const std::vector<PrintedPage>&)> check;
  };
  const std::vector<Case> cases = {
      {"ESC @ mid-page resets settings but keeps the page and its ink",
       "\x1b" "0\x0f" "A\r\n\x1b@B\r\nC\x0c"s, PrinterProfile::kFx,
       [](const auto& pages) {
         ASSERT_EQ(pages.size(), 1u);
         ASSERT_EQ(pages[0].glyphs.size(), 3u);
         EXPECT_EQ(pages[0].glyphs[0].y, 0);
         EXPECT_EQ(pages[0].glyphs[0].width, kCondensedWidth);
         EXPECT_EQ(pages[0].glyphs[1].y, 270);  // not moved to the top by the reset
         EXPECT_EQ(pages[0].glyphs[1].width, kPicaWidth);  // condensed reset
         EXPECT_EQ(pages[0].glyphs[2].y, 270 + 360);       // 1/6 inch after the reset
         EXPECT_EQ(pages[0].length, 270 + kDefaultPageLength);  // the form now counts from the reset
       }},
      {"a page length set in mid-page counts from there; the ink stays on the page",
       "A\r\n\x1b" "C\x00\x02" "B\x0c" "C\x0c"s, PrinterProfile::kFx,
       [](const auto& pages) {
         // The A line moves the paper 360 units and the new length of 2 inches is counted from
         // there, so the first page is 360 + 4320 long. The next one has the plain 4320.
         ASSERT_EQ(pages.size(), 2u);
         EXPECT_EQ(pages[0].glyphs.size(), 2u);
         EXPECT_EQ(pages[0].length, 360 + 2 * kUnitsPerInch);
         EXPECT_EQ(pages[1].length, 2 * kUnitsPerInch);
       }},
      {"a two-byte command followed by ESC j",
       "A\r\n\x1bW\x01\x1bj\x0a" "B\x0c"s, PrinterProfile::kFx,
       [](const auto& pages) {
         ASSERT_EQ(pages.size(), 1u);
         ASSERT_EQ(pages[0].glyphs.size(), 2u);
         // The 0x01 belongs to ESC W and the 0x0a to ESC j. If either were taken for a character
         // or a line feed, B would not be at 260 in double width.
         EXPECT_EQ(pages[0].glyphs[1].code, 'B');
         EXPECT_EQ(pages[0].glyphs[1].y, 360 - 100);  // 10/216 back up
         EXPECT_EQ(pages[0].glyphs[1].width, 2 * kPicaWidth);
       }},
      {"parameters of ignored commands are consumed (ESC r on FX, ESC S with a bad value)",
       "\x1br" "A\x1bS\x07" "B\x1b" "8\x1bN\x00" "C"s, PrinterProfile::kFx,
       [](const auto& pages) {
         // The A is the parameter of ESC r and must not print, although FX ignores the command.
         // The 0x07 after ESC S is dropped in the same way, while ESC 8 takes no parameter and ESC
         // N takes one.
         ASSERT_EQ(pages.size(), 1u);
         ASSERT_EQ(pages[0].glyphs.size(), 2u);
         EXPECT_EQ(pages[0].glyphs[0].code, 'B');
         EXPECT_EQ(pages[0].glyphs[0].height, GlyphHeight::kFull);
         EXPECT_EQ(pages[0].glyphs[1].code, 'C');
       }},
      {"216 x ESC 3 1 is one inch on FX", Repeat("\x1b" "3\x01\n", 216) + "X\x0c", PrinterProfile::kFx,
       [](const auto& pages) { EXPECT_EQ(pages.at(0).glyphs.at(0).y, kUnitsPerInch); }},
      {"180 x ESC 3 1 is one inch on LQ", Repeat("\x1b" "3\x01\n", 180) + "X\x0c", PrinterProfile::kLq,
       [](const auto& pages) { EXPECT_EQ(pages.at(0).glyphs.at(0).y, kUnitsPerInch); }},
      {"ESC J and ESC j count 1/216 on FX and 1/180 on LQ", "\x1bJ\xd8\x1bJ\xd8\x1bj\xd8X"s, PrinterProfile::kLq,
       [](const auto& pages) { EXPECT_EQ(pages.at(0).glyphs.at(0).y, 216 * 12); }},
      {"ESC S 0 is superscript, ESC S 1 subscript, ESC T ends both",
       "\x1bS\x00" "a\x1bS1b\x1bS0c\x1bS\x01" "d\x1bTe"s, PrinterProfile::kFx,
       [](const auto& pages) {
         const auto& g = pages.at(0).glyphs;
         // The five characters cover both spellings of the parameter: the bytes 0 and 1 as well as
         // the digits '0' and '1'.
         ASSERT_EQ(g.size(), 5u);
         EXPECT_EQ(g[0].height, GlyphHeight::kSuperscript);
         EXPECT_EQ(g[1].height, GlyphHeight::kSubscript);
         EXPECT_EQ(g[2].height, GlyphHeight::kSuperscript);
         EXPECT_EQ(g[3].height, GlyphHeight::kSubscript);
         EXPECT_EQ(g[4].height, GlyphHeight::kFull);
       }},
      {"SO lasts to the end of the line, ESC W to ESC W 0",
       "\x0e" "AB\r\nC\x1bW1D\r\nE\x1bW0F\x0eG\x14H\x0eI\x0bJ\x0eK\x1bW0L"s, PrinterProfile::kFx,
       [](const auto& pages) {
         std::string wide;
         for (const auto& g : pages.at(0).glyphs) wide += g.width == 2 * kPicaWidth ? 'W' : 'n';
         EXPECT_EQ(wide, "WWnWWnWnWnWn");  // A B C D E F G H I J K L
       }},
      {"SO is cancelled by FF", "\x0e" "A\x0c" "B"s, PrinterProfile::kFx,
       [](const auto& pages) {
         ASSERT_EQ(pages.size(), 2u);
         EXPECT_EQ(pages[1].glyphs.at(0).width, kPicaWidth);
       }},
      {"ESC C n counts the spacing in force then; a later ESC 2 does not change it",
       "\x1b" "0\x1b" "C\x10\x1b" "2A\x0c"s, PrinterProfile::kFx,
       [](const auto& pages) { EXPECT_EQ(pages.at(0).length, 16 * 270); }},
      {"ESC C 0 n is in inches", "\x1b" "C\x00\x03" "A\x0c"s, PrinterProfile::kFx,
       [](const auto& pages) { EXPECT_EQ(pages.at(0).length, 3 * kUnitsPerInch); }},
      {"bytes 128-255 are the code page 437 graphics, not italics", "\xc4\xb3\x82\xdb"s, PrinterProfile::kFx,
       [](const auto& pages) {
         const auto& g = pages.at(0).glyphs;
         ASSERT_EQ(g.size(), 4u);
         EXPECT_EQ(g[0].code, 0xC4);
         EXPECT_EQ(g[1].code, 0xB3);
         EXPECT_EQ(g[3].code, 0xDB);
         for (const auto& glyph : g) EXPECT_FALSE(glyph.italic);
         EXPECT_EQ(g[1].x, kPicaWidth);
       }},
      {"exactly one page per FF and no blank page at the end", "A\x0c\x0c" "B\x0c\x1b@\x1b" "0\r\n"s,
       PrinterProfile::kFx,
       [](const auto& pages) {
         // The second FF ejects an empty page, which counts. The reset, spacing command and line
         // feed after the last FF put no ink down and so must not add a fourth.
         ASSERT_EQ(pages.size(), 3u);
         EXPECT_TRUE(pages[1].glyphs.empty());
       }},
      {"a last page without FF is kept", "A\x0c" "B"s, PrinterProfile::kFx,
       [](const auto& pages) { EXPECT_EQ(pages.size(), 2u); }},
      {"graphics are skipped by their byte counts",
       "\x1bK\x03\x00" "abc" "D\x1b*\x27\x02\x00" "efghij" "E\x1b^\x00\x02\x00" "klmn" "F"
       "\x1b&\x00" "AB"s + std::string(24, 'x') + "G",
       PrinterProfile::kFx,
       [](const auto& pages) {
         // The data lengths are 3 for ESC K, 2 columns of 3 bytes for ESC * mode 39, 2 columns of
         // 2 bytes for ESC ^, and 2 characters of 12 bytes for ESC &. A wrong count would print
         // data as text or swallow one of the letters D to G.
         std::string text;
         for (const auto& g : pages.at(0).glyphs) text += static_cast<char>(g.code);
         EXPECT_EQ(text, "DEFG");
       }},
      {"LQ characters of their own width are skipped", "\x1b&\x00" "AA\x00\x02\x00" "123456" "H"s,
       PrinterProfile::kLq,
       [](const auto& pages) {
         // The three bytes after the range AA describe the character; the middle one gives 2
         // columns, at 3 bytes each, so the 6 digits are data and H is the first text.
         ASSERT_EQ(pages.at(0).glyphs.size(), 1u);
         EXPECT_EQ(pages[0].glyphs[0].code, 'H');
       }},
      {"HT goes to the default stops every 8 characters, BS back one", "A\tB\x08" "C"s, PrinterProfile::kFx,
       [](const auto& pages) {
         const auto& g = pages.at(0).glyphs;
         // C lands on top of B: BS moves the position back but removes no ink, so both glyphs stay
         // on the page.
         ASSERT_EQ(g.size(), 3u);
         EXPECT_EQ(g[1].x, 8 * kPicaWidth);
         EXPECT_EQ(g[2].x, 8 * kPicaWidth);
       }},
      {"a line past the page length continues on the next form", "\x1b" "C\x00\x01"s + Repeat("A\r\n", 7),
       PrinterProfile::kFx,
       [](const auto& pages) {
         // The form is 2160 units long and a line is 360, so six lines fill it exactly. The
         // seventh begins at the top of the next one.
         ASSERT_EQ(pages.size(), 2u);
         EXPECT_EQ(pages[0].glyphs.size(), 6u);
         EXPECT_EQ(pages[1].glyphs.at(0).y, 0);
       }},
      {"a stream cut inside a sequence prints what came before", "AB\x1bK\xff"s, PrinterProfile::kFx,
       [](const auto& pages) { EXPECT_EQ(pages.at(0).glyphs.size(), 2u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(Interpret(c.bytes, c.profile));
  }
}

// The model can change while the program runs: the bytes after it count in
// the new units.
TEST(EscpInterpreter, ProfileChangesForTheBytesThatFollow) {
  EscpInterpreter interpreter;
  // The same spacing of 10 is sent on both sides of the change: 100 units as 10/216 and 120 as
  // 10/180. X shows the sum, so the change must keep the position already reached.
  const std::string fx = "\x1b" "3\x0a\n", lq = "\x1b" "3\x0a\nX";
  for (char c : fx) interpreter.Feed(static_cast<uint8_t>(c));
  interpreter.SetProfile(PrinterProfile::kLq);
  for (char c : lq) interpreter.Feed(static_cast<uint8_t>(c));
  interpreter.Finish();
  EXPECT_EQ(interpreter.Pages().at(0).glyphs.at(0).y, 100 + 120);
}

// The dots: a subscript character keeps to the lower half of the line, a
// superscript one to the upper half, both half as tall as a full one.
// Super- and subscript print at about two thirds of the full height, in the
// upper or lower part of the line: on the 24-pin head 16 of its pins.
TEST(EscpInterpreter, ScriptCharactersAreTwoThirdsHighInTheirPartOfTheLine) {
  struct Case {
    PrinterProfile profile;
    size_t full_rows, script_rows;
  };
  for (const Case& c : {Case{PrinterProfile::kFx, 9, 9}, Case{PrinterProfile::kLq, 24, 16}}) {
    // The full block inks its cell from top to bottom, so the outermost dots show the extent of
    // each height.
    const auto pages = Interpret("\xdb\x1bS0\xdb\x1bS1\xdb"s, c.profile);
    const auto& g = pages.at(0).glyphs;
    ASSERT_EQ(g.size(), 3u);
    struct Span {
      // Starting from the opposite extremes lets the first dot set both values.
      int32_t top = INT32_MAX, bottom = INT32_MIN;
      std::set<int32_t> rows;
    };
    const auto span = [](const PrintedGlyph& glyph) {
      Span s;
      for (const Dot& d : GlyphDots(glyph)) {
        s.top = std::min(s.top, d.y - glyph.y);
        s.bottom = std::max(s.bottom, d.y - glyph.y);
        s.rows.insert(d.y);
      }
      return s;
    };
    const Span full = span(g[0]), super = span(g[1]), sub = span(g[2]);
    const int32_t height = full.bottom - full.top;
    // The tolerance of a twelfth of the full height allows for rows that cannot fall exactly on
    // two thirds.
    EXPECT_NEAR(super.bottom - super.top, 2 * height / 3, height / 12);
    EXPECT_NEAR(sub.bottom - sub.top, 2 * height / 3, height / 12);
    EXPECT_EQ(super.top, full.top);
    EXPECT_EQ(sub.bottom, full.bottom);
    // On FX the script characters keep all nine rows but closer together; on LQ they use 16 of the
    // 24 rows.
    EXPECT_EQ(full.rows.size(), c.full_rows);
    EXPECT_EQ(super.rows.size(), c.script_rows);
    EXPECT_EQ(sub.rows.size(), c.script_rows);
  }
}

// ESC r picks the ribbon colour 0-6; any other number leaves the colour in force.
TEST(EscpInterpreter, RibbonColoursAreZeroToSixAndOtherNumbersChangeNothing) {
  // The numbers 7, 0x31 and 0xff are out of range, so the colour before them stays. 0x31 is the
  // digit '1', which ESC r, unlike ESC S, does not read as 1: the G after it is still 6.
  const auto pages =
      Interpret("\x1br\x03V\x1br\x07V\x1br\x06G\x1br\x31G\x1br\xffG\x1br\x00K"s, PrinterProfile::kLq);
  std::vector<int> colours;
  for (const PrintedGlyph& g : pages.at(0).glyphs) colours.push_back(g.colour);
  EXPECT_EQ(colours, (std::vector<int>{3, 3, 6, 6, 6, 0}));
}

}  // namespace
}  // namespace zeb::render
