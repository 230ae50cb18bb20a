// The stock-property control base (StockControl.h).
#include "StockControl.h"

#include <algorithm>

#include "com/error.h"
#include "win/window.h"

namespace qvapui {
namespace {

using K = StockControl::Kind;

// In the controls' slot order.
constexpr std::array<StockControl::StockProperty, StockControl::kCount> kProperties = {{
    {"AutoSize", -500, K::Bool},       {"BackColor", -501, K::Color},   {"BackStyle", -502, K::Long},
    {"BorderColor", -503, K::Color},   {"BorderStyle", -504, K::Long},  {"BorderWidth", -505, K::Long},
    {"DrawMode", -507, K::Long},       {"DrawStyle", -508, K::Long},    {"DrawWidth", -509, K::Long},
    {"FillColor", -510, K::Color},     {"FillStyle", -511, K::Long},    {"Font", -512, K::Object},
    {"ForeColor", -513, K::Color},     {"Enabled", -514, K::Bool},      {"Window", -515, K::Window},
    {"TabStop", -516, K::Bool},        {"Text", -517, K::Text},         {"Caption", -518, K::Text},
    {"BorderVisible", -519, K::Bool},  {"Appearance", -520, K::Short},  {"MousePointer", -521, K::Long},
    {"MouseIcon", -522, K::Object},    {"Picture", -523, K::Object},    {"Valid", -524, K::Bool},
}};

std::size_t Slot(com::DISPID id) {
  auto it = std::find_if(kProperties.begin(), kProperties.end(),
                         [id](const StockControl::StockProperty& p) { return p.id == id; });
  if (it == kProperties.end()) throw com::ComError(com::DISP_E_MEMBERNOTFOUND);
  return static_cast<std::size_t>(it - kProperties.begin());
}

// A value in the property's stored form (booleans -1/0, numbers 32 or 16 bits).
com::Variant Stored(K kind, const com::Variant& v) {
  switch (kind) {
    case K::Bool: return com::Variant(v.ToBool());
    case K::Color: return com::Variant(static_cast<std::uint32_t>(v.ToInt64()));
    case K::Long: return com::Variant(v.ToInt32());
    case K::Short: return com::Variant(v.ToInt16());
    case K::Text: return com::Variant(v.IsNull() ? std::string() : v.ToString());
    case K::Object:
      return v.IsObject() ? com::Variant(v.ToDispatch()) : com::Variant::Nothing();
    case K::Window: break;
  }
  throw com::ComError(com::DISP_E_MEMBERNOTFOUND);
}

}  // namespace

const std::array<StockControl::StockProperty, StockControl::kCount>& StockControl::Properties() {
  return kProperties;
}

StockControl::StockControl() {
  // The control gives the plain properties no values of its own: zero, false, empty.
  for (std::size_t i = 0; i < kCount; ++i) {
    switch (kProperties[i].kind) {
      case K::Bool: values_[i] = com::Variant(false); break;
      case K::Color: values_[i] = com::Variant(std::uint32_t{0}); break;
      case K::Long: case K::Window: values_[i] = com::Variant(std::int32_t{0}); break;
      case K::Short: values_[i] = com::Variant(std::int16_t{0}); break;
      case K::Text: values_[i] = com::Variant(std::string()); break;
      case K::Object: values_[i] = com::Variant::Nothing(); break;
    }
  }
}

com::Variant StockControl::GetStock(com::DISPID id) const {
  if (id == -515) return com::Variant(Window());
  return values_[Slot(id)];
}

void StockControl::PutStock(com::DISPID id, const com::Variant& value) {
  const std::size_t slot = Slot(id);
  values_[slot] = Stored(kProperties[slot].kind, value);
  dirty_ = true;
  if (Attached()) SendPatch(RenderPatch());
}

std::int32_t StockControl::Window() const {
  return Attached() ? static_cast<std::int32_t>(win::HandleValue(window_)) : 0;
}

void StockControl::OnAttach() {
  window_ = win::GetActiveWindow();
  SendPatch(RenderPatch());
}

void StockControl::OnDetach() { window_ = win::NullWindow; }

const com::DispatchTable& StockControl::StockMembers() {
#define P(Name, id) .Property(#Name, &StockControl::Get##Name, &StockControl::Put##Name, id)
  static const auto table = com::DispatchTable::Build<StockControl>("StockControl")
      P(AutoSize, -500) P(BackColor, -501) P(BackStyle, -502) P(BorderColor, -503)
      P(BorderStyle, -504) P(BorderWidth, -505) P(DrawMode, -507) P(DrawStyle, -508)
      P(DrawWidth, -509) P(FillColor, -510) P(FillStyle, -511) P(Font, -512) P(ForeColor, -513)
      P(Enabled, -514)
      .Get("Window", &StockControl::Window, -515)
      P(TabStop, -516) P(Text, -517) P(Caption, -518) P(BorderVisible, -519) P(Appearance, -520)
      P(MousePointer, -521) P(MouseIcon, -522) P(Picture, -523) P(Valid, -524)
      .Inherit(web::PageControl::Members())
      .Done();
#undef P
  return table;
}

}  // namespace qvapui
