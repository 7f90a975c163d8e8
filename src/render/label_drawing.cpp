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

cairo_user_data_key_t kStyleKey;

int32_t Baseline(PrinterProfile profile) { return CellBaseline(profile); }

cairo_status_t InitStyleFont(cairo_scaled_font_t* font, cairo_t*, cairo_font_extents_t* extents) {
  const auto* style =
      static_cast<const GlyphStyle*>(cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kStyleKey));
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
      static_cast<const GlyphStyle*>(cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), &kStyleKey));
  const double radius = DotDiameter(style->profile) / 2.0;
  const int32_t baseline = Baseline(style->profile);
  for (const Dot& dot : StyleDots(static_cast<uint8_t>(glyph & 0xFF), *style)) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, dot.x + radius, dot.y - baseline + radius, radius, 0, 2 * M_PI);
  }
  cairo_fill(cr);
  extents->x_advance = style->width;
  return CAIRO_STATUS_SUCCESS;
}

// The user fonts of the drawings, one for each style met; they live until
// the surfaces that use them are finished.
class StyleFonts {
 public:
  StyleFonts() = default;
  StyleFonts(const StyleFonts&) = delete;
  StyleFonts& operator=(const StyleFonts&) = delete;
  ~StyleFonts() {
    for (auto& [style, face] : faces_) cairo_font_face_destroy(face);
  }
  cairo_font_face_t* For(const GlyphStyle& style) {
    auto found = faces_.find(style);
    if (found != faces_.end()) return found->second;
    auto owned = std::make_unique<GlyphStyle>(style);
    cairo_font_face_t* face = cairo_user_font_face_create();
    cairo_user_font_face_set_init_func(face, InitStyleFont);
    cairo_user_font_face_set_render_glyph_func(face, RenderStyleGlyph);
    cairo_font_face_set_user_data(face, &kStyleKey, owned.get(), nullptr);
    styles_.push_back(std::move(owned));
    faces_.emplace(style, face);
    return face;
  }

 private:
  std::vector<std::unique_ptr<GlyphStyle>> styles_;
  std::map<GlyphStyle, cairo_font_face_t*> faces_;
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
    const GlyphStyle style = StyleOf(first);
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
// The pixels, `channels` bytes each, as a PNG: their rows filtered by their
// difference to the row above (line art compresses best so), at zlib's
// fast level 3.
bool WritePng(const std::vector<png_byte>& pixels, int width, int height, int channels, int dpi,
              std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, width, height, 8, channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 3);
  const auto per_metre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, pixels.data() + static_cast<size_t>(y) * width * channels);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The image as a PNG: grey when every pixel is a grey (the labels in
// black, outlines, marks), one byte a pixel, else RGB. The buffer is kept
// from one image to the next.
bool EncodePng(cairo_surface_t* image, int dpi, std::string& out) {
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride); };
  static thread_local std::vector<png_byte> pixels;
  const size_t count = static_cast<size_t>(width) * height;
  pixels.resize(count);
  png_byte* to = pixels.data();
  bool grey = true;
  for (int y = 0; y < height && grey; ++y) {
    for (const uint32_t* p = row(y); p != row(y) + width; ++p) {
      const uint32_t blue = *p & 0xFF;
      grey = grey && ((*p >> 8) & 0xFF) == blue && ((*p >> 16) & 0xFF) == blue;
      *to++ = static_cast<png_byte>(blue);
    }
  }
  if (!grey) {
    pixels.resize(count * 3);
    to = pixels.data();
    for (int y = 0; y < height; ++y) {
      for (const uint32_t* p = row(y); p != row(y) + width; ++p) {
        *to++ = (*p >> 16) & 0xFF;
        *to++ = (*p >> 8) & 0xFF;
        *to++ = *p & 0xFF;
      }
    }
  }
  return WritePng(pixels, width, height, grey ? 1 : 3, dpi, out);
}

}  // namespace

bool DrawSheetPng(const SheetPage& sheet, const std::vector<PrintedPage>& labels, int dpi, std::string& png) {
  png.clear();
  dpi = std::clamp(dpi, 10, 2400);
  const int width = std::max(1, static_cast<int>(std::lround(sheet.width * dpi / kUnitsPerInch)));
  const int height = std::max(1, static_cast<int>(std::lround(sheet.height * dpi / kUnitsPerInch)));
  // The surface's memory is kept from one drawing to the next: made anew, it
  // costs more in page faults than the drawing.
  static thread_local std::vector<unsigned char> memory;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  memory.resize(static_cast<size_t>(stride) * height);
  cairo_surface_t* image =
      cairo_image_surface_create_for_data(memory.data(), CAIRO_FORMAT_RGB24, width, height, stride);
  bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    // The fonts outlive the drawing, so that cairo keeps the glyphs it drew
    // for the next label (a run draws label after label).
    static thread_local StyleFonts fonts;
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
