// TMemDrainRaster: the raster output that keeps a one-page PNG in memory instead of a file;
// after DRAWEND of a one-page list with the PNG format, `stream()` holds the PNG file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "plotara/drainRaster.h"

namespace plotara {

class TMemDrainRaster : public TDrainRaster {
 public:
  using Stream = std::vector<std::uint8_t>;
  // The PNG of the last page output, or null.
  const Stream* stream() const { return stream_.get(); }
  // Hands the PNG over to the caller; nothing is held afterwards.
  std::unique_ptr<Stream> TakeStream() { return std::move(stream_); }

 protected:
  void OutputPage() override;

 private:
  std::unique_ptr<Stream> stream_;
};

}  // namespace plotara
