// Serving a record's listed properties by name, with the conversions of their kinds.
#include "bvsdk/Record.h"

#include "bvsdk/SecureCollection.h"
#include "com/collection.h"
#include "com/error.h"
#include "com/strings.h"

namespace bvsdk {

com::ComPtr<com::IDispatch> MakePlainCollection() { return com::MakeObject<com::Collection>(); }
com::ComPtr<com::IDispatch> MakeSecureCollection() { return com::MakeObject<SecureCollection>(); }

Record::Record(std::span<const Field> fields) : fields_(fields) {
  values_.reserve(fields.size());
  for (const Field& f : fields) {
    switch (f.kind) {
      case FieldKind::Text: values_.emplace_back(std::string(f.text)); break;
      case FieldKind::Bool:
      case FieldKind::BoolText: values_.emplace_back(f.number != 0); break;
      case FieldKind::Long: values_.emplace_back(static_cast<std::int32_t>(f.number)); break;
      case FieldKind::Integer: values_.emplace_back(static_cast<std::int16_t>(f.number)); break;
      case FieldKind::Value:
      case FieldKind::Lazy: values_.emplace_back(); break;
    }
  }
}

std::size_t Record::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (com::EqualsNoCase(fields_[i].name, name)) return i;
  com::Raise(438, std::string(ErrorSource()), "Object doesn't support this property or method");
}

const com::Variant& Record::Get(std::string_view name) const { return values_[IndexOf(name)]; }

void Record::Set(std::string_view name, const com::Variant& value) { Write(IndexOf(name), value); }

com::ComPtr<com::IDispatch> Record::Object(std::string_view name) { return Read(IndexOf(name)).ToDispatch(); }

com::Variant Record::Read(std::size_t index) {
  const Field& f = fields_[index];
  com::Variant& v = values_[index];
  if (f.kind == FieldKind::Lazy && v.IsEmpty()) v = com::Variant(f.make());
  if (f.kind == FieldKind::BoolText) return com::Variant(std::string(v.RawBool() ? "True" : "False"));
  return v;
}

void Record::Write(std::size_t index, const com::Variant& given) {
  const com::Variant& value = given.Deref();
  com::Variant& v = values_[index];
  switch (fields_[index].kind) {
    case FieldKind::Text: v = com::Variant(value.ToString()); break;
    case FieldKind::Bool:
    case FieldKind::BoolText: v = com::Variant(value.ToBool()); break;
    case FieldKind::Long: v = com::Variant(value.ToInt32()); break;
    case FieldKind::Integer: v = com::Variant(value.ToInt16()); break;
    case FieldKind::Value: v = value; break;
    case FieldKind::Lazy:
      if (!value.IsObject()) com::RaiseObjectRequired(std::string(ErrorSource()));
      v = value;
      break;
  }
}

com::HRESULT Record::ResolveName(std::string_view name, com::DISPID& id) {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (com::EqualsNoCase(fields_[i].name, name)) {
      id = kFirstFieldId + static_cast<com::DISPID>(i);
      return com::S_OK;
    }
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT Record::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                   com::Variant* result, com::ExcepInfo* excep) {
  if (id < kFirstFieldId || static_cast<std::size_t>(id - kFirstFieldId) >= fields_.size())
    return com::DISP_E_MEMBERNOTFOUND;
  const auto index = static_cast<std::size_t>(id - kFirstFieldId);
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    if (fields_[index].readOnly) return com::DISP_E_MEMBERNOTFOUND;
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    Write(index, args[0]);
    return com::S_OK;
  }
  com::Variant value = Read(index);
  if (!args.empty()) {
    // Types("donors"): the arguments go to the default member of what the property holds.
    com::IDispatch* inner = value.RawDispatch();
    if (!inner) return com::DISP_E_BADPARAMCOUNT;
    return inner->Invoke(com::DISPID_VALUE, com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, args, result, excep);
  }
  if (result) *result = std::move(value);
  return com::S_OK;
}

}  // namespace bvsdk
