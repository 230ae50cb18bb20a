// The members that hand a question to the workspace and return its answer.
#include "EngineFrame.h"
#include "com/safearray.h"
#include "server/ArgumentShapes.h"
#include "server/engine.h"

namespace plotara::server {
namespace {

using com::Variant;

// Arrays of another element kind come back as VARIANT arrays.
Variant ArraysConverted(Variant v) {
  if (v.IsArray() && v.RawArray()->elementType() != com::VT_VARIANT) return CoerceArray(v, com::VT_VARIANT);
  return v;
}

}  // namespace

std::string Tengine::LastError() {
  // The one member whose failure never reaches the client.
  try {
    return Call0("chGetLastError").ToString();
  } catch (const std::exception&) {
    return "Unknown error!!!";
  }
}

Variant Tengine::MapCoords(const Variant& data) {
  return InFrame([&] { return ArraysConverted(Call1Cleaned("chMapCoords", data)); });
}

Variant Tengine::SetValue(const std::string& name, const Variant& value) {
  return InFrame([&] {
    return Call1Cleaned("chSetValue", Variant(com::SafeArray::FromVector({Variant(name), value.Deref()})));
  });
}

Variant Tengine::GetValue(const std::string& name) {
  return InFrame([&] { return ArraysConverted(Call1Cleaned("chGetValue", Variant(name))); });
}

Variant Tengine::NextNote(std::optional<std::int32_t> vspace) {
  return InFrame([&] { return Call1("chNextNote", Variant(vspace.value_or(0))); });
}

double Tengine::TextWidth(const Variant& text) {
  return InFrame([&] { return Call1("chTextWidth", text.Deref()).ToDouble(); });
}

std::string Tengine::Version() {
  return InFrame([&] { return Call0("chVersion").ToString(); });
}

}  // namespace plotara::server
