// Raster pictures for the program's own code: load a GIF, JPEG, PNG or BMP file, read its
// size, resize it (keeping the aspect ratio when one side is left out), crop it, and save it
// in the format its path's extension names. Built on GraphicsMagick; the library stays out
// of this header.
#pragma once

#include <memory>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace image {

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Bitmap {
 public:
  Bitmap();
  ~Bitmap();
  Bitmap(Bitmap&&) noexcept;
  Bitmap& operator=(Bitmap&&) noexcept;

  // Throws ImageError for a missing or unreadable file; the bitmap is then empty.
  void Load(std::string_view path);
  // The format comes from the extension ("gif", "jpg"/"jpeg", "png", "bmp"); another one
  // throws, as does a bitmap with nothing loaded.
  void Save(std::string_view path) const;
  bool Empty() const;
  int Width() const;
  int Height() const;
  // A left-out side follows the other in proportion (rounded, at least 1 pixel). Resampled
  // with a good-quality filter, enlarging as well as reducing.
  void Resize(std::optional<int> width, std::optional<int> height);
  // The part from (x, y) of `width` by `height`, clipped to the picture; throws when nothing
  // of it lies inside.
  void Crop(int x, int y, int width, int height);
  // The picture as a PNG "data:" address, for a page to show; empty when nothing is loaded.
  std::string PngDataUrl() const;
  // Called after each change of the picture (a load, a resize, a crop), so that a viewer
  // showing it can draw it again; one listener, replaced by the next.
  void SetChangeListener(std::function<void()> listener);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace image
