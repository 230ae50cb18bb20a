// The flat menu control ("QUORVANE.Flatmenu.1"): a page builds a menu item by item (or from
// a module's menu template for a window's bar) and tracks it as a pop-up. `Track` blocks
// while the menu is up and answers the chosen command, or 0 when the menu was dismissed; a
// dismissed menu is fired to the page as `Click(0)` like any choice. The look comes from the control's
// colours, copied into the engine's style at each Track.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ControlInterfaces.h"
#include "StockObjects.h"
#include "qvapui/MenuEngine.h"
#include "web/page_control.h"

namespace qvapui {

// The control's private interface, outside the type library: a menu asks a control it is
// given as a submenu for it, and only a flat menu of this library answers.
class IFlatmenuInternal : public com::IUnknown {
 public:
  static constexpr com::IID iid = com::MakeGuid("1801CE69-A80A-4B1B-A69E-D0E8D8EA972A");
  // The address of the control's menu engine.
  virtual com::HRESULT GetMenu(MenuEngine** engine) = 0;

 protected:
  ~IFlatmenuInternal() = default;
};

// Like the list view, it is safe for untrusted callers alone, and its errors carry their
// information for IFlatmenu and no other interface.
class Flatmenu final : public web::PageControl,
                       public UntrustedCallerSafe,
                       public OwnInterfaceErrorInfo,
                       public IFlatmenuInternal {
 public:
  static constexpr const char* kProgId = "QUORVANE.Flatmenu.1";
  static constexpr com::IID kInterface = com::MakeGuid("1801CE69-A80A-4B1B-A69E-D0E8D8EA972C");  // IFlatmenu
  Flatmenu();
  ~Flatmenu() override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

  com::HRESULT QueryInterface(const com::IID& riid, void** out) override { return web::PageControl::QueryInterface(riid, out); }
  std::uint32_t AddRef() override { return web::PageControl::AddRef(); }
  std::uint32_t Release() override { return web::PageControl::Release(); }

  // IFlatmenuInternal
  com::HRESULT GetMenu(MenuEngine** engine) override;

  // IFlatmenu
  void AppendItem(std::int32_t flags, const com::Variant& text, std::int32_t id);
  com::Variant Track(const com::Variant& x, const com::Variant& y, const com::Variant& flags);
  com::Status SetItemText(std::int32_t id, const std::string& text, bool byPos);
  com::Status SetItemFlags(std::int32_t id, std::int32_t flags, bool byPos);
  com::Status AppendPopup(std::int32_t flags, const com::Variant& text, const com::Variant& popup);
  std::int32_t Width() const { return engine_->Width(); }
  std::int32_t Height() const { return engine_->Height(); }
  void SetWindowMenu(std::int32_t hwnd, const com::Variant& instance, std::int32_t resid);
  void Reset();
  std::int32_t ItemCount() const { return static_cast<std::int32_t>(engine_->Items().size()); }

#define QVAPUI_STOCK(Name, Type, field) \
  std::int64_t Get##Name() const { return field; } \
  void Set##Name(std::int64_t v) { field = static_cast<Type>(v); dirty_ = true; }
  QVAPUI_STOCK(BackColor, std::uint32_t, backColor)
  QVAPUI_STOCK(BackStyle, std::int32_t, backStyle)
  QVAPUI_STOCK(BorderColor, std::uint32_t, borderColor)
  QVAPUI_STOCK(BorderWidth, std::int32_t, borderWidth)
  QVAPUI_STOCK(FillColor, std::uint32_t, fillColor)
  QVAPUI_STOCK(ForeColor, std::uint32_t, foreColor)
#undef QVAPUI_STOCK
  com::Variant GetFont() const { return font; }
  // A let stores a clone of the font, a set the object given.
  void LetFont(const com::Variant& f);
  void SetRefFont(const com::Variant& f);

  // The control's stream form: version 0x0300 and the extent, then BackColor, BackStyle,
  // BorderColor, BorderWidth, FillColor, Font and ForeColor as typed entries. Saving with
  // `clearDirty` clears the needs-save flag that every property change sets.
  std::string Save(bool clearDirty);
  // Reads that form back, assigning each entry as a "let" as it is read: E_FAIL for a newer
  // version or at the first entry that cannot be read or assigned (the ones before it stay); a
  // load that reads everything clears the needs-save flag.
  com::HRESULT Load(std::string_view stream);
  bool IsDirty() const { return dirty_; }

  MenuEngine& Engine() { return *engine_; }
  const std::shared_ptr<MenuEngine>& SharedEngine() const { return engine_; }

  // Stock colours (OLE colours) and the rest of the stock set the menu keeps.
  std::uint32_t backColor, borderColor, fillColor, foreColor;
  std::uint32_t highlightTextColor, highlightFrameColor;
  std::int32_t backStyle = 1, borderWidth = 1;
  com::Variant font = com::Variant::Nothing();

 protected:
  com::HRESULT QueryExtra(const com::IID& riid, void** out) override;

 private:
  std::shared_ptr<MenuEngine> engine_;
  ControlExtent extent_;
  bool dirty_ = false;
  std::vector<com::ComPtr<com::IUnknown>> popups_;  // submenu controls live as long as their items
};

}  // namespace qvapui
