// The image kit's bitmap object ("GraphicsMill.Bitmap") for callers that create it by ProgID:
// IsLzwEnabled, LoadFromFile, SaveToFile, Data (Width, Height) and Transforms (Resize with
// its interpolation value, Crop) over image::Bitmap. Failures raise with the kit's source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "image/bitmap.h"

namespace com { class ClassRegistry; }

namespace image {

class BitmapObject : public com::Object {
 public:
  BitmapObject();
  bool IsLzwEnabled() const { return lzw_; }
  // Kept for the caller's sake: this library always reads LZW-compressed pictures.
  void SetIsLzwEnabled(bool on) { lzw_ = on; }
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path);
  com::ComPtr<com::IDispatch> Data();
  com::ComPtr<com::IDispatch> Transforms();

  Bitmap& bitmap() { return *bitmap_; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "GraphicsMill.Bitmap"; }

 private:
  std::shared_ptr<Bitmap> bitmap_;
  bool lzw_ = false;
};

// Registers GraphicsMill.Bitmap.
void RegisterImageClasses(com::ClassRegistry& registry);

}  // namespace image
