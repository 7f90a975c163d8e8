/*
 * Turns laid-out label pages into PDF objects and adds to them on later calls without drawing
 * anything twice. The constructor reserves the shared objects and writes an empty page tree; Paint
 * then compares each page with its record of what has been drawn and puts only the additions into
 * a new content stream. Drawing text finds or makes a font for the character's style and a glyph
 * object for its code, so fonts and glyphs are shared by all pages. Paint ends by listing the new
 * glyphs in their fonts and, if pages were added, updating the page tree. The PDF file object
 * collects all of this until the caller takes the update.
 */
#include "render/label_pdf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "render/glyph_dots.h"
#include "render/pin_font.h"

namespace zeb::render {

namespace {

// Coordinates are in 1/2160 inch, so one unit is 1/30 point.
constexpr double kPointsPerUnit = 72.0 / kUnitsPerInch;

// A number as PDF writes it, and a blank, at `at` (room for 48 bytes): at
// most `decimals` decimals, no trailing zeros. Most numbers are far from a
// tie between two roundings: their scaled value, rounded to the nearest
// integer, is written at once; the others go through the exact conversion.
char* NumAt(char* at, double value, int decimals) {
  static constexpr double kScales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  const double scaled = value * kScales[decimals];
  char* end = at;
  // Below 1e15 a double still holds every integer exactly and the cast to int64_t cannot overflow;
  // NaN fails the comparison and takes the exact path.
  if (decimals <= 8 && std::fabs(scaled) < 1e15) {
    // Rounded half away from zero, which only differs from the exact
    // rounding at a tie, where the exact conversion is used.
    const int64_t rounded = static_cast<int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
    // For 12.5 with 2 decimals, scaled and rounded are both 1250. The digits are stored backwards
    // as 0, 5, 2, 1, the one trailing zero is passed over, and "12.5 " comes out.
    if (std::fabs(scaled - static_cast<double>(rounded)) < 0.49) {
      uint64_t digits = static_cast<uint64_t>(rounded < 0 ? -rounded : rounded);
      char reversed[24];
      int n = 0;
      // Runs on until there is at least one digit before the point: 0.05 gives 5, 0, 0 and so
      // "0.05".
      for (; digits > 0 || n <= decimals; digits /= 10) reversed[n++] = static_cast<char>('0' + digits % 10);
      int last = 0;  // the trailing zeros of the decimals go
      while (last < decimals && reversed[last] == '0') ++last;
      // The sign comes from the rounded value, so -0.001 at 2 decimals is written as "0" and not
      // "-0".
      if (rounded < 0) *end++ = '-';
      while (n > decimals) *end++ = reversed[--n];
      if (last < decimals) {
        *end++ = '.';
        while (n > last) *end++ = reversed[--n];
      }
      *end++ = ' ';
      return end;
    }
  }
  // Stops two bytes short of the 48, which leaves room for the blank. A number that does not fit
  // is written as 0.
  auto [stop, ec] = std::to_chars(at, at + 46, value, std::chars_format::fixed, decimals);
  end = ec == std::errc() ? stop : at + (at[0] = '0', 1);
  while (end > at && end[-1] == '0' && std::find(at, end, '.') != end) --end;
  if (end > at && end[-1] == '.') --end;
  // A small negative value has lost its decimals by now and would be left as "-0".
  if (end - at == 2 && at[0] == '-' && at[1] == '0') end = at + (at[0] = '0', 1);
  *end++ = ' ';
  return end;
}

void Num(std::string& out, double value, int decimals = 2) {
  char text[48];
  out.append(text, NumAt(text, value, decimals));
}

void Nums(std::string& out, std::initializer_list<double> values, int decimals = 2) {
  for (const double v : values) Num(out, v, decimals);
}

// The top of a character's cell to its text origin, the bottom of a
// full-height cell, so that the box a PDF reader gives the text covers the dots.
double Baseline(PrinterProfile profile) {
  // Measured rather than tabulated: the lowest edge of the dots of glyph 0xDB, that is the largest
  // dot.y plus one dot diameter.
  PrintedGlyph block;
  block.code = 0xDB;
  block.width = kPicaWidth;
  block.profile = profile;
  int32_t bottom = 0;
  for (const Dot& dot : GlyphDots(block)) bottom = std::max(bottom, dot.y + DotDiameter(profile));
  return bottom;
}

// Each baseline is worked out once, on the first call, because it is needed for every text run and
// glyph. A profile other than kFx gets the kLq value.
double BaselineOf(PrinterProfile profile) {
  static const double fx = Baseline(PrinterProfile::kFx), lq = Baseline(PrinterProfile::kLq);
  return profile == PrinterProfile::kFx ? fx : lq;
}

// A filled circle as four Bezier curves.
void Circle(std::string& out, double cx, double cy, double r) {
  const double k = 0.5523 * r;
  // Thirteen points: the start, then three for each quarter, the last of which closes the circle.
  const double points[26] = {cx + r, cy,     cx + r, cy + k, cx + k, cy + r, cx,     cy + r, cx - k,
                             cy + r, cx - r, cy + k, cx - r, cy,     cx - r, cy - k, cx - k, cy - r,
                             cx,     cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy};
  // Room for 26 numbers of at most 48 bytes, and for the five operators with their separators, 10
  // bytes.
  char line[26 * 48 + 16];
  char* at = line;
  for (int i = 0; i < 26; ++i) {
    at = NumAt(at, points[i], 2);
    if (i == 1) *at++ = 'm', *at++ = ' ';
    // Each sixth number after the start completes a curve: i = 7, 13, 19 and 25.
    if (i > 1 && i % 6 == 1) *at++ = 'c', *at++ = i == 25 ? '\n' : ' ';
  }
  out.append(line, at);
}

// A rectangle's outline with corners rounded to radius r (none: square), as a path.
void Outline(std::string& out, double x, double y, double w, double h, double r) {
  // Callers may pass a negative radius, as Paint does for a square box once half the line width is
  // taken off; it becomes 0 and gives a plain rectangle.
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  if (r == 0) {
    Nums(out, {x, y, w, h});
    out += "re\n";
    return;
  }
  // Measured from the corner, not from the arc's centre: with r = 10 the handles end 4.477 from
  // the corner.
  const double k = (1 - 0.5523) * r;  // where a quarter circle's Bezier handles end
  const double right = x + w, bottom = y + h;
  Nums(out, {x + r, y});
  out += "m ";
  Nums(out, {right - r, y});
  out += "l ";
  Nums(out, {right - k, y, right, y + k, right, y + r});
  out += "c ";
  Nums(out, {right, bottom - r});
  out += "l ";
  Nums(out, {right, bottom - k, right - k, bottom, right - r, bottom});
  out += "c ";
  Nums(out, {x + r, bottom});
  out += "l ";
  Nums(out, {x + k, bottom, x, bottom - k, x, bottom - r});
  out += "c ";
  Nums(out, {x, y + r});
  out += "l ";
  Nums(out, {x, y + k, x + k, y, x + r, y});
  out += "c h\n";
}

// Writes one character as four hex digits. UTF-8 of one to three bytes is decoded, so C3 A9 gives
// 00E9; a string of another length, the empty one included, becomes a blank, 0020.
void AppendUtf16Hex(std::string& out, const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  uint32_t code = 0x20;
  const auto b = [&](size_t i) { return static_cast<uint8_t>(utf8[i]); };
  if (utf8.size() == 1) code = b(0);
  if (utf8.size() == 2) code = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (utf8.size() == 3) code = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

}  // namespace

// Object numbers are handed out before the bodies are set, so that the bodies can refer to each
// other. file_ is declared ahead of these members and therefore exists when they are initialised.
LabelPdf::LabelPdf()
    : catalog_(file_.NewObject()),
      info_(file_.NewObject()),
      resources_(file_.NewObject()),
      encoding_(file_.NewObject()),
      to_unicode_(file_.NewObject()) {
  file_.SetRoot(catalog_);
  file_.SetInfo(info_);
  // With no pages yet this writes a single node with no kids and a count of 0, and points the
  // catalog at it.
  WriteTree();
  file_.Set(info_, "<< /Title (Diskette labels) /Creator (zeb) /Producer (zeb) >>");
  // No font until the first character: pages of outlines alone have none.
  file_.Set(resources_, "<< /ProcSet [/PDF /Text] /Font << >> >>");
  // Code c gets the glyph name /g followed by c, the same name Paint uses in the fonts' CharProcs.
  std::string differences = "<< /Type /Encoding /Differences [0";
  for (int c = 0; c < 256; ++c) differences += " /g" + std::to_string(c);
  file_.Set(encoding_, differences + "] >>");
  // The characters as text: one table for both heads.
  std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
      "1 begincodespacerange <00> <FF> endcodespacerange\n";
  // A bfchar section may hold at most 100 entries, so the 256 codes go out in four sections of 64.
  for (int block = 0; block < 256; block += 64) {
    cmap += "64 beginbfchar\n";
    for (int c = block; c < block + 64; ++c) {
      static const char kHex[] = "0123456789ABCDEF";
      cmap += '<';
      cmap += kHex[c >> 4];
      cmap += kHex[c & 15];
      cmap += "> <";
      AppendUtf16Hex(cmap, CharacterText(static_cast<uint8_t>(c)));
      cmap += ">\n";
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  file_.SetStream(to_unicode_, cmap);
}

// Finds the font for a character's style or makes it. The returned reference stays valid as more
// fonts are added, since map nodes do not move. A new font's CharProcs object has no body until a
// glyph is added and Paint reaches its end.
LabelPdf::Font& LabelPdf::FontFor(const PrintedGlyph& g) {
  const Style style{g.profile,       g.width,      g.height, g.double_width,
                    g.double_strike, g.emphasised, g.italic, g.underline};
  auto found = fonts_.find(style);
  if (found != fonts_.end()) return found->second;
  Font& font = fonts_[style];
  // Counted after the insertion, so the first font is /F1 and 0 can stand for no font in Glyphs.
  font.id = static_cast<int>(fonts_.size());
  font.object = file_.NewObject();
  font.char_procs = file_.NewObject();
  const double base = BaselineOf(g.profile);
  // The identity FontMatrix makes one glyph unit equal one text unit at size 1, so widths and dots
  // keep the drawing's own units.
  std::string dict = "<< /Type /Font /Subtype /Type3 /FontMatrix [1 0 0 1 0 0] /FontBBox [";
  Nums(dict, {-static_cast<double>(g.width), -base, 2.0 * g.width, base});
  dict += "] /Resources << >> /CharProcs " + std::to_string(font.char_procs) + " 0 R /Encoding " +
          std::to_string(encoding_) + " 0 R /FirstChar 0 /LastChar 255 /Widths [";
  for (int c = 0; c < 256; ++c) dict += std::to_string(g.width) + (c < 255 ? " " : "");
  dict += "] /ToUnicode " + std::to_string(to_unicode_) + " 0 R >>";
  file_.Set(font.object, dict);
  // All pages share this resources object, so replacing it makes the new font known to them
  // without touching a page.
  std::string fonts = "<< /ProcSet [/PDF /Text] /Font <<";
  for (const auto& [key, f] : fonts_)
    fonts += " /F" + std::to_string(f.id) + " " + std::to_string(f.object) + " 0 R";
  file_.Set(resources_, fonts + " >> >>");
  return font;
}

namespace {

// A glyph's procedure: its dots in glyph space, x from the cell's left
// edge, y up from the baseline, filled with the colour of the text.
std::string GlyphProcedure(const PrintedGlyph& at_origin) {
  const double base = BaselineOf(at_origin.profile);
  const double d = DotDiameter(at_origin.profile), r = d / 2;
  const std::vector<Dot> dots = GlyphDots(at_origin);
  double left = 0, right = 0, low = 0, high = 0;
  for (size_t i = 0; i < dots.size(); ++i) {
    // Dots count y down from the cell's top, glyph space counts up from the baseline. With a
    // baseline of 300, a dot at y = 100 of diameter 20 spans 200 down to 180.
    const double x = dots[i].x, top = base - dots[i].y;
    if (i == 0 || x < left) left = x;
    if (i == 0 || x + d > right) right = x + d;
    if (i == 0 || top - d < low) low = top - d;
    if (i == 0 || top > high) high = top;
  }
  std::string proc;
  // The operands of d1 are the advance and the bounding box. The advance has to agree with the
  // font's Widths, which it does because the width is part of the style.
  Nums(proc, {static_cast<double>(at_origin.width), 0, left, low, right, high});
  proc += "d1\n";
  for (const Dot& dot : dots) Circle(proc, dot.x + r, base - dot.y - r, r);
  if (!dots.empty()) proc += "f\n";
  return proc;
}

}  // namespace

// The procedure is made with the next update, beside the other glyphs'.
void LabelPdf::AddGlyph(Font& font, const PrintedGlyph& glyph) {
  // The closure runs later, when the caller's glyph may be gone, so it holds its own copy. The
  // position is cleared because one procedure serves every place the character is printed.
  PrintedGlyph at_origin = glyph;
  at_origin.x = at_origin.y = 0;
  const int object = file_.NewObject();
  file_.SetStream(object, [at_origin] { return GlyphProcedure(at_origin); });
  font.glyphs[glyph.code] = object;
  font.grew = true;
}

// Writes one TJ array for each run of the same line, font and colour. Inside a run only gaps that
// differ from the character width are written, in thousandths of a unit and with the sign
// reversed: after a character at x = 0 of width 216, one at 226 gives -10000, a move of 10 units
// to the right.
void LabelPdf::Glyphs(std::string& out, std::span<const PrintedGlyph> glyphs, double dx) {
  static const char kHex[] = "0123456789ABCDEF";
  const PrintedGlyph* previous = nullptr;
  int previous_font = 0;
  uint8_t colour = 0xFF;
  out += "BT\n";
  for (const PrintedGlyph& g : glyphs) {
    Font& font = FontFor(g);
    if (font.glyphs[g.code] == 0) AddGlyph(font, g);
    const bool same_run =
        previous && previous->y == g.y && previous_font == font.id && previous->colour == g.colour;
    if (!same_run) {
      if (previous) out += ">] TJ\n";
      if (g.colour != colour) {
        colour = g.colour;
        const Rgb rgb = RibbonColour(colour);
        Nums(out, {rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0});
        out += "rg\n";
      }
      // The page matrix turns y downwards, so the text matrix turns it back; otherwise the glyphs
      // would stand on their heads.
      out += "/F" + std::to_string(font.id) + " 1 Tf 1 0 0 -1 ";
      Nums(out, {g.x + dx, g.y + BaselineOf(g.profile)});
      out += "Tm [<";
    } else if (const int32_t extra = g.x - previous->x - previous->width; extra != 0) {
      // The space between characters that is not their width.
      out += "> " + std::to_string(-1000 * static_cast<int64_t>(extra)) + " <";
    }
    out += kHex[g.code >> 4];
    out += kHex[g.code & 15];
    previous = &g;
    previous_font = font.id;
  }
  if (previous) out += ">] TJ\n";
  out += "ET\n";
}

// What has been drawn is known only by counts. Pages must therefore come back in the same order
// and their lists may only grow at the end: an item changed or moved after it was drawn is not
// drawn again.
void LabelPdf::Paint(const std::vector<SheetPage>& pages, const std::vector<PrintedPage>& labels) {
  bool new_pages = false;
  for (size_t p = 0; p < pages.size(); ++p) {
    const SheetPage& sheet = pages[p];
    if (p == drawn_.size()) {
      drawn_.push_back({});
      drawn_.back().object = file_.NewObject();
      // Page 20 belongs to leaf 1. A page keeps its leaf for good, since the tree grows only
      // sideways and upwards.
      drawn_.back().parent = TreeNode(0, p / kFanOut);
      new_pages = true;
    }
    Page& page = drawn_[p];
    // A page without any content still passes here once, because it needs a content stream and a
    // page object.
    if (page.labels == sheet.labels.size() && page.outlines == sheet.outlines.size() &&
        page.marks == sheet.marks.size() && page.captions == sheet.captions.size() && !page.contents.empty())
      continue;
    // One content stream for what is new, in 1/2160 inch from the top left corner.
    std::string ops = "q ";
    // Flips y and moves the origin to the top left. The scale needs its 8 decimals: on a page
    // 23760 units high, 0.03 instead of 0.03333333 would put the lower edge at 712.8 points rather
    // than 792.
    Nums(ops, {kPointsPerUnit, 0, 0, -kPointsPerUnit, 0, sheet.height * kPointsPerUnit}, 8);
    ops += "cm\n";
    // Repeated in each content stream, as the closing Q ends its effect.
    if (!sheet.correction.IsNone()) {
      const PrinterCorrection& c = sheet.correction;
      Nums(ops, {c.sx, 0, 0, c.sy, c.dx, c.dy}, 6);
      ops += "cm\n";
    }
    for (; page.labels < sheet.labels.size(); ++page.labels) {
      const LabelPlacement& at = sheet.labels[page.labels];
      const PrintedPage& label = labels[at.label];
      ops += "q ";
      const auto m = at.Matrix();
      Nums(ops, {m[0], m[1], m[2], m[3], m[4], m[5]}, 5);
      ops += "cm 0 0 ";
      Nums(ops, {static_cast<double>(kLabelWidth), static_cast<double>(label.length)});
      // Clips to the label until the Q below, so that characters past its edge do not reach the
      // neighbours.
      ops += "re W n\n";
      if (!label.glyphs.empty()) Glyphs(ops, label.glyphs, kColumnZero);
      ops += "Q\n";
    }
    if (page.outlines < sheet.outlines.size()) {
      const double line = 7.5;  // 1/4 point
      // The width written here must equal `line`, by half of which the path is moved inwards. A
      // stroke lies half on each side of its path, so its outer edge then falls on the edge of the
      // box.
      ops += "0.65 G 7.5 w\n";
      for (; page.outlines < sheet.outlines.size(); ++page.outlines) {
        const Box& b = sheet.outlines[page.outlines];
        Outline(ops, b.left + line / 2, b.top + line / 2, b.width - line, b.height - line, b.radius - line / 2);
        ops += "S\n";
      }
    }
    if (page.marks < sheet.marks.size()) {
      ops += "0 G 9 w\n";  // 0.3 point
      for (; page.marks < sheet.marks.size(); ++page.marks) {
        const Line& l = sheet.marks[page.marks];
        Nums(ops, {l.x0, l.y0});
        ops += "m ";
        Nums(ops, {l.x1, l.y1});
        ops += "l\n";
      }
      // One stroke paints all the marks, which are still a single path.
      ops += "S\n";
    }
    if (page.captions < sheet.captions.size()) {
      // Only the captions added since the last call; they are placed on the sheet itself and need
      // no column offset.
      Glyphs(ops, std::span(sheet.captions).subspan(page.captions), 0);
      page.captions = sheet.captions.size();
    }
    ops += "Q\n";
    // Earlier streams stay as they are. The page object is set again with the longer list, which
    // readers run in order as one stream, so each must leave the graphics state as it found it.
    const int content = file_.NewObject();
    file_.SetStream(content, std::move(ops));
    page.contents.push_back(content);
    std::string dict = "<< /Type /Page /Parent " + std::to_string(page.parent) + " 0 R /MediaBox [0 0 ";
    Nums(dict, {sheet.width * kPointsPerUnit, sheet.height * kPointsPerUnit}, 3);
    dict += "] /Resources " + std::to_string(resources_) + " 0 R /Contents [";
    for (const int c : page.contents) dict += std::to_string(c) + " 0 R ";
    file_.Set(page.object, dict + "] >>");
  }
  // Done after all pages, so a font that gained many glyphs in this call has its CharProcs set
  // just once.
  for (auto& [style, font] : fonts_) {
    if (!font.grew) continue;
    font.grew = false;
    std::string procs = "<<";
    for (int c = 0; c < 256; ++c)
      if (font.glyphs[c]) procs += " /g" + std::to_string(c) + " " + std::to_string(font.glyphs[c]) + " 0 R";
    file_.Set(font.char_procs, procs + " >>");
  }
  if (new_pages) WriteTree();
}

// Reserves only the object number. A parent or page can thus name a node before WriteTree gives it
// a body.
int LabelPdf::TreeNode(size_t level, size_t index) {
  auto [node, made] = tree_nodes_.try_emplace({level, index}, 0);
  if (made) node->second = file_.NewObject();
  return node->second;
}

// The nodes whose kids, count or parent changed: those from the one that
// held the last page before to the last, and the first node of each level,
// which gains a parent when the tree grows a level. Each is set again only
// when its body changed.
void LabelPdf::WriteTree() {
  const size_t pages = drawn_.size();
  size_t levels = 1;
  // 16 pages fit one level, 17 need two, and 300 need three.
  for (size_t span = kFanOut; span < pages; span *= kFanOut) ++levels;
  size_t span = 1;  // pages under one kid of a node of this level
  for (size_t level = 0; level < levels; ++level, span *= kFanOut) {
    const size_t node_span = span * kFanOut;
    const size_t last = pages == 0 ? 0 : (pages - 1) / node_span;
    // Going from 16 to 17 pages gives first = 0 and last = 1 among the leaves: the old leaf gains
    // its parent and the new one is made.
    const size_t first = tree_pages_ == 0 ? 0 : (tree_pages_ - 1) / node_span;
    if (first > 0) WriteTreeNode(level, 0, span, levels);
    for (size_t index = first; index <= last; ++index) WriteTreeNode(level, index, span, levels);
  }
  tree_pages_ = pages;
  // The root changes only when a level is added; the old root then becomes the first kid of the
  // new one.
  if (const int root = TreeNode(levels - 1, 0); root != root_) {
    root_ = root;
    file_.Set(catalog_, "<< /Type /Catalog /Pages " + std::to_string(root_) + " 0 R >>");
  }
}

void LabelPdf::WriteTreeNode(size_t level, size_t index, size_t span, size_t levels) {
  const size_t pages = drawn_.size();
  std::string body = "<< /Type /Pages /Kids [";
  // With 300 pages, node 1 of level 1 (span 16) starts at page 256. Its kids are the leaves 16, 17
  // and 18, and its count is 44, the pages below it rather than the kids.
  const size_t first_page = index * span * kFanOut;
  for (size_t kid = 0; kid < kFanOut && first_page + kid * span < pages; ++kid)
    body += std::to_string(level == 0 ? drawn_[first_page + kid].object
                                      : TreeNode(level - 1, index * kFanOut + kid)) +
            " 0 R ";
  body += "] /Count " + std::to_string(std::min(pages - first_page, span * kFanOut));
  if (level + 1 < levels) body += " /Parent " + std::to_string(TreeNode(level + 1, index / kFanOut)) + " 0 R";
  const int node = TreeNode(level, index);
  // Empty for a node not written before, which never equals a body, so the first write always
  // takes place.
  std::string& written = tree_written_[node];
  if (written != body) file_.Set(node, (written = body) + " >>");
}

}  // namespace zeb::render
