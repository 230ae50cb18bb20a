// Pictures (Utils.Pictures()): picture types by extension and back, a picture file's size and
// validity, and square thumbnails that keep the middle of the picture. All image work goes
// through the image kit's bitmap object, created by its ProgID for each call.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace benivo {

enum PictureTypes : std::int32_t {
  typePictureUnknown = -1,
  typePictureGif = 0,
  typePictureJpg = 1,
  typePictureBmp = 2,
  typePicturePng = 3,
};

class PictureInfo : public com::Object {
 public:
  bool GetValid() const { return valid_; }
  void SetValid(bool v) { valid_ = v; }
  std::int32_t GetWidth() const { return width_; }
  void SetWidth(std::int32_t v) { width_ = v; }
  std::int32_t GetHeight() const { return height_; }
  void SetHeight(std::int32_t v) { height_ = v; }
  std::int32_t GetPictureType() const { return type_; }
  void SetPictureType(std::int32_t v) { type_ = v; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Provider.PictureInfo"; }

 private:
  bool valid_ = false;
  std::int32_t width_ = 0, height_ = 0, type_ = typePictureGif;
};

class Pictures : public com::Object {
 public:
  com::ComPtr<com::IDispatch> GetPictureObject();
  com::Variant GetPictureTypeFromExtension(const com::Variant& inputPath);
  com::Variant GetPictureExtensionFromType(const com::Variant& picType);
  com::Variant GetInfo(const com::Variant& inputPath);
  // The thumbnail goes to `outputPath`, or, when that is empty, to a new file of a private
  // name in the user's own temporary folder, whose path is written back.
  bool CreateThumbnail(const com::Variant& inputPath, com::Variant& outputPath, const com::Variant& dimension,
                       com::Variant& errStr);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Provider.Pictures"; }
};

}  // namespace benivo
