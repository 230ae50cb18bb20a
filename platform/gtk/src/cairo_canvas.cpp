// The layer's canvas over cairo and pango (cairo_canvas.h).
#include "gtk/cairo_canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <vector>

namespace gtk {
namespace {

// Colours carry red in the low byte, then green, then blue, the reverse of the usual RRGGBB order:
// 0x000080FF gives red 1.0, green about 0.5 and blue 0. Bits above 24 are ignored, so everything
// is painted opaque.
void Source(cairo_t* cr, std::uint32_t c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

}  // namespace

void CairoCanvas::FillRect(const win::RECT& r, std::uint32_t colour) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  Source(cr_, colour);
  cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  cairo_fill(cr_);
}

void CairoCanvas::Line(win::POINT from, win::POINT to, std::uint32_t colour) {
  // Pixel centres, the end point left out as the layer's lines do.
  Source(cr_, colour);
  cairo_set_line_width(cr_, 1);
  // The half-pixel offsets put a one-wide stroke on the middle of its pixels instead of smearing
  // it over two rows. dx and dy then pull the end back against the direction of travel: from (2,5)
  // to (6,5), dx is -1 and the stroke stops at x = 6.0, the left edge of pixel 6.
  const double dx = to.x > from.x ? -1 : to.x < from.x ? 1 : 0, dy = to.y > from.y ? -1 : to.y < from.y ? 1 : 0;
  cairo_move_to(cr_, from.x + 0.5, from.y + 0.5);
  cairo_line_to(cr_, to.x + 0.5 + dx * 0.5, to.y + 0.5 + dy * 0.5);
  cairo_stroke(cr_);
}

void CairoCanvas::Gradient(const win::RECT& r, std::uint32_t from, std::uint32_t to, bool vertical) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  // Only the axis along the gradient matters, so the other coordinate stays 0. The ends lie on the
  // rectangle's own edges, so the full range of colours fits inside it.
  cairo_pattern_t* p = vertical ? cairo_pattern_create_linear(0, r.top, 0, r.bottom)
                                : cairo_pattern_create_linear(r.left, 0, r.right, 0);
  auto stop = [p](double at, std::uint32_t c) {
    cairo_pattern_add_color_stop_rgb(p, at, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
  };
  stop(0, from);
  stop(1, to);
  cairo_set_source(cr_, p);
  cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  cairo_fill(cr_);
  // The context holds its own reference to the pattern, so this only drops the local one.
  cairo_pattern_destroy(p);
}

void CairoCanvas::Pixels(int x, int y, int width, int height, const std::uint32_t* pixels, int stride) {
  if (width <= 0 || height <= 0) return;
  const int rowBytes = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  std::vector<unsigned char> data(static_cast<std::size_t>(rowBytes * height));
  for (int row = 0; row < height; ++row) {
    auto* out = reinterpret_cast<std::uint32_t*>(data.data() + row * rowBytes);
    for (int col = 0; col < width; ++col) {
      // stride counts pixels, not bytes, whereas rowBytes is the byte stride cairo asks for.
      const std::uint32_t c = pixels[row * stride + col];  // 0x00BBGGRR → cairo's 0x00RRGGBB
      // Red and blue change places and green stays: 0x00112233 becomes 0x00332211.
      out[col] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
  }
  cairo_surface_t* s = cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_RGB24, width, height, rowBytes);
  cairo_set_source_surface(cr_, s, x, y);
  cairo_rectangle(cr_, x, y, width, height);
  cairo_fill(cr_);
  cairo_surface_destroy(s);
}

namespace {

// The caller owns the result and must free it. The family is a list, so pango falls back to
// sans-serif when the face is not installed.
PangoFontDescription* Describe(const win::FontSpec& font) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, (font.face + ",sans-serif").c_str());
  pango_font_description_set_size(desc, font.points * PANGO_SCALE);
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(font.weight));
  return desc;
}

}  // namespace

// The tiny surface is never drawn on; it only supplies a context for the layout. No width is set,
// so the text breaks only at its own line ends.
TextSize MeasureText(const win::FontSpec& font, std::string_view text) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(s);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = Describe(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  TextSize size;
  pango_layout_get_pixel_size(layout, &size.width, &size.height);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return size;
}

void CairoCanvas::Text(const win::RECT& r, std::string_view text, const win::FontSpec& font, std::uint32_t colour,
                       win::UINT format) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  PangoLayout* layout = pango_cairo_create_layout(cr_);
  PangoFontDescription* desc = Describe(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  // Centring and the ellipsis are worked out against this width, so they need it set.
  pango_layout_set_width(layout, r.Width() * PANGO_SCALE);
  if (format & win::DT_SINGLELINE) pango_layout_set_single_paragraph_mode(layout, TRUE);
  if (format & win::DT_END_ELLIPSIS) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  if (format & win::DT_CENTER) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout, &tw, &th);
  // With top 10, height 20 and text 14 high, y is 13. Text taller than the rectangle starts above
  // it, and the clip below trims both ends.
  const int y = (format & win::DT_VCENTER) ? r.top + (r.Height() - th) / 2 : r.top;
  cairo_save(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  cairo_clip(cr_);
  Source(cr_, colour);
  cairo_move_to(cr_, r.left, y);
  pango_cairo_show_layout(cr_, layout);
  cairo_restore(cr_);
  g_object_unref(layout);
}

// A surface cairo could not create carries its error through to the write, so that failure also
// returns false.
bool PaintToPng(int width, int height, const std::function<void(win::Canvas&)>& paint, const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(s);
  {
    CairoCanvas canvas(cr);
    paint(canvas);
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace gtk
