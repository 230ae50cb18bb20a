// Pictures and PictureInfo (see Pictures.h). Once the image work of CreateThumbnail has
// begun, every failure comes back as false with one of its five messages, never raised.
#include "utilities/Pictures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "utilities/modModule.h"

namespace benivo {

namespace {

// Works out picture types from file names, reads a picture's size and makes square thumbnails,
// leaving the decoding, scaling and saving to a bitmap object called by name. A Pictures object
// keeps nothing between calls; each bitmap belongs to the call that made it. CreateThumbnail goes
// through type checks, load, resize, crop and save in that order, and makes a temporary file only
// after the image work has succeeded, so a picture that fails to load leaves no empty file.
// GetInfo instead reports through a PictureInfo record, whose Valid flag tells whether the size
// can be used.
constexpr const char* kBitmapProgId = "GraphicsMill.Bitmap";
constexpr std::int32_t kInterpolation = 2;

// Raises when the bitmap cannot be made or set up, so both callers call it inside a try block.
com::ComPtr<com::IDispatch> NewBitmap() {
  auto bitmap = com::ClassRegistry::Instance().CreateObject(kBitmapProgId);
  com::Put(bitmap, "IsLzwEnabled", true);
  return bitmap;
}

// Compares the last three characters without looking for a dot. "photo.JPG" gives typePictureJpg,
// but "photo.jpeg" ends in "peg" and is unknown. The file itself is not opened.
std::int32_t TypeOfPath(const std::string& path) {
  const std::string last = com::AsciiLower(path.size() > 3 ? path.substr(path.size() - 3) : path);
  if (last == "jpg") return typePictureJpg;
  if (last == "gif") return typePictureGif;
  if (last == "bmp") return typePictureBmp;
  if (last == "png") return typePicturePng;
  return typePictureUnknown;
}

// Gives the extension without a dot, and an empty text for typePictureUnknown or any other number.
std::string ExtensionOfType(std::int32_t type) {
  switch (type) {
    case typePictureGif: return "gif";
    case typePictureJpg: return "jpg";
    case typePictureBmp: return "bmp";
    case typePicturePng: return "png";
    default: return {};
  }
}

// A new, empty file of an unguessable name with the given extension, readable by the user
// alone, made atomically so that no other user can have placed a file or link there first.
std::string NewPrivateTempFile(const std::string& extension) {
  const std::string folder = modModule::GetSpecialFolderPath(kTemporaryFolder);
  if (folder.empty()) return {};
  std::string pattern = (std::filesystem::path(folder) / ("BVT~XXXXXX." + extension)).string();
  // mkstemps replaces the six X characters in place and must be told how many characters follow
  // them: for "jpg" that is 4, the dot included. With another length it would not find the X
  // characters where it expects them and would fail.
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(extension.size() + 1));
  if (fd < 0) return {};
  ::close(fd);
  // Only the descriptor is closed; the empty file stays and keeps the name taken until the picture
  // is saved to it.
  return pattern;
}

}  // namespace

const com::DispatchTable& PictureInfo::Table() const {
  static const auto table = com::DispatchTable::Build<PictureInfo>("PictureInfo")
      .Property("Valid", &PictureInfo::GetValid, &PictureInfo::SetValid)
      .Property("Width", &PictureInfo::GetWidth, &PictureInfo::SetWidth)
      .Property("Height", &PictureInfo::GetHeight, &PictureInfo::SetHeight)
      .Property("PictureType", &PictureInfo::GetPictureType, &PictureInfo::SetPictureType)
      .Done();
  return table;
}

// Unlike NewBitmap, this hands out the object without switching IsLzwEnabled on.
com::ComPtr<com::IDispatch> Pictures::GetPictureObject() { return com::ClassRegistry::Instance().CreateObject(kBitmapProgId); }

com::Variant Pictures::GetPictureTypeFromExtension(const com::Variant& inputPath) {
  return com::Variant(TypeOfPath(inputPath.ToString()));
}

com::Variant Pictures::GetPictureExtensionFromType(const com::Variant& picType) {
  return com::Variant(ExtensionOfType(picType.ToInt32()));
}

com::Variant Pictures::GetInfo(const com::Variant& inputPath) {
  auto info = com::MakeObject<PictureInfo>();
  bool ok = true;
  // Every failure only makes the record invalid; the type by extension is set whatever the
  // kit does, even when its bitmap cannot be made.
  com::ComPtr<com::IDispatch> bitmap;
  try {
    bitmap = NewBitmap();
    com::Call(bitmap, "LoadFromFile", inputPath);
  } catch (const com::ComError&) {
    ok = false;
  }
  try {
    info->SetPictureType(TypeOfPath(inputPath.ToString()));
    // After a failed load the bitmap may be null, so the size is read only when the first block
    // succeeded.
    if (ok) {
      com::Variant data = com::Get(bitmap, "Data");
      info->SetWidth(com::Get(data, "Width").ToInt32());
      info->SetHeight(com::Get(data, "Height").ToInt32());
    }
  } catch (const com::ComError&) {
    ok = false;
  }
  // Width may already be set when reading Height fails, so callers must go by Valid and not by a
  // nonzero size.
  info->SetValid(ok);
  return com::Variant(info);
}

bool Pictures::CreateThumbnail(const com::Variant& inputPath, com::Variant& outputPath, const com::Variant& dimension,
                               com::Variant& errStr) {
  // The message is written only when the caller passed errStr; the false result comes either way.
  auto fail = [&](const char* message) {
    if (!errStr.IsMissing()) errStr = com::Variant(message);
    return false;
  };
  // The conversions of the two paths stand outside the try blocks, so a value that cannot become
  // text raises instead of returning false.
  const std::string input = inputPath.ToString();
  const std::int32_t type = TypeOfPath(input);
  if (type == typePictureUnknown) return fail("Unknown picture format");
  const std::string output = outputPath.IsMissing() || outputPath.IsNull() ? std::string() : outputPath.ToString();
  // Input and output must be of one type: "a.png" to "b.jpg" is refused. An empty output skips
  // this test because the name made later takes the input's type.
  if (!output.empty() && TypeOfPath(output) != type)
    return fail("Input picture format does not match output picture format");

  com::ComPtr<com::IDispatch> bitmap;
  try {
    bitmap = NewBitmap();
    com::Call(bitmap, "LoadFromFile", input);
  } catch (const com::ComError&) {
    return fail("Could not load the picture file");
  }
  try {
    // Converted inside the try, so a dimension that is no number ends with the scaling message.
    const double dim = dimension.ToDouble();
    com::Variant data = com::Get(bitmap, "Data");
    com::Variant transforms = com::Get(bitmap, "Transforms");
    const double width = com::Get(data, "Width").ToDouble(), height = com::Get(data, "Height").ToDouble();
    // The short side becomes the dimension; the long one is then cut to it around the middle.
    // The offsets are floating-point and round as the kit's whole-number arguments do.
    if (width > height) {
      // The width is left out for the kit to work out. A 400 by 200 picture with dimension 100
      // becomes 200 by 100 and is cropped from 200 / 2 - 100 / 2 = 50, which leaves the middle 100
      // by 100.
      com::Call(transforms, "Resize", com::Missing(), dimension, kInterpolation);
      const double newWidth = com::Get(data, "Width").ToDouble();
      if (newWidth > dim) com::Call(transforms, "Crop", newWidth / 2 - dim / 2, 0, dimension, dimension);
    } else {
      // Square pictures come here too: 300 by 300 with dimension 100 becomes 100 by 100, and as
      // 100 is not above 100 nothing is cropped.
      com::Call(transforms, "Resize", dimension, com::Missing(), kInterpolation);
      const double newHeight = com::Get(data, "Height").ToDouble();
      if (newHeight > dim) com::Call(transforms, "Crop", 0, newHeight / 2 - dim / 2, dimension, dimension);
    }
  } catch (const com::ComError&) {
    return fail("Could not scale and/or crop the picture file");
  }
  std::string target = output;
  if (target.empty()) {
    target = NewPrivateTempFile(ExtensionOfType(type));
    if (target.empty()) return fail("Could not save picture");
    // Written back before the save, so the caller knows the name of the new file even when saving
    // fails.
    outputPath = com::Variant(target);
  }
  try {
    com::Call(bitmap, "SaveToFile", target);
  } catch (const com::ComError&) {
    return fail("Could not save picture");
  }
  return true;
}

const com::DispatchTable& Pictures::Table() const {
  static const auto table = com::DispatchTable::Build<Pictures>("Pictures")
      .Method("GetPictureObject", &Pictures::GetPictureObject)
      .Method("GetPictureTypeFromExtension", &Pictures::GetPictureTypeFromExtension)
      .Method("GetPictureExtensionFromType", &Pictures::GetPictureExtensionFromType)
      .Method("GetInfo", &Pictures::GetInfo)
      .Method("CreateThumbnail", &Pictures::CreateThumbnail)
      .Done();
  return table;
}

}  // namespace benivo
