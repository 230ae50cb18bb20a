#include "plotara/BaseDrainDisplay.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "com/error.h"
#include "com/safearray.h"

namespace plotara {
namespace {

enum Op {
  kDrawBegin, kFonts, kTilePatterns, kInitPage, kBbx, kDrawEnd, kPoly, kShade, kTile, kRect,
  kCircle, kWedge, kBall, kText, kVText, kText3D, kBitmap, kMoveTo, kRMoveTo, kPolyRect,
  kPolyPoly, kPolyShade, kPolyTile, kPolyText, kPolyCircle, kPolyBall, kCObj, kCData, kCHint,
  kCTip, kUnknown
};

constexpr std::string_view kOpNames[] = {
  "DRAWBEGIN", "FONTS", "TILEPATTERNS", "INITPAGE", "BBX", "DRAWEND", "POLY", "SHADE", "TILE",
  "RECT", "CIRCLE", "WEDGE", "BALL", "TEXT", "VTEXT", "TEXT3D", "BITMAP", "MOVETO", "RMOVETO",
  "POLYRECT", "POLYPOLY", "POLYSHADE", "POLYTILE", "POLYTEXT", "POLYCIRCLE", "POLYBALL",
  "COBJ", "CDATA", "CHINT", "CTIP"};

Op OpOf(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (int i = 0; i < kUnknown; ++i)
    if (kOpNames[i] == name) return static_cast<Op>(i);
  return kUnknown;
}

// Whole numbers of the list: nearest, halves to even.
std::int32_t Round(double v) {
  if (!(v > -2147483648.0 && v < 2147483647.5)) com::RaiseOverflow();
  return static_cast<std::int32_t>(std::nearbyint(v));
}

// A one-dimensional vector of the list, read by offsets from its lower bound. A missing
// position raises the runtime's Subscript out of range.
class Vec {
 public:
  explicit Vec(const com::Variant& v) {
    const com::Variant& d = v.Deref();
    if (!d.IsArray() || d.RawArray()->dims() != 1) com::RaiseTypeMismatch();
    a_ = d.RawArray();
    n_ = a_->bound(0).count;
  }
  std::size_t size() const { return n_; }
  std::int32_t lower() const { return a_->bound(0).lower; }
  std::int32_t upper() const { return a_->bound(0).upper(); }
  // The offset of the element whose index is `index`; one below the lower bound is out of
  // range as a position past the end is.
  std::size_t OffsetOf(std::int64_t index) const {
    const std::int64_t offset = index - lower();
    if (offset < 0) Missing(0);
    return static_cast<std::size_t>(offset);
  }
  const com::Variant& Item(std::size_t i) const {
    if (i >= n_ || a_->elementType() != com::VT_VARIANT) Missing(i);
    return a_->items()[i];
  }
  double Num(std::size_t i) const {
    if (a_->elementType() == com::VT_UI1) {
      if (i >= n_) Missing(i);
      return a_->bytes()[i];
    }
    return Item(i).ToDouble();
  }
  std::int32_t Int(std::size_t i) const { return Round(Num(i)); }
  std::string Str(std::size_t i) const {
    if (a_->elementType() == com::VT_UI1) return std::to_string(static_cast<int>(Num(i)));
    return Item(i).ToString();
  }
  gdi::Colour Colour(std::size_t i) const {
    Vec c(Item(i));
    // The colour is red + 256 x green + 65536 x blue; a component outside 0 to 255 carries
    // into its neighbour, and the colour is the value's three low bytes.
    const std::int64_t value = std::int64_t{c.Int(0)} + 256 * std::int64_t{c.Int(1)} + 65536 * std::int64_t{c.Int(2)};
    auto byte = [&](int shift) { return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) >> shift) & 0xFF); };
    return {byte(0), byte(8), byte(16)};
  }
  bool bytes() const { return a_->elementType() == com::VT_UI1; }
  const com::SafeArray& array() const { return *a_; }

 private:
  [[noreturn]] void Missing(std::size_t) const { com::Raise(9); }
  const com::SafeArray* a_;
  std::size_t n_;
};

// BALL: eight discs from the base colour to white, each smaller and nearer the upper left.
constexpr double kBallSteps[8] = {0, 1.25, 1.5, 2, 3, 5, 7, 10};

gdi::Colour BlendColor(gdi::Colour base, double weight) {
  auto ch = [&](std::uint8_t c) {
    return static_cast<std::uint8_t>(std::clamp(Round((weight * 255 + c) / (weight + 1)), 0, 255));
  };
  return {ch(base.r), ch(base.g), ch(base.b)};
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

TDrainBaseDisplay::TDrainBaseDisplay() = default;

TDrainBaseDisplay::~TDrainBaseDisplay() { canvas_.reset(); }

void TDrainBaseDisplay::Interpret(const com::Variant& dwi) {
  const com::Variant& d = dwi.Deref();
  if (!d.IsArray() || d.RawArray()->dims() != 2) throw DrainError("Invalid DWI");
  const com::SafeArray& a = *d.RawArray();
  const com::ArrayBound rows = a.bound(0), cols = a.bound(1);
  // A typed list (texts, numbers) holds no vectors: its elements are read out one by one,
  // each column into a place of its own.
  const bool variants = a.elementType() == com::VT_VARIANT;
  com::Variant readOut[3];
  // Columns are read by the fixed indexes 0, 1 and 2.
  auto at = [&](std::uint32_t r, std::int32_t c) -> const com::Variant& {
    if (c < cols.lower || c > cols.upper()) com::Raise(9);
    if (!variants) return readOut[c] = a.Get({rows.lower + static_cast<std::int32_t>(r), c});
    return a.items()[r + static_cast<std::size_t>(c - cols.lower) * rows.count];
  };
  // Every row's three columns are read before its name is matched: a list short of a column
  // fails at its first row, whatever that row's name.
  for (std::uint32_t r = 0; r < rows.count; ++r) {
    const Op op = OpOf(at(r, 0).ToString());
    const com::Variant& attrs = at(r, 1);
    const com::Variant& data = at(r, 2);
    if (op == kUnknown) continue;
    Run(op, attrs, data);
  }
}

void TDrainBaseDisplay::Run(int op, const com::Variant& attrs, const com::Variant& data) {
  switch (op) {
    case kDrawBegin: return DrawBegin(attrs, data);
    case kFonts: return Fonts(attrs, data);
    case kTilePatterns: return TilePatterns(data);
    case kInitPage: return InitPage(attrs, data);
    case kBbx: return SetBoundingBox(attrs, data);
    case kDrawEnd: return DrawEnd(attrs, data);
    case kMoveTo: {
      Vec v(data);
      point_ = {v.Int(0), Flip(v.Num(1))};
      return;
    }
    case kRMoveTo: {
      Vec v(data);
      point_ = {Round(point_.x + v.Num(0)), Round(point_.y - v.Num(1))};
      return;
    }
    case kCObj: return ChartObject(attrs, data);
    case kCData: return ChartData(attrs, data);
    case kCHint: return HintOrTip(attrs, data, false);
    case kCTip: return HintOrTip(attrs, data, true);
    default: break;
  }
  if (!canvas_) return;  // drawing needs the surface BBX opens
  switch (op) {
    case kPoly: case kShade: case kTile:
      SetPenAndBrush(attrs);
      return Poly(data, op != kPoly);
    case kRect: SetPenAndBrush(attrs); return Rect(attrs, data);
    case kCircle: SetPenAndBrush(attrs); return Circle(data);
    case kWedge: SetPenAndBrush(attrs); return Wedge(data);
    case kBall: SetPenAndBrush(attrs); return Ball(data);
    case kText: case kVText: case kText3D: return Text(attrs, data, op);
    case kBitmap: return Bitmap(attrs, data);
    default: break;
  }
  // The POLY... forms: the single form for each element, with the row's attributes.
  Vec items(data);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const com::Variant& item = items.Item(i);
    switch (op) {
      case kPolyRect: SetPenAndBrush(attrs); Rect(attrs, item); break;
      case kPolyPoly: SetPenAndBrush(attrs); Poly(item, false); break;
      case kPolyShade: case kPolyTile: SetPenAndBrush(attrs); Poly(item, true); break;
      case kPolyText: Text(attrs, item, kText); break;
      case kPolyCircle: SetPenAndBrush(attrs); Circle(item); break;
      case kPolyBall: SetPenAndBrush(attrs); Ball(item); break;
      default: break;
    }
  }
}

std::int32_t TDrainBaseDisplay::Flip(double y) const { return Round(pageHeight_ - y); }

TPage& TDrainBaseDisplay::CurrentPage(const char* opcode) {
  if (!HasCurrentPage())
    throw DrainError(std::string(opcode) + " addresses no page: INITPAGE must open one first");
  return pages_[static_cast<std::size_t>(current_)];
}

void TDrainBaseDisplay::DiscardCurrentPage() {
  if (!HasCurrentPage()) return;
  canvas_.reset();
  pages_.erase(pages_.begin() + current_);
  current_ = -1;
}

// ---- page structure -------------------------------------------------------------------------

void TDrainBaseDisplay::PrepareCanvas(gdi::Canvas& canvas) {
  // One unit of the list is one unit of the picture, y downward, origin 0, 0: the canvas's
  // own mapping. Brush patterns keep their 8 x 8 pixels at the output's resolution.
  canvas.SetPen({});
  canvas.SetBrush({});
}

std::unique_ptr<gdi::Canvas> TDrainBaseDisplay::CreatePageCanvas() {
  auto canvas = std::make_unique<gdi::Canvas>(*CurrentPage("BBX").picture,
                                              2540.0 / std::max(1, horizontalResolution));
  PrepareCanvas(*canvas);
  return canvas;
}

void TDrainBaseDisplay::ClearPages() {
  canvas_.reset();
  pages_.clear();
  current_ = -1;
}

void TDrainBaseDisplay::EndDrawing() { FinishPage(); }

void TDrainBaseDisplay::FinishPage() {
  if (!canvas_) return;
  canvas_.reset();
  // The recording already measures the bounding box; the page now stands for that many
  // hundredths of a millimetre.
  if (HasCurrentPage()) pages_[static_cast<std::size_t>(current_)].picture->SetPhysicalSize(pageWidth_, pageHeight_);
}

void TDrainBaseDisplay::DrawBegin(const com::Variant&, const com::Variant&) {
  // A surface still open belongs to a page about to be freed: close it first.
  FinishPage();
  fonts_.clear();
  tiles_.clear();
  ClearPages();
}

void TDrainBaseDisplay::InitPage(const com::Variant&, const com::Variant&) {
  FinishPage();
  current_ = static_cast<std::int32_t>(pages_.size());
  TPage page;
  page.picture = std::make_unique<gdi::Picture>(0, 0);
  page.name = "Page " + std::to_string(current_ + 1);
  pages_.push_back(std::move(page));
}

void TDrainBaseDisplay::DrawEnd(const com::Variant&, const com::Variant&) { EndDrawing(); }

void TDrainBaseDisplay::SetBoundingBox(const com::Variant&, const com::Variant& data) {
  FinishPage();
  Vec v(data);
  std::int32_t x1 = v.Int(0), y1 = v.Int(1), x2 = v.Int(2), y2 = v.Int(3);
  TPage& page = CurrentPage("BBX");
  pageHeight_ = y2 - y1;
  pageWidth_ = x2 - x1;
  page.height = pageHeight_;
  page.picture = std::make_unique<gdi::Picture>(std::max(0, pageWidth_), std::max(0, pageHeight_));
  canvas_ = CreatePageCanvas();
  point_ = {0, pageHeight_};
  gdi::Brush white;
  white.style = gdi::Brush::Style::Solid;
  canvas_->SetBrush(white);
  canvas_->SetPen({0, gdi::Colour::White()});
  canvas_->FillRect(0, 0, pageWidth_, pageHeight_, gdi::Colour::White());
}

// ---- resources ------------------------------------------------------------------------------

void TDrainBaseDisplay::Fonts(const com::Variant& attrs, const com::Variant& data) {
  const std::int32_t count = Vec(attrs).Int(0);
  Vec v(data);
  // The table grows first and the entries are filled in turn: a group that does not read
  // ends the list with the entries before it filled and the rest blank.
  const std::size_t start = fonts_.size();
  fonts_.resize(start + static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::size_t b = 4 * static_cast<std::size_t>(i);
    TFontTableEntry& entry = fonts_[start + static_cast<std::size_t>(i)];
    entry.id = v.Int(b);
    entry.faceName = v.Str(b + 1);
    entry.italic = v.Num(b + 2) == 1;
    entry.weight = v.Int(b + 3);
  }
}

void TDrainBaseDisplay::TilePatterns(const com::Variant& data) {
  Vec patterns(data);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    Vec def(patterns.Item(i));
    TTilePattern tile;
    tile.id = def.Int(0);
    Vec cells(def.Item(1));
    for (int r = 0; r < 8; ++r) {
      unsigned byte = 0;
      for (int c = 0; c < 8; ++c) {
        std::size_t k = static_cast<std::size_t>(8 * r + c);
        if (cells.Num(k) == 1) byte |= 1u << c;  // a short definition raises the index error
      }
      tile.bitmap[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(~byte & 0xFF);
    }
    // A fully set pattern is no pattern: its brush is drawn solid.
    if (std::all_of(tile.bitmap.begin(), tile.bitmap.end(), [](std::uint8_t b) { return b == 0; })) continue;
    tiles_.push_back(tile);
  }
}

void TDrainBaseDisplay::SetPenAndBrush(const com::Variant& attrs) {
  Vec a(attrs);
  gdi::Colour fill = a.Colour(0);
  double fillValue = a.Num(1);
  std::int32_t penWidth = a.Int(2);
  gdi::Pen pen;
  if (penWidth != 0) pen = {std::abs(penWidth), a.Colour(4)};
  gdi::Brush brush;
  if (fillValue != 0) {
    brush.style = gdi::Brush::Style::Solid;
    brush.colour = fill;
    for (const TTilePattern& t : tiles_) {
      if (t.id != fillValue) continue;
      brush.style = gdi::Brush::Style::Pattern;
      brush.pattern = t.bitmap;
      brush.patternColour = fill;
      brush.colour = gdi::Colour::White();
    }
  }
  canvas_->SetPen(pen);
  canvas_->SetBrush(brush);
}

// ---- shapes ---------------------------------------------------------------------------------

void TDrainBaseDisplay::Poly(const com::Variant& data, bool closed) {
  Vec v(data);
  std::vector<gdi::Point> points(v.size() / 2);
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = {v.Int(2 * i), Flip(v.Num(2 * i + 1))};
  if (closed) canvas_->Polygon(points);
  else canvas_->Polyline(points);
}

void TDrainBaseDisplay::Rect(const com::Variant& attrs, const com::Variant& data) {
  Vec v(data);
  std::int32_t h = Vec(attrs).Int(2) / 2;
  std::int32_t x1 = v.Int(0), y1 = v.Int(1), x2 = v.Int(2), y2 = v.Int(3);
  std::int32_t left = x1, top = Flip(y1) + h, right = x2 + h, bottom = Flip(y2);
  if (v.size() >= 6) canvas_->RoundRect(left, top, right, bottom, v.Int(4), v.Int(5));
  else canvas_->Rectangle(left, top, right, bottom);
}

void TDrainBaseDisplay::Circle(const com::Variant& data) {
  Vec v(data);
  std::int32_t x = v.Int(0), y = Flip(v.Num(1)), r = v.Int(2);
  canvas_->Ellipse(x - r, y - r, x - r + 2 * r, y - r + 2 * r);
}

void TDrainBaseDisplay::Wedge(const com::Variant& data) {
  Vec v(data);
  std::int32_t cx = v.Int(0), cy = Flip(v.Num(1)), r = v.Int(2);
  double a = Radians(v.Num(3)), b = Radians(v.Num(4));
  bool arc = v.Num(5) == 1;
  gdi::Point start{cx + Round(r * std::cos(b)), cy - Round(r * std::sin(b))};
  gdi::Point end{cx + Round(r * std::cos(a)), cy - Round(r * std::sin(a))};
  if (arc) canvas_->Arc(cx - r, cy - r, cx + r, cy + r, start, end);
  else canvas_->Pie(cx - r, cy - r, cx + r, cy + r, start, end);
}

void TDrainBaseDisplay::Ball(const com::Variant& data) {
  Vec v(data);
  std::int32_t cx = v.Int(0), cy = Flip(v.Num(1)), r = v.Int(2);
  gdi::Brush& brush = canvas_->brush();
  gdi::Colour base = brush.style == gdi::Brush::Style::Solid ? brush.colour : gdi::Colour::White();
  for (int i = 0; i < 8; ++i) {
    double t = kBallSteps[i];
    std::int32_t radius = i == 0 ? r : Round((0.6 - 0.075 * t) * r);
    gdi::Colour colour = i == 0 ? base : i == 7 ? gdi::Colour::White() : BlendColor(base, 0.5 * t);
    // A hollow brush given a colour turns solid; a pattern keeps its cells.
    if (brush.style == gdi::Brush::Style::Hollow) brush.style = gdi::Brush::Style::Solid;
    brush.colour = colour;
    if (i >= 1) canvas_->pen().colour = colour;
    std::int32_t ar = std::abs(radius);
    canvas_->Ellipse(cx - ar, cy - ar, cx + ar, cy + ar);
    double shift = i == 0 ? 0.28 * r : 0.05 * radius;
    cx = Round(cx - shift);
    cy = Round(cy - shift);
  }
}

// ---- text and bitmaps -----------------------------------------------------------------------

void TDrainBaseDisplay::Text(const com::Variant& attrs, const com::Variant& data, int op) {
  if (!canvas_ || fonts_.empty()) return;
  Vec a(attrs), d(data);
  std::string s = d.Str(0);
  gdi::Point at = d.size() >= 3 ? gdi::Point{d.Int(1), Flip(d.Num(2))} : point_;
  std::int32_t q = op == kText ? 0 : op == kVText ? -900 : Round(-10 * a.Num(8));

  std::int32_t fontId = a.Int(3);
  const TFontTableEntry* entry = &fonts_.front();
  for (const TFontTableEntry& f : fonts_)
    if (f.id == fontId) entry = &f;
  std::int32_t flags = a.Int(5);
  gdi::Font font;
  font.height = a.Int(2);
  font.weight = entry->weight;
  font.italic = entry->italic;
  font.underline = (flags & 4) != 0;
  font.strikeOut = (flags & 8) != 0;
  font.escapement = -q;
  font.antialias = smoothText;
  // The face name as far as 31 characters (a UTF-8 character counted once).
  std::size_t chars = 0, cut = 0;
  for (; cut < entry->faceName.size(); ++cut) {
    if ((static_cast<unsigned char>(entry->faceName[cut]) & 0xC0) != 0x80 && chars++ == 31) break;
  }
  font.face = entry->faceName.substr(0, cut);

  gdi::Colour background = a.Colour(1);
  std::int32_t hAlign, vAlign = 0;
  if (a.size() == 9) {
    hAlign = a.Int(7);
    vAlign = a.Int(6);
  } else {
    hAlign = a.Int(4);
  }
  gdi::HAlign h = hAlign == 1 ? gdi::HAlign::Centre : hAlign == 2 ? gdi::HAlign::Right : gdi::HAlign::Left;
  gdi::VAlign va = vAlign == 0 ? gdi::VAlign::Baseline : gdi::VAlign::Top;
  gdi::Brush brush;
  brush.style = gdi::Brush::Style::Solid;
  brush.colour = background;
  canvas_->SetBrush(brush);
  canvas_->Text(s, at, font, a.Colour(0), h, va, (flags & 1) ? &background : nullptr);

  double w = canvas_->TextWidth(s, font);
  double turn = Radians(q / 10.0);
  point_ = {point_.x + Round(w * std::cos(turn)), point_.y - Round(w * std::sin(turn))};
}

void TDrainBaseDisplay::Bitmap(const com::Variant& attrs, const com::Variant& data) {
  Vec a(attrs), d(data);
  std::int32_t x1 = a.Int(0), y1 = a.Int(1), x2 = a.Int(2), y2 = a.Int(3);
  std::vector<std::uint8_t> bytes;
  if (d.bytes()) {
    bytes = d.array().bytes();
  } else {
    bytes.resize(d.size());
    for (std::size_t i = 0; i < d.size(); ++i)
      bytes[i] = static_cast<std::uint8_t>(static_cast<std::int64_t>(std::nearbyint(d.Num(i))) & 0xFF);
  }
  canvas_->DrawBitmap(bytes, x1, Flip(y2), x2, Flip(y1));
}

// ---- hit objects ----------------------------------------------------------------------------

void TDrainBaseDisplay::ChartObject(const com::Variant& attrs, const com::Variant& data) {
  TPage& page = CurrentPage("COBJ");
  Vec a(attrs), d(data);
  std::int32_t type = a.Int(2);
  auto obj = std::make_unique<THitTestObject>(type == 2 ? 0 : type == 100 ? 2 : 3);
  obj->name = a.Str(0);
  obj->description = a.Str(1);
  auto& region = static_cast<TObjectRectHitRegion&>(*obj->region);
  region.objectNumber = a.Int(3);
  region.left = d.Int(0);
  region.top = Flip(d.Num(3));
  region.right = d.Int(2);
  region.bottom = Flip(d.Num(1));
  page.hits.push_back(std::move(obj));
}

void TDrainBaseDisplay::ChartData(const com::Variant& attrs, const com::Variant& data) {
  TPage& page = CurrentPage("CDATA");
  Vec a(attrs), d(data);
  std::int32_t shape = a.Int(2), count = a.Int(3);
  std::uint8_t kind = shape == 1 ? 4 : shape == 3 ? 5 : 1;
  std::string name = a.Str(0), description = a.Str(1);
  for (std::int32_t i = 0; i < count; ++i) {
    std::size_t b = 8 * static_cast<std::size_t>(i);
    auto obj = std::make_unique<THitTestObject>(kind);
    obj->name = name;
    obj->description = description;
    obj->key1 = d.Int(kind == 5 ? b + 1 : b);
    obj->key2 = d.Int(kind == 5 ? b : b + 1);
    if (kind == 4) {
      auto& r = static_cast<TPointHitRegion&>(*obj->region);
      r.x = d.Int(b + 2);
      r.y = d.Int(b + 3);
    } else if (kind == 5) {
      auto& r = static_cast<TWedgeHitRegion&>(*obj->region);
      r.centreX = d.Int(b + 2);
      r.centreY = d.Int(b + 3);
      r.radius = d.Int(b + 4);
      r.startAngle = d.Num(b + 5);
      r.endAngle = d.Num(b + 6);
    } else {
      auto& r = static_cast<TRectHitRegion&>(*obj->region);
      r.left = d.Int(b + 2);
      r.bottom = d.Int(b + 3);
      r.right = d.Int(b + 4);
      r.top = d.Int(b + 5);
    }
    page.hits.push_back(std::move(obj));
  }
}

void TDrainBaseDisplay::HintOrTip(const com::Variant& attrs, const com::Variant& data, bool tip) {
  CurrentPage(tip ? "CTIP" : "CHINT");
  std::string name = Vec(attrs).Str(0);
  Vec d(data);
  // The triples are counted by the vector's bound numbers: j from the lower bound up to the
  // upper bound divided by 3 (toward zero), the triple j the elements whose indexes are 3j to
  // 3j + 2. A vector from 0 holds its triples in order; an empty one still reads the first.
  for (std::int64_t j = d.lower(), last = d.upper() / 3; j <= last; ++j) {
    std::int32_t k1 = d.Int(d.OffsetOf(3 * j)), k2 = d.Int(d.OffsetOf(3 * j + 1));
    std::string text = d.Str(d.OffsetOf(3 * j + 2));
    if (THitTestObject* obj = FindHitObject(name, k1, k2)) (tip ? obj->tip : obj->hint) = std::move(text);
  }
}

THitTestObject* TDrainBaseDisplay::FindHitObject(const std::string& name, std::int32_t key1, std::int32_t key2) {
  if (!HasCurrentPage()) return nullptr;
  auto& hits = pages_[static_cast<std::size_t>(current_)].hits;
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    if ((*it)->name == name && (*it)->key1 == key1 && (*it)->key2 == key2) return it->get();
  return nullptr;
}

// H of the conversions: the current page's height; with no page current (none yet, or the
// raster output has written and freed it) 0, whatever other pages are held.
double TDrainBaseDisplay::ConversionHeight() const {
  return HasCurrentPage() ? pages_[static_cast<std::size_t>(current_)].height : 0;
}

gdi::Point TDrainBaseDisplay::DeviceToPage(gdi::Point p) const {
  const double h = ConversionHeight();
  return {Round(p.x * 2540.0 / horizontalResolution), Round(h - p.y * 2540.0 / verticalResolution)};
}

gdi::Point TDrainBaseDisplay::PageToDevice(gdi::Point p) const {
  const double h = ConversionHeight();
  return {Round(horizontalResolution * double(p.x) / 2540.0), Round((h - p.y) * verticalResolution / 2540.0)};
}

}  // namespace plotara
