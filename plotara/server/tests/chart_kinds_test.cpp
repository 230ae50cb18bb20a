// Each chart kind end to end: the chart object over the real charting workspace, the chart
// built through its members, rendered to PNG and SVG and read back (the PNG decoded and its
// series colour found, the SVG parsed).
#include <Magick++.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "server/ServerClasses.h"
#include "server/engine.h"
#include "workspace/WSEngine.h"
#include "xml/document.h"
#include "win/instance.h"
#include "xml/node_list.h"

namespace plotara::server::test {
namespace {

using com::Variant;

// Each number becomes a VARIANT of its own, so the chart gets an array of VARIANTs and not a typed
// array of doubles.
Variant Numbers(std::vector<double> values) {
  std::vector<Variant> items;
  for (double v : values) items.emplace_back(v);
  return Variant(com::SafeArray::FromVector(std::move(items)));
}

// Builds a two-dimensional array from whole columns. The first column sets the row count, so there
// must be at least one column, and every other must hold at least as many values; values beyond
// that count are left out.
Variant Matrix(std::vector<std::vector<double>> cols) {
  const auto rows = static_cast<std::uint32_t>(cols[0].size());
  // Each pair is a lower bound and a count, not a lower and an upper bound: four rows by two
  // columns is {{0, 4}, {0, 2}}.
  com::SafeArray a(com::VT_VARIANT, {{0, rows}, {0, static_cast<std::uint32_t>(cols.size())}});
  // Items lie column by column, as in any SafeArray. With the columns {3, 5, 2, 6} and {4, 1, 3,
  // 2}, the second column's 1 has r = 1 and c = 1 and goes to item 1 + 1 * 4 = 5.
  for (std::size_t c = 0; c < cols.size(); ++c)
    for (std::size_t r = 0; r < rows; ++r) a.items()[r + c * rows] = Variant(cols[c][r]);
  return Variant(std::move(a));
}

struct KindCase {
  const char* name;
  const char* member;
  Variant data;
  bool seriesColour;  // the kind paints its first series in the first colour
};

// The list is built on first use and shared by the tests and by the function that names them. A
// test's parameter is an index into it, so a kind added here is run only when the range at the
// instantiation grows too. The names end up in test names and file names, so they must be unique
// and made of letters, digits or underscores.
const std::vector<KindCase>& Kinds() {
  static const std::vector<KindCase> kinds = {
      {"bars", "Barchart", Matrix({{3, 5, 2, 6}, {4, 1, 3, 2}}), true},
      {"xbars", "XBar", Numbers({3, 5, 2}), true},
      {"lines", "Linegraph", Matrix({{3, 5, 2, 6}, {4, 1, 3, 2}}), true},
      {"traces", "Trace", Numbers({3, 5, 2, 6}), true},
      {"steps", "Step", Numbers({1, 4, 2, 5}), true},
      {"scatter", "Scatter", Matrix({{1, 2, 3.5, 4}, {2, 1, 4, 3}}), true},
      {"cloud", "Cloud", Matrix({{1, 2, 3.5, 4}, {2, 1, 4, 3}}), true},
      {"frequencies", "Frequency", Numbers({1, 1, 2, 3, 3, 3, 4, 7, 8, 8}), true},
      {"pie", "Pie", Numbers({40, 25, 20, 15}), true},
      {"boxplots", "BoxWhisker", Matrix({{1, 2, 3, 4, 9}, {2, 3, 3, 5, 6}}), true},
      {"minmax", "MinMax", Matrix({{5, 6, 7}, {1, 2, 4}}), false},
      {"towers", "Tower", Numbers({3, 5, 2}), true},
      {"gantt", "Gantt", Matrix({{0, 2, 5}, {3, 6, 9}}), true},
      {"polar", "Polar", Numbers({3, 4, 2, 5, 1}), false},
      {"dial", "Dial", Numbers({62, 0, 100}), false},
      {"venn", "Venn", Numbers({30, 20, 10}), false},
      {"table", "Table", Matrix({{1, 2, 3}, {4, 5, 6}}), false},
      {"responses", "Response", Matrix({{1, 2, 3, 4}, {2.1, 3.9, 6.2, 7.8}}), true},
      {"multiples", "Multiple", Matrix({{1, 3, 2}, {2, 2, 4}, {5, 1, 3}}), true},
  };
  return kinds;
}

class ChartKindsEndToEnd : public ::testing::TestWithParam<int> {
 protected:
  // Runs once before the first kind. Both sets of classes and the folder must be in place before
  // Build, because creating a chart finds its class by name and loads the workspace from that
  // folder.
  static void SetUpTestSuite() {
    Magick::InitializeMagick(nullptr);
    plotara::workspace::RegisterWorkspaceClasses(com::ClassRegistry::Instance());
    RegisterChartServerClasses(com::ClassRegistry::Instance());
    SetServerFolderForTesting(PLOTARA_W3_FOLDER);
  }

  // Gives a new chart with the options set, the area opened, the data drawn and one tip attached.
  // The tip is tied to point 1 of series 1, which the SVG check later looks up as "point-1-1".
  com::ComPtr<com::IDispatch> Build(const KindCase& k) {
    com::ComPtr<com::IDispatch> chart = com::CreateObject(kEngineProgId);
    com::Put(chart, "Heading", std::string("Giving by ") + k.name);
    // Red sits in the lowest byte, so 255 is pure red, 255 * 256 = 65280 pure green and 255 *
    // 65536 = 16711680 pure blue. Red comes first because the pixel count looks for the first
    // series.
    com::Put(chart, "Colours", Numbers({255, 65280, 16711680}));  // red, green, blue
    com::Put(chart, "XLabels", Variant("2021|2022|2023|2024"));
    com::Call(chart, "New", 0, 0, 480, 320);
    com::Call(chart, k.member, k.data);
    com::Call(chart, "Tip", 1, 1, "the first point");
    return chart;
  }
};

TEST_P(ChartKindsEndToEnd, ReachPngAndSvg) {
  const KindCase& k = Kinds()[static_cast<std::size_t>(GetParam())];
  auto chart = Build(k);
  const Variant png = com::Call(chart, "RenderPNG", 96, true);
  // An assertion and not an expectation, since the next line reads the array behind the VARIANT
  // and needs one of bytes.
  ASSERT_EQ(png.vt(), com::VT_ARRAY | com::VT_UI1);
  const auto& bytes = png.RawArray()->bytes();
  // The pictures go below the working directory before any pixel is checked, so the PNG of a
  // failing kind is there to be looked at.
  std::filesystem::create_directories("artefacts");
  std::ofstream("artefacts/server-" + std::string(k.name) + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  Magick::Image image;
  image.read(Magick::Blob(bytes.data(), bytes.size()));
  // 480 by 320 points are 16933 by 11289 whole units, 639 by 426 whole pixels at 96 dpi.
  EXPECT_EQ(image.columns(), 639u);
  // 320 points are 320 / 72 * 2540 = 11288.9 units, rounded to 11289; at 96 dpi that is 11289 * 96
  // / 2540 = 426.7 pixels, cut to 426. The width loses its 640th pixel in the same way.
  EXPECT_EQ(image.rows(), 426u);
  // The pixels still belong to the image and lie row after row, so one index up to columns times
  // rows visits each of them once.
  const Magick::PixelPacket* pixels = image.getConstPixels(0, 0, image.columns(), image.rows());
  std::size_t red = 0, nonWhite = 0;
  // The full channel value depends on the depth ImageMagick was built with, so the comparisons use
  // its constant and not 255.
  const auto full = MaxRGB;
  for (std::size_t i = 0; i < image.columns() * image.rows(); ++i) {
    const auto& p = pixels[i];
    // Only exact red counts. A pixel blended with the background at a smoothed edge is not red
    // here, but it does count as not white.
    if (p.red == full && p.green == 0 && p.blue == 0) ++red;
    if (p.red != full || p.green != full || p.blue != full) ++nonWhite;
  }
  // The picture has 639 * 426 = 272214 pixels, so this asks for less than half a percent of them:
  // enough to tell a drawn chart from a blank page.
  EXPECT_GT(nonWhite, 1000u);
  if (k.seriesColour) EXPECT_GT(red, 10u) << k.name;  // a line is a few pixels wide

  // The SVG comes from a newly built chart, so nothing the PNG rendering did to the first object
  // can bear on it.
  chart = Build(k);
  const std::string svg = com::Call(chart, "RenderSVG").ToString();
  std::ofstream("artefacts/server-" + std::string(k.name) + ".svg") << svg;
  auto doc = com::MakeObject<xml::Document>();
  ASSERT_TRUE(doc->LoadXml(svg)) << svg.substr(0, 200);
  // The SVG elements are in a namespace, and a plain name in XPath matches only elements in none,
  // hence local-name() in each of these queries.
  EXPECT_EQ(doc->SelectNodes("/*[local-name()='svg']")->length(), 1);
  EXPECT_GE(doc->SelectNodes("//*[local-name()='path' or local-name()='rect' or local-name()='circle']")->length(), 3);
  if (std::string(k.name) != "pie")  // a wedge has no element of its own
    EXPECT_EQ(doc->SelectNodes("//*[@id='point-1-1']/*[local-name()='title'][.='the first point']")->length(), 1) << k.name;
}

// The range excludes its end, so 0 to 18 are run, one for each of the 19 entries of Kinds().
INSTANTIATE_TEST_SUITE_P(Each, ChartKindsEndToEnd, ::testing::Range(0, 19), [](const ::testing::TestParamInfo<int>& p) {
  return std::string(Kinds()[static_cast<std::size_t>(p.param)].name);
});

// This test has no fixture, so it registers the classes and sets the folder itself and does not
// depend on the suite above having run.
TEST(ChartServerEndToEnd, OptionsRoundTripAndQueriesAnswerThroughTheRealWorkspace) {
  plotara::workspace::RegisterWorkspaceClasses(com::ClassRegistry::Instance());
  RegisterChartServerClasses(com::ClassRegistry::Instance());
  SetServerFolderForTesting(PLOTARA_W3_FOLDER);
  auto chart = com::CreateObject(kEngineProgId);
  com::Put(chart, "BarLimit", 12);
  EXPECT_EQ(com::Get(chart, "BarLimit").ToInt32(), 12);
  com::Put(chart, "MarginLeft", 12.5);
  // A margin is read back as a whole number, and a half goes to the even neighbour: 12.5 gives 12,
  // where 13.5 would give 14.
  EXPECT_EQ(com::Get(chart, "MarginLeft").ToDouble(), 12.0);
  com::Put(chart, "Heading", "Donations");
  EXPECT_EQ(com::Get(chart, "Heading").RawString(), "Donations");
  EXPECT_FALSE(com::Call(chart, "Version").RawString().empty());
  // A workspace failure reaches the client, and the workspace's account of it through LastError.
  try {
    // The last two numbers are below the first two, an area the workspace refuses. The call must
    // throw, so reaching the next line is a failure.
    com::Call(chart, "New", 10, 10, 5, 5);
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_NE(e.description().find("chNew"), std::string::npos) << e.description();
  }
  EXPECT_NE(com::Get(chart, "LastError").RawString().find("chNew"), std::string::npos);
  // The PDF and EPS forms come as the workspace gives them.
  com::Call(chart, "Barchart", Numbers({1, 2, 3}));
  const Variant pdf = com::Call(chart, "RenderPDF");
  ASSERT_TRUE(pdf.IsArray());
  EXPECT_EQ(std::string(pdf.RawArray()->bytes().begin(), pdf.RawArray()->bytes().begin() + 5), "%PDF-");
  com::Call(chart, "Barchart", Numbers({1, 2, 3}));
  EXPECT_EQ(com::Call(chart, "RenderEPS").ToString().rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
  SetServerFolderForTesting("");
}

// The inner block sets the chart's lifetime: the count of sinks is one while the chart lives and
// must be back to zero once the block has released it.
TEST(ChartServerEndToEnd, ARunningEngineIsTakenAndItsEventsHeardUntilTheChartEnds) {
  plotara::workspace::RegisterWorkspaceClasses(com::ClassRegistry::Instance());
  RegisterChartServerClasses(com::ClassRegistry::Instance());
  SetServerFolderForTesting(PLOTARA_W3_FOLDER);
  auto running = com::MakeObject<plotara::workspace::WSEngine>();
  std::uint32_t cookie = 0;
  // The engine must stand in the running object table before the chart is created, as it is at
  // creation that the chart looks for one to take.
  ASSERT_TRUE(com::Succeeded(win::RegisterRunningObject("APLW.WSEngine", static_cast<com::IDispatch*>(running.get()), cookie)));
  {
    auto chart = com::CreateObject(kEngineProgId);
    EXPECT_EQ(running->Events().SinkCount(), 1u);
    com::Call(chart, "Barchart", Numbers({1, 2}));
    EXPECT_FALSE(com::Call(chart, "RenderVML").ToString().empty());  // drawn on the running engine
  }
  EXPECT_EQ(running->Events().SinkCount(), 0u);
  // Without this the engine would stay registered, and a chart created by a later test in the same
  // process would take it.
  win::RevokeRunningObject(cookie);
  SetServerFolderForTesting("");
}

}  // namespace
}  // namespace plotara::server::test
