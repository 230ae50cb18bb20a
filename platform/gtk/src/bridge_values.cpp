// Conversions between Variants and wire values (bridge_values.h). JavaScript has one number
// type, so integer and real kinds travel with their tag and come back as the page sends them.
#include "bridge_values.h"

#include <vector>

#include "com/error.h"
#include "com/hresult.h"
#include "com/safearray.h"

namespace gtk {

using com::Variant;

std::uint32_t HandleTable::Add(com::IDispatch* object) {
  std::uint32_t h = next_++;
  if (next_ == 0) next_ = 1;
  objects_.emplace(h, Held{com::ComPtr<com::IDispatch>(object), page});
  return h;
}

com::IDispatch* HandleTable::Find(std::uint32_t handle) const {
  auto it = objects_.find(handle);
  return it == objects_.end() ? nullptr : it->second.object.get();
}

void HandleTable::DropPage(std::uint64_t ofPage) {
  // A released object may call back into the bridge (its last release runs its clean-up), so
  // the table is settled first.
  std::vector<com::ComPtr<com::IDispatch>> released;
  for (auto it = objects_.begin(); it != objects_.end();) {
    if (it->second.page == ofPage) {
      released.push_back(std::move(it->second.object));
      it = objects_.erase(it);
    } else {
      ++it;
    }
  }
}

wire::Value ToWire(const Variant& in, HandleTable& handles) {
  const Variant& v = in.Deref();
  const com::VARTYPE vt = v.vt();
  if (vt & com::VT_ARRAY) {
    const com::SafeArray* a = v.RawArray();
    if (!a || a->dims() != 1)
      throw com::ComError(com::DISP_E_TYPEMISMATCH, "", "Only one-dimensional arrays reach pages");
    wire::Value out;
    out.tag = wire::kArray;
    for (std::int32_t i = a->LBound(1); i <= a->UBound(1); ++i)
      out.items.push_back(ToWire(a->Get({i}), handles));
    return out;
  }
  switch (vt) {
    case com::VT_EMPTY: case com::VT_NULL: return wire::Value::Int(vt, 0);
    case com::VT_BOOL: return wire::Value::Int(wire::kBool, v.RawBool() ? 1 : 0);
    case com::VT_I1: case com::VT_I2: case com::VT_I4: case com::VT_I8: case com::VT_INT:
    case com::VT_UI1: case com::VT_UI2: case com::VT_UI4: case com::VT_UINT:
      return wire::Value::Int(vt, v.RawInt());
    case com::VT_UI8: return wire::Value::Int(vt, static_cast<std::int64_t>(v.RawUInt()));
    case com::VT_R4: case com::VT_R8: return wire::Value::Real(vt, v.RawDouble());
    case com::VT_CY: return wire::Value::Int(wire::kCurrency, v.RawCurrency().scaled);
    case com::VT_DATE: return wire::Value::Real(wire::kDate, v.RawDate().days);
    case com::VT_DECIMAL: return wire::Value::Real(wire::kR8, v.ToDouble());
    case com::VT_BSTR: return wire::Value::Text(v.RawString());
    case com::VT_ERROR: return wire::Value::Int(wire::kError, v.RawError());
    case com::VT_DISPATCH: case com::VT_UNKNOWN: {
      if (!v.RawUnknown()) return wire::Value::Int(wire::kObject, 0);
      com::IDispatch* d = v.RawDispatch();
      if (!d) throw com::ComError(com::DISP_E_TYPEMISMATCH, "", "The object cannot reach a page");
      std::uint32_t id = 0;
      if (handles.pageObjectId && handles.pageObjectId(d, id))
        return wire::Value::Int(wire::kPageObject, id);
      return wire::Value::Int(wire::kObject, handles.Add(d));
    }
    default:
      throw com::ComError(com::DISP_E_TYPEMISMATCH, "", "The value cannot reach a page");
  }
}

wire::Value ToWireArg(const Variant& v, HandleTable& handles) {
  if (!v.IsByRef()) return ToWire(v, handles);
  wire::Value box;
  box.tag = wire::kRef;
  box.items.push_back(ToWire(v.Deref(), handles));
  return box;
}

Variant FromWire(const wire::Value& v, const HandleTable& handles) {
  switch (v.tag) {
    case wire::kEmpty: return Variant();
    case wire::kNull: return Variant::Null();
    case wire::kBool: return Variant(v.i != 0);
    case wire::kI1: return Variant(static_cast<std::int8_t>(v.i));
    case wire::kUI1: return Variant(static_cast<std::uint8_t>(v.i));
    case wire::kI2: return Variant(static_cast<std::int16_t>(v.i));
    case wire::kUI2: return Variant(static_cast<std::uint16_t>(v.i));
    case wire::kI4: case wire::kInt: return Variant(static_cast<std::int32_t>(v.i));
    case wire::kUI4: case wire::kUInt: return Variant(static_cast<std::uint32_t>(v.i));
    case wire::kI8: return Variant(static_cast<long long>(v.i));
    case wire::kUI8: return Variant(static_cast<unsigned long long>(v.i));
    case wire::kR4: return Variant(static_cast<float>(v.d));
    case wire::kR8: return Variant(v.d);
    case wire::kCurrency: return Variant::FromCurrencyScaled(v.i);
    case wire::kDate: return Variant::FromDate(v.d);
    case wire::kString: return Variant(v.s);
    case wire::kError: return Variant::Error(static_cast<com::HRESULT>(v.i));
    case wire::kObject:
      // A page's null travels as Null: handle 0 from a page is its window.external.
      if (v.i == 0) return handles.external ? handles.external() : Variant::Nothing();
      return Variant(handles.Find(static_cast<std::uint32_t>(v.i)));
    case wire::kArray: {
      std::vector<Variant> items;
      items.reserve(v.items.size());
      for (const wire::Value& item : v.items) items.push_back(FromWire(item, handles));
      return Variant(com::SafeArray::FromVector(std::move(items)));
    }
    case wire::kRef: return v.items.empty() ? Variant() : FromWire(v.items[0], handles);
    case wire::kPageObject:
      return handles.pageObject ? handles.pageObject(static_cast<std::uint32_t>(v.i)) : Variant();
    default: return Variant();
  }
}

}  // namespace gtk
