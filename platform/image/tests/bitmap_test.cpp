// The bitmap: sizes after loading, resizing with one side left out, cropping inside the
// picture only, saving by extension, and the kit's automation object over it.
#include <gtest/gtest.h>

#include <Magick++.h>

#include "com/error.h"
#include "com/late.h"
#include "image/BitmapObject.h"
#include "image/bitmap.h"
#include "testing/temp_dir.h"

namespace image {
namespace {

class Bitmaps : public ::testing::Test {
 protected:
  void SetUp() override {
    Magick::InitializeMagick(nullptr);
    Magick::Image(Magick::Geometry(300, 200), Magick::Color("red")).write((dir / "p.png").string());
  }
  testing_support::TempDir dir;
  std::string P(const std::string& n) const { return (dir / n).string(); }
};

TEST_F(Bitmaps, ResizeKeepsTheAspectOfALeftOutSide) {
  struct Case { std::optional<int> w, h; int outW, outH; };
  const Case cases[] = {{std::nullopt, 100, 150, 100}, {60, std::nullopt, 60, 40}, {50, 50, 50, 50},
                        {std::nullopt, 1, 2, 1}, {std::nullopt, std::nullopt, 300, 200}};
  for (const auto& c : cases) {
    Bitmap b;
    b.Load(P("p.png"));
    b.Resize(c.w, c.h);
    EXPECT_EQ(b.Width(), c.outW);
    EXPECT_EQ(b.Height(), c.outH);
  }
}

TEST_F(Bitmaps, CropAndSaveByExtension) {
  Bitmap b;
  b.Load(P("p.png"));
  b.Crop(25, 10, 100, 50);
  for (const char* ext : {"gif", "jpg", "jpeg", "png", "bmp"}) {
    const std::string out = P(std::string("c.") + ext);
    b.Save(out);
    Bitmap back;
    back.Load(out);
    EXPECT_EQ(back.Width(), 100) << ext;
    EXPECT_EQ(back.Height(), 50) << ext;
  }
  EXPECT_THROW(b.Save(P("c.tif")), ImageError);
  EXPECT_THROW(b.Crop(100, 0, 10, 10), ImageError);  // outside the 100 x 50 picture
  Bitmap empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_THROW(empty.Save(P("e.png")), ImageError);
  EXPECT_THROW(empty.Load(P("missing.png")), ImageError);
}

TEST_F(Bitmaps, TheKitsObject) {
  auto bmp = com::MakeObject<BitmapObject>();
  com::Put(bmp, "IsLzwEnabled", true);
  EXPECT_TRUE(com::Get(bmp, "IsLzwEnabled").ToBool());
  com::Call(bmp, "LoadFromFile", P("p.png"));
  com::Variant data = com::Get(bmp, "Data"), transforms = com::Get(bmp, "Transforms");
  com::Call(transforms, "Resize", com::Missing(), 100, 2);
  EXPECT_EQ(com::Get(data, "Width").ToInt32(), 150);
  com::Call(transforms, "Crop", 25.5, 0, 100, 100);  // a fraction rounds to even
  EXPECT_EQ(com::Get(data, "Width").ToInt32(), 100);
  // The kit's -1 for a side: it follows the other in proportion.
  com::Call(transforms, "Resize", 50.0, -1.0, 2);
  EXPECT_EQ(com::Get(data, "Height").ToInt32(), 50);
  // Each change is heard by the bitmap's listener (a viewer drawing it).
  int changes = 0;
  bmp->bitmap().SetChangeListener([&] { ++changes; });
  com::Call(transforms, "Crop", 0, 0, 20, 20);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(bmp->bitmap().PngDataUrl().rfind("data:image/png;base64,", 0), 0u);
  bmp->bitmap().SetChangeListener(nullptr);
  com::Call(bmp, "SaveToFile", P("t.jpg"));
  try {
    com::Call(bmp, "LoadFromFile", P("missing.gif"));
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.source(), "GraphicsMill.Bitmap");
  }
}

}  // namespace
}  // namespace image
