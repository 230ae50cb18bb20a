// Serving a record's listed properties by name, with the conversions of their kinds.
#include "bvsdk/Record.h"

#include <algorithm>
#include <cstring>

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
      case FieldKind::Lazy:
      case FieldKind::Member: values_.emplace_back(); break;
    }
  }
}

std::size_t Record::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].kind != FieldKind::Member && com::EqualsNoCase(fields_[i].name, name)) return i;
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
    case FieldKind::Member: break;
  }
}

com::HRESULT Record::GetField(com::Object* self, const void* index, std::span<com::Variant>, com::Variant* result) {
  std::size_t i;
  std::memcpy(&i, index, sizeof i);
  com::Variant value = static_cast<Record*>(self)->Read(i);
  if (result) *result = std::move(value);
  return com::S_OK;
}

com::HRESULT Record::PutField(com::Object* self, const void* index, std::span<com::Variant> args, com::Variant*) {
  if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
  std::size_t i;
  std::memcpy(&i, index, sizeof i);
  static_cast<Record*>(self)->Write(i, args[0]);
  return com::S_OK;
}

com::DispatchTable Record::Slots(std::span<const Field> fields, const com::DispatchTable& own) {
  com::TableAssembler table(own.ClassName());
  const auto ownNamed = [&](std::string_view name) {
    return std::find_if(own.members().begin(), own.members().end(),
                        [&](const com::Member& m) { return com::EqualsNoCase(m.name, name); });
  };
  const auto addOwn = [&](const com::Member& m) {
    const com::DISPID id = m.id <= 0 ? m.id : com::kAutoDispId;
    for (auto slot : {&com::Member::method, &com::Member::get, &com::Member::put, &com::Member::putref}) {
      const com::Member::Entry& e = m.*slot;
      if (e.thunk) table.Add(m.name, id, slot, e.thunk, &e.fn, sizeof e.fn, static_cast<std::size_t>(e.arity));
    }
  };
  std::vector<bool> placed(own.members().size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    if (auto it = ownNamed(f.name); it != own.members().end()) {
      placed[static_cast<std::size_t>(it - own.members().begin())] = true;
      addOwn(*it);
      continue;
    }
    if (f.kind == FieldKind::Member) continue;  // a class made from another may leave a member out
    table.Add(f.name, com::kAutoDispId, &com::Member::get, &GetField, &i, sizeof i, 0);
    if (!f.readOnly) table.Add(f.name, com::kAutoDispId, &com::Member::put, &PutField, &i, sizeof i, 1);
  }
  for (std::size_t k = 0; k < own.members().size(); ++k)
    if (!placed[k]) addOwn(own.members()[k]);
  return table.Finish();
}

}  // namespace bvsdk
