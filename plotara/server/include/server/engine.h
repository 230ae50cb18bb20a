// Tengine, the chart server's chart object ("plotara.engine"): one chart, owning one
// connection to a workspace engine with the charting workspace loaded. Every member forwards
// to a workspace function; the object keeps no chart state. The engine reference is kept in
// the global interface table and fetched afresh for each workspace call, so calls from any
// thread reach the engine through a reference of their own; no lock is taken here.
//
// Failures: a failing engine call ends the member with the engine's HRESULT and its
// description trimmed of trailing blanks, control characters and full stops; any other
// failure (a conversion, an array that cannot be built) with E_UNEXPECTED. Both carry the
// source "plotara.engine" and become DISP_E_EXCEPTION with that code through Invoke.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/guid.h"
#include "com/implements.h"
#include "com/interface_table.h"
#include "com/variant.h"
#include "server/LiveObjects.h"
#include "server/WSEngineConnection.h"

namespace plotara::server {

constexpr com::GUID LIBID_plotara = com::MakeGuid("96C36440-1D1D-4FAA-B523-D055FA04E9D9");
constexpr com::CLSID CLSID_engine = com::MakeGuid("D5A80971-1E1D-4926-985F-4CE31BD6BC78");
constexpr com::IID IID_Iengine = com::MakeGuid("FE0E8453-955E-4CAF-A397-15C440AA0C29");
inline constexpr const char* kEngineProgId = "plotara.engine";

// The pooling interface of the component services: called between the activations of a
// pooled object.
class IObjectControl : public com::IUnknown {
 public:
  static constexpr com::IID iid = com::MakeGuid("51372AEC-CAE7-11CF-BE81-00AA00A2FA25");
  virtual com::HRESULT Activate() = 0;
  virtual void Deactivate() = 0;
  virtual bool CanBePooled() = 0;

 protected:
  ~IObjectControl() = default;
};

// A failing engine call: the engine's HRESULT and its trimmed description.
class EngineCallError : public com::ComError {
 public:
  using com::ComError::ComError;
};

// The description a failing engine call hands on: the engine's own, trimmed; else the
// system's text for the HRESULT; else "OLE error %.8x".
std::string EngineFailureMessage(com::HRESULT hr, const std::string& engineDescription);

// The folder the server library lives in, with its separator; the workspace file is
// "plotara.w3" there. Tests point it elsewhere.
std::string ServerFolder();
void SetServerFolderForTesting(std::string folder);

class Tengine : public com::Implements<IObjectControl, com::ISupportErrorInfo> {
 public:
  Tengine();
  ~Tengine() override;

  // Loads the workspace; throws ComError with the message the creator is told.
  void Initialize();

  // IObjectControl.
  com::HRESULT Activate() override;
  void Deactivate() override;
  bool CanBePooled() override;

  // ISupportErrorInfo: yes for Iengine (and its dispatch interface) and IObjectControl.
  com::HRESULT InterfaceSupportsErrorInfo(const com::IID& riid) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kEngineProgId; }
  // The member frame: the caller's result is emptied before the member runs, so a member that
  // fails leaves no result, whatever the caller's variable held.
  com::HRESULT Invoke(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                      com::ExcepInfo* excep) override;

  // The five workspace calls, each on a reference fetched for it, and the derived forms.
  void SysCommand(const std::string& command);
  com::Variant Exec(const std::string& expression);
  com::Variant CallDyadic(const std::string& name, const com::Variant& right, const com::Variant& left);
  com::Variant Call0(const std::string& name);
  com::Variant Call1(const std::string& name, const com::Variant& argument);
  com::Variant Call1Cleaned(const std::string& name, const com::Variant& argument);
  void Command0(const std::string& name);

  // Options (the members built from the option table).
  com::Variant ReadOption(std::size_t option);
  void WriteOption(std::size_t option, const com::Variant& value);
  template <std::size_t I> com::Variant ReadOptionAt() { return ReadOption(I); }
  template <std::size_t I> void WriteOptionAt(const com::Variant& value) { WriteOption(I, value); }

  // Commands.
  void Barchart(const com::Variant& data);
  void BoxWhisker(const com::Variant& data);
  void Cloud(const com::Variant& data);
  void DefineDash(std::int32_t index, const com::Variant& definition);
  void Draw(const com::Variant& data);
  void DefineMarker(std::int32_t markerID, const std::string& definition);
  void Frequency(const com::Variant& data);
  void Hint(std::int32_t row, std::int32_t col, const std::string& hint);
  void Tip(std::int32_t row, std::int32_t col, const std::string& tip);
  void Gantt(const com::Variant& data);
  void HRef(std::int32_t row, std::int32_t col, const std::string& ref);
  void Multiple(const com::Variant& data);
  void WriteKey(std::optional<float> x, std::optional<float> y);
  void New(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void NewFrame();
  void NewCell();
  void NewPage();
  void Note(const com::Variant& text, float x, float y, std::optional<float> rotation, std::optional<float> maxWidth);
  void Null();
  void Pie(const com::Variant& data);
  void Linegraph(const com::Variant& data);
  void Polar(const com::Variant& data);
  void RangeAxes(const com::Variant& data);
  void Reset();
  void Response(const com::Variant& resp);
  void Scatter(const com::Variant& data);
  void Step(const com::Variant& data);
  void Tower(const com::Variant& data);
  void Trace(const com::Variant& data);
  void MinMax(const com::Variant& data);
  void XBar(const com::Variant& data);
  void YSec();
  void DefineFont(const std::string& shortName, const std::string& windowsName,
                  std::optional<std::string> postscriptName);
  void Bitmap(const std::string& filename, std::int32_t x, std::int32_t y, std::optional<std::int32_t> resolution);
  void Metafile(const std::string& filename, std::int32_t x1, std::int32_t y1,
                std::optional<std::int32_t> width, std::optional<std::int32_t> height);
  void Trellis(std::int32_t numRows, std::optional<std::int32_t> numCols);
  void JavaScript(const com::Variant& script);
  void JavaSet(const std::string& prop, const com::Variant& value, std::optional<std::int32_t> row,
               std::optional<std::int32_t> col, std::optional<std::string> target);
  void DefineTile(std::int32_t id, const std::string& bitmapFile);
  void Name(const std::string& name);
  void Series(const std::string& seriesName);
  void Include(const com::Variant& data);
  void DefineEffect(std::int32_t id, const std::string& description);
  void Dial(const com::Variant& data);
  void SetNewLine(const std::string& newLine);
  void Bookmark(const std::string& name, std::optional<std::int32_t> outlineLevel,
                std::optional<bool> openTree, std::optional<std::string> link);
  void text(const com::Variant& text, const com::Variant& x, const com::Variant& y);
  void SetSeparators(const std::string& separators);
  void Table_(const com::Variant& data);  // the member "Table" (Table() is the member table)
  void Venn(const com::Variant& areas);

  // Rendering.
  std::string RenderVML(std::optional<std::int32_t> showPaper);
  std::string VMLHeader();
  com::Variant RenderSVG(std::optional<std::int32_t> showPaper, std::optional<bool> compress,
                         std::optional<std::string> header);
  com::Variant RenderPNG(std::int32_t resolution, bool color, std::optional<std::int32_t> showPaper);
  void ShowPaper(bool show);
  com::Variant RenderPDF(std::optional<std::int32_t> pageMode);
  com::Variant RenderEPS(std::optional<bool> color);
  com::Variant Compress(const std::string& data);

  // Queries.
  std::string LastError();
  com::Variant MapCoords(const com::Variant& data);
  com::Variant SetValue(const std::string& name, const com::Variant& value);
  com::Variant GetValue(const std::string& name);
  com::Variant NextNote(std::optional<std::int32_t> vspace);
  double TextWidth(const com::Variant& text);
  std::string Version();

 private:
  com::ComPtr<com::IDispatch> Fetch() const;
  void PaperSetting(std::int32_t showPaper);

  std::int32_t useCount_ = 0;
  com::GlobalInterfaceTable* table_ = nullptr;
  std::uint32_t cookie_ = 0;
  std::unique_ptr<TWSEngine> connection_;
  LiveObject live_;
};

// zlib stream of `bytes` at level 9, window bits 15, memory level 8, default strategy.
std::vector<std::uint8_t> ZlibCompress(std::string_view bytes);

}  // namespace plotara::server
