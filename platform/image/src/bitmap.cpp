// image::Bitmap over GraphicsMagick's Magick++ (see bitmap.h).
#include "image/bitmap.h"

#include <Magick++.h>

#include <cmath>
#include <mutex>

#include "com/strings.h"
#include "files/path.h"

namespace image {

namespace {

// Safe to call for each new bitmap: the first call does the work, and other threads arriving
// meanwhile wait until it is done.
void Initialise() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// The writer for a path's extension, or nullptr for one this library does not write.
const char* FormatFor(std::string_view path) {
  // Lower-casing makes "P.JPG" and "p.jpg" choose the same writer.
  const std::string ext = com::AsciiLower(files::ExtensionName(path));
  if (ext == "gif") return "GIF";
  if (ext == "jpg" || ext == "jpeg") return "JPEG";
  if (ext == "png") return "PNG";
  if (ext == "bmp") return "BMP3";
  return nullptr;
}

}  // namespace

// `loaded` alone decides whether there is a picture; after a failed load `image` may still hold
// the former one.
struct Bitmap::Impl {
  Magick::Image image;
  bool loaded = false;
  std::function<void()> changed;
  void Changed() const {
    if (changed) changed();
  }
};

// The library is set up before the first picture object of Impl is made.
Bitmap::Bitmap() : impl_((Initialise(), std::make_unique<Impl>())) {}
// These are defaulted here, where Impl is complete, because unique_ptr needs its definition to
// delete it. A moved-from bitmap has no Impl and may only be assigned to or destroyed.
Bitmap::~Bitmap() = default;
Bitmap::Bitmap(Bitmap&&) noexcept = default;
Bitmap& Bitmap::operator=(Bitmap&&) noexcept = default;

void Bitmap::Load(std::string_view path) {
  // Cleared before anything can throw, so that a failed load leaves the bitmap empty.
  impl_->loaded = false;
  const std::string native = files::NativePath(path).string();
  try {
    // Reading into a local keeps a partly read picture out of impl_.
    Magick::Image img;
    img.read(native);
    // Animated pictures keep their first frame; a frame's offset on its page goes.
    img.page(Magick::Geometry(0, 0, 0, 0));
    impl_->image = img;
    impl_->loaded = true;
  } catch (const Magick::Exception& e) {
    throw ImageError("The picture " + std::string(path) + " could not be loaded: " + e.what());
  }
  // Called outside the try block, so an exception from the listener is not reported as a failed
  // load.
  impl_->Changed();
}

std::string Bitmap::PngDataUrl() const {
  if (!impl_->loaded) return {};
  try {
    // The format is set on a copy, which leaves the held picture's own format alone.
    Magick::Image out = impl_->image;
    out.magick("PNG");
    Magick::Blob blob;
    out.write(&blob);
    return "data:image/png;base64," + blob.base64();
  } catch (const Magick::Exception& e) {
    throw ImageError(std::string("The picture could not be encoded: ") + e.what());
  }
}

void Bitmap::SetChangeListener(std::function<void()> listener) { impl_->changed = std::move(listener); }

void Bitmap::Save(std::string_view path) const {
  if (!impl_->loaded) throw ImageError("There is no picture to save.");
  const char* format = FormatFor(path);
  if (!format) throw ImageError("The picture format of " + std::string(path) + " is not one that can be written.");
  try {
    Magick::Image out = impl_->image;
    out.magick(format);
    // The prefix, as in "JPEG:/tmp/t.jpg", fixes the writer, so the library does not choose one
    // from the file name.
    out.write(std::string(format) + ":" + files::NativePath(path).string());
  } catch (const Magick::Exception& e) {
    throw ImageError("The picture " + std::string(path) + " could not be saved: " + e.what());
  }
}

bool Bitmap::Empty() const { return !impl_->loaded; }
int Bitmap::Width() const { return impl_->loaded ? static_cast<int>(impl_->image.columns()) : 0; }
int Bitmap::Height() const { return impl_->loaded ? static_cast<int>(impl_->image.rows()) : 0; }

void Bitmap::Resize(std::optional<int> width, std::optional<int> height) {
  if (!impl_->loaded) throw ImageError("There is no picture to resize.");
  const double w = Width(), h = Height();
  // Leaving both sides out changes nothing and does not call the listener. It also guarantees that
  // the side read below is present.
  if (!width && !height) return;
  // From 300 x 200, a height of 100 gives a width of 300 * 100 / 200 = 150, and a height of 1
  // gives 1.5, rounded to 2. The minimum of 1 applies only to a computed side; a given side of 0
  // or less is refused below.
  int nw = width ? *width : std::max(1, static_cast<int>(std::lround(w * *height / h)));
  int nh = height ? *height : std::max(1, static_cast<int>(std::lround(h * *width / w)));
  if (nw <= 0 || nh <= 0) throw ImageError("A picture cannot be resized to nothing.");
  try {
    Magick::Geometry g(static_cast<unsigned>(nw), static_cast<unsigned>(nh));
    g.aspect(true);  // exactly this size: the proportion was kept above
    impl_->image.filterType(Magick::LanczosFilter);
    impl_->image.resize(g);
  } catch (const Magick::Exception& e) {
    throw ImageError(std::string("The picture could not be resized: ") + e.what());
  }
  impl_->Changed();
}

void Bitmap::Crop(int x, int y, int width, int height) {
  if (!impl_->loaded) throw ImageError("There is no picture to crop.");
  // Only the top left corner has to lie inside. A rectangle reaching past the right or bottom edge
  // is clipped: 100 x 100 at (250, 150) of a 300 x 200 picture leaves 50 x 50.
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= Width() || y >= Height())
    throw ImageError("The crop rectangle lies outside the picture.");
  try {
    impl_->image.crop(Magick::Geometry(static_cast<unsigned>(width), static_cast<unsigned>(height), x, y));
    // Cropping leaves the part's old offset on the page; without this reset it could be written
    // into formats that store one, such as GIF.
    impl_->image.page(Magick::Geometry(0, 0, 0, 0));
  } catch (const Magick::Exception& e) {
    throw ImageError(std::string("The picture could not be cropped: ") + e.what());
  }
  impl_->Changed();
}

}  // namespace image
