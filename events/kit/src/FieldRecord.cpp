// The add-ins' record base (see kit/FieldRecord.h).
#include "kit/FieldRecord.h"

#include <stdexcept>

#include "com/error.h"
#include "com/strings.h"
#include "procedures/field_members.h"

namespace events::kit {

namespace {
// A record's own members that stand after a field sit in the gap behind it (SlotAfter).
constexpr com::DISPID kFirstFieldId = 5000;
}

com::DISPID FieldRecord::FieldSlot(std::size_t index) {
  return kFirstFieldId + static_cast<com::DISPID>(index) * kSlotsPerField;
}

com::DISPID FieldRecord::SlotAfter(std::span<const FieldDef> fields, std::string_view field, int place) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (field == fields[i].name) return FieldSlot(i) + place;
  throw std::logic_error("FieldRecord::SlotAfter: no field " + std::string(field));
}

com::Variant ConvertField(FieldType type, const com::Variant& value) {
  const com::Variant& v = value.Deref();
  switch (type) {
    case FieldType::Bool: return com::Variant(v.ToBool());
    case FieldType::Int16: return com::Variant(v.ToInt16());
    case FieldType::Int32: return com::Variant(v.ToInt32());
    case FieldType::Currency: return com::Variant(v.ToCurrency());
    case FieldType::Date: return com::Variant(v.ToDate());
    case FieldType::Text: return com::Variant(v.ToString());
    case FieldType::Double: return com::Variant(v.ToDouble());
    case FieldType::Variant: return v;
  }
  return v;
}

std::string SortOrderText(std::int32_t order) {
  const std::string text = std::to_string(order);
  return (std::string(15, '0') + text).substr(text.size());
}

FieldRecord::FieldRecord(std::string className, std::span<const FieldDef> fields)
    : className_(std::move(className)), fields_(fields) {
  values_.reserve(fields.size());
  for (const FieldDef& f : fields)
    values_.push_back(f.type == FieldType::Text      ? com::Variant(std::string())
                      : f.type == FieldType::Variant ? com::Variant::Null()
                                                     : ConvertField(f.type, com::Variant(std::int32_t{0})));
}

void FieldRecord::SetIsDirty(const com::Variant& v) {
  isDirty_ = v.Deref().ToBool();
  if (!isDirty_) ChildrenCleaned();
}

std::optional<std::size_t> FieldRecord::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (com::EqualsNoCase(fields_[i].name, name)) return i;
  return std::nullopt;
}

com::Variant FieldRecord::Field(std::string_view name) const {
  const auto i = IndexOf(name);
  if (!i) return {};
  const int alias = fields_[*i].aliasOf;
  return values_[alias >= 0 ? static_cast<std::size_t>(alias) : *i];
}

void FieldRecord::Write(std::size_t index, const com::Variant& value, bool track) {
  values_[index] = ConvertField(fields_[index].type, value);  // a failed conversion changes nothing
  if (track && fields_[index].tracked) {
    isDirty_ = true;
    Changed(index);
  }
}

void FieldRecord::Put(std::string_view name, const com::Variant& value) {
  const auto i = IndexOf(name);
  if (!i || fields_[*i].readOnly) com::Raise(438);
  Write(*i, value, true);
}

void FieldRecord::PutInternal(std::string_view name, const com::Variant& value) {
  const auto i = IndexOf(name);
  if (!i) com::Raise(438);
  Write(*i, value, true);
}

void FieldRecord::Store(std::string_view name, const com::Variant& value) {
  const auto i = IndexOf(name);
  if (!i) com::Raise(438);
  const int alias = fields_[*i].aliasOf;
  Write(alias >= 0 ? static_cast<std::size_t>(alias) : *i, value, false);
}

com::HRESULT FieldRecord::ResolveName(std::string_view name, com::DISPID& id) {
  const auto index = IndexOf(name);
  if (!index) return com::DISP_E_UNKNOWNNAME;
  id = FieldSlot(*index);
  return com::S_OK;
}

com::HRESULT FieldRecord::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                        com::Variant* result, com::ExcepInfo* excep) {
  if (id < kFirstFieldId || (id - kFirstFieldId) % kSlotsPerField != 0) return com::DISP_E_MEMBERNOTFOUND;
  return benivo::InvokeField(
      this, (id - kFirstFieldId) / kSlotsPerField, 0, fields_.size(), flags, args, result, excep,
      [this](std::size_t i) { return fields_[i].readOnly; },
      [this](std::size_t i, const com::Variant& v) { Write(i, v, true); },
      [this](std::size_t i) {
        const int alias = fields_[i].aliasOf;
        return values_[alias >= 0 ? static_cast<std::size_t>(alias) : i];
      });
}

const com::DispatchTable& FieldRecord::StateMembers() {
  static const auto table = com::DispatchTable::Build<FieldRecord>("FieldRecord")
                                .Get("IsNew", &FieldRecord::IsNew)
                                .Get("IsDirty", &FieldRecord::IsDirty)
                                .Done();
  return table;
}

}  // namespace events::kit
