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

class PictureViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Magick::InitializeMagick(nullptr);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Picture(int w, int h) {
    const std::string path = (dir / ("p" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string();
    Magick::Image img(Magick::Geometry(static_cast<unsigned>(w), static_cast<unsigned>(h)), Magick::Color("red"));
    img.write(path);
    return path;
  }
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bvc-pic-" + std::to_string(::getpid()));
};

TEST_F(PictureViewerTest, ThumbnailsAreSquaresOfTheMiddle) {
  struct Case {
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
    EXPECT_TRUE(com::Get(control->Viewer(), "AutoUpdate").ToBool());
  }
}

TEST_F(PictureViewerTest, TheViewerDrawsEachChangeWhileItUpdatesAutomatically) {
  auto control = com::MakeObject<PictureViewer>();
  auto site = std::make_shared<web::FakeControlSite>();
  site->Load(*control, "Pic1");
  const Variant viewer = control->Viewer();
  com::Call(control->Picture(), "LoadFromFile", Picture(40, 30));  // through the live object
  ASSERT_FALSE(site->patches.empty());
  EXPECT_NE(site->patches.back().find("data:image/png;base64,"), std::string::npos);
  EXPECT_NE(site->patches.back().find("\"fit\":true"), std::string::npos);
  const std::size_t before = site->patches.size();
  control->FormatAsThumbnail(Variant(20));
  // Resize and crop are drawn once, when AutoUpdate comes back on.
  EXPECT_EQ(site->patches.size(), before + 1);
  com::Put(viewer, "AutoZoom", false);
  EXPECT_NE(site->patches.back().find("\"fit\":false"), std::string::npos);
  EXPECT_THROW(com::Put(viewer, "Zoom", 0.0), com::ComError);
}

TEST_F(PictureViewerTest, AFailingKitCallReachesThePageAndLeavesAutoUpdateOff) {
  auto control = com::MakeObject<PictureViewer>();
  EXPECT_THROW(control->FormatAsThumbnail(Variant(50)), com::ComError);  // nothing loaded
  EXPECT_FALSE(com::Get(control->Viewer(), "AutoUpdate").ToBool());
}

}  // namespace
}  // namespace bvcontrols
