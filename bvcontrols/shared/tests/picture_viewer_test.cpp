// The picture viewer: square thumbnails from landscape, portrait, square and small pictures,
// the viewer's automatic drawing, and live Viewer and Picture objects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <Magick++.h>

#include <filesystem>

#include "bvcontrols/PictureViewer.h"
#include "com/late.h"
#include "web/fake_control_site.h"

namespace bvcontrols {
namespace {

using com::Variant;

// Checks PictureViewer with real PNG files written by Magick++ and read back through the control's
// late-bound Picture and Viewer objects. SetUp makes the directory the files go to and TearDown
// removes it with its contents, so a path is good only within its own test. Size, pixels and page
// patches are checked after FormatAsThumbnail, together with the AutoUpdate setting it leaves
// behind.
class PictureViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Magick++ has to be initialised before the first Image is built.
    Magick::InitializeMagick(nullptr);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The size makes the name, as in p400x200.png, so a second call with the same size in one test
  // overwrites the first file.
  std::string Picture(int w, int h) {
    const std::string path = (dir / ("p" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string();
    Magick::Image img(Magick::Geometry(static_cast<unsigned>(w), static_cast<unsigned>(h)), Magick::Color("red"));
    img.write(path);
    return path;
  }
  // The process id keeps test processes running side by side from deleting each other's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bvc-pic-" + std::to_string(::getpid()));
};

TEST_F(PictureViewerTest, ThumbnailsAreSquaresOfTheMiddle) {
  struct Case {
    // 40x20 at 100 has to be enlarged, since both sides are shorter than the thumbnail. 301x100
    // already has the right height and loses 201 columns, an odd number that cannot be split
    // evenly between left and right.
    int w, h, dimension;
  } cases[] = {{400, 200, 100}, {200, 400, 100}, {300, 300, 64}, {40, 20, 100}, {301, 100, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto control = com::MakeObject<PictureViewer>();
    const Variant picture = control->Picture();
    com::Call(picture, "LoadFromFile", Picture(c.w, c.h));
    control->FormatAsThumbnail(Variant(c.dimension));
    const Variant data = com::Get(picture, "Data");
    EXPECT_EQ(com::Get(data, "Width").ToInt32(), c.dimension);
    EXPECT_EQ(com::Get(data, "Height").ToInt32(), c.dimension);
    // AutoUpdate must be on again after a successful call; the failing case at the end expects the
    // opposite.
    EXPECT_TRUE(com::Get(control->Viewer(), "AutoUpdate").ToBool());
  }
}

// What stays is the middle of the longer side: a picture whose outer quarters are blue and whose
// middle is red keeps only red, across and down.
TEST_F(PictureViewerTest, TheCropKeepsTheMiddleOfTheLongerSide) {
  // For 400x200 the red band covers columns 100 to 299, exactly the 200 wide square that the
  // height allows. A crop taken off centre would bring in blue on one side.
  struct Case {
    unsigned w, h;
  } cases[] = {{400, 200}, {200, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Magick::Image img(Magick::Geometry(c.w, c.h), Magick::Color("blue"));
    img.fillColor(Magick::Color("red"));
    // The outline is drawn in the stroke colour, so it is set to red too and the band has no edge
    // of another colour.
    img.strokeColor(Magick::Color("red"));
    if (c.w > c.h) img.draw(Magick::DrawableRectangle(c.w / 4.0, 0, c.w * 3 / 4.0 - 1, c.h - 1));
    else img.draw(Magick::DrawableRectangle(0, c.h / 4.0, c.w - 1, c.h * 3 / 4.0 - 1));
    const std::string path = (dir / ("mid" + std::to_string(c.w) + ".png")).string(), out = path + ".out.png";
    img.write(path);
    auto control = com::MakeObject<PictureViewer>();
    const Variant picture = control->Picture();
    com::Call(picture, "LoadFromFile", path);
    control->FormatAsThumbnail(Variant(100));
    com::Call(picture, "SaveToFile", out);
    Magick::Image thumb(out);
    ASSERT_EQ(thumb.columns(), 100u);
    ASSERT_EQ(thumb.rows(), 100u);
    // The points lie 3 pixels in from each corner (99 - 96 = 3) and at the centre. That distance
    // and the loose limits below leave room for colours blended by the resize at the border.
    for (const auto& [x, y] : {std::pair{3, 3}, std::pair{96, 96}, std::pair{3, 96}, std::pair{96, 3}, std::pair{50, 50}}) {
      const Magick::ColorRGB at = thumb.pixelColor(static_cast<size_t>(x), static_cast<size_t>(y));
      EXPECT_GT(at.red(), 0.8) << x << "," << y;
      EXPECT_LT(at.blue(), 0.2) << x << "," << y;
    }
  }
}

TEST_F(PictureViewerTest, TheViewerDrawsEachChangeWhileItUpdatesAutomatically) {
  auto control = com::MakeObject<PictureViewer>();
  auto site = std::make_shared<web::FakeControlSite>();
  // The site is attached before the picture is loaded, so that the drawing caused by the load
  // arrives as a patch.
  site->Load(*control, "Pic1");
  const Variant viewer = control->Viewer();
  com::Call(control->Picture(), "LoadFromFile", Picture(40, 30));  // through the live object
  ASSERT_FALSE(site->patches.empty());
  EXPECT_NE(site->patches.back().find("data:image/png;base64,"), std::string::npos);
  EXPECT_NE(site->patches.back().find("\"fit\":true"), std::string::npos);
  // Counted after the load, so that only patches sent by the thumbnail call make the difference.
  const std::size_t before = site->patches.size();
  control->FormatAsThumbnail(Variant(20));
  // Resize and crop are drawn once, when AutoUpdate comes back on.
  EXPECT_EQ(site->patches.size(), before + 1);
  com::Put(viewer, "AutoZoom", false);
  EXPECT_NE(site->patches.back().find("\"fit\":false"), std::string::npos);
  EXPECT_THROW(com::Put(viewer, "Zoom", 0.0), com::ComError);
}

// The viewer comes with the settings the control is stored with, and keeps what a page sets.
TEST_F(PictureViewerTest, TheViewerStartsWithTheStoredSettings) {
  auto control = com::MakeObject<PictureViewer>();
  const Variant viewer = control->Viewer();
  // Values are compared as doubles, so a True setting is listed as -1. The cast on ImageBackColor1
  // makes 0xFFC0C0C0 the signed -4144960; without it the table would hold 4290822336.
  struct Case {
    const char* name;
    double value;
  } cases[] = {
      {"BorderStyle", 0},        {"ScrollBarsStyle", 0},     {"Zoom", 1.0},
      {"ZoomScrollChange", 1.5}, {"BackColor", 0xFFFFFF},    {"ImageBackgroundStyle", 0},
      {"UseAlpha", -1},          {"ZoomQuality", 0},         {"AutoSize", 0},
      {"AutoZoom", -1},          {"ImageAlignment", 4},      {"MouseMode", 0},
      {"ImageBorderVisible", -1}, {"ImageBorderColor", 0},   {"ImageBorderWidth", 2},
      {"SelectionLineColor", 0x0000FF}, {"SelectionLineWidth", 1}, {"SelectionLineStyle", 2},
      {"HScrollSmallChange", 1}, {"HScrollLargeChange", 5},  {"VScrollSmallChange", 1},
      {"VScrollLargeChange", 5}, {"AutoUpdate", -1},         {"MinZoom", 0.01},
      {"MaxZoom", 16.0},         {"ActualSize", 0},          {"ImageBackColor1", static_cast<std::int32_t>(0xFFC0C0C0u)},
      {"ImageBackColor2", 0x00FFFFFF}, {"Enabled", -1},      {"TabStop", -1},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(com::Get(viewer, c.name).ToDouble(), c.value) << c.name;
  // Both written values differ from the starting ones in the table (0 and -1), so reading them
  // back shows that the writes were kept.
  com::Put(viewer, "MouseMode", 1);
  com::Put(viewer, "UseAlpha", false);
  EXPECT_EQ(com::Get(viewer, "MouseMode").ToInt32(), 1);
  EXPECT_FALSE(com::Get(viewer, "UseAlpha").ToBool());
}

TEST_F(PictureViewerTest, AFailingKitCallReachesThePageAndLeavesAutoUpdateOff) {
  auto control = com::MakeObject<PictureViewer>();
  EXPECT_THROW(control->FormatAsThumbnail(Variant(50)), com::ComError);  // nothing loaded
  // Restoring AutoUpdate on the error path as well, for instance with a scope guard, would change
  // this expected state.
  EXPECT_FALSE(com::Get(control->Viewer(), "AutoUpdate").ToBool());
}

}  // namespace
}  // namespace bvcontrols
