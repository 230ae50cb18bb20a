// The stock-property control base (StockControl.h).
#include "StockControl.h"

#include <algorithm>

#include "StockObjects.h"
#include "com/error.h"
#include "com/strings.h"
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

// Searches by DISPID because the ids have a gap and cannot be turned into an index by arithmetic:
// -505 is slot 5, but -507 is slot 6. An unknown id throws, so callers may index with the result
// unchecked.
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
    // Read through 64 bits because a system colour such as 0x8000000F (2147483663) is beyond the
    // signed 32-bit range.
    case K::Color: return com::Variant(static_cast<std::uint32_t>(v.ToInt64()));
    case K::Long: return com::Variant(v.ToInt32());
    case K::Short: return com::Variant(v.ToInt16());
    case K::Text: return com::Variant(v.IsNull() ? std::string() : v.ToString());
    case K::Object:
      // Keeps a reference to the very object given, which is what a "set" needs; a "let" goes
      // through LetStockObject instead. A value that is no object clears the property to Nothing.
      return v.IsObject() ? com::Variant(v.ToDispatch()) : com::Variant::Nothing();
    // The window handle cannot be stored: it leaves the switch and meets the same error as an
    // unknown member.
    case K::Window: break;
  }
  throw com::ComError(com::DISP_E_MEMBERNOTFOUND);
}

}  // namespace

// The persisted order of the properties (by DISPID; -515 is the window handle, "HWND").
constexpr com::DISPID kPersisted[] = {-520, -500, -501, -502, -503, -504, -519, -505, -518, -507, -508,
                                      -509, -514, -510, -511, -512, -513, -515, -522, -521, -523, -516,
                                      -517, -524};

// Type tags, written as 16 bits ahead of each value. LoadStockEntry picks the width of what
// follows from the tag alone, so both functions must agree on them.
constexpr std::uint16_t kVtI2 = 2, kVtI4 = 3, kVtBstr = 8, kVtDispatch = 9, kVtBool = 11, kVtUi4 = 19;

void Put16(std::string& out, std::uint16_t v) { PutLe(out, v, 2); }
void Put32(std::string& out, std::uint32_t v) { PutLe(out, v, 4); }

// The "let" form of an object property: a font is cloned, and a picture of the library's own class
// is copied, so later changes to the caller's object do not reach the control. Another object, or
// a picture whose Copy gives nothing, is kept by reference.
com::Variant LetStockObject(com::DISPID id, const com::Variant& v) {
  if (!v.IsObject() || v.IsNothing()) return com::Variant::Nothing();
  com::ComPtr<com::IDispatch> object = v.ToDispatch();
  if (id == -512) return com::Variant(com::ComPtr<com::IDispatch>(StockFont::CloneOf(object.get()).get()));
  if (auto* picture = dynamic_cast<StockPicture*>(object.get())) {
    if (auto copy = picture->Copy()) return com::Variant(com::ComPtr<com::IDispatch>(copy.get()));
  }
  return com::Variant(object);
}

namespace {

// An object's stored form: its class identifier and its own stream, or a null identifier.
void SaveObject(std::string& out, com::DISPID id, const com::Variant& v) {
  com::ComPtr<com::IDispatch> object = v.IsObject() ? v.ToDispatch() : nullptr;
  if (object && id == -512) {
    auto* ours = dynamic_cast<StockFont*>(object.get());
    // A font of another class is first cloned into a StockFont, so the stream that follows always
    // matches the identifier written before it.
    com::ComPtr<StockFont> font = ours ? com::ComPtr<StockFont>(ours) : StockFont::CloneOf(object.get());
    PutGuid(out, StockFont::kClsid);
    font->Save(out);
    return;
  }
  if (auto* picture = object ? dynamic_cast<StockPicture*>(object.get()) : nullptr) {
    PutGuid(out, StockPicture::kClsid);
    picture->Save(out);
    return;
  }
  // Reached for an empty property and also for an object that is neither a font property's value
  // nor a StockPicture; either one reads back as Nothing.
  PutGuid(out, com::GUID_NULL);
}

// Reads an object back: false for an identifier of another class or a damaged stream.
bool LoadObject(StreamReader& r, com::Variant& out) {
  com::GUID clsid;
  if (!ReadGuid(r, clsid)) return false;
  // A null identifier is a successful read of Nothing. An unknown identifier leaves `object` empty
  // and fails below, with `out` unchanged.
  if (clsid == com::GUID_NULL) {
    out = com::Variant::Nothing();
    return true;
  }
  com::ComPtr<com::IDispatch> object;
  if (clsid == StockFont::kClsid) {
    if (auto font = StockFont::Load(r)) object = com::ComPtr<com::IDispatch>(font.get());
  } else if (clsid == StockPicture::kClsid) {
    if (auto picture = StockPicture::Load(r)) object = com::ComPtr<com::IDispatch>(picture.get());
  }
  if (!object) return false;
  out = com::Variant(object);
  return true;
}

}  // namespace

const std::array<StockControl::StockProperty, StockControl::kCount>& StockControl::Properties() {
  return kProperties;
}

// Values are written straight into the slots, not through Store, so building a control neither
// marks it as changed nor sends a patch.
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
  // The handle is answered live; the value in its slot is never read here.
  if (id == -515) return com::Variant(Window());
  return values_[Slot(id)];
}

void StockControl::PutStock(com::DISPID id, const com::Variant& value) {
  const std::size_t slot = Slot(id);
  const K kind = kProperties[slot].kind;
  // The conversion runs before Store is entered, so a value that cannot be converted throws with
  // the old value and the dirty flag intact.
  Store(slot, kind == K::Object ? LetStockObject(id, value) : Stored(kind, value));
}

void StockControl::PutStockRef(com::DISPID id, const com::Variant& value) {
  const std::size_t slot = Slot(id);
  Store(slot, Stored(kProperties[slot].kind, value));
}

// Every assignment counts as a change, even one that repeats the old value. Before the control is
// attached no patch goes out; OnAttach then sends the picture.
void StockControl::Store(std::size_t slot, com::Variant value) {
  values_[slot] = std::move(value);
  dirty_ = true;
  if (Attached()) SendPatch(RenderPatch());
}

// Writes the type tag, then the value in little-endian order. A Bool that is true becomes the
// words 11 and 0xFFFF, a Long of 1 the word 3 and the 32-bit number 1.
void SaveStockEntry(std::string& out, StockControl::Kind kind, com::DISPID id, const com::Variant& v) {
  switch (kind) {
    case K::Bool: Put16(out, kVtBool); Put16(out, v.ToBool() ? 0xFFFF : 0); break;
    case K::Short: Put16(out, kVtI2); Put16(out, static_cast<std::uint16_t>(v.ToInt16())); break;
    case K::Color: Put16(out, kVtUi4); Put32(out, static_cast<std::uint32_t>(v.ToInt64())); break;
    case K::Long: case K::Window: Put16(out, kVtI4); Put32(out, static_cast<std::uint32_t>(v.ToInt32())); break;
    case K::Text: {
      Put16(out, kVtBstr);
      const std::string bytes = com::Utf8ToUtf16LeBytes(v.ToString());
      if (bytes.empty()) {
        Put32(out, 0);  // no string
      } else {
        // The length counts bytes and includes the two-byte terminator: "Hi" is 4 bytes of UTF-16,
        // so 6 is written, then the 4 bytes, then a zero word.
        Put32(out, static_cast<std::uint32_t>(bytes.size() + 2));
        out += bytes;
        Put16(out, 0);
      }
      break;
    }
    case K::Object:
      Put16(out, kVtDispatch);
      SaveObject(out, id, v);
      break;
  }
}

// The tag in the stream decides the type of `v`, not the property it is meant for; PutStock
// converts it to the property's kind afterwards. False means a short stream, an unknown tag or an
// unreadable object.
bool LoadStockEntry(StreamReader& r, com::Variant& v) {
  std::uint16_t vt = 0;
  if (!r.Int(vt)) return false;
  if (vt == kVtBool || vt == kVtI2) {
    std::uint16_t x = 0;
    if (!r.Int(x)) return false;
    v = vt == kVtBool ? com::Variant(x != 0) : com::Variant(static_cast<std::int16_t>(x));
  } else if (vt == kVtI4 || vt == kVtUi4) {
    std::uint32_t x = 0;
    if (!r.Int(x)) return false;
    v = vt == kVtI4 ? com::Variant(static_cast<std::int32_t>(x)) : com::Variant(x);
  } else if (vt == kVtBstr) {
    std::uint32_t n = 0;
    std::string_view bytes;
    // Zero stands for an empty string. A length of 1 is refused because it could not hold the
    // terminator, and `n - 2` below would wrap around.
    if (!r.Int(n) || (n != 0 && n < 2) || !r.Bytes(n, bytes)) return false;
    std::u16string text;
    const std::size_t payload = n == 0 ? 0 : n - 2;  // the terminator is not text
    // Takes whole code units only: a length of 6 leaves a payload of 4 and gives two units, and a
    // length of 7 also gives two, its odd byte dropped.
    for (std::size_t i = 0; i + 1 < payload; i += 2)
      text.push_back(static_cast<char16_t>(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8)));
    v = com::Variant(com::Utf16ToUtf8(text));
  } else if (vt == kVtDispatch) {
    return LoadObject(r, v);
  } else {
    return false;
  }
  return true;
}

// Entries carry no name or id, so their place in kPersisted is all that tells them apart. Load
// walks the same list; reordering it would assign stored values to the wrong properties.
std::string StockControl::Save(bool clearDirty) {
  std::string out;
  SaveControlHead(out, extent_);
  for (com::DISPID id : kPersisted) SaveStockEntry(out, kProperties[Slot(id)].kind, id, GetStock(id));
  if (clearDirty) dirty_ = false;
  return out;
}

com::HRESULT StockControl::Load(std::string_view stream) {
  StreamReader r{stream};
  if (!LoadControlHead(r, extent_)) return com::E_FAIL;
  // Each entry is assigned as it is read, as a "let"; the first that cannot be read or assigned
  // ends the load, and what came before it stays assigned.
  for (com::DISPID id : kPersisted) {
    com::Variant v;
    if (!LoadStockEntry(r, v)) return com::E_FAIL;
    // Skipped only after being read, so that the stream stands at the next entry. Passing it to
    // PutStock would throw and end the load.
    if (id == -515) continue;  // the window handle cannot be assigned: its entry is skipped
    try {
      PutStock(id, v);
    } catch (const com::ComError&) {
      return com::E_FAIL;
    }
  }
  // Each PutStock above has set the flag, so it is cleared last. A load that fails part way leaves
  // it set if an entry was assigned.
  dirty_ = false;
  return com::S_OK;
}

std::int32_t StockControl::Window() const {
  return Attached() ? static_cast<std::int32_t>(win::HandleValue(window_)) : 0;
}

// Takes whichever window is active at this moment as the control's own, then sends the first
// picture, built from what was assigned before the control had an element.
void StockControl::OnAttach() {
  window_ = win::GetActiveWindow();
  SendPatch(RenderPatch());
}

void StockControl::OnDetach() { window_ = win::NullWindow; }

// Built once, on the first call, and inherited by the tables of the derived controls. Font,
// MouseIcon and Picture are entered twice under one id, so that a "let" and a "set" reach
// different methods; Window has a getter alone.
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
      .PutRef("Font", &StockControl::PutRefFont, -512)
      .PutRef("MouseIcon", &StockControl::PutRefMouseIcon, -522)
      .PutRef("Picture", &StockControl::PutRefPicture, -523)
      .Inherit(web::PageControl::Members())
      .Done();
#undef P
  return table;
}

}  // namespace qvapui
