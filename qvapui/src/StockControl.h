// The stock-property base of the list view and report view controls: the 24 stock properties
// of a control (colours, styles, flags, texts, font and pictures) stored and read back as the
// controls keep them, a needs-save flag set by every change, and a redraw (a patch to the
// page element) after each one. The controls draw nothing from these values.
#pragma once

#include <array>
#include <string>

#include "StockObjects.h"
#include "web/page_control.h"

namespace qvapui {

// What a let of a stock object property stores: a font (-512) as a clone, a picture of this
// library as a copy made through its stream form; another picture object, which has none, as
// given; anything but an object as Nothing.
com::Variant LetStockObject(com::DISPID id, const com::Variant& v);

class StockControl : public web::PageControl {
 public:
  enum class Kind { Color, Long, Bool, Short, Text, Object, Window };
  struct StockProperty {
    const char* name;
    com::DISPID id;
    Kind kind;
  };
  static constexpr std::size_t kCount = 24;
  static const std::array<StockProperty, kCount>& Properties();

  // The members of every stock control (the page-control members included).
  static const com::DispatchTable& StockMembers();

  com::Variant GetStock(com::DISPID id) const;
  // "let": a font is stored as a clone, a picture as a copy made through its stream form.
  void PutStock(com::DISPID id, const com::Variant& value);
  // "set": an object is stored as the reference given.
  void PutStockRef(com::DISPID id, const com::Variant& value);
  bool IsDirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

  // The control's stream form: version 0x0300, the extent, then every stock property as a
  // typed value in the persisted order; the font and pictures as their class identifier and
  // their own stream (a null identifier for none, or for a picture object that has no stream
  // form). Saving with `clearDirty` clears the needs-save flag.
  std::string Save(bool clearDirty);
  // Reads that form back, assigning each entry through the control's own members as it is
  // read (a "let"; the window handle's entry is read and skipped, since it cannot be
  // assigned). E_FAIL for a newer version, or at the first entry that cannot be read or
  // assigned, with the entries before it kept; a successful load clears the needs-save flag.
  com::HRESULT Load(std::string_view stream);
  static constexpr std::uint32_t kDefaultExtent = ControlExtent::kDefault;
  // The page's window while bound to an element, else 0.
  std::int32_t Window() const;

 protected:
  StockControl();
  // What the element shows; sent on attach and after every property change.
  virtual std::string RenderPatch() const = 0;
  void OnAttach() override;
  void OnDetach() override;

 private:
#define QVAPUI_STOCK_ACCESSORS(Name, id) \
  com::Variant Get##Name() const { return GetStock(id); } \
  void Put##Name(const com::Variant& v) { PutStock(id, v); }
  QVAPUI_STOCK_ACCESSORS(AutoSize, -500)
  QVAPUI_STOCK_ACCESSORS(BackColor, -501)
  QVAPUI_STOCK_ACCESSORS(BackStyle, -502)
  QVAPUI_STOCK_ACCESSORS(BorderColor, -503)
  QVAPUI_STOCK_ACCESSORS(BorderStyle, -504)
  QVAPUI_STOCK_ACCESSORS(BorderWidth, -505)
  QVAPUI_STOCK_ACCESSORS(DrawMode, -507)
  QVAPUI_STOCK_ACCESSORS(DrawStyle, -508)
  QVAPUI_STOCK_ACCESSORS(DrawWidth, -509)
  QVAPUI_STOCK_ACCESSORS(FillColor, -510)
  QVAPUI_STOCK_ACCESSORS(FillStyle, -511)
  QVAPUI_STOCK_ACCESSORS(Font, -512)
  QVAPUI_STOCK_ACCESSORS(ForeColor, -513)
  QVAPUI_STOCK_ACCESSORS(Enabled, -514)
  QVAPUI_STOCK_ACCESSORS(TabStop, -516)
  QVAPUI_STOCK_ACCESSORS(Text, -517)
  QVAPUI_STOCK_ACCESSORS(Caption, -518)
  QVAPUI_STOCK_ACCESSORS(BorderVisible, -519)
  QVAPUI_STOCK_ACCESSORS(Appearance, -520)
  QVAPUI_STOCK_ACCESSORS(MousePointer, -521)
  QVAPUI_STOCK_ACCESSORS(MouseIcon, -522)
  QVAPUI_STOCK_ACCESSORS(Picture, -523)
  QVAPUI_STOCK_ACCESSORS(Valid, -524)
#undef QVAPUI_STOCK_ACCESSORS
  void PutRefFont(const com::Variant& v) { PutStockRef(-512, v); }
  void PutRefMouseIcon(const com::Variant& v) { PutStockRef(-522, v); }
  void PutRefPicture(const com::Variant& v) { PutStockRef(-523, v); }
  void Store(std::size_t slot, com::Variant value);

  std::array<com::Variant, kCount> values_;
  ControlExtent extent_;
  bool dirty_ = false;
  win::HWND window_ = win::NullWindow;
};

// One typed entry of a control's stream: its type word, then the value (a boolean as 16 bits,
// a colour as an unsigned and a long as a signed 32-bit value, a text as its UTF-16 bytes with
// their count, an object as its class identifier and its own stream). Every control's stream
// form is its head and a row of these.
void SaveStockEntry(std::string& out, StockControl::Kind kind, com::DISPID id, const com::Variant& value);
// Reads one entry back as a value of its type; false when it cannot be read.
bool LoadStockEntry(StreamReader& r, com::Variant& value);

}  // namespace qvapui
