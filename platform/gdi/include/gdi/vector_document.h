// Vector documents: pictures played onto cairo's SVG, PDF and PostScript (EPS) surfaces,
// collected in memory. A page's size is given in points (1/72 inch); the picture is scaled to
// fill it. PDF documents carry outline entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

class Picture;

enum class VectorFormat { Svg, Pdf, Eps };

class VectorDocument {
 public:
  explicit VectorDocument(VectorFormat format);
  ~VectorDocument();
  VectorDocument(const VectorDocument&) = delete;
  VectorDocument& operator=(const VectorDocument&) = delete;

  // SVG and EPS keep only their first page; PDF takes any number.
  void AddPage(const Picture& picture, double widthPoints, double heightPoints);
  // A PDF outline entry under `parent` (0 for the top level) linking to `link` ("page=1",
  // "uri=…", or a destination name); returns its id for children. Other formats ignore it.
  int AddOutline(int parent, const std::string& title, const std::string& link, bool open);
  // Ends the document and hands out its bytes.
  std::vector<std::uint8_t> Finish();

 private:
  VectorFormat format_;
  void* surface_ = nullptr;
  std::vector<std::uint8_t> bytes_;
  int pages_ = 0;
  bool finished_ = false;
};

}  // namespace gdi
