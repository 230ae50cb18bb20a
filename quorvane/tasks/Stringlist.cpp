// The string list's members.
#include "tasks/Stringlist.h"

#include "com/enum.h"

namespace quorvane {

const com::DispatchTable& Stringlist::Table() const {
  static const auto table = com::DispatchTable::Build<Stringlist>("QuorvaneStringlist")
      .Get("Item", &Stringlist::Item, com::DISPID_VALUE)
      .Get("Count", &Stringlist::Count, static_cast<com::DISPID>(0x60020001))
      .NewEnum(&Stringlist::NewEnum)
      .Done();
  return table;
}

com::WithStatus<com::Variant> Stringlist::Item(const com::Variant& position) const {
  if (position.IsMissing()) {
    if (strings_.empty()) return {com::S_OK, com::Variant()};
    std::string joined;
    for (std::size_t i = 0; i < strings_.size(); ++i) {
      if (i) joined += ", ";
      joined += strings_[i];
    }
    return {com::S_OK, com::Variant(std::move(joined))};
  }
  std::int16_t index = 0;
  try {
    index = position.ToInt16();
  } catch (const com::ComError& e) {
    return {e.hr(), {}};
  }
  if (index < 1 || index > Count()) return {com::E_INVALIDARG, {}};
  return {com::S_OK, com::Variant(strings_[static_cast<std::size_t>(index - 1)])};
}

com::ComPtr<com::IEnumVARIANT> Stringlist::NewEnum() const {
  std::vector<com::Variant> copy(strings_.begin(), strings_.end());
  return com::MakeSnapshotEnum(std::move(copy));
}

}  // namespace quorvane
