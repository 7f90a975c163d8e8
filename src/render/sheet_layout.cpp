#include "render/sheet_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

namespace zeb::render {

namespace {

// "3", "2.875": a length in inches as a person writes it.
std::string Inches(double length) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", length / kUnitsPerInch);
  std::string s = text;
  // "%.3f" always writes a point, so the zeros of a whole number are not at risk: "10.000" becomes
  // "10." and then "10".
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// Cut marks: short lines that continue each edge of the box into the space
// beside it, where the scissors go.
void AddCutMarks(const Box& box, std::vector<Line>& marks) {
  // In 1/2160 inch: the marks start 0.025 in from the box and are 1/12 in long.
  const double away = 54, length = 180;
  const double right = box.left + box.width, bottom = box.top + box.height;
  for (const double y : {box.top, bottom}) {
    marks.push_back({box.left - away - length, y, box.left - away, y});
    marks.push_back({right + away, y, right + away + length, y});
  }
  for (const double x : {box.left, right}) {
    marks.push_back({x, box.top - away - length, x, box.top - away});
    marks.push_back({x, bottom + away, x, bottom + away + length});
  }
}

// Words in the 9-pin printer's pica characters, the first one's cell at (x, y).
void AddCaption(std::vector<PrintedGlyph>& captions, double x, double y, const std::string& text,
                bool wide = false) {
  const int32_t width = wide ? 2 * kPicaWidth : kPicaWidth;
  for (size_t i = 0; i < text.size(); ++i) {
    PrintedGlyph g;
    // The start is rounded once and whole cells are added to it, so the characters stay evenly
    // spaced.
    g.x = static_cast<int32_t>(std::lround(x)) + static_cast<int32_t>(i) * width;
    g.y = static_cast<int32_t>(std::lround(y));
    g.width = width;
    g.code = static_cast<uint8_t>(text[i]);
    g.double_width = wide;
    captions.push_back(g);
  }
}

double CaptionWidth(const std::string& text, bool wide = false) {
  // Must agree with the step between characters in AddCaption, because centred captions rely on
  // it.
  return static_cast<double>(text.size()) * (wide ? 2 : 1) * kPicaWidth;
}

constexpr double kCaptionHeight = 9 * 30;  // the 9-pin head's characters
constexpr double kThreeInches = 3 * kUnitsPerInch;

}  // namespace

bool MakeSheetOptions(const std::string& sheet, int start_at, const std::string& offset, bool outline,
                      SheetOptions& options, std::string& error) {
  options = {};
  options.outline = outline;
  if (!sheet.empty()) {
    options.sheet = FindSheet(sheet, error);
    if (!options.sheet) return false;
  }
  if (start_at < 1 || (start_at > 1 && !options.sheet))
    return error = "--start-at needs a --sheet and a number from 1", false;
  if (options.sheet && !options.sheet->fit && start_at > options.sheet->LabelsPerSheet()) {
    const int count = options.sheet->LabelsPerSheet();
    error = options.sheet->roll ? "--start-at: " + options.sheet->name + " is a roll: one label a page"
                                : "--start-at: a sheet of " + options.sheet->name + " has " + std::to_string(count) +
                                      (count == 1 ? " label" : " labels");
    return false;
  }
  options.start_at = start_at;
  if (!offset.empty()) {
    const size_t comma = offset.find(',');
    const double most = 2.0 * kUnitsPerInch;
    if (comma == std::string::npos || !ParseLength(offset.substr(0, comma), options.offset_x) ||
        !ParseLength(offset.substr(comma + 1), options.offset_y) || std::fabs(options.offset_x) > most ||
        std::fabs(options.offset_y) > most) {
      error = "--offset must be X,Y with units, at most 2 in each way (--offset=0.5mm,-1mm)";
      return false;
    }
  }
  return true;
}

SheetPlacer::SheetPlacer(SheetOptions options) : options_(std::move(options)) {}

namespace {

// The places of a block of labels, in its rows.
void AddPlaces(const LabelLayout& l, double width, double height, double radius, std::vector<Box>& cells) {
  for (int row = 0; row < l.down; ++row)
    for (int column = 0; column < l.across; ++column)
      cells.push_back({l.first_left + column * l.pitch_across, l.first_top + row * l.pitch_down, width, height,
                       radius});
}

}  // namespace

std::array<double, 6> LabelPlacement::Matrix() const {
  if (!turned) return {scale, 0, 0, scale, left, top};
  // A quarter turn to the left: the label's top left corner goes to the
  // bottom left corner of its box.
  return {0, -scale, scale, 0, left, top + scale * kLabelWidth};
}

SheetPlacer::Places SheetPlacer::PlacesFor(int32_t length) const {
  const LabelSheet& s = *options_.sheet;
  Places places;
  if (!s.fit) {
    // Printing may run into the waste round a label, but never into its
    // neighbour's.
    double waste_x = s.waste_x, waste_y = s.waste_y;
    for (const LabelLayout& l : s.layouts) {
      if (l.across > 1) waste_x = std::min(waste_x, std::max(0.0, (l.pitch_across - s.label_width) / 2));
      if (l.down > 1) waste_y = std::min(waste_y, std::max(0.0, (l.pitch_down - s.label_height) / 2));
    }
    places.room_width = s.label_width + 2 * std::max(0.0, waste_x);
    places.room_height = s.label_height + 2 * std::max(0.0, waste_y);
    for (const LabelLayout& l : s.layouts) AddPlaces(l, s.label_width, s.label_height, s.corner_radius, places.cells);
    return places;
  }
  // Plain paper: labels of this size, as many as fit within the margin,
  // the block in the middle of the paper with at most `gap` between labels.
  const double room_x = s.paper_width - 2 * s.margin, room_y = s.paper_height - 2 * s.margin;
  const double fits = std::min({1.0, room_x / kLabelWidth, room_y / length});
  const double cell_width = kLabelWidth * fits, cell_height = length * fits;
  const auto lay = [&](double room, double paper, double cell, int& count, double& start, double& pitch) {
    count = std::max(1, static_cast<int>(std::floor((room + 1e-6) / cell)));
    const double gap = count > 1 ? std::min(s.gap, (room - count * cell) / (count - 1)) : 0;
    pitch = cell + gap;
    start = (paper - (count * cell + (count - 1) * gap)) / 2;
  };
  LabelLayout grid;
  lay(room_x, s.paper_width, cell_width, grid.across, grid.first_left, grid.pitch_across);
  lay(room_y, s.paper_height, cell_height, grid.down, grid.first_top, grid.pitch_down);
  AddPlaces(grid, cell_width, cell_height, 0, places.cells);
  places.room_width = cell_width;
  places.room_height = cell_height;
  return places;
}

size_t SheetPlacer::Place(int32_t length) {
  const double dx = options_.offset_x, dy = options_.offset_y;
  const size_t label = placed_++;
  if (!options_.sheet) {
    SheetPage page;
    page.width = kLabelWidth;
    page.height = length;
    page.correction = options_.correction;
    page.labels.push_back({label, dx, dy, 1});
    if (options_.outline)
      page.outlines.push_back({dx, dy, static_cast<double>(kLabelWidth), static_cast<double>(length)});
    pages_.push_back(std::move(page));
    return pages_.size() - 1;
  }
  const LabelSheet& sheet = *options_.sheet;
  if (!places_) {
    places_ = PlacesFor(length);
    const size_t per_sheet = places_->cells.size();
    slot_ = static_cast<size_t>(std::max(1, options_.start_at) - 1);
    if (slot_ >= per_sheet) {
      slot_ %= per_sheet;
      notes_.push_back("a sheet of " + sheet.name + " holds " + std::to_string(per_sheet) +
                       " of these labels: starting on label " + std::to_string(slot_ + 1));
    }
  }
  const Places& places = *places_;
  const size_t page_index = slot_ / places.cells.size();
  const Box& cell = places.cells[slot_ % places.cells.size()];
  ++slot_;
  while (pages_.size() <= page_index)
    pages_.push_back({sheet.paper_width, sheet.paper_height, {}, {}, {}, {}, options_.correction});
  SheetPage& page = pages_[page_index];

  // A roll's label is turned when the two lie different ways (one wider
  // than tall, the other taller than wide).
  const bool turned = sheet.roll && (kLabelWidth > length) != (cell.width > cell.height) &&
                      kLabelWidth != length && cell.width != cell.height;
  // A label that does not fit is made smaller, never cut: the same scale
  // across and down, the label in the middle of its place.
  const double needs_across = sheet.fit ? kLabelWidth : kPrintWidth;
  const double room_across = turned ? places.room_height : places.room_width;
  const double room_down = turned ? places.room_width : places.room_height;
  const double scale = std::min({1.0, room_across / needs_across, room_down / length});
  const double width = scale * (turned ? length : kLabelWidth);
  const double height = scale * (turned ? kLabelWidth : length);
  const Box drawn{cell.left + (cell.width - width) / 2 + dx, cell.top + (cell.height - height) / 2 + dy, width,
                  height};
  page.labels.push_back({label, drawn.left, drawn.top, scale, turned});
  if (options_.outline) {
    Box outline = sheet.fit ? drawn : cell;
    if (!sheet.fit) outline.left += dx, outline.top += dy;
    page.outlines.push_back(outline);
  }
  if (sheet.fit) AddCutMarks(drawn, page.marks);
  SayScale(length, scale, turned);
  return page_index;
}

int SheetPlacer::NextFree() const {
  if (!options_.sheet) return 1;
  if (!places_) return std::max(1, options_.start_at);
  return static_cast<int>(slot_ % places_->cells.size()) + 1;
}

void SheetPlacer::SayScale(int32_t length, double scale, bool turned) {
  const LabelSheet& sheet = *options_.sheet;
  const std::string labels = "labels " + Inches(length) + " in tall";
  const std::string fitted =
      sheet.fit ? sheet.name + " paper" : "the " + sheet.size_text + " labels of " + sheet.name;
  if (turned && !turn_said_) {
    turn_said_ = true;
    notes_.push_back(labels + " are turned a quarter turn to fit " + fitted);
  }
  const bool said = std::any_of(scales_said_.begin(), scales_said_.end(),
                                [&](double s) { return std::fabs(s - scale) < 1e-4; });
  if (scale >= 0.9995 || said) return;
  scales_said_.push_back(scale);
  char percent[16];
  std::snprintf(percent, sizeof percent, "%.1f %%", scale * 100);
  notes_.push_back(labels + " are drawn at " + percent + " to fit " + fitted);
}

bool SheetPlacer::Filled(size_t page) const {
  if (!options_.sheet) return page < pages_.size();
  return places_ && slot_ >= (page + 1) * places_->cells.size();
}

std::vector<std::string> SheetPlacer::TakeNotes() {
  std::vector<std::string> notes;
  // The swap leaves notes_ empty, so a note is handed out once.
  notes.swap(notes_);
  return notes;
}

std::vector<SheetPage> LayOutLabels(const std::vector<PrintedPage>& pages, const SheetOptions& options,
                                    std::vector<std::string>& notes) {
  SheetPlacer placer(options);
  for (const PrintedPage& page : pages) placer.Place(page.length);
  // Replaces whatever the caller had in `notes`.
  notes = placer.TakeNotes();
  return placer.Pages();
}

namespace {

// The band along each edge of the calibration page that its rulers take:
// ticks up to 0.2 in, their figures from 0.25 in to 0.375 in.
constexpr double kRulerBand = 0.5 * kUnitsPerInch;

// Whether an outline's edge runs through the box of words at (x, y).
bool OutlineCrosses(const std::vector<Box>& outlines, double x, double y, double width) {
  const double line = 7.5, right = x + width, bottom = y + kCaptionHeight;
  const auto meets = [&](double left, double top, double r, double b) {
    return left - line < right && x < r + line && top - line < bottom && y < b + line;
  };
  return std::any_of(outlines.begin(), outlines.end(), [&](const Box& o) {
    const double r = o.left + o.width, b = o.top + o.height;
    return meets(o.left, o.top, r, o.top) || meets(o.left, b, r, b) || meets(o.left, o.top, o.left, b) ||
           meets(r, o.top, r, b);
  });
}

// A ruler along each edge, from the paper's corner: inches in eighths on
// Letter-sized paper, millimetres on metric paper; moved by (dx, dy). A
// figure an outline would run through is left out: its tick stays.
void AddRulers(SheetPage& page, bool metric, double dx, double dy) {
  const double step = metric ? kUnitsPerInch / 25.4 : kUnitsPerInch / 8.0;
  const int major = metric ? 10 : 8, middle = metric ? 5 : 4;
  const double w = page.width, h = page.height;
  const auto ticks = [&](double along, bool horizontal) {
    for (int k = 1; k * step < along - step / 2; ++k) {
      const double at = k * step;
      const double tick = k % major == 0    ? 0.2 * kUnitsPerInch
                          : k % middle == 0 ? 0.12 * kUnitsPerInch
                                            : 0.06 * kUnitsPerInch;
      if (horizontal) {
        page.marks.push_back({at + dx, dy, at + dx, tick + dy});
        page.marks.push_back({at + dx, h - tick + dy, at + dx, h + dy});
      } else {
        page.marks.push_back({dx, at + dy, tick + dx, at + dy});
        page.marks.push_back({w - tick + dx, at + dy, w + dx, at + dy});
      }
      // A figure near a corner would meet the other ruler's figures.
      if (k % major != 0 || at < kRulerBand || at > along - kRulerBand) continue;
      const std::string number = std::to_string(metric ? k / 10 : k / 8);
      const double gap = 0.25 * kUnitsPerInch;
      const double width = CaptionWidth(number);
      const auto figure = [&](double x, double y) {
        if (!OutlineCrosses(page.outlines, x, y, width)) AddCaption(page.captions, x, y, number);
      };
      if (horizontal) {
        const double x = at - width / 2 + dx;
        figure(x, gap + dy);
        figure(x, h - gap - kCaptionHeight + dy);
      } else {
        figure(gap + dx, at - kCaptionHeight / 2 + dy);
        figure(w - gap - width + dx, at - kCaptionHeight / 2 + dy);
      }
    }
  };
  ticks(w, true);
  ticks(h, false);
}

// "160 mm", "6.5 in": a length in the unit of the page's ruler.
std::string InPageUnits(double length, const CalibrationMarks& marks) {
  char text[32];
  std::snprintf(text, sizeof text, "%g %s", std::round(length / marks.Unit() * 100) / 100, marks.metric ? "mm" : "in");
  return text;
}

// A rectangle of the page that something is printed on.
struct Area {
  double left, top, right, bottom;
  bool Meets(const Area& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// What the words, numbers and letters of the calibration page must keep
// clear of: the outlines' edges, the crosses and what is printed already.
class Taken {
 public:
  void Add(const Area& area) { areas_.push_back(area); }
  void AddLine(double x0, double y0, double x1, double y1) {
    const double half = 7.5;  // the widest line's width, and a little
    Add({std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half});
  }
  void AddOutline(const Box& b) {
    const double r = b.left + b.width, d = b.top + b.height;
    AddLine(b.left, b.top, r, b.top);
    AddLine(b.left, d, r, d);
    AddLine(b.left, b.top, b.left, d);
    AddLine(r, b.top, r, d);
  }
  void AddGlyphs(const std::vector<PrintedGlyph>& glyphs, size_t from) {
    for (size_t i = from; i < glyphs.size(); ++i) Add(GlyphArea(glyphs[i]));
  }
  bool Free(const Area& area) const {
    return std::none_of(areas_.begin(), areas_.end(), [&](const Area& a) { return a.Meets(area); });
  }
  static Area GlyphArea(const PrintedGlyph& g) {
    return {double(g.x), double(g.y), double(g.x + g.width), double(g.y) + kCaptionHeight};
  }

 private:
  std::vector<Area> areas_;
};

struct Cross {
  double x, y;
  const char* letter;
};
std::array<Cross, 3> CrossesOf(const CalibrationMarks& marks) {
  return {{{marks.ax, marks.ay, "A"}, {marks.bx, marks.ay, "B"}, {marks.ax, marks.cy, "C"}}};
}

// The crosses zeb calibrate asks about, each with its letter beside it,
// above on the right where nothing is in the way, else in another corner.
void AddCrosses(SheetPage& page, const CalibrationMarks& marks, double dx, double dy, Taken& taken) {
  const double arm = marks.metric ? 4 * kUnitsPerInch / 25.4 : 0.16 * kUnitsPerInch;
  const double off = arm / 3;
  for (const Cross& c : CrossesOf(marks)) {
    const double x = c.x + dx, y = c.y + dy;
    page.marks.push_back({x - arm, y, x + arm, y});
    page.marks.push_back({x, y - arm, x, y + arm});
    taken.AddLine(x - arm, y, x + arm, y);
    taken.AddLine(x, y - arm, x, y + arm);
  }
  for (const Cross& c : CrossesOf(marks)) {
    const double x = c.x + dx, y = c.y + dy, w = CaptionWidth(c.letter);
    const std::pair<double, double> corners[] = {
        {x + off, y - off - kCaptionHeight}, {x - off - w, y - off - kCaptionHeight}, {x + off, y + off},
        {x - off - w, y + off}};
    auto at = corners[0];
    for (const auto& corner : corners)
      if (taken.Free({corner.first, corner.second, corner.first + w, corner.second + kCaptionHeight})) {
        at = corner;
        break;
      }
    const size_t first = page.captions.size();
    AddCaption(page.captions, at.first, at.second, c.letter);
    taken.AddGlyphs(page.captions, first);
  }
}

// The characters' widths of the page's words, widest first: pica, elite
// and condensed.
constexpr int32_t kWordWidths[] = {kPicaWidth, kUnitsPerInch / 12, kUnitsPerInch * 10 / 171};

// Words centred on x, `width` a character (twice that for a heading).
void AddCentredWords(std::vector<PrintedGlyph>& captions, double x, double y, int32_t width, const std::string& text,
                     bool wide) {
  const int32_t advance = width * (wide ? 2 : 1);
  const double full = static_cast<double>(text.size()) * advance;
  for (size_t i = 0; i < text.size(); ++i) {
    PrintedGlyph g;
    g.x = static_cast<int32_t>(std::lround(x - full / 2)) + static_cast<int32_t>(i) * advance;
    g.y = static_cast<int32_t>(std::lround(y));
    g.width = advance;
    g.code = static_cast<uint8_t>(text[i]);
    g.double_width = wide;
    captions.push_back(g);
  }
}

// Each label's number, in the middle across, a quarter of the way down (or
// three quarters, or half, where that is in the way), clear of the rulers.
void AddNumbers(SheetPage& page, double dx, double dy, Taken& taken) {
  const double w = page.width, h = page.height;
  for (size_t i = 0; i < page.outlines.size(); ++i) {
    const Box& box = page.outlines[i];
    const std::string number = std::to_string(i + 1);
    int32_t width = kWordWidths[2];
    for (const int32_t wanted : kWordWidths)
      if (static_cast<double>(number.size()) * 2 * wanted <= box.width) {
        width = wanted;
        break;
      }
    const double half = static_cast<double>(number.size()) * width;  // of the double-width number
    const double x = std::clamp(box.left + box.width / 2, dx + kRulerBand + half, dx + w - kRulerBand - half);
    double y = 0;
    for (const double fraction : {0.25, 0.75, 0.5}) {
      y = std::clamp(box.top + box.height * fraction - kCaptionHeight / 2, dy + kRulerBand,
                     dy + h - kRulerBand - kCaptionHeight);
      if (taken.Free({x - half, y, x + half, y + kCaptionHeight})) break;
    }
    const size_t first = page.captions.size();
    AddCentredWords(page.captions, x, y, width, number, true);
    taken.AddGlyphs(page.captions, first);
  }
}

// The lines of words set `width` a character, each broken at its blanks
// where it is longer than `most`; the first line, the heading, twice as
// wide unless `wide` is false.
std::vector<std::string> Wrapped(const std::vector<std::string>& lines, int32_t width, double most, bool wide,
                                 std::vector<bool>& headings) {
  std::vector<std::string> out;
  headings.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    const double advance = width * (i == 0 && wide ? 2.0 : 1.0);
    std::string line;
    std::istringstream words(lines[i]);
    for (std::string word; words >> word;) {
      const std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && static_cast<double>(longer.size()) * advance > most) {
        out.push_back(line);
        headings.push_back(i == 0 && wide);
        line = word;
      } else {
        line = longer;
      }
    }
    out.push_back(line);
    headings.push_back(i == 0 && wide);
  }
  return out;
}

// The words about the page, where they meet nothing: in the free place
// nearest the middle of the label nearest the page's middle, in the widest characters that find one, the
// lines broken shorter where none does; false when no place is free.
bool AddWords(SheetPage& page, const std::vector<std::string>& lines, double dx, double dy, const Taken& taken) {
  const double w = page.width, h = page.height, step = kUnitsPerInch / 20.0;
  const double left = dx + kRulerBand, right = dx + w - kRulerBand, top = dy + kRulerBand, bottom = dy + h - kRulerBand;
  const double margin = kCaptionHeight / 3;
  // The places to try, nearest the middle first.
  std::vector<std::pair<double, double>> centres;
  for (double y = top; y <= bottom; y += step)
    for (double x = left; x <= right; x += step) centres.push_back({x, y});
  // The middle of the label nearest the page's middle.
  double mx = dx + w / 2, my = dy + h / 2;
  const auto distance = [&](const Box& b) { return std::hypot(b.left + b.width / 2 - mx, b.top + b.height / 2 - my); };
  const auto middle = std::min_element(page.outlines.begin(), page.outlines.end(),
                                       [&](const Box& a, const Box& b) { return distance(a) < distance(b); });
  if (middle != page.outlines.end()) {
    mx = middle->left + middle->width / 2;
    my = middle->top + middle->height / 2;
  }
  std::sort(centres.begin(), centres.end(), [&](const auto& a, const auto& b) {
    return std::hypot(a.first - mx, a.second - my) < std::hypot(b.first - mx, b.second - my);
  });
  const auto place = [&](int32_t width, double most, bool wide, double spacing = kCaptionHeight * 1.5) {
    std::vector<bool> headings;
    const std::vector<std::string> set = Wrapped(lines, width, most, wide, headings);
    double widest = 0;
    for (size_t i = 0; i < set.size(); ++i)
      widest = std::max(widest, static_cast<double>(set[i].size()) * width * (headings[i] ? 2 : 1));
    const double height = spacing * static_cast<double>(set.size() - 1) + kCaptionHeight;
    for (const auto& [x, y] : centres) {
      const Area block{x - widest / 2 - margin, y - height / 2 - margin, x + widest / 2 + margin,
                       y + height / 2 + margin};
      if (block.left < left || block.right > right || block.top < top || block.bottom > bottom ||
          !taken.Free(block))
        continue;
      for (size_t i = 0; i < set.size(); ++i)
        AddCentredWords(page.captions, x, y - height / 2 + static_cast<double>(i) * spacing, width, set[i],
                        headings[i]);
      return true;
    }
    return false;
  };
  for (const int32_t width : kWordWidths)
    if (place(width, w, true)) return true;
  for (const bool wide : {true, false})
    for (double most = 3 * kUnitsPerInch; most >= kUnitsPerInch / 2; most -= kUnitsPerInch / 4)
      if (place(kWordWidths[2], most, wide)) return true;
  // The lines closer together.
  for (double most = 3 * kUnitsPerInch; most >= kUnitsPerInch / 2; most -= kUnitsPerInch / 4)
    if (place(kWordWidths[2], most, false, kCaptionHeight * 1.15)) return true;
  return false;
}

}  // namespace

SheetPage CalibrationPage(const SheetOptions& options) {
  SheetOptions outlined = options;
  outlined.outline = true;
  outlined.start_at = 1;
  SheetPlacer placer(outlined);
  const LabelSheet& sheet = *options.sheet;
  const int32_t length =
      sheet.fit ? static_cast<int32_t>(kThreeInches) : static_cast<int32_t>(sheet.label_height);
  // Every place of the sheet, outlined; the labels themselves are left out.
  while (placer.Place(length) == 0) {
  }
  SheetPage page = placer.Pages().front();
  page.labels.clear();
  page.marks.clear();
  const double dx = options.offset_x, dy = options.offset_y;
  const CalibrationMarks marks = MarksOf(page.width, page.height);
  AddRulers(page, marks.metric, dx, dy);

  // Nothing is printed over anything else: each thing goes where what is
  // there already leaves room.
  Taken taken;
  for (const Box& box : page.outlines) taken.AddOutline(box);
  AddCrosses(page, marks, dx, dy, taken);
  AddNumbers(page, dx, dy, taken);

  // The words about the page; on a page too small for them all (a label
  // printer's), what zeb calibrate needs.
  std::vector<std::string> lines = {sheet.name}, brief = {sheet.name};
  const std::string count = sheet.layouts.size() == 1 ? std::to_string(sheet.layouts[0].across) + " x " +
                                                           std::to_string(sheet.layouts[0].down)
                                                     : std::to_string(sheet.LabelsPerSheet());
  if (sheet.fit)
    lines.push_back("plain " + sheet.paper_name + " paper, places of 3 in labels");
  else if (sheet.roll)
    lines.push_back("a roll of " + sheet.size_text);
  else
    lines.push_back(count + " labels of " + sheet.size_text + " on " + sheet.paper_name);
  lines.push_back(marks.metric ? "ruler in mm and cm" : "ruler in inches and eighths");
  // What the ruler is to find, as zeb calibrate asks it (on a small page
  // the question says where A is meant).
  lines.push_back("A " + InPageUnits(marks.ax, marks) + " from the paper's left and top edges");
  brief.push_back("A to B " + InPageUnits(marks.bx - marks.ax, marks) + ", A to C " +
                  InPageUnits(marks.cy - marks.ay, marks));
  if (dx != 0 || dy != 0) {
    char offset[64];
    std::snprintf(offset, sizeof offset, "moved %.2f mm across, %.2f mm down", dx * 25.4 / kUnitsPerInch,
                  dy * 25.4 / kUnitsPerInch);
    brief.push_back(offset);
  }
  if (!options.correction.IsNone()) brief.push_back("corrected by " + CorrectionText(options.correction));
  lines.insert(lines.end(), brief.begin() + 1, brief.end());
  if (!AddWords(page, lines, dx, dy, taken) && !AddWords(page, brief, dx, dy, taken)) {
    // No place is free: the middle of the page.
    for (size_t i = 0; i < brief.size(); ++i)
      AddCentredWords(page.captions, dx + page.width / 2, dy + page.height / 2 + static_cast<double>(i) * 1.5 * kCaptionHeight,
                      kWordWidths[2], brief[i], false);
  }
  return page;
}

}  // namespace zeb::render
