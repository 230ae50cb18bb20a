// The render members: PNG drawn here from the workspace's drawing list, the other forms
// made by the workspace, SVG and texts compressed on request. Texts are UTF-8 throughout, so
// no character is lost on the way to the compressed bytes: a single-byte code page would turn
// what it lacks into "?", and its bytes for the rest would be ill-formed in an SVG that
// declares itself UTF-8.
#include <zlib.h>

#include "EngineFrame.h"
#include "com/safearray.h"
#include "plotara/MemDrainRaster.h"
#include "server/ArgumentShapes.h"
#include "server/engine.h"

namespace plotara::server {
namespace {

using com::Variant;

Variant Placeholder() {
  const std::uint8_t zero[] = {0};
  return Variant(com::SafeArray::FromBytes(zero));
}

}  // namespace

std::vector<std::uint8_t> ZlibCompress(std::string_view bytes) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw com::ComError(com::E_UNEXPECTED, kEngineProgId, "The compression cannot start");
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw com::ComError(com::E_UNEXPECTED, kEngineProgId, "The compression failed");
  return out;
}

void Tengine::PaperSetting(std::int32_t showPaper) { Exec("ShowPaper " + std::to_string(showPaper)); }

std::string Tengine::RenderVML(std::optional<std::int32_t> showPaper) {
  return InFrame([&] {
    PaperSetting(showPaper.value_or(1));
    return Exec("vmPS chClose").ToString();
  });
}

std::string Tengine::VMLHeader() {
  return InFrame([&] { return Exec("vm_header").ToString(); });
}

Variant Tengine::RenderSVG(std::optional<std::int32_t> showPaper, std::optional<bool> compress,
                           std::optional<std::string> header) {
  return InFrame([&] {
    PaperSetting(showPaper.value_or(1));
    Call1("SetHeader", Variant(header.value_or("")));
    std::string svg = Exec("svgPS GetFirstPage chClose").ToString();
    if (compress.value_or(false)) return Compress(svg);
    return Variant(std::move(svg));
  });
}

Variant Tengine::RenderPNG(std::int32_t resolution, bool color, std::optional<std::int32_t> showPaper) {
  return InFrame([&] {
    Variant result = Placeholder();
    PaperSetting(showPaper.value_or(1));
    Variant list = Exec("rotate dwPS GetFirstPage chClose");
    TMemDrainRaster raster;
    raster.SetResolution(resolution);
    raster.SetColorOutput(color);
    raster.SetFileFormat(1);
    raster.Interpret(list);
    const auto* stream = raster.stream();
    // A list that ends no page leaves no image behind: that is a failure, not a blank result.
    if (!stream) throw com::ComError(com::E_UNEXPECTED, kEngineProgId, "The drawing list ends no page: there is no image");
    if (!stream->empty()) result = Variant(com::SafeArray::FromBytes(*stream));
    return result;
  });
}

void Tengine::ShowPaper(bool show) {
  InFrame([&] { Call1("ShowPaper", Variant(show)); });
}

Variant Tengine::RenderPDF(std::optional<std::int32_t> pageMode) {
  return InFrame([&] {
    Call1Cleaned("pdfSetPageMode", Variant(pageMode.value_or(0)));
    return Exec("MakePDF chClose");
  });
}

Variant Tengine::RenderEPS(std::optional<bool> color) {
  return InFrame([&] {
    Call1Cleaned("psSetColour", Variant(std::int32_t{color.value_or(true) ? 1 : 0}));
    return Exec("psWriteEPS chClose");
  });
}

Variant Tengine::Compress(const std::string& data) {
  return InFrame([&] { return Variant(com::SafeArray::FromBytes(ZlibCompress(data))); });
}

}  // namespace plotara::server
