// The charting workspace through its engine: options from plotara.w3, expressions, each
// chart kind to its drawing list and every output form (kept under artefacts/ for review),
// failures, and two connections drawing at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <fstream>
#include <thread>

#include "com/error.h"
#include "com/safearray.h"
#include "plotara/Dwi.h"
#include "plotara/MemDrainRaster.h"
#include "workspace/WSEngine.h"
#include "xml/document.h"
#include "testing/temp_dir.h"
#include "xml/node_list.h"

namespace {

using com::Variant;
using plotara::Numbers;
using plotara::Vector;
using plotara::workspace::WSEngine;

// The path is relative, so the output lands under the directory the tests are run from.
const std::filesystem::path kArtefacts = "artefacts";

// Gives each caller an engine of its own, so options and charts from one test can't reach another.
// The order matters: the workspace file has to be loaded before Init can be found in it.
com::ComPtr<WSEngine> LoadedEngine() {
  auto e = com::MakeObject<WSEngine>();
  e->SysCommand("clear 8M");
  e->SysCommand("load " + std::string(PLOTARA_W3));
  e->Exec("Init");
  return e;
}

// The rows of a list whose opcode is `op`.
int Rows(const Variant& dwi, const std::string& op) {
  // The array is stored column by column, so the first bound(0).count items are the opcode column.
  // Whole strings are compared: asking for POLY does not count POLYRECT or POLYCIRCLE. The
  // argument must hold an array, as the pointer is followed unchecked.
  const com::SafeArray& a = *dwi.RawArray();
  int n = 0;
  for (std::uint32_t r = 0; r < a.bound(0).count; ++r) n += a.items()[r].ToString() == op;
  return n;
}

// Resolution and format are set before Interpret, which does the drawing; the stream is taken
// afterwards. No stream gives an empty vector, so callers check the size before they look at the
// bytes.
std::vector<std::uint8_t> Png(const Variant& dwi) {
  plotara::TMemDrainRaster raster;
  raster.SetResolution(96);
  raster.SetFileFormat(1);
  raster.Interpret(dwi);
  auto s = raster.TakeStream();
  return s ? *s : std::vector<std::uint8_t>{};
}

// Text that does not parse gives -1 rather than 0, which keeps malformed output apart from a path
// that matches nothing. No namespace prefixes are bound here, hence the local-name() tests in the
// callers' paths.
int XPathCount(const std::string& xml, const std::string& path) {
  auto doc = com::MakeObject<xml::Document>();
  if (!doc->LoadXml(xml)) return -1;
  return doc->SelectNodes(path)->length();
}

// An earlier file of the same name is replaced. Binary mode keeps PNG and PDF bytes unchanged, and
// the temporary stream is flushed and closed at the end of its statement.
void Keep(const std::string& name, const std::string& ext, const std::string& bytes) {
  std::filesystem::create_directories(kArtefacts);
  std::ofstream(kArtefacts / (name + "." + ext), std::ios::binary) << bytes;
}

TEST(Workspace, OptionsComeFromTheWorkspaceFileAndWholeNumbersArriveAsText) {
  auto e = LoadedEngine();
  EXPECT_EQ(e->workspace().options().size(), 147u);  // two pairs of properties share a code
  EXPECT_EQ(e->Call("chQuery", Variant("GA"), Variant(0)).ToDouble(), 0.25);
  // The option goes in as the text "12" and must come back as a 32-bit integer, while a heading
  // that is no number stays text.
  e->Call("chFix", Variant("12"), Variant("BL"));
  Variant bl = e->Call("chQuery", Variant("BL"), Variant(0));
  EXPECT_EQ(bl.vt(), com::VT_I4);
  EXPECT_EQ(bl.ToInt32(), 12);
  e->Call("chFix", Variant("Sales by year"), Variant("HE"));
  EXPECT_EQ(e->Call("chQuery", Variant("HE"), Variant(0)).ToString(), "Sales by year");
  // The failed call both throws and leaves its message behind for chGetLastError, so the two are
  // checked in this order.
  EXPECT_THROW(e->Call("chQuery", Variant("Q?"), Variant(0)), com::ComError);
  EXPECT_EQ(e->Call0("chGetLastError").ToString(), "Unknown option code Q?");
  e->SysCommand("Reset");
  EXPECT_EQ(e->Call("chQuery", Variant("HE"), Variant(0)).ToString(), "");
}

TEST(Workspace, OptionsShapeTheLayout) {
  // Draws the same three bars with one option changed and returns the counts of TEXT and RECT
  // rows. Each run has a new engine, so a difference from the plain run can come only from `set`,
  // which is called before the chart is drawn.
  auto texts = [](const std::function<void(WSEngine&)>& set) {
    auto e = LoadedEngine();
    e->Exec("ShowPaper 0");
    set(*e);
    e->Call1("chBar", Numbers({1, 2, 3}));
    Variant dwi = e->Exec("rotate dwPS GetFirstPage chClose");
    return std::pair{Rows(dwi, "TEXT"), Rows(dwi, "RECT")};
  };
  auto plain = texts([](WSEngine&) {});
  auto tagged = texts([](WSEngine& e) { e.Call("chFix", Vector({1.0}), Variant("VA")); });
  // Three colour bytes are packed into one number, the first in the lowest byte: 200 + 56320 +
  // 16711680 = 16768200. It is handed over as text, like the other whole numbers.
  auto backed = texts([](WSEngine& e) { e.Call("chFix", Variant(std::to_string(200 + 256 * 220 + 65536 * 255)), Variant("BG")); });
  auto headed = texts([](WSEngine& e) { e.Call("chFix", Variant("Title"), Variant("HE")); });
  EXPECT_EQ(tagged.first, plain.first + 3);  // a value over each bar
  EXPECT_EQ(backed.second, plain.second + 1);  // the plot area's background
  EXPECT_EQ(headed.first, plain.first + 1);
}

TEST(Workspace, RangeAxesWidenTheAxesWithoutDrawing) {
  // Returns the text of each TEXT row and the number of POLYCIRCLE rows for the same plot, with or
  // without a range call ahead of it.
  auto labels = [](bool widen) {
    auto e = LoadedEngine();
    if (widen) e->Call1("chRangeAxes", Numbers({0, 500}));
    e->Call1("chPlot", Numbers({1, 2, 3}));
    Variant dwi = e->Exec("rotate dwPS GetFirstPage chClose");
    std::vector<std::string> texts;
    // Column-major indexing again: the third column of row r is at r + 2 * rows, so in a list of
    // 10 rows, row 3 has its arguments at item 23. For a TEXT row that item is itself an array,
    // with the string first.
    const com::SafeArray& a = *dwi.RawArray();
    for (std::uint32_t r = 0; r < a.bound(0).count; ++r)
      if (a.items()[r].ToString() == "TEXT")
        texts.push_back(a.items()[r + 2 * a.bound(0).count].RawArray()->items()[0].ToString());
    return std::pair{texts, Rows(dwi, "POLYCIRCLE")};
  };
  auto [plain, plainMarks] = labels(false);
  auto [wide, wideMarks] = labels(true);
  // The data stops at 3, so a label of 500 can come only from the range given to chRangeAxes.
  EXPECT_EQ(std::count(plain.begin(), plain.end(), "500"), 0);
  EXPECT_EQ(std::count(wide.begin(), wide.end(), "500"), 1);
  EXPECT_EQ(wideMarks, plainMarks);  // nothing of its own is drawn
}

TEST(Workspace, DefinesEveryNameTheChartServerCalls) {
  const char* names[] = {
      "Init", "chInit", "chVersion", "chBar", "chBoxplot", "chCloud", "chDefineDash", "chDraw",
      "chDefineMarker", "chFreq", "chHref", "chTip", "chGantt", "chMultiple", "chWriteKey", "chNew", "chClose",
      "chNewCell", "chNewPage", "chNote", "chNul", "chPie", "chPlot", "chPolar", "chRangeAxes", "chReset",
      "chResp", "chScatter", "chStep", "chTower", "chTrace", "chVline", "chXbar", "chYsec", "chDefineFont",
      "chBitmap", "chMetafile", "chTrellis", "chJScript", "chJSet", "chDefineTile", "chName", "chSeries",
      "chInclude", "chDefineEffect", "chMapCoords", "chSetValue", "chGetValue", "chDial", "chSetNewline",
      "chBookmark", "chText", "chSetSeparators", "chNextNote", "chTable", "chVenn", "chTextWidth", "ShowPaper",
      "SetHeader", "pdfSetPageMode", "psSetColour", "vm_header", "vmPS", "svgPS", "dwPS", "rotate",
      "GetFirstPage", "MakePDF", "psWriteEPS"};
  // One engine serves the whole list, so each name also runs after whatever the names before it
  // have done.
  auto e = LoadedEngine();
  for (const char* name : names) {
    // A name the workspace knows may still refuse this argument, but never as unknown.
    try {
      e->Exec(std::string(name) + " 1");
    } catch (const com::ComError&) {
    }
    // rfind with position 0 matches only at the start, so npos means the message does not begin
    // with VALUE ERROR, the form an undefined name produces.
    EXPECT_EQ(e->Call0("chGetLastError").ToString().rfind("VALUE ERROR", 0), std::string::npos) << name;
  }
  // After all those calls, refused or not, the engine must still answer ordinary queries.
  EXPECT_NO_THROW(e->Call0("chGetLastError"));
  EXPECT_NO_THROW(e->Call("chQuery", Variant("HE"), Variant(0)));
}

TEST(Workspace, AMissingWorkspaceFileFailsToLoad) {
  auto e = com::MakeObject<WSEngine>();
  try {
    // The name is given without an extension; the expected message shows that .w3 is added before
    // the file is opened. FAIL is reached only if the load does not throw.
    e->SysCommand("load /nonexistent/plotara");
    FAIL();
  } catch (const com::ComError& err) {
    EXPECT_EQ(err.description(), "Error opening /nonexistent/plotara.w3");
  }
}

TEST(Workspace, ExpressionsApplyNamesRightToLeft) {
  auto e = LoadedEngine();
  e->Exec("ShowPaper -1");
  e->Call1("chBar", Numbers({1, 2, 3}));
  // chClose runs first and hands its result leftwards through GetFirstPage and dwPS to rotate.
  // Reordering the names would feed each one the wrong value.
  Variant dwi = e->Exec("rotate dwPS GetFirstPage chClose");
  ASSERT_TRUE(dwi.IsArray());
  // Two dimensions, instructions by columns, are what Rows relies on for its indexing.
  EXPECT_EQ(dwi.RawArray()->dims(), 2u);
  // ShowPaper -1: no paper edge, so the only rectangles are the bars and their hit objects.
  EXPECT_EQ(Rows(dwi, "RECT"), 0);
  // The three bars of one series share a single POLYRECT instruction, so the count follows chBar
  // calls, not bars.
  EXPECT_EQ(Rows(dwi, "POLYRECT"), 1);
  EXPECT_TRUE(e->Exec("vm_header").ToString().find("urn:schemas-microsoft-com:vml") != std::string::npos);
  EXPECT_EQ(e->Call0("chVersion").ToString(), "plotara workspace 1.0");
  // 3 is a value but not a chart, so the name is found and its argument refused. The unknown name
  // below fails differently, with VALUE ERROR.
  EXPECT_THROW(e->Exec("svgPS 3"), com::ComError);
  EXPECT_EQ(e->Call0("chGetLastError").ToString(), "svgPS needs a chart");
  EXPECT_THROW(e->Call1("chNoSuchThing", Variant()), com::ComError);
  EXPECT_EQ(e->Call0("chGetLastError").ToString(), "VALUE ERROR: chNoSuchThing");
}

// `name` also becomes the test's suffix, the artefact's file name, the bookmark title and an SVG
// id, so it must be unique and use only letters and digits.
struct KindCase {
  const char* name;
  const char* command;
  Variant data;
  const char* row;  // an instruction the kind draws with
};

// Each inner vector is one column. The first one sets the row count, so there must be at least one
// column and all must have the same length. {{1, 2, 3}, {4, 5, 6}} makes 3 rows by 2 columns, with
// the 5 at item 1 + 1 * 3 = 4.
Variant Matrix(std::vector<std::vector<double>> cols) {
  com::SafeArray a(com::VT_VARIANT, {{0, static_cast<std::uint32_t>(cols[0].size())}, {0, static_cast<std::uint32_t>(cols.size())}});
  for (std::size_t c = 0; c < cols.size(); ++c)
    for (std::size_t r = 0; r < cols[c].size(); ++r) a.items()[r + c * cols[0].size()] = Variant(cols[c][r]);
  return Variant(std::move(a));
}

// The parameter is an index into Kinds(), not the case itself.
class ChartKinds : public ::testing::TestWithParam<int> {};

// Built on first use, because the suite's naming function needs the names as well as the test
// bodies. A new entry also needs the upper bound of the Range below raised.
const std::vector<KindCase>& Kinds() {
  static const std::vector<KindCase> kinds = {
      {"bars", "chBar", Matrix({{3, 5, 2, 6}, {4, 1, 3, 2}}), "POLYRECT"},
      {"lines", "chPlot", Matrix({{3, 5, 2, 6}, {4, 1, 3, 2}}), "POLY"},
      {"steps", "chStep", Numbers({1, 4, 2, 5}), "POLY"},
      {"scatter", "chScatter", Matrix({{1, 2, 3.5, 4}, {2, 1, 4, 3}}), "POLYCIRCLE"},
      {"frequencies", "chFreq", Numbers({1, 1, 2, 3, 3, 3, 4, 7, 8, 8}), "POLYRECT"},
      {"pie", "chPie", Numbers({40, 25, 20, 15}), "WEDGE"},
      {"boxplots", "chBoxplot", Matrix({{1, 2, 3, 4, 9}, {2, 3, 3, 5, 6}}), "RECT"},
      {"minmax", "chVline", Matrix({{5, 6, 7}, {1, 2, 4}}), "POLY"},
      {"towers", "chTower", Numbers({3, 5, 2}), "SHADE"},
      {"gantt", "chGantt", Matrix({{0, 2, 5}, {3, 6, 9}}), "POLYRECT"},
      {"polar", "chPolar", Numbers({3, 4, 2, 5, 1}), "CIRCLE"},
      {"dial", "chDial", Numbers({62, 0, 100}), "WEDGE"},
      {"venn", "chVenn", Numbers({30, 20, 10}), "CIRCLE"},
      {"table", "chTable", Matrix({{1, 2, 3}, {4, 5, 6}}), "POLYRECT"},
      {"responses", "chResp", Matrix({{1, 2, 3, 4}, {2.1, 3.9, 6.2, 7.8}}), "POLYCIRCLE"},
      {"multiples", "chMultiple", Matrix({{1, 3, 2}, {2, 2, 4}, {5, 1, 3}}), "POLY"},
  };
  return kinds;
}

TEST_P(ChartKinds, ReachTheDrawingListAndEveryForm) {
  const KindCase& k = Kinds()[static_cast<std::size_t>(GetParam())];
  // Builds the complete chart from options to bookmark. It is run again before each output form
  // because every expression below ends in chClose, which finishes the current chart.
  auto chart = [&](WSEngine& e) {
    e.Call("chFix", Variant(std::string("A chart of ") + k.name), Variant("HE"));
    e.Call("chFix", Variant("Year"), Variant("XC"));
    e.Call("chFix", Vector({"North", "South"}), Variant("KE"));
    e.Call1("chNew", Numbers({0, 0, 480, 320}));
    e.Call1("chSeries", Variant("first"));
    e.Call1(k.command, k.data);
    e.Call1("chNote", Vector({"a note", 40.0, 20.0, 0.0, 0.0}));
    e.Call1("chTip", Vector({1.0, 1.0, "the first point"}));
    // The kind's name is the bookmark's title, followed by level 0 and the open flag. The same
    // name is looked for later as an anchor id in the SVG and as an outline entry in the PDF.
    e.Call1("chBookmark", Vector({k.name, 0.0, 1.0, ""}));
  };
  auto e = LoadedEngine();
  chart(*e);
  Variant dwi = e->Exec("rotate dwPS GetFirstPage chClose");
  EXPECT_GE(Rows(dwi, k.row), 1) << k.row;
  EXPECT_GE(Rows(dwi, "TEXT"), 2);  // heading, labels, the note
  EXPECT_GE(Rows(dwi, "CDATA"), 1);
  EXPECT_EQ(Rows(dwi, "CTIP"), 1);

  // The tip reaches the data point's hit object.
  plotara::TDrainBaseDisplay display;
  display.Interpret(dwi);
  // An ASSERT, since the lines below index the first page.
  ASSERT_EQ(display.pages().size(), 1u);
  // 480 points are 480 / 72 inches; times 2540 that is 16933.3, cut to 16933 hundredths of a
  // millimetre.
  EXPECT_EQ(display.pages()[0].picture->physicalWidth(), 16933);  // 480 points, whole units
  bool tipped = false;
  for (const auto& h : display.pages()[0].hits) tipped = tipped || h->tip == "the first point";
  EXPECT_TRUE(tipped);

  auto png = Png(dwi);
  // The size check must stop the test here, because the next line reads up to the fourth byte. A
  // PNG starts with a non-text byte, so the letters are compared from the second one.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  Keep(k.name, "png", std::string(png.begin(), png.end()));

  chart(*e);
  // The SVG is made from the page itself, without the dwPS and rotate steps of the drawing list.
  std::string svg = e->Exec("svgPS GetFirstPage chClose").ToString();
  EXPECT_EQ(XPathCount(svg, "/*[local-name()='svg']"), 1) << svg.substr(0, 200);
  EXPECT_EQ(XPathCount(svg, std::string("//*[local-name()='a'][@id='") + k.name + "']"), 1);
  if (std::string(k.name) != "pie") {  // a wedge has no element of its own
    // The tip set with 1, 1 has to appear as the title child of the element whose id is point-1-1.
    EXPECT_EQ(XPathCount(svg, "//*[@id='point-1-1']/*[local-name()='title'][.='the first point']"), 1) << k.name;
  }
  Keep(k.name, "svg", svg);

  chart(*e);
  std::string vml = e->Exec("vmPS chClose").ToString();
  EXPECT_NE(vml.find("<v:group"), std::string::npos);
  EXPECT_NE(vml.find("a note"), std::string::npos);
  Keep(k.name, "vml", vml);

  chart(*e);
  Variant pdf = e->Exec("MakePDF chClose");
  ASSERT_TRUE(pdf.IsArray());
  // The bytes are copied into a string by range, which keeps zero bytes, so the searches below
  // cover the whole file.
  const auto& bytes = pdf.RawArray()->bytes();
  std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
  EXPECT_NE(text.find("/Outlines"), std::string::npos);
  // A PDF literal string is written in parentheses, so this finds the title only where it stands
  // uncompressed.
  EXPECT_NE(text.find(std::string("(") + k.name + ")"), std::string::npos);  // the outline entry
  Keep(k.name, "pdf", text);

  chart(*e);
  std::string eps = e->Exec("psWriteEPS chClose").ToString();
  EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
  Keep(k.name, "eps", eps);
}

// Range excludes its end, giving indexes 0 to 15 for the sixteen kinds. A smaller bound would
// silently skip kinds, and a larger one would index past the table.
INSTANTIATE_TEST_SUITE_P(Each, ChartKinds, ::testing::Range(0, 16), [](const ::testing::TestParamInfo<int>& p) {
  return std::string(Kinds()[static_cast<std::size_t>(p.param)].name);
});

TEST(Workspace, TrellisCellsEachHoldTheirOwnPlots) {
  auto e = LoadedEngine();
  // Fills the four cells of a two by two grid in order, with chNewCell moving on between plots. It
  // is a lambda because the SVG needs the chart drawn again after chClose.
  auto trellis = [&] {
    e->Call1("chTrellis", Vector({2.0, 2.0}));
    e->Call1("chBar", Numbers({3, 1, 2}));
    e->Call0("chNewCell");
    e->Call1("chPie", Numbers({2, 1}));
    e->Call0("chNewCell");
    e->Call1("chPlot", Numbers({1, 3, 2}));
    e->Call0("chNewCell");
    e->Call1("chVenn", Numbers({4, 2}));
  };
  trellis();
  Variant dwi = e->Exec("rotate dwPS GetFirstPage chClose");
  // Two slices give two wedges and two sets give two circles. The line's points are POLYCIRCLE
  // rows and do not add to the CIRCLE count.
  EXPECT_EQ(Rows(dwi, "WEDGE"), 2);
  EXPECT_EQ(Rows(dwi, "CIRCLE"), 2);
  EXPECT_EQ(Rows(dwi, "POLYRECT"), 1);
  plotara::TDrainBaseDisplay display;
  display.Interpret(dwi);
  const auto& page = display.pages()[0];
  // Bars in the upper-left cell, the pie to their right, the line's points below them.
  double barsRight = 0, barsBottom = 1e9, pieX = 0, lowestPoint = 1e9, pointsX = 0;
  for (const auto& h : page.hits) {
    // The description decides which region class the static_cast assumes, so each branch must keep
    // its text and class paired.
    if (h->description == "bars") {
      auto& r = static_cast<const plotara::TRectHitRegion&>(*h->region);
      barsRight = std::max<double>(barsRight, r.right);
      barsBottom = std::min<double>(barsBottom, r.bottom);
    } else if (h->description == "pie") {
      pieX = static_cast<const plotara::TWedgeHitRegion&>(*h->region).centreX;
    } else if (h->description == "points") {
      auto& pt = static_cast<const plotara::TPointHitRegion&>(*h->region);
      lowestPoint = std::min<double>(lowestPoint, pt.y);
      pointsX = std::max<double>(pointsX, pt.x);
    }
  }
  // Bars and points both lie left of the pie, and the points below the bars, which shows that
  // cells fill along a row before the next row starts. The fourth cell's position is not compared.
  EXPECT_LT(barsRight, pieX);
  EXPECT_LT(pointsX, pieX);
  EXPECT_LT(lowestPoint, barsBottom);
  auto png = Png(dwi);
  Keep("trellis", "png", std::string(png.begin(), png.end()));
  trellis();
  Keep("trellis", "svg", e->Exec("svgPS GetFirstPage chClose").ToString());
  // A grid without rows or columns is refused.
  EXPECT_THROW(e->Call1("chTrellis", Vector({0.0, 0.0})), com::ComError);
}

TEST(Workspace, BookmarksBecomeThePdfOutlineWithLevelsAndOpenState) {
  auto e = LoadedEngine();
  e->Call1("chBar", Numbers({1, 2}));
  // After the title come the level and the open flag. A bookmark at level 1 becomes a child of the
  // level 0 entry before it.
  e->Call1("chBookmark", Vector({"Chapter", 0.0, 1.0, ""}));
  e->Call1("chBookmark", Vector({"Section", 1.0, 1.0, ""}));
  e->Call1("chBookmark", Vector({"Other", 0.0, 0.0, "page=1"}));  // closed: its child hidden
  e->Call1("chBookmark", Vector({"Inside", 1.0, 1.0, ""}));
  Variant pdf = e->Exec("MakePDF chClose");
  testing_support::TempDir dir;
  std::string path = (dir / "chart.pdf").string();
  const auto& bytes = pdf.RawArray()->bytes();
  // The temporary stream closes at the end of this statement, so the file is complete before qpdf
  // opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::string json;
  FILE* out = popen(("qpdf --json --json-key=outlines '" + path + "'").c_str(), "r");
  ASSERT_NE(out, nullptr);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) json.append(buf, n);
  // pclose returns the command's exit status, so a missing qpdf or a PDF it complains about stops
  // the test before the output is examined.
  ASSERT_EQ(pclose(out), 0) << "qpdf (scripts/packages.d/gdi.list)";
  // Dropping spaces and newlines frees the patterns from qpdf's layout. The titles contain
  // neither, so they are not altered.
  std::string compact;
  for (char c : json) if (c != ' ' && c != '\n') compact += c;
  // The kids array comes before the entry's own open flag and title, so the child is matched
  // first: Section inside an open Chapter, then Inside within a closed Other.
  EXPECT_TRUE(std::regex_search(compact, std::regex(R"re("kids":\[\{.*?"title":"Section"\}\],"object":"[^"]*","open":true,"title":"Chapter")re")))
      << compact;
  EXPECT_TRUE(std::regex_search(compact, std::regex(R"re("title":"Inside"\}\],"object":"[^"]*","open":false,"title":"Other")re")))
      << compact;
}

TEST(Workspace, SinksHearTheEnginesNotifications) {
  struct Sink : com::Object {
    std::vector<std::string> heard;
    void SysNotify(const std::string& c) { heard.push_back("SysNotify " + c); }
    void Notify(const std::string& c) { heard.push_back("Notify " + c); }
    // The engine reaches the sink by member name through this table, so both names must be listed.
    // The table is static and built once for all sinks.
    const com::DispatchTable& Table() const override {
      static const auto table = com::DispatchTable::Build<Sink>("Sink")
          .Method("SysNotify", &Sink::SysNotify).Method("Notify", &Sink::Notify).Done();
      return table;
    }
  };
  auto e = com::MakeObject<WSEngine>();
  auto sink = com::MakeObject<Sink>();
  std::uint32_t cookie = 0;
  // Advise fills the cookie that Unadvise needs at the end. The sink is connected before the load
  // so that it hears that command too.
  ASSERT_EQ(e->Events().Advise(sink.get(), cookie), com::S_OK);
  e->SysCommand("load " + std::string(PLOTARA_W3));
  e->Exec("Init");
  // SysCommand is announced as SysNotify and Exec as Notify, each once and in call order.
  EXPECT_EQ(sink->heard, (std::vector<std::string>{"SysNotify load " + std::string(PLOTARA_W3), "Notify Init"}));
  e->Events().Unadvise(cookie);
}

TEST(Workspace, ScriptsGoIntoTheSvgWithTheirEndMarkerSplit) {
  auto e = LoadedEngine();
  e->Call1("chBar", Numbers({1, 2}));
  // The script contains the sequence that ends a CDATA section, which would otherwise cut the
  // script short inside the SVG.
  e->Call1("chJScript", Variant("var s = ']]>'; function go(evt) { return s; }"));
  e->Call1("chJSet", Vector({"onclick", "go(evt)", 2.0, 1.0, ""}));
  std::string svg = e->Exec("svgPS GetFirstPage chClose").ToString();
  // The marker is broken after its two brackets: the first section ends, a second one opens, and
  // the > goes into it. A parser joins the two into the original text.
  EXPECT_NE(svg.find("]]]]><![CDATA[>"), std::string::npos);
  auto doc = com::MakeObject<xml::Document>();
  ASSERT_TRUE(doc->LoadXml(svg));
  EXPECT_EQ(doc->SelectNodes("//*[local-name()='script']")->length(), 1);
  // The handler was set for 2, 1, and that point must exist as exactly one element.
  EXPECT_EQ(doc->SelectNodes("//*[@id='point-2-1']")->length(), 1);
}

TEST(Workspace, AScriptThatDoesNotCompileIsRefusedWithItsLine) {
  auto e = LoadedEngine();
  // The first line is valid and the second is not, so the reported line number must be 2.
  EXPECT_THROW(e->Call1("chJScript", Variant("var ok = 1;\nvar = 2; function broken() {}\nok++;")), com::ComError);
  std::string error = e->Call0("chGetLastError").ToString();
  EXPECT_EQ(error.rfind("chJScript: the script does not compile: line 2: ", 0), 0u) << error;
  // Refused scripts are not kept; one that compiles is not run while it is checked.
  e->Call1("chJScript", Variant("throw new Error('ran');"));
  e->Call1("chBar", Numbers({1}));
  std::string svg = e->Exec("svgPS GetFirstPage chClose").ToString();
  // A script that only throws is valid syntax. It is accepted and written out, while no part of
  // the refused one appears.
  EXPECT_NE(svg.find("throw new Error('ran');"), std::string::npos);
  EXPECT_EQ(svg.find("function broken"), std::string::npos);
}

TEST(Workspace, TwoConnectionsDrawAtOnceWithoutMeetingEachOther) {
  // Runs on its own thread with its own engine and repeats five rounds, giving the two threads
  // time to overlap. The results are overwritten each round, so the last one is what gets checked.
  auto run = [](int bars, std::string* svg, int* polyRects) {
    auto e = LoadedEngine();
    for (int round = 0; round < 5; ++round) {
      e->Call("chFix", Variant("chart " + std::to_string(bars)), Variant("HE"));
      std::vector<double> data(static_cast<std::size_t>(bars), 2.0);
      // Each call adds one POLYRECT row, so the row count equals `bars`; a series leaking from the
      // other thread would change it.
      for (int s = 0; s < bars; ++s) e->Call1("chBar", Numbers(data));
      Variant dwi = e->Exec("rotate dwPS GetFirstPage chClose");
      *polyRects = Rows(dwi, "POLYRECT");
      // The previous chClose finished the chart, so the SVG needs a new one.
      e->Call1("chBar", Numbers(data));
      *svg = e->Exec("svgPS GetFirstPage chClose").ToString();
    }
  };
  std::string svgA, svgB;
  int a = 0, b = 0;
  // Each thread writes to its own string and counter, and these are read only after both joins.
  std::thread ta(run, 2, &svgA, &a), tb(run, 5, &svgB, &b);
  ta.join();
  tb.join();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 5);
  // Headings and data differ between the threads, so equal output would mean one had drawn the
  // other's chart.
  EXPECT_NE(svgA, svgB);
}

}  // namespace
