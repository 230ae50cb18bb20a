/*
 * Writes a laid-out chart as SVG, PDF, EPS or VML. For the first three, Play runs the drawing list
 * through a display, adds the placed metafiles and leaves pictures that a vector document then
 * encodes. ToVml reads the rows of the list itself and writes elements directly. SVG and VML also
 * carry the chart's scripts, and SVG gets invisible elements over the data points so that tips and
 * bindings have something to attach to. PDF takes every page, the others just the first.
 */
#include "workspace/ChartOutputs.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "com/safearray.h"
#include "com/strings.h"
#include "gdi/canvas.h"
#include "gdi/metafile.h"
#include "gdi/vector_document.h"
#include "plotara/BaseDrainDisplay.h"
#include "workspace/ChartLayout.h"

namespace plotara::workspace {
namespace {

std::string XmlEscape(const std::string& s) { return com::EscapeMarkup(s); }

// A script as CDATA: "]]>" cannot stand inside one section, so it is split across two.
std::string CData(const std::string& script) {
  std::string out = "<![CDATA[";
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script.compare(i, 3, "]]>") == 0) {
      out += "]]]]><![CDATA[>";
      // Together with the loop's own step this skips the three characters just written.
      i += 2;
    } else {
      out += script[i];
    }
  }
  return out + "]]>";
}

// The chart's scripts come first, then one small function for each binding, which sets an
// attribute on the element of its data point.
std::string ScriptText(const ChartState& chart) {
  std::string js;
  for (const std::string& s : chart.scripts) js += s + "\n";
  for (const auto& b : chart.bindings) {
    // This id has to match the one ToSvg writes for the hit, made of row and column. The script
    // tests for the element, so a binding without a matching point does nothing.
    std::string element = "point-" + std::to_string(b.row) + "-" + std::to_string(b.col);
    std::string value = b.value.ToDisplayString();
    std::string escaped;
    // The value stands inside single quotes in the script, so quotes and backslashes get a
    // backslash in front.
    for (char c : value) escaped += (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    js += "(function(){var e=document.getElementById('" + element + "');if(e){";
    if (!b.target.empty()) js += "e.setAttribute('target','" + b.target + "');";
    js += "e.setAttribute('" + b.property + "','" + escaped + "');}})();\n";
  }
  return js;
}

// The list played through the interpreter, then the placed metafiles drawn as vectors.
void Play(const com::Variant& dwi, const ChartState& chart, TDrainBaseDisplay& display) {
  display.Interpret(dwi);
  // The callers go on to use pages()[0] without a test of their own, so a list that yields no page
  // has to stop here.
  if (display.pages().empty()) throw std::runtime_error("The chart has no page");
  for (std::size_t i = 0; i < display.pages().size() && i < chart.pages.size(); ++i) {
    gdi::Picture& picture = *display.pages()[i].picture;
    gdi::Canvas canvas(picture);
    // Metafiles are drawn onto the finished picture, after the rows of the list. The list should
    // be laid out with rasterMetafiles off, or they would appear a second time as bitmaps.
    for (const Placed& m : chart.pages[i].metafiles) {
      gdi::Metafile file = gdi::Metafile::Load(m.file);
      MetafileBox b = BoxOf(m, file.width(), file.height(), picture.physicalHeight());
      file.Draw(canvas, b.left, b.top, b.right, b.bottom);
    }
  }
}

double Points(double units) { return units / kUnitsPerPoint; }

}  // namespace

std::string ToSvg(const com::Variant& dwi, const ChartState& chart, const std::string& header) {
  TDrainBaseDisplay display;
  Play(dwi, chart, display);
  const gdi::Picture& page = *display.pages()[0].picture;
  gdi::VectorDocument doc(gdi::VectorFormat::Svg);
  doc.AddPage(page, Points(page.physicalWidth()), Points(page.physicalHeight()));
  auto bytes = doc.Finish();
  std::string svg(bytes.begin(), bytes.end());
  // Additions go right after the opening svg element.
  std::size_t open = svg.find("<svg");
  // The end of the opening tag is the insertion point. If it cannot be found, the document is
  // returned without additions.
  std::size_t at = open == std::string::npos ? std::string::npos : svg.find('>', open);
  if (at == std::string::npos) return svg;
  std::string extra;
  if (!header.empty()) extra += "\n<!-- " + XmlEscape(header) + " -->";
  for (const Bookmark& b : chart.bookmarks) extra += "\n<a id=\"" + XmlEscape(b.name) + "\"/>";
  // The data points' elements, for the bindings to find.
  for (const auto& hit : display.pages()[0].hits) {
    if (hit->name != "data" || hit->kind == 5) continue;
    auto* rect = dynamic_cast<const TRectHitRegion*>(hit->region.get());
    auto* point = dynamic_cast<const TPointHitRegion*>(hit->region.get());
    // Hit regions count up from the bottom and SVG counts down from the top, so y is taken from
    // the page height. On a page 800 high, a region from 200 to 500 starts at y = 300 and is 300
    // high.
    double h = page.physicalHeight();
    char buf[256];
    if (rect)
      std::snprintf(buf, sizeof buf, "\n<rect id=\"point-%d-%d\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill-opacity=\"0\">",
                    hit->key1, hit->key2, Points(rect->left), Points(h - rect->top), Points(rect->right - rect->left),
                    Points(rect->top - rect->bottom));
    else if (point)
      std::snprintf(buf, sizeof buf, "\n<circle id=\"point-%d-%d\" cx=\"%.2f\" cy=\"%.2f\" r=\"4\" fill-opacity=\"0\">",
                    hit->key1, hit->key2, Points(point->x), Points(h - point->y));
    else continue;
    // A tip shows as the element's title; the element is closed after it.
    extra += buf;
    if (!hit->tip.empty()) extra += "<title>" + XmlEscape(hit->tip) + "</title>";
    extra += rect ? "</rect>" : "</circle>";
  }
  std::string js = ScriptText(chart);
  if (!js.empty()) extra += "\n<script type=\"text/ecmascript\">" + CData(js) + "</script>";
  svg.insert(at + 1, extra);
  return svg;
}

std::vector<std::uint8_t> ToPdf(const com::Variant& dwi, const ChartState& chart) {
  TDrainBaseDisplay display;
  Play(dwi, chart, display);
  gdi::VectorDocument doc(gdi::VectorFormat::Pdf);
  for (const TPage& p : display.pages())
    doc.AddPage(*p.picture, Points(p.picture->physicalWidth()), Points(p.picture->physicalHeight()));
  // Levels nest under the last entry one level up.
  std::vector<int> parents{0};
  // parents[k] is the entry under which level k hangs, with 0 for the root. Resizing drops deeper
  // levels left from earlier entries, and a level that skips ahead is pulled back to one below the
  // last entry. Levels 0, 1, 1, 3 put both middle entries under the first and the last one under
  // the third.
  for (const Bookmark& b : chart.bookmarks) {
    std::size_t level = static_cast<std::size_t>(std::max(0, b.level));
    if (level >= parents.size()) level = parents.size() - 1;
    parents.resize(level + 1);
    int id = doc.AddOutline(parents[level], b.name, b.link, b.open);
    parents.push_back(id);
  }
  return doc.Finish();
}

std::string ToEps(const com::Variant& dwi, const ChartState& chart) {
  TDrainBaseDisplay display;
  Play(dwi, chart, display);
  const gdi::Picture& page = *display.pages()[0].picture;
  gdi::VectorDocument doc(gdi::VectorFormat::Eps);
  doc.AddPage(page, Points(page.physicalWidth()), Points(page.physicalHeight()));
  auto bytes = doc.Finish();
  return {bytes.begin(), bytes.end()};
}

// Declares the prefix and the behaviour that the elements from ToVml rely on. ToVml does not write
// this itself, so the page that holds its output has to include it.
std::string VmlHeader() {
  return "<xml:namespace ns=\"urn:schemas-microsoft-com:vml\" prefix=\"v\"/>\n"
         "<style>v\\:* { behavior: url(#default#VML); display: inline-block }</style>\n";
}

// Works from the list alone, without Play, so placed metafiles are not drawn here. Rows with an
// operation not handled below are passed over.
std::string ToVml(const com::Variant& dwi, const ChartState& chart) {
  const com::Variant& d = dwi.Deref();
  if (!d.IsArray() || d.RawArray()->dims() != 2) throw std::runtime_error("Invalid DWI");
  const com::SafeArray& a = *d.RawArray();
  const std::size_t rows = a.bound(0).count;
  // The array is stored column by column, with operations, attributes and data in columns 0, 1 and
  // 2.
  auto cell = [&](std::size_t r, std::size_t c) -> const com::Variant& { return a.items()[r + c * rows]; };
  auto nums = [](const com::Variant& v) {
    std::vector<double> out;
    if (v.IsArray())
      for (const com::Variant& x : v.RawArray()->items()) out.push_back(x.IsNumber() ? x.ToDouble() : 0);
    return out;
  };
  auto colour = [](const com::Variant& v) {
    // Room for the hash sign, six hex digits and the closing zero.
    char buf[8];
    auto c = v.RawArray()->items();
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c[0].ToInt32() & 0xFF, c[1].ToInt32() & 0xFF, c[2].ToInt32() & 0xFF);
    return std::string(buf);
  };
  std::ostringstream out;
  double H = 0, W = 0;
  int pages = 0;
  auto px = [](double units) { return static_cast<long>(std::lround(units / kUnitsPerPoint)); };
  for (std::size_t r = 0; r < rows; ++r) {
    std::string op = cell(r, 0).ToString();
    for (char& c : op) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const com::Variant& attrs = cell(r, 1);
    auto data = nums(cell(r, 2));
    // The second page ends the loop, which leaves one group to close at the end.
    if (op == "INITPAGE" && ++pages > 1) break;
    // W and H come from this row, and the shapes below use H to turn y upside down, so BBX has to
    // come before them.
    if (op == "BBX" && data.size() >= 4) {
      W = data[2] - data[0];
      H = data[3] - data[1];
      out << "<v:group style=\"position:relative;width:" << px(W) << "pt;height:" << px(H)
          << "pt\" coordsize=\"" << long(W) << "," << long(H) << "\" coordorigin=\"0,0\">\n";
      continue;
    }
    if (op == "POLY" || op == "SHADE" || op == "TILE") {
      auto at = attrs.RawArray()->items();
      // In the attributes, item 0 is the fill colour, item 1 turns the fill on, item 2 is the line
      // width and item 4 the line colour.
      bool fill = op != "POLY" && at[1].ToDouble() != 0;
      out << "<v:polyline points=\"";
      for (std::size_t i = 0; i + 1 < data.size(); i += 2) out << long(data[i]) << "," << long(H - data[i + 1]) << " ";
      // SHADE and TILE are closed shapes, so the first point is repeated at the end; POLY stays
      // open.
      if (op != "POLY" && data.size() >= 2) out << long(data[0]) << "," << long(H - data[1]);
      out << "\" filled=\"" << (fill ? "t" : "f") << "\"" << (fill ? " fillcolor=\"" + colour(at[0]) + "\"" : "")
          << " strokeweight=\"" << px(at[2].ToDouble()) << "pt\""
          << (at[2].ToDouble() != 0 ? " strokecolor=\"" + colour(at[4]) + "\"" : " stroked=\"f\"") << "/>\n";
    } else if ((op == "RECT" && data.size() >= 4) || op == "POLYRECT" || op == "POLYCIRCLE" || op == "CIRCLE") {
      auto at = attrs.RawArray()->items();
      std::vector<std::vector<double>> items;
      // The data of POLYRECT and POLYCIRCLE is an array of arrays, one for each shape, so it is
      // read again here item by item.
      if (op.rfind("POLY", 0) == 0) for (const com::Variant& e : cell(r, 2).RawArray()->items()) items.push_back(nums(e));
      else items.push_back(data);
      bool circle = op.find("CIRCLE") != std::string::npos;
      for (const auto& v : items) {
        double x1, y1, x2, y2;
        // A circle is given as centre and radius and becomes its bounding box: 100, 100, 55 spans
        // 45 to 155 both ways.
        if (circle) { x1 = v[0] - v[2]; x2 = v[0] + v[2]; y1 = v[1] - v[2]; y2 = v[1] + v[2]; }
        else { x1 = std::min(v[0], v[2]); x2 = std::max(v[0], v[2]); y1 = std::min(v[1], v[3]); y2 = std::max(v[1], v[3]); }
        out << "<v:" << (circle ? "oval" : "rect") << " style=\"position:absolute;left:" << long(x1) << ";top:" << long(H - y2)
            << ";width:" << long(x2 - x1) << ";height:" << long(y2 - y1) << "\" fillcolor=\"" << colour(at[0]) << "\""
            << (at[1].ToDouble() == 0 ? " filled=\"f\"" : "") << (at[2].ToDouble() == 0 ? " stroked=\"f\"" : "") << "/>\n";
      }
    } else if (op == "WEDGE" && data.size() >= 5) {
      auto at = attrs.RawArray()->items();
      // VML's wedge: the arc as points from the second angle counter-clockwise to the first.
      double cx = data[0], cy = data[1], rr = data[2], to = data[3], from = data[4];
      // A wedge across the zero angle, say from 350 to 10, becomes 350 to 370, so the points run
      // the short way round.
      if (to < from) to += 360;
      out << "<v:polyline points=\"" << long(cx) << "," << long(H - cy) << " ";
      // 32 steps give 33 points, so both ends of the arc are included.
      for (int i = 0; i <= 32; ++i) {
        double t = (from + (to - from) * i / 32) * 3.14159265358979 / 180;
        out << long(cx + rr * std::cos(t)) << "," << long(H - (cy + rr * std::sin(t))) << " ";
      }
      out << long(cx) << "," << long(H - cy) << "\" fillcolor=\"" << colour(at[0]) << "\"/>\n";
    } else if ((op == "TEXT" || op == "TEXT3D") && cell(r, 2).IsArray()) {
      auto dv = cell(r, 2).RawArray()->items();
      if (dv.size() < 3) continue;
      auto at = attrs.RawArray()->items();
      double size = at[2].ToDouble();
      // The alignment is item 7 when there are nine attributes and item 4 otherwise.
      int align = at.size() == 9 ? at[7].ToInt32() : at[4].ToInt32();
      out << "<v:shape style=\"position:absolute;left:" << long(dv[1].ToDouble()) << ";top:"
          << long(H - dv[2].ToDouble() - size) << ";width:1;height:" << long(size) << "\"><v:textbox inset=\"0,0,0,0\" style=\"font-family:Arial;font-size:"
          << px(size) << "pt;text-align:" << (align == 1 ? "center" : align == 2 ? "right" : "left") << "\">"
          << XmlEscape(dv[0].ToDisplayString()) << "</v:textbox></v:shape>\n";
    }
  }
  if (pages > 0) out << "</v:group>\n";
  std::string js = ScriptText(chart);
  // The slashes turn the CDATA marks into script comments. The closing pair starts a line of its
  // own because the text from ScriptText ends with a line break.
  if (!js.empty()) out << "<script type=\"text/javascript\">//" << CData("\n" + js + "//") << "</script>\n";
  return out.str();
}

}  // namespace plotara::workspace
