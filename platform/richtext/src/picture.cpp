// Picture files into the model (picture.h), through the image layer's bitmap: it reads every
// format the editors offer and writes the PNG that stands for a GIF or BMP.
#include "richtext/picture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "com/strings.h"
#include "image/bitmap.h"

namespace richtext {

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The format by the file's first bytes, not its name.
std::string Kind(std::string_view b) {
  if (b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "png";
  if (b.substr(0, 3) == "\xFF\xD8\xFF") return "jpeg";
  if (b.substr(0, 4) == "GIF8") return "gif";
  if (b.substr(0, 2) == "BM") return "bmp";
  return {};
}

}  // namespace

Picture PictureFromFile(std::string_view path, Placement placement, std::size_t maxBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto size = fs::file_size(fs::path(std::string(path)), ec);
  if (ec) throw PictureError("The picture " + std::string(path) + " cannot be read.");
  if (maxBytes && size > maxBytes) throw PictureError("The picture " + std::string(path) + " is too large.");
  Picture pic;
  pic.placement = placement;
  pic.bytes = ReadAll(fs::path(std::string(path)));
  const std::string kind = Kind(pic.bytes);
  if (kind.empty()) throw PictureError("The file " + std::string(path) + " is not a GIF, JPEG, PNG or BMP picture.");
  image::Bitmap bitmap;
  try {
    bitmap.Load(path);
    pic.widthTw = bitmap.Width() * 15;
    pic.heightTw = bitmap.Height() * 15;
    if (kind == "gif" || kind == "bmp") {
      // The PNG is written next to nothing of the user's: a private temporary name.
      std::random_device random;
      const fs::path png = fs::temp_directory_path() / ("richtext-" + std::to_string(random()) + "-" + std::to_string(random()) + ".png");
      bitmap.Save(png.string());
      pic.bytes = ReadAll(png);
      fs::remove(png, ec);
      pic.type = "png";
    } else {
      pic.type = kind;
    }
  } catch (const image::ImageError& e) {
    throw PictureError("The picture " + std::string(path) + " cannot be read: " + e.what());
  }
  if (pic.bytes.empty()) throw PictureError("The picture " + std::string(path) + " cannot be read.");
  return pic;
}

}  // namespace richtext
