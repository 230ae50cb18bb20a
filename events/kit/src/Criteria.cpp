// A search's criteria record (see kit/Criteria.h).
#include "kit/Criteria.h"

#include "com/error.h"
#include "com/strings.h"
#include "procedures/field_members.h"

namespace events::kit {

namespace {
constexpr com::DISPID kFirstCriterionId = 5000;
}

Criteria::Criteria(std::string className, std::span<const char* const> fields)
    : className_(std::move(className)), fields_(fields), values_(fields.size()) {}

std::optional<std::size_t> Criteria::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (com::EqualsNoCase(fields_[i], name)) return i;
  return std::nullopt;
}

com::Variant& Criteria::Field(std::string_view name) {
  const auto i = IndexOf(name);
  if (!i) com::Raise(438);
  return values_[*i];
}

const com::Variant& Criteria::Field(std::string_view name) const { return const_cast<Criteria*>(this)->Field(name); }

const com::DispatchTable& Criteria::Table() const {
  static const auto t = com::DispatchTable::Build<Criteria>("Criteria").Done();
  return t;
}

com::HRESULT Criteria::ResolveName(std::string_view name, com::DISPID& id) {
  return benivo::ResolveField(IndexOf(name), kFirstCriterionId, id);
}

com::HRESULT Criteria::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                     com::Variant* result, com::ExcepInfo* excep) {
  return benivo::InvokeField(
      this, id, kFirstCriterionId, values_.size(), flags, args, result, excep, [](std::size_t) { return false; },
      [this](std::size_t i, const com::Variant& v) { values_[i] = v.Deref(); },
      [this](std::size_t i) { return values_[i]; });
}

}  // namespace events::kit
