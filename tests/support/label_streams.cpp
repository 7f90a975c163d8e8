/*
 * Composes a print run twice at once: as the bytes sent, and as the lines those bytes should put
 * on paper. Composer keeps the two in step, changing its position, spacing, width, script and
 * colour beside the bytes that change them in the printer. ComposeRun sends the set-up once, then
 * lays out each label with Flat for stock 1 or Wraparound for the others, and FormFeed closes the
 * label's page.
 */
#include "support/label_streams.h"

namespace zeb::testing {

namespace {

// The tables are indexed [stock - 1][kind - 1], so stock must be 1 to 4 and kind 1 to 6. Stock 4
// with kind 3 gives 9 logo lines, no notes and 17 rows of files.
constexpr int kLogoRows[4][6] = {{9, 9, 9, 0, 0, 0}, {9, 9, 10, 0, 0, 0}, {9, 18, 9, 0, 0, 0}, {9, 18, 9, 0, 0, 0}};
constexpr int kNoteRows[4][6] = {{4, 8, 0, 4, 0, 9}, {3, 5, 0, 4, 0, 9}, {4, 9, 0, 4, 0, 9}, {4, 9, 0, 4, 0, 9}};
constexpr int kFileRows[4][6] = {
    {4, 0, 9, 11, 16, 0}, {4, 0, 7, 9, 14, 0}, {13, 0, 17, 19, 23, 0}, {13, 0, 17, 19, 23, 0}};
constexpr int kPadLines[4] = {4, 2, 7, 7};

// Tracks the bytes and, independently of any printer code, the physical
// line positions: 12/216 inch for logo mode, 18/216 for body mode, in both
// models (the LQ commands 10/180 and 15/180 are the same distances).
class Composer {
 public:
  explicit Composer(const LabelJob& job) : job_(job) {}

  void Write(const std::string& bytes) { run.bytes += bytes; }
  void Colour(int colour) {
    // Other models get no colour bytes, and colour_ stays 0 for their expected lines.
    if (job_.model != 2) return;
    Write(std::string("\x1br") + static_cast<char>(colour));
    colour_ = colour;
  }
  void Line(const std::string& text) {
    // Recorded before y_ advances, so y is where this line prints. An empty text moves the paper
    // but is no expected line; a single blank is one.
    if (!text.empty()) page_.push_back({text, y_, wide_, subscript_, colour_});
    Write(text + "\r\n");
    y_ += spacing_;
    wide_ = false;
  }
  void Empty(int count = 1) {
    for (int i = 0; i < count; ++i) Line("");
  }
  void Spacing(int fx_n, int lq_n, int64_t units) {
    // The literal is split because 3 is a hex digit and would otherwise join the escape before it.
    Write(std::string("\x1b" "3") + static_cast<char>(job_.model == 2 ? lq_n : fx_n));
    spacing_ = units;
  }
  void LogoSpacing() { Spacing(12, 10, 120); }
  void BodySpacing() { Spacing(18, 15, 180); }
  void Subscript() {
    Write("\x1bS1");
    subscript_ = true;
  }
  void SetLogoMode() {
    LogoSpacing();
    Subscript();
    Write("\x0f");
    Colour(job_.logo_colour);
  }
  void SetBodyMode() {
    BodySpacing();
    Subscript();
    Colour(job_.body_colour);
  }
  void ScriptOff() {
    Write("\x1bT");
    subscript_ = false;
  }
  void TitleLine() {
    Write("\x0e");
    wide_ = true;
    Colour(job_.title_colour);
    Line(job_.title);
    Write("\x14");
    Colour(job_.body_colour);
  }
  void Totals() {
    Line(job_.code + "     Files  69 Bytes:1,457,664 Total");
    Line(job_.date + " Dirs    2         654,321 Free");
    if (job_.stock == 1) {
      Subscript();
    } else {
      LogoSpacing();
      Write("\x12");
    }
  }
  void LogoLines() {
    for (int i = 0; i < Logo(); ++i) Line("LOGO LINE " + std::to_string(i + 1) + " \xDB\xB2\xB1\xB0");
  }
  void NotesBlock() {
    if (job_.stock == 2 && job_.kind == 5) return;
    for (int i = 0; i < Notes(); ++i) Line("Note " + std::to_string(i + 1) + ": gjpqy");
    Line(job_.kind == 2 || job_.kind == 6 ? " " : Rule(job_.hline));
  }
  void FileLines() {
    for (int i = 0; i < Files(); ++i) {
      std::string line;
      for (int c = 0; c < 3; ++c) {
        const std::string name = "FILE" + std::to_string(100 + 3 * i + c) + " TXT";
        // A name has 11 characters and is padded to 13. With two separators of 2 the row is 15 +
        // 15 + 13 = 43, so the cut to 42 drops one trailing blank.
        line += name + std::string(13 - name.size(), ' ') + (c < 2 ? "\xB3 " : "");
      }
      Line(line.substr(0, 42));
    }
  }
  void EdgeTitle() { Line(job_.edge_title ? job_.date + std::string(11, ' ') + job_.title : ""); }
  void FormFeed() {
    Write("\x0c");
    run.label_ends.push_back(run.bytes.size());
    run.pages.push_back(std::move(page_));
    page_.clear();
    // Positions count from the top of each page, while spacing, script and colour carry over to
    // the next label.
    y_ = 0;
  }

  void Wraparound() {
    SetLogoMode();
    Empty(2);
    LogoLines();
    if (job_.kind == 1 || job_.kind == 2) Empty();
    SetBodyMode();
    if (job_.kind == 6) {
      Line("-");
      Empty(kPadLines[job_.stock - 1]);
    }
    NotesBlock();
    if (job_.kind == 2) Empty(2);
    // For stock 4, kind 6 leaves 7 blank lines before the notes and 6 after them.
    if (job_.kind == 6) Empty(kPadLines[job_.stock - 1] - 1);
    FileLines();
    if (job_.stock == 2) {
      Empty();
      SetBodyMode();
    }
    if (job_.stock >= 3) Empty();
    EdgeTitle();
    Line(Rule(job_.hline));
    ScriptOff();
    Empty();
    TitleLine();
    SetBodyMode();
    Totals();
    FormFeed();
  }

  void Flat() {
    SetBodyMode();
    ScriptOff();
    Write("\x0f\r\n");
    // Write does not move y_, so the line feed in the raw bytes above is counted by hand.
    y_ += spacing_;
    TitleLine();
    SetBodyMode();
    Totals();
    if (job_.kind != 5) Line(Rule("\xC4"));
    SetLogoMode();
    LogoLines();
    BodySpacing();
    if (job_.kind == 1 || job_.kind == 2) Empty();
    if (job_.kind == 6) Empty(3);
    SetBodyMode();
    NotesBlock();
    FileLines();
    FormFeed();
  }

  void SetUp() {
    Write("\x1b@\x1b" "0\x1b" "C");
    Write(std::string(1, static_cast<char>(PageLengthLines(job_.stock))));
    // 1/8 inch is 270/2160, so stock 3 gives 23 * 270 = 6210.
    run.page_length = PageLengthLines(job_.stock) * 270;
    y_ = 0;
    // Only the first label starts below this nudge; FormFeed sets y_ to 0 for the later ones.
    Write("\x1b" "3\x02\r\n");
    y_ += job_.model == 2 ? 24 : 20;  // 2/216 inch on FX, 2/180 on LQ: the nudge command is the same bytes
    Write("\x1bG");
  }

  ComposedRun run;

 private:
  int Logo() const { return kLogoRows[job_.stock - 1][job_.kind - 1]; }
  int Notes() const { return kNoteRows[job_.stock - 1][job_.kind - 1]; }
  int Files() const { return kFileRows[job_.stock - 1][job_.kind - 1]; }
  static std::string Rule(const std::string& h) {
    std::string rule;
    for (int i = 0; i < 42; ++i) rule += h;
    return rule;
  }

  const LabelJob& job_;
  std::vector<ExpectedLine> page_;
  int64_t y_ = 0;
  int64_t spacing_ = 360;
  bool wide_ = false;
  bool subscript_ = false;
  int colour_ = 0;
};

}  // namespace

int PageLengthLines(int stock) { return stock <= 2 ? 16 : stock == 3 ? 23 : 24; }

ComposedRun ComposeRun(const LabelJob& job, int labels) {
  Composer composer(job);
  composer.SetUp();
  for (int i = 0; i < labels; ++i) {
    if (job.stock == 1) {
      composer.Flat();
    } else {
      composer.Wraparound();
    }
  }
  // run is a member, so without the move the return would copy it.
  return std::move(composer.run);
}

}  // namespace zeb::testing
