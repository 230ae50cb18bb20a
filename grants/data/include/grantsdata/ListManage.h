// The grants' list manager: the plain code lists (types, ratings, targets, funder types, response
// reasons) through the donors module's field-item members, the status list with its status types,
// and the donor-valued lists of grant managers and writers, whose entries are donors. Every list's
// table is the one the core's code lists give for its key; an item naming another table is
// refused before a statement is built. Each save or delete is one statement and reports its own
// failure.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"

namespace donors::mailinglists {
class ListManage;
}

namespace grants {

class ListManage : public com::Object {
 public:
  ListManage();
  ~ListManage() override;

  com::Variant GetFieldItems(const std::string& FieldKey, const com::Variant& FieldTable, const com::Variant& IncludeHidden);
  com::Variant GetNewFieldItem(const std::string& FieldKey, const com::Variant& FieldTable);
  void UpdateFieldItems(const com::Variant& FieldItems);
  bool UpdateFieldItem(com::Variant& FieldItem);
  bool DeleteFieldItem(com::Variant& FieldItem);
  com::Variant GetGrantStatuses(const std::string& FieldKey, const com::Variant& FieldTable, const com::Variant& IncludeHidden);
  bool UpdateGrantStatus(com::Variant& FieldItem);
  com::Variant GetFieldDonors(const std::string& FieldKey, const com::Variant& FieldTable, const com::Variant& IncludeHidden);
  com::Variant GetFieldDonor(const com::Variant& Id, const std::string& FieldKey, const com::Variant& FieldTable);
  bool UpdateFieldDonor(com::Variant& FieldItem);
  bool DeleteFieldDonor(com::Variant& FieldItem);

  // The entry of donor `id` in the donor-valued list `key`, or Nothing.
  static com::Variant FieldDonor(std::int32_t id, const std::string& key);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListManage"; }

 private:
  com::ComPtr<donors::mailinglists::ListManage> plain_;
};

}  // namespace grants
