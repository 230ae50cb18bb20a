/*
 * Turns drawing calls into closures that are stored in a Picture and run later, each time the
 * picture is replayed on a cairo context. Outlined shapes go through Figure, which pairs a
 * path-building function with copies of the current pen and brush; fills without outline, text,
 * bitmaps and nested pictures add their closures directly. Because replay may happen after the
 * canvas is gone, closures hold copies of what they need and never refer to the canvas. Each
 * closure must also leave the context's transformation and fill rule as it found them, since the
 * next one runs on the same context.
 */
#include "gdi/canvas.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gdi/picture.h"

namespace gdi {
namespace {

cairo_t* Cr(void* p) { return static_cast<cairo_t*>(p); }

void SetSource(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// The direction of a point seen from the centre of an ellipse, as a cairo angle (y down,
// where counter-clockwise on the page is the negative direction).
double CairoAngle(double cx, double cy, double rx, double ry, Point p) {
  // Dividing by the radii gives the angle on the unit circle that EllipsePath later stretches, not
  // the angle seen on the page. With centre (50, 25), rx 50 and ry 25, the point (100, 0) becomes
  // (1, -1), an angle of -pi/4. A zero radius is replaced by 1 to avoid dividing by zero.
  return std::atan2((p.y - cy) / (ry > 0 ? ry : 1), (p.x - cx) / (rx > 0 ? rx : 1));
}

// 8 x 8 pixels, each `cell` units wide, repeated from the origin: 0 bits in the pattern
// colour, 1 bits in the brush colour.
cairo_pattern_t* PatternSource(const Brush& brush, double cell) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  cairo_surface_flush(tile);
  auto* data = cairo_image_surface_get_data(tile);
  int stride = cairo_image_surface_get_stride(tile);
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < 8; ++x) {
      // `set` is true for a 0 bit. With a row of 0x80, x = 0 reads bit 7, which is 1, and takes
      // the brush colour; the other seven pixels take the pattern colour.
      bool set = ((brush.pattern[static_cast<std::size_t>(y)] >> (7 - x)) & 1) == 0;
      Colour c = set ? brush.patternColour : brush.colour;
      row[x] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
  }
  cairo_surface_mark_dirty(tile);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
  // The pattern holds its own reference to the tile, so this only gives up the local one.
  cairo_surface_destroy(tile);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  // A pattern matrix maps drawing units to tile pixels, hence the inverse of the cell size. With a
  // cell of 4, x = 9 maps to 2.25, which is tile column 2, and the tile repeats every 32 units.
  cairo_matrix_init_scale(&m, 1.0 / cell, 1.0 / cell);
  cairo_pattern_set_matrix(p, &m);
  return p;
}

void FillAndStroke(cairo_t* cr, const Pen& pen, const Brush& brush, double cell, bool fill) {
  if (fill && brush.style != Brush::Style::Hollow) {
    if (brush.style == Brush::Style::Solid) {
      SetSource(cr, brush.colour);
    } else {
      cairo_pattern_t* p = PatternSource(brush, cell);
      cairo_set_source(cr, p);
      cairo_pattern_destroy(p);
    }
    // cairo_fill clears the path, so it has to be preserved when an outline is still to be stroked
    // along it.
    if (pen.width > 0) cairo_fill_preserve(cr); else cairo_fill(cr);
  }
  if (pen.width > 0) {
    SetSource(cr, pen.colour);
    cairo_set_line_width(cr, pen.width);
    cairo_stroke(cr);
  }
  // With a hollow brush and no pen the path would still be there, and Polygon switches the fill
  // rule to even-odd; both are reset so that the next operation on this context doesn't inherit
  // them.
  cairo_new_path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Adds part of a unit circle, stretched to the radii, running from a0 towards smaller angles,
// which is counter-clockwise on the page. The restore comes before any stroking, so the pen width
// is not stretched with the shape. The radii must not be 0, because cairo rejects such a scale;
// the callers return early in that case.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double a0, double a1, bool pie) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  // Starting at the centre makes cairo add the line to the arc's first point, and closing the path
  // adds the line back. Without a pie, the new sub-path keeps the arc from being joined to an
  // earlier current point.
  if (pie) cairo_move_to(cr, 0, 0);
  else cairo_new_sub_path(cr);
  cairo_arc_negative(cr, 0, 0, 1, a0, a1);
  if (pie) cairo_close_path(cr);
  cairo_restore(cr);
}

// The ellipse of a box and the cairo angles from `start` counter-clockwise to `end`; the same
// point twice is the whole ellipse.
struct ArcGeometry {
  double cx, cy, rx, ry, a0, a1;
};
ArcGeometry ArcOf(int left, int top, int right, int bottom, Point start, Point end) {
  ArcGeometry g{(left + right) / 2.0, (top + bottom) / 2.0, std::abs(right - left) / 2.0,
                std::abs(bottom - top) / 2.0, 0, 0};
  g.a0 = CairoAngle(g.cx, g.cy, g.rx, g.ry, start);
  // Equal angles would give an arc with no sweep, so identical points are turned into a full turn
  // explicitly. The points are compared, not the angles: two different points in the same
  // direction don't count as the whole ellipse.
  g.a1 = start == end ? g.a0 - 2 * std::numbers::pi : CairoAngle(g.cx, g.cy, g.rx, g.ry, end);
  return g;
}

void SetFontOptions(PangoContext* ctx, bool antialias) {
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // Units far finer than pixels: hinting would bend the shapes, not sharpen them.
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(ctx, o);
  cairo_font_options_destroy(o);
}

PangoLayout* MakeLayout(cairo_t* cr, std::string_view text, const Font& font) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  SetFontOptions(pango_layout_get_context(layout), font.antialias);
  PangoFontDescription* d = pango_font_description_new();
  std::string face = font.face.empty() ? std::string("Arial") : font.face;
  pango_font_description_set_family(d, face.c_str());
  // An absolute size is in drawing units instead of points, multiplied by PANGO_SCALE. The sign of
  // the height is dropped and sizes below 1 are raised to 1, so -12 is set as 12 units.
  pango_font_description_set_absolute_size(d, std::max(1.0, std::abs(font.height)) * PANGO_SCALE);
  pango_font_description_set_weight(d, static_cast<PangoWeight>(std::clamp(font.weight, 100, 1000)));
  pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  if (font.underline || font.strikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

// PatternSource divides by the cell size, so zero or negative values are replaced by 1.
Canvas::Canvas(Picture& picture, double patternCell)
    : picture_(picture), patternCell_(patternCell > 0 ? patternCell : 1.0) {}

// TextWidth never releases its own reference to the surface it creates, so context and surface are
// both released here. The surface has to be fetched while the context still exists.
Canvas::~Canvas() {
  if (measure_) {
    cairo_surface_t* s = cairo_get_target(Cr(measure_));
    cairo_destroy(Cr(measure_));
    cairo_surface_destroy(s);
  }
}

void Canvas::Figure(std::function<void(void*)> path, bool fill) {
  bool hasFill = fill && brush_.style != Brush::Style::Hollow;
  if (!hasFill && pen_.width <= 0) return;  // nothing would show
  // Pen, brush and cell size are captured by value, so changing them on the canvas afterwards
  // affects only later figures.
  picture_.Add([path = std::move(path), pen = pen_, brush = brush_, cell = patternCell_, fill](void* p) {
    cairo_t* cr = Cr(p);
    path(cr);
    FillAndStroke(cr, pen, brush, cell, fill);
  });
}

void Canvas::Polyline(std::span<const Point> points) {
  if (points.size() < 2) return;
  Figure([pts = std::vector<Point>(points.begin(), points.end())](void* p) {
    cairo_t* cr = Cr(p);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
  }, false);
}

void Canvas::Polygon(std::span<const Point> points) {
  if (points.size() < 2) return;
  Figure([pts = std::vector<Point>(points.begin(), points.end())](void* p) {
    cairo_t* cr = Cr(p);
    // Self-crossing outlines fill by the alternate rule, the GDI's default polygon mode.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
    cairo_close_path(cr);
  }, true);
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
  Figure([=](void* p) {
    cairo_rectangle(Cr(p), std::min(left, right), std::min(top, bottom), std::abs(right - left),
                    std::abs(bottom - top));
  }, true);
}

void Canvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  double l = std::min(left, right), r = std::max(left, right);
  double t = std::min(top, bottom), b = std::max(top, bottom);
  // The corner sizes are full ellipse diameters, so they are halved, then limited to half the box
  // side. In a box of 100 x 20, corners of 30 x 40 give rx = 15 and ry = 10 instead of 20.
  double rx = std::min(std::abs(cornerWidth) / 2.0, (r - l) / 2), ry = std::min(std::abs(cornerHeight) / 2.0, (b - t) / 2);
  if (rx <= 0 || ry <= 0) return Rectangle(left, top, right, bottom);
  Figure([=](void* p) {
    cairo_t* cr = Cr(p);
    // Adds a quarter ellipse clockwise on the page from angle a0. cairo links each arc to the end
    // of the one before with a straight line, so calling this from the top right corner round to
    // the top left also draws the sides.
    auto corner = [&](double cx, double cy, double a0) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, a0, a0 + std::numbers::pi / 2);
      cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    corner(r - rx, t + ry, -std::numbers::pi / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, std::numbers::pi / 2);
    corner(l + rx, t + ry, std::numbers::pi);
    cairo_close_path(cr);
  }, true);
}

void Canvas::Ellipse(int left, int top, int right, int bottom) {
  double rx = std::abs(right - left) / 2.0, ry = std::abs(bottom - top) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  Figure([=](void* p) { EllipsePath(Cr(p), cx, cy, rx, ry, 2 * std::numbers::pi, 0, false); }, true);
}

void Canvas::Pie(int left, int top, int right, int bottom, Point start, Point end) {
  ArcGeometry g = ArcOf(left, top, right, bottom, start, end);
  if (g.rx <= 0 || g.ry <= 0) return;
  Figure([=](void* p) { EllipsePath(Cr(p), g.cx, g.cy, g.rx, g.ry, g.a0, g.a1, true); }, true);
}

void Canvas::Arc(int left, int top, int right, int bottom, Point start, Point end) {
  ArcGeometry g = ArcOf(left, top, right, bottom, start, end);
  if (g.rx <= 0 || g.ry <= 0) return;
  Figure([=](void* p) { EllipsePath(Cr(p), g.cx, g.cy, g.rx, g.ry, g.a0, g.a1, false); }, false);
}

// Bypasses Figure, so the current pen and brush are neither used nor changed.
void Canvas::FillRect(int left, int top, int right, int bottom, Colour colour) {
  picture_.Add([=](void* p) {
    cairo_t* cr = Cr(p);
    SetSource(cr, colour);
    cairo_rectangle(cr, std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top));
    cairo_fill(cr);
  });
}

void Canvas::Text(std::string_view text, Point at, const Font& font, Colour colour, HAlign h, VAlign v,
                  const Colour* background) {
  // The background colour is copied now because the pointer may no longer be valid when the
  // operation is played.
  bool opaque = background != nullptr;
  Colour back = opaque ? *background : Colour{};
  picture_.Add([s = std::string(text), at, font, colour, h, v, opaque, back](void* p) {
    cairo_t* cr = Cr(p);
    // The layout is built at play time on the target context, so text is measured with the same
    // context that draws it.
    PangoLayout* layout = MakeLayout(cr, s, font);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double w = logical.width / double(PANGO_SCALE), lh = logical.height / double(PANGO_SCALE);
    double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    // Offsets from `at` to the layout's top left corner: for a text 40 wide, centred gives -20 and
    // right-aligned -40.
    double dx = h == HAlign::Centre ? -w / 2 : h == HAlign::Right ? -w : 0;
    double dy = v == VAlign::Baseline ? -baseline : 0;
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    // Rotation follows the move to `at`, so text and background turn about that point. cairo's
    // positive angles run clockwise with y down, hence the minus: an escapement of 900 becomes -90
    // degrees, text reading upwards.
    cairo_rotate(cr, -font.escapement / 10.0 * std::numbers::pi / 180.0);
    if (opaque) {
      SetSource(cr, back);
      cairo_rectangle(cr, dx, dy, w, lh);
      cairo_fill(cr);
    }
    SetSource(cr, colour);
    cairo_move_to(cr, dx, dy);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
  });
}

double Canvas::TextWidth(std::string_view text, const Font& font) {
  // Measuring needs a context but no pixels, so a 1 x 1 surface is made on first use and kept for
  // later calls.
  if (!measure_) measure_ = cairo_create(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  Font flat = font;
  flat.escapement = 0;
  PangoLayout* layout = MakeLayout(Cr(measure_), text, flat);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return logical.width / double(PANGO_SCALE);
}

void Canvas::DrawBitmap(std::span<const std::uint8_t> file, int left, int top, int right, int bottom) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* err = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, file.data(), file.size(), &err);
  if (err) { g_error_free(err); err = nullptr; }
  // The loader must be closed before it is released, even after a failed write, so the call stands
  // to the left of `&&`.
  ok = gdk_pixbuf_loader_close(loader, &err) && ok;
  if (err) g_error_free(err);
  GdkPixbuf* pb = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!pb) {
    g_object_unref(loader);
    throw InvalidImage();
  }
  int w = gdk_pixbuf_get_width(pb), hgt = gdk_pixbuf_get_height(pb);
  int n = gdk_pixbuf_get_n_channels(pb), rs = gdk_pixbuf_get_rowstride(pb);
  bool alpha = gdk_pixbuf_get_has_alpha(pb);
  // The pixbuf belongs to the loader, which is therefore released only after the pixels have been
  // copied.
  const guchar* px = gdk_pixbuf_read_pixels(pb);
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hgt);
  cairo_surface_flush(img);
  auto* dst = cairo_image_surface_get_data(img);
  int ds = cairo_image_surface_get_stride(img);
  for (int y = 0; y < hgt; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(dst + y * ds);
    for (int x = 0; x < w; ++x) {
      const guchar* q = px + y * rs + x * n;
      std::uint32_t a = alpha ? q[3] : 255;
      // ARGB32 surfaces hold colours already multiplied by alpha. A channel of 200 at alpha 128
      // becomes (25600 + 127) / 255 = 100.
      auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pm(q[0]) << 16) | (pm(q[1]) << 8) | pm(q[2]);
    }
  }
  cairo_surface_mark_dirty(img);
  g_object_unref(loader);
  // Copies of the stored operation share the one surface, and the last to go destroys it.
  std::shared_ptr<cairo_surface_t> image(img, cairo_surface_destroy);
  picture_.Add([=](void* p) {
    cairo_t* cr = Cr(p);
    cairo_save(cr);
    cairo_translate(cr, std::min(left, right), std::min(top, bottom));
    cairo_scale(cr, std::abs(right - left) / double(w), std::abs(bottom - top) / double(hgt));
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, w, hgt);
    cairo_fill(cr);
    cairo_restore(cr);
  });
}

void Canvas::AddOperation(std::function<void(void*)> op) { picture_.Add(std::move(op)); }

void Canvas::DrawPicture(const Picture& picture, double left, double top, double right, double bottom) {
  if (picture.width() <= 0 || picture.height() <= 0) return;
  // Copying a Picture shares its operation list but fixes its size, so operations added to the
  // source later are played here too. A reversed box mirrors the drawing, as its edges are not
  // sorted.
  picture_.Add([inner = picture, left, top, right, bottom](void* p) {
    cairo_t* cr = Cr(p);
    cairo_save(cr);
    cairo_translate(cr, left, top);
    cairo_scale(cr, (right - left) / inner.width(), (bottom - top) / inner.height());
    inner.Replay(cr);
    cairo_restore(cr);
  });
}

}  // namespace gdi
