// Late-bound call helpers: name lookup and Invoke with failures turned into ComError.
#include "com/late.h"

#include <cstring>
#include <typeinfo>

#include "com/strings.h"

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

namespace {

// The members a thread called by name last, by class and spelling: late-bound code calls the same
// few names of the same few classes over and over (a walk of a record set asks "Fields" and
// "Value" of every cell). A hit goes straight to the member in the class's table, without the
// name lookup and the DISPID search of Invoke. Only names a class answers from its member table
// are kept (a class that answers names of its own, overriding GetIDsOfNames or Invoke, keeps its
// table empty of them), and only spellings short enough to be kept whole here.
struct KnownName {
  const std::type_info* type = nullptr;
  const Member* member = nullptr;
  const DispatchTable* table = nullptr;
  std::uint8_t size = 0;
  char text[23] = {};
};
constexpr std::size_t kKnownNames = 64;
thread_local KnownName knownNames[kKnownNames] __attribute__((tls_model("initial-exec")));

std::size_t KnownSlot(const std::type_info* type, std::string_view name) noexcept {
  auto t = reinterpret_cast<std::uintptr_t>(type) >> 3;
  auto first = static_cast<unsigned char>(name[0]), last = static_cast<unsigned char>(name.back());
  auto middle = static_cast<unsigned char>(name[name.size() / 2]);
  return (t * 31 + name.size() * 7 + first * 5 + middle * 3 + last) & (kKnownNames - 1);
}

}  // namespace

Variant InvokeByName(IDispatch* obj, std::string_view name, WORD flags, std::span<Variant> args) {
  if (!obj) Raise(91);
  if (name.empty() || name.size() > sizeof(KnownName::text)) return InvokeChecked(obj, DispIdOf(obj, name), flags, args);
  const std::type_info* type = &typeid(*obj);
  KnownName& known = knownNames[KnownSlot(type, name)];
  if (known.type == type && known.size == name.size() && std::memcmp(known.text, name.data(), name.size()) == 0) {
    // The class was seen to be an Object; its table is asked again, since a class may give each
    // of its objects a table of its own.
    auto* object = static_cast<Object*>(obj);
    const DispatchTable& table = object->Table();
    if (&table == known.table) {
      Variant result;
      ExcepInfo excep;
      HRESULT hr = table.InvokeMember(object, *known.member, flags, args, &result, &excep);
      if (Failed(hr)) ThrowInvokeFailure(hr, excep);
      return result;
    }
  }
  DISPID id = DispIdOf(obj, name);
  if (auto* object = dynamic_cast<Object*>(obj)) {
    const DispatchTable& table = object->Table();
    const Member* m = table.Find(id);
    if (m && EqualsNoCase(m->name, name)) {
      known.type = type;
      known.member = m;
      known.table = &table;
      known.size = static_cast<std::uint8_t>(name.size());
      std::memcpy(known.text, name.data(), name.size());
    }
  }
  return InvokeChecked(obj, id, flags, args);
}

}  // namespace com
