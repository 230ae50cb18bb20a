// The chart commands: each shapes its arguments into the one argument of a workspace
// function, calls it and drops what it returns.
#include <initializer_list>

#include "EngineFrame.h"
#include "com/safearray.h"
#include "server/ArgumentShapes.h"
#include "server/engine.h"

namespace plotara::server {
namespace {

using com::Variant;

// An argument vector: bounds 0 to n-1, of `type`, each element converted by the array.
Variant Vector(com::VARTYPE type, std::initializer_list<Variant> items) {
  // One dimension with lower bound 0; the count comes from the list, so the number of items at
  // each call fixes the length that the workspace function receives.
  com::SafeArray a(type, {{0, static_cast<std::uint32_t>(items.size())}});
  std::int32_t i = 0;
  for (const Variant& item : items) {
    // Put takes one index per dimension, hence an array of one element.
    const std::int32_t at[] = {i++};
    a.Put(at, item);
  }
  return Variant(std::move(a));
}

// These helpers fix the type of each element explicitly, so that a VARIANT vector carries exactly
// a 32-bit integer, a double or a string.
Variant I4(std::int32_t v) { return Variant(v); }
Variant R8(double v) { return Variant(v); }
Variant Text(const std::string& s) { return Variant(s); }
// A COM Boolean holds true as -1; this sends 1 or 0 as an integer instead.
Variant Flag(bool b) { return Variant(std::int32_t{b ? 1 : 0}); }

}  // namespace

// Defines a member that passes its single value through CleanArgument to one workspace function.
// The member name does not predict the function: Linegraph calls chPlot and MinMax calls chVline,
// so a new entry must state both. Entries take no semicolon, because the expansion ends with the
// function's closing brace.
#define PLOTARA_DATA_COMMAND(Member, function)                                               \
  void Tengine::Member(const Variant& data) {                                                \
    InFrame([&] { Call1Cleaned(function, data); });                                          \
  }
PLOTARA_DATA_COMMAND(Barchart, "chBar")
PLOTARA_DATA_COMMAND(BoxWhisker, "chBoxplot")
PLOTARA_DATA_COMMAND(Cloud, "chCloud")
PLOTARA_DATA_COMMAND(Draw, "chDraw")
PLOTARA_DATA_COMMAND(Frequency, "chFreq")
PLOTARA_DATA_COMMAND(Gantt, "chGantt")
PLOTARA_DATA_COMMAND(Multiple, "chMultiple")
PLOTARA_DATA_COMMAND(Pie, "chPie")
PLOTARA_DATA_COMMAND(Linegraph, "chPlot")
PLOTARA_DATA_COMMAND(Polar, "chPolar")
PLOTARA_DATA_COMMAND(RangeAxes, "chRangeAxes")
PLOTARA_DATA_COMMAND(Response, "chResp")
PLOTARA_DATA_COMMAND(Scatter, "chScatter")
PLOTARA_DATA_COMMAND(Step, "chStep")
PLOTARA_DATA_COMMAND(Tower, "chTower")
PLOTARA_DATA_COMMAND(Trace, "chTrace")
PLOTARA_DATA_COMMAND(MinMax, "chVline")
PLOTARA_DATA_COMMAND(XBar, "chXbar")
PLOTARA_DATA_COMMAND(JavaScript, "chJScript")
PLOTARA_DATA_COMMAND(Dial, "chDial")
#undef PLOTARA_DATA_COMMAND

#define PLOTARA_NILADIC_COMMAND(Member, function) \
  void Tengine::Member() { InFrame([&] { Command0(function); }); }
PLOTARA_NILADIC_COMMAND(NewFrame, "chClose")
PLOTARA_NILADIC_COMMAND(NewCell, "chNewCell")
PLOTARA_NILADIC_COMMAND(NewPage, "chNewPage")
PLOTARA_NILADIC_COMMAND(Null, "chNul")
PLOTARA_NILADIC_COMMAND(Reset, "chReset")
PLOTARA_NILADIC_COMMAND(YSec, "chYsec")
#undef PLOTARA_NILADIC_COMMAND

#define PLOTARA_TEXT_COMMAND(Member, function) \
  void Tengine::Member(const std::string& s) { InFrame([&] { Call1Cleaned(function, Text(s)); }); }
PLOTARA_TEXT_COMMAND(Name, "chName")
PLOTARA_TEXT_COMMAND(Series, "chSeries")
PLOTARA_TEXT_COMMAND(SetNewLine, "chSetNewline")
PLOTARA_TEXT_COMMAND(SetSeparators, "chSetSeparators")
#undef PLOTARA_TEXT_COMMAND

// The three that hand the client's value over as it is.
void Tengine::Include(const Variant& data) { InFrame([&] { Call1("chInclude", data); }); }
void Tengine::Table_(const Variant& data) { InFrame([&] { Call1("chTable", data); }); }
void Tengine::Venn(const Variant& areas) { InFrame([&] { Call1("chVenn", areas); }); }

// The definition is coerced to an array of doubles and becomes one nested element, so the function
// gets two items however long the definition is. Only a VARIANT vector can hold a number beside an
// array.
void Tengine::DefineDash(std::int32_t index, const Variant& definition) {
  InFrame([&] { Call1Cleaned("chDefineDash", Vector(com::VT_VARIANT, {I4(index), CoerceArray(definition, com::VT_R8)})); });
}

// A number and a text share the vector, so its elements must be VARIANTs.
void Tengine::DefineMarker(std::int32_t markerID, const std::string& definition) {
  InFrame([&] { Call1Cleaned("chDefineMarker", Vector(com::VT_VARIANT, {I4(markerID), Text(definition)})); });
}

void Tengine::Hint(std::int32_t row, std::int32_t col, const std::string& hint) {
  InFrame([&] { Call1Cleaned("chHref", Vector(com::VT_VARIANT, {I4(row), I4(col), Text(hint)})); });
}

// The order is row, column, text: Tip(2, 3, "Peak") sends (2, 3, "Peak").
void Tengine::Tip(std::int32_t row, std::int32_t col, const std::string& tip) {
  InFrame([&] { Call1Cleaned("chTip", Vector(com::VT_VARIANT, {I4(row), I4(col), Text(tip)})); });
}

void Tengine::HRef(std::int32_t row, std::int32_t col, const std::string& ref) {
  InFrame([&] { Call1Cleaned("chHref", Vector(com::VT_VARIANT, {I4(row), I4(col), Text(ref)})); });
}

// Each coordinate falls back to -32768 on its own: WriteKey with only x = 100 sends (100, -32768).
// A client that passes -32768 itself cannot be told from one that leaves the coordinate out.
void Tengine::WriteKey(std::optional<float> x, std::optional<float> y) {
  InFrame([&] { Call1Cleaned("chWriteKey", Vector(com::VT_R8, {R8(x.value_or(-32768.0f)), R8(y.value_or(-32768.0f))})); });
}

// All four corners are integers, so a typed VT_I4 vector is enough; the order is x1, y1, x2, y2.
void Tengine::New(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  InFrame([&] { Call1Cleaned("chNew", Vector(com::VT_I4, {I4(x1), I4(y1), I4(x2), I4(y2)})); });
}

// The vector has five elements whatever the client leaves out, with 0 for a missing rotation or
// maxWidth. Deref stores the text's value and not a reference to the client's variable. Floats are
// widened to double, so 0.1f arrives as about 0.1000000015.
void Tengine::Note(const Variant& text, float x, float y, std::optional<float> rotation,
                   std::optional<float> maxWidth) {
  InFrame([&] {
    Call1Cleaned("chNote", Vector(com::VT_VARIANT, {text.Deref(), R8(x), R8(y), R8(rotation.value_or(0.0f)),
                                                    R8(maxWidth.value_or(0.0f))}));
  });
}

// Every element is a text, hence VT_BSTR. The third position is filled even when no postscriptName
// is given, which keeps the length at three.
void Tengine::DefineFont(const std::string& shortName, const std::string& windowsName,
                         std::optional<std::string> postscriptName) {
  InFrame([&] {
    Call1Cleaned("chDefineFont", Vector(com::VT_BSTR, {Text(shortName), Text(windowsName), Text(postscriptName.value_or(""))}));
  });
}

// Without a resolution 96 is sent: Bitmap("a.bmp", 10, 20) becomes ("a.bmp", 10, 20, 96).
void Tengine::Bitmap(const std::string& filename, std::int32_t x, std::int32_t y, std::optional<std::int32_t> resolution) {
  InFrame([&] { Call1Cleaned("chBitmap", Vector(com::VT_VARIANT, {Text(filename), I4(x), I4(y), I4(resolution.value_or(96))})); });
}

// Width and height default to 0 separately, so a client can give one without the other. An
// explicit 0 is the same as leaving the value out.
void Tengine::Metafile(const std::string& filename, std::int32_t x1, std::int32_t y1,
                       std::optional<std::int32_t> width, std::optional<std::int32_t> height) {
  InFrame([&] {
    Call1Cleaned("chMetafile", Vector(com::VT_VARIANT, {Text(filename), I4(x1), I4(y1), I4(width.value_or(0)), I4(height.value_or(0))}));
  });
}

// Trellis(3) sends (3, 0), so the function can tell from the 0 that no column count was chosen.
void Tengine::Trellis(std::int32_t numRows, std::optional<std::int32_t> numCols) {
  InFrame([&] { Call1Cleaned("chTrellis", Vector(com::VT_I4, {I4(numRows), I4(numCols.value_or(0))})); });
}

// The value may be of any type, an array included, and stays a single element in second place. A
// missing row or col is sent as 0, the same as an explicit 0.
void Tengine::JavaSet(const std::string& prop, const Variant& value, std::optional<std::int32_t> row,
                      std::optional<std::int32_t> col, std::optional<std::string> target) {
  InFrame([&] {
    Call1Cleaned("chJSet", Vector(com::VT_VARIANT, {Text(prop), value.Deref(), I4(row.value_or(0)), I4(col.value_or(0)),
                                                    Text(target.value_or(""))}));
  });
}

void Tengine::DefineTile(std::int32_t id, const std::string& bitmapFile) {
  InFrame([&] { Call1Cleaned("chDefineTile", Vector(com::VT_VARIANT, {I4(id), Text(bitmapFile)})); });
}

void Tengine::DefineEffect(std::int32_t id, const std::string& description) {
  InFrame([&] { Call1Cleaned("chDefineEffect", Vector(com::VT_VARIANT, {I4(id), Text(description)})); });
}

// The tree is open unless the client says otherwise: Bookmark("Intro") sends "Intro", 0 and 1,
// followed by the link's default. All four positions are filled because the arguments are told
// apart by place alone.
void Tengine::Bookmark(const std::string& name, std::optional<std::int32_t> outlineLevel,
                       std::optional<bool> openTree, std::optional<std::string> link) {
  InFrame([&] {
    Call1Cleaned("chBookmark", Vector(com::VT_VARIANT, {Text(name), I4(outlineLevel.value_or(0)), Flag(openTree.value_or(true)),
                                                        Text(link.value_or(""))}));
  });
}

// In the body, text is the parameter, which hides the member of the same name; the helper Text
// differs only in case. Each argument may be a scalar or an array and stays one element, so the
// function gets three items.
void Tengine::text(const Variant& text, const Variant& x, const Variant& y) {
  InFrame([&] { Call1Cleaned("chText", Vector(com::VT_VARIANT, {text.Deref(), x.Deref(), y.Deref()})); });
}

}  // namespace plotara::server
