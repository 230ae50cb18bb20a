// The flat menu control (Flatmenu.h).
#include "Flatmenu.h"

#include <functional>

#include "OleColor.h"
#include "StockControl.h"
#include "com/error.h"
#include "win/menu.h"
#include "win/window.h"

namespace qvapui {
namespace {

constexpr int kColorMenuHighlight = 29;

// A coordinate or flag word as the control reads it: converted to a 32-bit value (a value
// that cannot be, a missing one among them, fails with the conversion's error), then the
// signed value of its low 16 bits. A negative number is taken by its bits, so a point left of
// or above the primary screen is a point like any other.
std::int32_t LowWordSigned(const com::Variant& v) {
  std::uint32_t u;
  try {
    u = static_cast<std::uint32_t>(v.ChangeType(com::VT_UI4).ToInt64());
  } catch (const com::ComError& e) {
    if (e.hr() != com::DISP_E_OVERFLOW) throw;
    u = static_cast<std::uint32_t>(v.ChangeType(com::VT_I4).ToInt32());
  }
  return static_cast<std::int16_t>(u & 0xFFFF);
}

[[noreturn]] void Report(const char* text) {
  throw com::ComError(com::DISP_E_EXCEPTION, Flatmenu::kProgId, text);
}

}  // namespace

Flatmenu::Flatmenu()
    : OwnInterfaceErrorInfo(kInterface), backColor(SystemColor(win::COLOR_MENU)), borderColor(SystemColor(win::COLOR_BTNSHADOW)),
      fillColor(SystemColor(kColorMenuHighlight)), foreColor(SystemColor(win::COLOR_BTNTEXT)),
      highlightTextColor(SystemColor(win::COLOR_HIGHLIGHTTEXT)),
      highlightFrameColor(SystemColor(win::COLOR_HIGHLIGHT)),
      engine_(std::make_shared<MenuEngine>()) {}

com::HRESULT Flatmenu::QueryExtra(const com::IID& riid, void** out) {
  if (riid == IObjectSafety::iid) *out = static_cast<IObjectSafety*>(this);
  else if (riid == com::ISupportErrorInfo::iid) *out = static_cast<com::ISupportErrorInfo*>(this);
  else if (riid == IFlatmenuInternal::iid) *out = static_cast<IFlatmenuInternal*>(this);
  else return web::PageControl::QueryExtra(riid, out);
  AddRef();
  return com::S_OK;
}

Flatmenu::~Flatmenu() {
  // A window the menu was given to goes with the control, after losing its bar.
  const win::HWND owner = engine_->Owner();
  engine_->Clear();
  if (!win::IsNull(owner) && win::IsWindow(owner)) win::DestroyWindow(owner);
}

void Flatmenu::AppendItem(std::int32_t flags, const com::Variant& text, std::int32_t id) {
  const std::string t = text.IsMissing() || text.IsNull() || text.IsEmpty() ? std::string() : text.ToString();
  engine_->Append(static_cast<win::UINT>(flags), t, static_cast<win::UINT>(id));
}

com::Variant Flatmenu::Track(const com::Variant& x, const com::Variant& y, const com::Variant& flags) {
  win::POINT pt;
  if (x.IsMissing()) {
    pt = PointerPosition();
  } else {
    pt.x = LowWordSigned(x);
    pt.y = LowWordSigned(y);
  }
  const std::int32_t trackFlags = flags.IsMissing() ? 0 : LowWordSigned(flags);
  MenuStyle& style = engine_->Style();
  style.colors[kSlotBorder] = ColorRefOf(borderColor);
  style.colors[kSlotBackground] = ColorRefOf(backColor);
  style.colors[kSlotText] = ColorRefOf(foreColor);
  style.colors[kSlotHighlightText] = ColorRefOf(highlightTextColor);
  style.colors[kSlotHighlight] = ColorRefOf(fillColor);
  style.colors[kSlotHighlightFrame] = ColorRefOf(highlightFrameColor);
  // The page's window is the active one while its script runs.
  com::ComPtr<Flatmenu> keep(this);  // a Click handler may drop the page's last reference
  const win::UINT chosen =
      engine_->Track(pt.x, pt.y, static_cast<win::UINT>(trackFlags), win::GetActiveWindow());
  // A dismissed menu answers 0, and Click hears of it too: callers take only ids above 0.
  const auto id = static_cast<std::int32_t>(chosen);
  Fire("Click", id);
  return com::Variant(id);
}

void Flatmenu::LetFont(const com::Variant& f) {
  font = LetStockObject(-512, f);
  dirty_ = true;
}
void Flatmenu::SetRefFont(const com::Variant& f) {
  font = f.IsObject() ? f.Deref() : com::Variant::Nothing();
  dirty_ = true;
}

std::string Flatmenu::Save(bool clearDirty) {
  using K = StockControl::Kind;
  std::string out;
  SaveControlHead(out, extent_);
  SaveStockEntry(out, K::Color, -501, com::Variant(backColor));
  SaveStockEntry(out, K::Long, -502, com::Variant(backStyle));
  SaveStockEntry(out, K::Color, -503, com::Variant(borderColor));
  SaveStockEntry(out, K::Long, -505, com::Variant(borderWidth));
  SaveStockEntry(out, K::Color, -510, com::Variant(fillColor));
  SaveStockEntry(out, K::Object, -512, font);
  SaveStockEntry(out, K::Color, -513, com::Variant(foreColor));
  if (clearDirty) dirty_ = false;
  return out;
}

com::HRESULT Flatmenu::Load(std::string_view stream) {
  StreamReader r{stream};
  if (!LoadControlHead(r, extent_)) return com::E_FAIL;
  // In the stream's order, each through the property's own "let".
  const std::function<void(const com::Variant&)> lets[] = {
      [&](const com::Variant& v) { SetBackColor(v.ToInt64()); },
      [&](const com::Variant& v) { SetBackStyle(v.ToInt32()); },
      [&](const com::Variant& v) { SetBorderColor(v.ToInt64()); },
      [&](const com::Variant& v) { SetBorderWidth(v.ToInt32()); },
      [&](const com::Variant& v) { SetFillColor(v.ToInt64()); },
      [&](const com::Variant& v) { LetFont(v); },
      [&](const com::Variant& v) { SetForeColor(v.ToInt64()); },
  };
  for (const auto& let : lets) {
    com::Variant v;
    if (!LoadStockEntry(r, v)) return com::E_FAIL;
    try {
      let(v);
    } catch (const com::ComError&) {
      return com::E_FAIL;
    }
  }
  dirty_ = false;
  return com::S_OK;
}

com::Status Flatmenu::SetItemText(std::int32_t, const std::string&, bool) { return com::E_NOTIMPL; }
com::Status Flatmenu::SetItemFlags(std::int32_t, std::int32_t, bool) { return com::E_NOTIMPL; }

com::HRESULT Flatmenu::GetMenu(MenuEngine** engine) {
  if (!engine) return com::E_POINTER;
  *engine = engine_.get();
  return com::S_OK;
}

com::Status Flatmenu::AppendPopup(std::int32_t flags, const com::Variant& text, const com::Variant& popup) {
  if (text.IsMissing() || popup.IsMissing() || !popup.IsObject() || popup.IsNothing()) return com::E_POINTER;
  // Only a flat menu of this library can be a submenu (it answers the private interface): its
  // engine joins this one's tree.
  void* asked = nullptr;
  if (com::Failed(popup.RawDispatch()->QueryInterface(IFlatmenuInternal::iid, &asked)) || !asked)
    return com::E_INVALIDARG;
  auto internal = com::ComPtr<IFlatmenuInternal>::Adopt(static_cast<IFlatmenuInternal*>(asked));
  MenuEngine* sub = nullptr;
  if (com::Failed(internal->GetMenu(&sub)) || !sub) return com::E_FAIL;
  // A menu is never its own submenu: the style's hand-on and the tracking would never end.
  if (sub == engine_.get()) return com::E_INVALIDARG;
  popups_.emplace_back(static_cast<com::IUnknown*>(internal.get()));
  return engine_->AppendPopup(static_cast<win::UINT>(flags), text.ToString(), sub->shared_from_this()) ? com::S_OK
                                                                                                     : com::S_FALSE;
}

void Flatmenu::SetWindowMenu(std::int32_t hwnd, const com::Variant& instance, std::int32_t resid) {
  // The module's menu resources are found by the module's name: a handle is not an address.
  const std::string module = instance.IsString() ? instance.ToString() : std::string();
  if (!win::IsNull(engine_->Owner())) {
    // A menu already on a window stays as it is: the template is only looked for, and the
    // second attach is refused.
    const win::HMENU found = module.empty() ? win::NullMenu : win::LoadMenu(module, resid & 0xFFFF);
    if (win::IsNull(found)) Report("Could not load menu resource.");
    win::DestroyMenu(found);
    Report("Could not set window's menu.");
  }
  if (module.empty() || !engine_->LoadTemplate(module, static_cast<std::uint32_t>(resid)))
    Report("Could not load menu resource.");
  const win::HWND window{static_cast<std::uint32_t>(hwnd)};
  if (!engine_->AttachToWindow(window)) Report("Could not set window's menu.");
}

void Flatmenu::Reset() {
  engine_->ResetKeepingOwner();
  popups_.clear();
}

const com::DispatchTable& Flatmenu::Table() const {
  static const auto table = com::DispatchTable::Build<Flatmenu>("Flatmenu")
      .Property("BackColor", &Flatmenu::GetBackColor, &Flatmenu::SetBackColor, -501)
      .Property("BackStyle", &Flatmenu::GetBackStyle, &Flatmenu::SetBackStyle, -502)
      .Property("BorderColor", &Flatmenu::GetBorderColor, &Flatmenu::SetBorderColor, -503)
      .Property("BorderWidth", &Flatmenu::GetBorderWidth, &Flatmenu::SetBorderWidth, -505)
      .Property("FillColor", &Flatmenu::GetFillColor, &Flatmenu::SetFillColor, -510)
      .Property("Font", &Flatmenu::GetFont, &Flatmenu::LetFont, -512)
      .PutRef("Font", &Flatmenu::SetRefFont, -512)
      .Property("ForeColor", &Flatmenu::GetForeColor, &Flatmenu::SetForeColor, -513)
      .Method("AppendItem", &Flatmenu::AppendItem, 1)
      .Method("Track", &Flatmenu::Track, 2)
      .Method("SetItemText", &Flatmenu::SetItemText, 3)
      .Method("SetItemFlags", &Flatmenu::SetItemFlags, 4)
      .Method("AppendPopup", &Flatmenu::AppendPopup, 5)
      .Get("width", &Flatmenu::Width, 6)
      .Get("Height", &Flatmenu::Height, 7)
      .Method("SetWindowMenu", &Flatmenu::SetWindowMenu, 8)
      .Method("Reset", &Flatmenu::Reset, 9)
      .Get("ItemCount", &Flatmenu::ItemCount, 10)
      .Inherit(web::PageControl::Members())
      .Done();
  return table;
}

}  // namespace qvapui
