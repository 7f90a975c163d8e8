#include "render/label_drawing.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "render/label_pdf.h"
#include "render/pin_font.h"

namespace zeb::render {

namespace {

// The print heads: `pins` pins `pitch` apart. A character in super- or
// subscript is printed at about two thirds of the full height, in the upper
// or lower part of the line: the 9-pin head prints its nine rows 1/108 inch
// apart (in passes over 1/216-inch steps of the paper), the 24-pin head uses
// 16 of its pins. The horizontal grid is the finest step the head can place a
// dot at (1/240 inch FX, 1/360 inch LQ); `join` is the largest step between
// the dots of an LQ stroke.
struct Head {
  int pins;
  int32_t pitch;
  int32_t diameter;
  int32_t grid;
  int32_t strike_offset;  // double strike: the second pass, lower by 1/216 (FX) or 1/360 inch (LQ)
  int script_rows;
  int32_t script_pitch;
  int32_t join;
};

const Head& HeadOf(PrinterProfile profile) {
  static constexpr Head fx{9, 30, 30, 9, 10, 9, 20, 0};
  static constexpr Head lq{24, 12, 17, 6, 6, 16, 12, 12};
  return profile == PrinterProfile::kFx ? fx : lq;
}

int32_t Snap(int32_t value, int32_t grid) { return (value + grid / 2) / grid * grid; }

// What decides a character's dots apart from its code: one drawing style
// is one Type 3 font in the PDF.
struct Style {
  PrinterProfile profile;
  int32_t width;
  GlyphHeight height;
  bool double_width, double_strike, emphasised, italic, underline;
  auto Tie() const {
    return std::tie(profile, width, height, double_width, double_strike, emphasised, italic, underline);
  }
  bool operator<(const Style& other) const { return Tie() < other.Tie(); }
};

Style StyleOf(const PrintedGlyph& g) {
  return {g.profile, g.width, g.height, g.double_width, g.double_strike, g.emphasised, g.italic, g.underline};
}

// The rows a character is printed in: how many, how far apart, the first one's offset.
struct Rows {
  int count;
  int32_t pitch;
  int32_t top;
};

Rows RowsOf(const Style& style) {
  const Head& head = HeadOf(style.profile);
  switch (style.height) {
    case GlyphHeight::kSuperscript:
      return {head.script_rows, head.script_pitch, 0};
    case GlyphHeight::kSubscript:
      return {head.script_rows, head.script_pitch,
              (head.pins - 1) * head.pitch - (head.script_rows - 1) * head.script_pitch};
    case GlyphHeight::kDoubleHeight:
      return {head.pins, 2 * head.pitch, 0};
    case GlyphHeight::kFull:
      break;
  }
  return {head.pins, head.pitch, 0};
}

// The 9-pin head: each dot of the table at its half-column place, twelve
// places to the cell. Double width prints each dot again one place of
// single width further on, as the head does.
void NinePinDots(uint8_t code, const Style& style, std::vector<Dot>& dots) {
  const Head& head = HeadOf(style.profile);
  const Rows rows = RowsOf(style);
  const NinePinGlyph& glyph = NinePinCharacter(code);
  for (int i = 0; i < kNinePinRows; ++i) {
    const int32_t slant = style.italic ? (kNinePinRows - 1 - i) * style.width / (kNinePinRows * 6) : 0;
    for (int place = 0; place < kNinePinPlaces; ++place)
      if (glyph[i] & (1u << (kNinePinPlaces - 1 - place)))
        dots.push_back({place * style.width / 12 + slant, rows.top + i * rows.pitch});
  }
  if (style.underline)
    for (int place = 0; place < 12; place += 2)
      dots.push_back({place * style.width / 12, head.pins * head.pitch});
  if (style.double_width) {
    const size_t narrow = dots.size();
    for (size_t i = 0; i < narrow; ++i) dots.push_back({dots[i].x + style.width / 24, dots[i].y});
  }
}

// Dots from x0 to x1 (the last dot's left edge) no further apart than the
// head's join step, so that the stroke prints as one line.
void Stroke(int32_t x0, int32_t x1, int32_t y, const Head& head, std::vector<Dot>& dots) {
  const int32_t steps = std::max<int32_t>(0, (x1 - x0 + head.join - 1) / head.join);
  for (int32_t k = 0; k <= steps; ++k)
    dots.push_back({Snap(x0 + (steps == 0 ? 0 : (x1 - x0) * k / steps), head.grid), y});
}

// The 24-pin head: the font's rows resampled onto the pins in use (a pin
// prints where any font row under it has ink, so that no stroke is lost),
// and each run of columns printed as one stroke.
void TwentyFourPinDots(uint8_t code, const Style& style, std::vector<Dot>& dots) {
  const Head& head = HeadOf(style.profile);
  const PinFont& font = TwentyFourPinFont();
  const Rows rows = RowsOf(style);
  // In double width each column is printed twice, half a column apart.
  const int32_t extra = style.double_width ? style.width / 16 : 0;
  // Line-drawing and block characters run on to the cell's edge, where the next one begins.
  const bool joins_next = code >= 0xB3 && code <= 0xDF;
  for (int i = 0; i < rows.count; ++i) {
    uint8_t bits = 0;
    for (int r = i * font.rows / rows.count; r * rows.count < (i + 1) * font.rows; ++r)
      bits |= font.bits[code][r];
    const int32_t slant =
        style.italic ? Snap((rows.count - 1 - i) * style.width / (rows.count * 6), head.grid) : 0;
    for (int c = 0; c < 8;) {
      if (!(bits & (0x80 >> c))) {
        ++c;
        continue;
      }
      int last = c;
      while (last + 1 < 8 && (bits & (0x80 >> (last + 1)))) ++last;
      const int32_t end =
          last == 7 && joins_next ? style.width - head.diameter / 2 : last * style.width / 8 + extra;
      Stroke(c * style.width / 8 + slant, end + slant, rows.top + i * rows.pitch, head, dots);
      c = last + 1;
    }
  }
  if (style.underline) Stroke(0, style.width - head.diameter, head.pins * head.pitch, head, dots);
}

// The dots of a character relative to its cell's top left corner.
std::vector<Dot> PatternDots(uint8_t code, const Style& style) {
  const Head& head = HeadOf(style.profile);
  std::vector<Dot> dots;
  if (style.profile == PrinterProfile::kFx) {
    NinePinDots(code, style, dots);
  } else {
    TwentyFourPinDots(code, style, dots);
  }
  const size_t single = dots.size();
  if (style.emphasised)
    for (size_t i = 0; i < single; ++i) dots.push_back({dots[i].x + head.grid, dots[i].y});
  const size_t once = dots.size();
  if (style.double_strike)
    for (size_t i = 0; i < once; ++i) dots.push_back({dots[i].x, dots[i].y + head.strike_offset});
  return dots;
}

cairo_user_data_key_t kStyleKey;

// A character's text origin is the bottom of its cell, so that the box a PDF
// reader gives its text covers the dots.
int32_t Baseline(PrinterProfile profile) { return HeadOf(profile).pins * HeadOf(profile).pitch; }

cairo_status_t InitStyleFont(cairo_scaled_font_t* font, cairo_t*, cairo_font_extents_t* extents) {
  const auto* style =
      static_cast<const Style*>(cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kStyleKey));
  extents->ascent = Baseline(style->profile);
  extents->descent = Baseline(style->profile);  // double height reaches below the baseline
  extents->height = extents->ascent + extents->descent;
  extents->max_x_advance = style->width;
  extents->max_y_advance = 0;
  return CAIRO_STATUS_SUCCESS;
}

// Draws one character in font units of 1/2160 inch, origin at the cell's top left.
cairo_status_t RenderStyleGlyph(cairo_scaled_font_t* font, unsigned long glyph, cairo_t* cr,
                                cairo_text_extents_t* extents) {
  const auto* style =
      static_cast<const Style*>(cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kStyleKey));
  const double radius = HeadOf(style->profile).diameter / 2.0;
  const int32_t baseline = Baseline(style->profile);
  for (const Dot& dot : PatternDots(static_cast<uint8_t>(glyph & 0xFF), *style)) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, dot.x + radius, dot.y - baseline + radius, radius, 0, 2 * M_PI);
  }
  cairo_fill(cr);
  extents->x_advance = style->width;
  return CAIRO_STATUS_SUCCESS;
}

// The user fonts of one drawing, one for each style met; they live until
// the surface that uses them is finished.
class StyleFonts {
 public:
  StyleFonts() = default;
  StyleFonts(const StyleFonts&) = delete;
  StyleFonts& operator=(const StyleFonts&) = delete;
  ~StyleFonts() {
    for (auto& [style, face] : faces_) cairo_font_face_destroy(face);
  }
  cairo_font_face_t* For(const Style& style) {
    auto found = faces_.find(style);
    if (found != faces_.end()) return found->second;
    auto owned = std::make_unique<Style>(style);
    cairo_font_face_t* face = cairo_user_font_face_create();
    cairo_user_font_face_set_init_func(face, InitStyleFont);
    cairo_user_font_face_set_render_glyph_func(face, RenderStyleGlyph);
    cairo_font_face_set_user_data(face, &kStyleKey, owned.get(), nullptr);
    styles_.push_back(std::move(owned));
    faces_.emplace(style, face);
    return face;
  }

 private:
  std::vector<std::unique_ptr<Style>> styles_;
  std::map<Style, cairo_font_face_t*> faces_;
};

// Characters at their positions, in 1/2160 inch.
void DrawGlyphs(cairo_t* cr, const std::vector<PrintedGlyph>& printed, StyleFonts& fonts) {
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);

  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string text;
  for (size_t start = 0; start < printed.size();) {
    // A run of characters of one style and colour is one text object.
    const PrintedGlyph& first = printed[start];
    const Style style = StyleOf(first);
    size_t end = start;
    glyphs.clear();
    clusters.clear();
    text.clear();
    while (end < printed.size() && printed[end].colour == first.colour && !(style < StyleOf(printed[end])) &&
           !(StyleOf(printed[end]) < style)) {
      const PrintedGlyph& g = printed[end];
      const std::string& utf8 = CharacterText(g.code);
      glyphs.push_back({g.code, static_cast<double>(g.x), static_cast<double>(g.y + Baseline(g.profile))});
      clusters.push_back({static_cast<int>(utf8.size()), 1});
      text += utf8;
      ++end;
    }
    const Rgb colour = RibbonColour(first.colour);
    cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    cairo_set_font_face(cr, fonts.For(style));
    cairo_set_font_matrix(cr, &identity);
    cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                           static_cast<cairo_text_cluster_flags_t>(0));
    start = end;
  }
}

// One label where the layout put it, scaled, cut to its own edges.
void DrawPage(cairo_t* cr, const PrintedPage& page, const LabelPlacement& at, StyleFonts& fonts) {
  cairo_save(cr);
  const auto m = at.Matrix();
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, m[0], m[1], m[2], m[3], m[4], m[5]);
  cairo_transform(cr, &matrix);
  cairo_rectangle(cr, 0, 0, kLabelWidth, page.length);
  cairo_clip(cr);
  cairo_translate(cr, kColumnZero, 0);
  DrawGlyphs(cr, page.glyphs, fonts);
  cairo_restore(cr);
}

// A rectangle's outline with corners rounded to radius r (none: square), as a path.
void Outline(cairo_t* cr, const Box& b, double inset) {
  const double x = b.left + inset, y = b.top + inset, w = b.width - 2 * inset, h = b.height - 2 * inset;
  const double r = std::clamp(b.radius - inset, 0.0, std::min(w, h) / 2);
  if (r == 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The outlines, marks and captions of a layout's page.
void DrawSheetExtras(cairo_t* cr, const SheetPage& sheet, StyleFonts& fonts) {
  const double line = 7.5;  // 1/4 point
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.65, 0.65, 0.65);
  cairo_set_line_width(cr, line);
  for (const Box& b : sheet.outlines) Outline(cr, b, line / 2);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 9);  // 0.3 point
  for (const Line& l : sheet.marks) {
    cairo_move_to(cr, l.x0, l.y0);
    cairo_line_to(cr, l.x1, l.y1);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  if (!sheet.captions.empty()) DrawGlyphs(cr, sheet.captions, fonts);
}

}  // namespace

int32_t DotDiameter(PrinterProfile profile) { return HeadOf(profile).diameter; }

std::vector<Dot> GlyphDots(const PrintedGlyph& glyph) {
  std::vector<Dot> dots = PatternDots(glyph.code, StyleOf(glyph));
  for (Dot& dot : dots) {
    dot.x += glyph.x;
    dot.y += glyph.y;
  }
  return dots;
}

Rgb RibbonColour(uint8_t colour) {
  // The inks of a four-colour ribbon (black, magenta, cyan, yellow) and the
  // three mixtures a colour printer makes of two of them.
  static constexpr Rgb kColours[7] = {
      {0, 0, 0}, {204, 0, 122}, {0, 150, 214}, {96, 48, 150}, {245, 205, 0}, {240, 110, 30}, {0, 150, 70},
  };
  return colour < 7 ? kColours[colour] : kColours[0];
}

bool DrawSheetsPdf(const std::vector<SheetPage>& sheets, const std::vector<PrintedPage>& labels,
                   std::string& pdf) {
  if (sheets.empty()) return false;
  LabelPdf document;
  document.Paint(sheets, labels);
  pdf = document.TakeUpdate();
  return true;
}

bool DrawPdf(const std::vector<PrintedPage>& pages, const DrawOptions& options, std::string& pdf,
             std::vector<std::string>* notes) {
  pdf.clear();
  std::vector<std::string> said;
  const std::vector<SheetPage> sheets = LayOutLabels(pages, options.sheet, said);
  if (notes) *notes = said;
  return DrawSheetsPdf(sheets, pages, pdf);
}

namespace {

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The image as an RGB PNG that records its resolution (pHYs, pixels a metre).
bool EncodePng(cairo_surface_t* image, int dpi, std::string& out) {
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const auto per_metre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const auto* argb = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = (argb[x] >> 16) & 0xFF;
      row[3 * x + 1] = (argb[x] >> 8) & 0xFF;
      row[3 * x + 2] = argb[x] & 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool DrawSheetPng(const SheetPage& sheet, const std::vector<PrintedPage>& labels, int dpi, std::string& png) {
  png.clear();
  dpi = std::clamp(dpi, 10, 2400);
  const int width = std::max(1, static_cast<int>(std::lround(sheet.width * dpi / kUnitsPerInch)));
  const int height = std::max(1, static_cast<int>(std::lround(sheet.height * dpi / kUnitsPerInch)));
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    StyleFonts fonts;
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, static_cast<double>(dpi) / kUnitsPerInch, static_cast<double>(dpi) / kUnitsPerInch);
    cairo_translate(cr, sheet.correction.dx, sheet.correction.dy);
    cairo_scale(cr, sheet.correction.sx, sheet.correction.sy);
    for (const LabelPlacement& at : sheet.labels) DrawPage(cr, labels[at.label], at, fonts);
    DrawSheetExtras(cr, sheet, fonts);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && EncodePng(image, dpi, png);
  }
  cairo_surface_destroy(image);
  return ok;
}

bool DrawPng(const PrintedPage& page, const DrawOptions& options, std::string& png) {
  // The label on a page of its own: the sheet's moves and outline, no sheet.
  SheetOptions alone;
  alone.offset_x = options.sheet.offset_x;
  alone.offset_y = options.sheet.offset_y;
  alone.outline = options.sheet.outline;
  alone.correction = options.sheet.correction;
  SheetPlacer placer(alone);
  placer.Place(page.length);
  return DrawSheetPng(placer.Pages().front(), {page}, options.png_dpi, png);
}

}  // namespace zeb::render
