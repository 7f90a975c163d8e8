#pragma once
// Printer byte streams of whole label jobs, composed the way the label
// recipes send them, together with where each printed line must land.

#include <cstdint>
#include <string>
#include <vector>

namespace zeb::testing {

struct LabelJob {
  int model = 1;  // 1 FX, 2 LQ
  int stock = 4;  // 1 flat 2 in., 2 wraparound 2 in., 3 2 7/8 in., 4 3 in.
  int kind = 5;   // content kinds 1-6
  bool edge_title = true;
  int logo_colour = 0, title_colour = 0, body_colour = 0;
  std::string hline = "\xC4";
  std::string title = "SAMPLE DISKETTE      ";  // 18 characters and a 3-character marker
  std::string date = "03-07-1994";
  std::string code = "LIB001";
};

/// A line the printer must print: its bytes and where its top pin lands.
struct ExpectedLine {
  std::string text;
  int64_t y = 0;  // from the top of the page, 1/2160 inch
  bool wide = false;
  bool subscript = false;
  int colour = 0;
};

/// One print run: the stock menu's printer set-up (reset, 1/8-inch spacing,
/// page length, the nudge line), double strike, then `labels` labels.
struct ComposedRun {
  std::string bytes;
  std::vector<std::vector<ExpectedLine>> pages;
  /// Where each label ends: the offset just past its form feed.
  std::vector<size_t> label_ends;
  int64_t page_length = 0;  // 1/2160 inch
};

ComposedRun ComposeRun(const LabelJob& job, int labels);

/// Page length in lines of 1/8 inch for each stock.
int PageLengthLines(int stock);

}  // namespace zeb::testing
