// Late-bound call helpers: name lookup and Invoke with failures turned into ComError.
#include "com/late.h"

namespace com {

IDispatch* DispatchOf(const Variant& v) {
  if (!v.IsObject()) RaiseObjectRequired();
  IDispatch* p = v.RawDispatch();
  if (!p) {
    if (v.IsNothing()) Raise(91);
    Raise(438);
  }
  return p;
}

DISPID DispIdOf(IDispatch* obj, std::string_view name) {
  if (!obj) Raise(91);
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = obj->GetIDsOfNames(name, id);
  if (Failed(hr)) {
    if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND)
      Raise(438, {}, "Object doesn't support this property or method: '" + std::string(name) + "'");
    throw ComError(hr);
  }
  return id;
}

bool HasMember(IDispatch* obj, std::string_view name) noexcept {
  if (!obj) return false;
  DISPID id = DISPID_UNKNOWN;
  return Succeeded(obj->GetIDsOfNames(name, id));
}

bool HasMember(const Variant& obj, std::string_view name) noexcept {
  return obj.IsObject() && HasMember(obj.RawDispatch(), name);
}

Variant InvokeChecked(IDispatch* obj, DISPID id, WORD flags, std::span<Variant> args) {
  if (!obj) Raise(91);
  Variant result;
  ExcepInfo excep;
  HRESULT hr = obj->Invoke(id, flags, args, &result, &excep);
  if (Failed(hr)) ThrowInvokeFailure(hr, excep);
  return result;
}

Variant InvokeByName(IDispatch* obj, std::string_view name, WORD flags, std::span<Variant> args) {
  return InvokeChecked(obj, DispIdOf(obj, name), flags, args);
}

}  // namespace com
