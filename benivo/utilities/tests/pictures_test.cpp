// Pictures: types by extension, picture information, and thumbnail geometry (the short side
// resized to the dimension, then a centre crop) on small pictures of each format drawn here.
#include <gtest/gtest.h>

#include <Magick++.h>

#include <filesystem>

#include "com/late.h"
#include "com/registry.h"
#include "host_fixture.h"
#include "image/BitmapObject.h"
#include "testing/temp_dir.h"
#include "utilities/Pictures.h"

namespace benivo {
namespace {

using com::Variant;
namespace fs = std::filesystem;

// A picture whose middle band (along its long side) is white and whose outer parts are black:
// a centre crop keeps only white.
void Draw(const fs::path& path, int width, int height) {
  Magick::Image img(Magick::Geometry(static_cast<unsigned>(width), static_cast<unsigned>(height)),
                    Magick::Color("black"));
  img.fillColor("white");
  img.strokeColor("white");
  if (width > height) {
    const double cut = (width - height) / 2.0;
    img.draw(Magick::DrawableRectangle(cut + 2, 0, width - cut - 3, height - 1));
  } else {
    const double cut = (height - width) / 2.0;
    img.draw(Magick::DrawableRectangle(0, cut + 2, width - 1, height - cut - 3));
  }
  img.write(path.string());
}

double Brightness(const Magick::Image& img, int x, int y) {
  Magick::ColorRGB c = img.pixelColor(static_cast<unsigned>(x), static_cast<unsigned>(y));
  return (c.red() + c.green() + c.blue()) / 3;
}

class PicturesTest : public testhost::HostTest {
 protected:
  static void SetUpTestSuite() {
    Magick::InitializeMagick(nullptr);
    image::RegisterImageClasses(com::ClassRegistry::Instance());
  }
  testing_support::TempDir dir;
  com::ComPtr<Pictures> pictures = com::MakeObject<Pictures>();
  std::string P(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(PicturesTest, TypesByTheLastThreeCharacters) {
  struct Case { const char* path; std::int32_t type; };
  const Case cases[] = {{"a.jpg", 1}, {"A.GIF", 0}, {"c:\\x\\b.Bmp", 2}, {"d.png", 3}, {"e.jpeg", -1},
                        {"nodotpng", 3}, {"f.tif", -1}, {"", -1}};
  for (const auto& c : cases)
    EXPECT_EQ(com::Call(pictures, "GetPictureTypeFromExtension", c.path).ToInt32(), c.type) << c.path;
  const char* names[] = {"gif", "jpg", "bmp", "png"};
  for (int t = 0; t < 4; ++t) EXPECT_EQ(com::Call(pictures, "GetPictureExtensionFromType", t).ToString(), names[t]);
  EXPECT_EQ(com::Call(pictures, "GetPictureExtensionFromType", 7).ToString(), "");
  EXPECT_THROW(com::Call(pictures, "GetPictureExtensionFromType", "x"), com::ComError);
}

TEST_F(PicturesTest, InfoOfGoodAndMissingPictures) {
  Draw(dir / "p.png", 30, 20);
  Variant info = com::Call(pictures, "GetInfo", P("p.png"));
  EXPECT_TRUE(com::Get(info, "Valid").ToBool());
  EXPECT_EQ(com::Get(info, "Width").ToInt32(), 30);
  EXPECT_EQ(com::Get(info, "Height").ToInt32(), 20);
  EXPECT_EQ(com::Get(info, "PictureType").ToInt32(), 3);
  Variant none = com::Call(pictures, "GetInfo", P("none.jpg"));
  EXPECT_FALSE(com::Get(none, "Valid").ToBool());
  EXPECT_EQ(com::Get(none, "PictureType").ToInt32(), 1);
  EXPECT_EQ(com::Get(none, "Width").ToInt32(), 0);
}

TEST_F(PicturesTest, ThumbnailGeometryForEachFormat) {
  struct Case { int width, height, dimension; };
  const Case cases[] = {
      {300, 200, 100},  // wide: resized to 150 x 100, cropped from x = 25
      {200, 300, 100},  // high: resized to 100 x 150, cropped from y = 25
      {100, 100, 100},  // square at the size: resized, not cropped
      {40, 30, 100},    // smaller than the size: enlarged
      {301, 200, 50},   // an odd width: the offset has a fraction
  };
  for (const char* ext : {"png", "gif", "jpg", "bmp"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(ext) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
      const std::string in = P("in." + std::string(ext)), out = P("out." + std::string(ext));
      Draw(in, c.width, c.height);
      Variant output(out), err;
      ASSERT_TRUE(com::Call(pictures, "CreateThumbnail", in, com::Ref(output), c.dimension, com::Ref(err)).ToBool())
          << err.ToString();
      Magick::Image thumb(out);
      EXPECT_EQ(thumb.columns(), static_cast<unsigned>(c.dimension));
      EXPECT_EQ(thumb.rows(), static_cast<unsigned>(c.dimension));
      if (c.width != c.height) {
        // Only the white middle band is left: its edges sit at the thumbnail's edges.
        const int d = c.dimension;
        EXPECT_GT(Brightness(thumb, d / 2, d / 2), 0.8);
        if (c.width > c.height) {
          EXPECT_GT(Brightness(thumb, d / 8, d / 2), 0.6);
          EXPECT_GT(Brightness(thumb, d - 1 - d / 8, d / 2), 0.6);
        } else {
          EXPECT_GT(Brightness(thumb, d / 2, d / 8), 0.6);
          EXPECT_GT(Brightness(thumb, d / 2, d - 1 - d / 8), 0.6);
        }
      }
    }
  }
}

TEST_F(PicturesTest, ThumbnailFailuresComeBackWithTheirMessages) {
  Draw(dir / "p.png", 30, 20);
  struct Case { std::string in, out, message; };
  const Case cases[] = {
      {P("p.jpeg"), "", "Unknown picture format"},
      {P("p.png"), P("t.jpg"), "Input picture format does not match output picture format"},
      // The formats are compared before the input is read: a missing input is not reported.
      {P("missing.gif"), P("t.png"), "Input picture format does not match output picture format"},
      {P("missing.png"), "", "Could not load the picture file"},
      {P("p.png"), P("no/such/folder/t.png"), "Could not save picture"},
  };
  for (const auto& c : cases) {
    Variant output(c.out), err;
    EXPECT_FALSE(com::Call(pictures, "CreateThumbnail", c.in, com::Ref(output), 10, com::Ref(err)).ToBool());
    EXPECT_EQ(err.ToString(), c.message) << c.in;
  }
  // Without ErrStr the failure is only the result.
  Variant output("");
  EXPECT_FALSE(com::Call(pictures, "CreateThumbnail", P("p.tif"), com::Ref(output), 10).ToBool());
}

TEST_F(PicturesTest, ThumbnailWithoutOutputGoesToAPrivateTemporaryFile) {
  Draw(dir / "p.gif", 60, 40);
  Variant output(""), err;
  ASSERT_TRUE(com::Call(pictures, "CreateThumbnail", P("p.gif"), com::Ref(output), 20, com::Ref(err)).ToBool());
  const fs::path made = output.ToString();
  EXPECT_EQ(made.extension(), ".gif");
  EXPECT_EQ(made.parent_path(), fs::temp_directory_path());
  EXPECT_EQ(fs::status(made).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  EXPECT_EQ(Magick::Image(made.string()).columns(), 20u);
  Variant again("");
  ASSERT_TRUE(com::Call(pictures, "CreateThumbnail", P("p.gif"), com::Ref(again), 20, com::Ref(err)).ToBool());
  EXPECT_NE(again.ToString(), output.ToString());
  fs::remove(made);
  fs::remove(again.ToString());
}

TEST_F(PicturesTest, GetPictureObjectIsTheKitsBitmap) {
  Draw(dir / "p.bmp", 12, 8);
  Variant bitmap = com::Call(pictures, "GetPictureObject");
  com::Call(bitmap, "LoadFromFile", P("p.bmp"));
  EXPECT_EQ(com::Get(com::Get(bitmap, "Data"), "Width").ToInt32(), 12);
}

}  // namespace
}  // namespace benivo
