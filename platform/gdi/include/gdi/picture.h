// A vector picture: the drawing operations kept in the picture's own units and played back
// later, scaled, onto a raster or an SVG, PDF or PostScript page, so every form is drawn
// from the same operations at its own resolution. The physical size says how big the picture
// is meant to be (in hundredths of a millimetre for the chart pages).
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace gdi {

class Picture {
 public:
  // One operation, given the cairo context (as void*, to keep cairo out of this header) in
  // the picture's units.
  using Operation = std::function<void(void* cairo)>;

  // A picture whose drawing area runs from 0, 0 to width, height (units of the drawing);
  // what is drawn outside it is kept all the same and cut off when played.
  Picture(double width, double height);

  double width() const { return width_; }
  double height() const { return height_; }
  // The size the picture stands for; the drawing area until set.
  double physicalWidth() const { return physicalWidth_; }
  double physicalHeight() const { return physicalHeight_; }
  void SetPhysicalSize(double width, double height) { physicalWidth_ = width; physicalHeight_ = height; }
  std::size_t size() const { return ops_->size(); }

  void Add(Operation op) { ops_->push_back(std::move(op)); }
  // Plays every operation onto the context, clipped to the drawing area; the caller has set
  // the context's transformation.
  void Replay(void* cairo) const;

 private:
  std::shared_ptr<std::vector<Operation>> ops_;
  double width_ = 0, height_ = 0, physicalWidth_ = 0, physicalHeight_ = 0;
};

}  // namespace gdi
