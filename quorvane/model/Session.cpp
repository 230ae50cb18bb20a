// The session store.
#include "model/Session.h"

#include <algorithm>

#include "com/enum.h"
#include "com/error.h"

namespace quorvane {
namespace {
const com::Variant& LastArgument(const com::Variant& a, const com::Variant& b) {
  return b.IsMissing() ? a : b;
}
}  // namespace

const com::DispatchTable& Session::Table() const {
  static const auto table = com::DispatchTable::Build<Session>("QuorvaneSession")
      .Get("Value", &Session::Value, com::DISPID_VALUE)
      .Put("Value", &Session::LetValue, com::DISPID_VALUE)
      .PutRef("Value", &Session::SetValue, com::DISPID_VALUE)
      .Method("Remove", &Session::Remove, 1)
      .Method("RemoveAll", &Session::RemoveAll, 2)
      .Get("Count", &Session::Count, 3)
      .NewEnum(&Session::NewEnum)
      .Done();
  return table;
}

com::WithStatus<com::Variant> Session::Value(const std::string& name, const com::Variant& defaultValue) const {
  bool hasDefault = !defaultValue.IsMissing();
  auto it = values_.find(name);
  if (it != values_.end()) {
    const com::Variant& stored = it->second;
    if (!hasDefault) return {com::S_OK, stored};
    bool keep = defaultValue.Deref().vt() == com::VT_DISPATCH
                    ? stored.IsObject() && !stored.IsNothing()
                    : !stored.IsEmpty();
    if (keep) return {com::S_OK, stored};
  } else if (!hasDefault) {
    return {com::S_OK, com::Variant()};
  }
  return {com::S_OK, defaultValue.Deref()};
}

com::Status Session::LetValue(const std::string& name, const com::Variant& a, const com::Variant& b) {
  com::Variant value = LastArgument(a, b).Deref();
  if (value.IsObject()) {
    try {
      value = com::Variant(value.ToString());  // the object's default property, as text
    } catch (const com::ComError&) {
      value = com::Variant::Null();
    }
  }
  return Store(name, value);
}

com::Status Session::SetValue(const std::string& name, const com::Variant& a, const com::Variant& b) {
  return Store(name, LastArgument(a, b).Deref());
}

com::HRESULT Session::Store(const std::string& name, const com::Variant& value) {
  auto it = values_.find(name);
  if (it != values_.end()) {
    it->second = value;
    return com::S_OK;
  }
  values_.emplace(name, value);
  names_.push_back(name);
  return com::S_OK;
}

com::Status Session::Remove(const std::string& name) {
  auto it = values_.find(name);
  if (it == values_.end()) return com::S_FALSE;
  values_.erase(it);
  names_.erase(std::remove_if(names_.begin(), names_.end(),
                              [&](const std::string& n) { return com::EqualsNoCase(n, name); }),
               names_.end());
  return com::S_OK;
}

com::Status Session::RemoveAll() {
  while (!names_.empty()) Remove(std::string(names_.back()));
  return com::S_OK;
}

com::ComPtr<com::IEnumVARIANT> Session::NewEnum() const {
  std::vector<com::Variant> copy(names_.begin(), names_.end());
  return com::MakeSnapshotEnum(std::move(copy));
}

}  // namespace quorvane
