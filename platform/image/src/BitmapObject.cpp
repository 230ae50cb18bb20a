// GraphicsMill.Bitmap and its Data and Transforms objects (see BitmapObject.h). Data and
// Transforms share the bitmap with their owner, so they stay usable whichever is released
// first.
#include "image/BitmapObject.h"

#include "com/error.h"
#include "com/hresult.h"
#include "com/registry.h"

namespace image {

namespace {

constexpr com::CLSID kClsidBitmap = com::MakeGuid("6F1C2A4E-3B57-4D8A-9E21-7C0B5A3D9F14");
constexpr const char* kSource = "GraphicsMill.Bitmap";

// Runs the step at once, which is why the callers' lambdas can capture by reference. An ImageError
// becomes a ComError with E_FAIL and the same message; other exceptions pass through unchanged.
template <class F>
void Kit(F&& step) {
  try {
    step();
  } catch (const ImageError& e) {
    throw com::ComError(com::E_FAIL, kSource, e.what());
  }
}

// Holds no numbers of its own: each read asks the shared bitmap, so an object fetched before a
// resize or a crop reports the size after it, and 0 while nothing is loaded.
class BitmapData : public com::Object {
 public:
  explicit BitmapData(std::shared_ptr<Bitmap> b) : b_(std::move(b)) {}
  std::int32_t Width() const { return b_->Width(); }
  std::int32_t Height() const { return b_->Height(); }
  const com::DispatchTable& Table() const override {
    // Built on the first call and then shared by all objects of the class, so the returned
    // reference stays valid.
    static const auto table = com::DispatchTable::Build<BitmapData>("BitmapData")
        .Get("Width", &BitmapData::Width)
        .Get("Height", &BitmapData::Height)
        .Done();
    return table;
  }
  std::string_view ErrorSource() const override { return kSource; }

 private:
  std::shared_ptr<Bitmap> b_;
};

class Transforms : public com::Object {
 public:
  explicit Transforms(std::shared_ptr<Bitmap> b) : b_(std::move(b)) {}
  // The interpolation value is the kit's choice of filter; every value gets the same
  // good-quality one here.
  void Resize(std::optional<std::int32_t> width, std::optional<std::int32_t> height,
              std::optional<std::int32_t> interpolation) {
    // A side given as a negative number (the kit's -1) follows the other in proportion.
    if (width && *width < 0) width.reset();
    // Bitmap::Resize takes an empty optional as the side to work out: 50 and -1 on a 100 x 100
    // picture give 50 x 50. Zero is not reset, so it raises there. With both sides negative or
    // missing the picture stays as it is.
    if (height && *height < 0) height.reset();
    Kit([&] { b_->Resize(width, height); });
  }
  void Crop(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    Kit([&] { b_->Crop(x, y, width, height); });
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Transforms>("BitmapTransforms")
        .Method("Resize", &Transforms::Resize)
        .Method("Crop", &Transforms::Crop)
        .Done();
    return table;
  }
  std::string_view ErrorSource() const override { return kSource; }

 private:
  std::shared_ptr<Bitmap> b_;
};

}  // namespace

// The bitmap exists from the start, so Data and Transforms can be fetched before any file is
// loaded.
BitmapObject::BitmapObject() : bitmap_(std::make_shared<Bitmap>()) {}

void BitmapObject::LoadFromFile(const std::string& path) {
  // Loads into the existing Bitmap rather than a new one; objects handed out earlier, and the
  // change listener, therefore go on with the new picture.
  Kit([&] { bitmap_->Load(path); });
}

void BitmapObject::SaveToFile(const std::string& path) {
  Kit([&] { bitmap_->Save(path); });
}

com::ComPtr<com::IDispatch> BitmapObject::Data() { return com::MakeObject<BitmapData>(bitmap_); }
// The qualified name is needed because plain Transforms means this method here.
com::ComPtr<com::IDispatch> BitmapObject::Transforms() { return com::MakeObject<image::Transforms>(bitmap_); }

const com::DispatchTable& BitmapObject::Table() const {
  static const auto table = com::DispatchTable::Build<BitmapObject>("Bitmap")
      .Property("IsLzwEnabled", &BitmapObject::IsLzwEnabled, &BitmapObject::SetIsLzwEnabled)
      .Method("LoadFromFile", &BitmapObject::LoadFromFile)
      .Method("SaveToFile", &BitmapObject::SaveToFile)
      .Get("Data", &BitmapObject::Data)
      .Get("Transforms", &BitmapObject::Transforms)
      .Done();
  return table;
}

void RegisterImageClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<BitmapObject>("GraphicsMill.Bitmap", kClsidBitmap);
}

}  // namespace image

BV_EXPORT_CLASSES(image::RegisterImageClasses)
