// The shared list procedures of the modules' standard module, late-bound to the host's item
// list and document.
#include "procedures/saved_lists.h"

#include "com/error.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace benivo::modModule {

com::Variant NewItemList(const std::string& filter, const std::string& sort) {
  com::Variant list = com::Get(com::Get(com::Variant(RequireApplication()), "Utils"), "NewItemList");
  // The parentheses keep an OR inside the filter together if further conditions are joined to it.
  if (!filter.empty()) com::Put(list, "baseFilter", "(" + filter + ")");
  com::Put(list, "BaseSort", std::string());
  if (!sort.empty()) com::Put(list, "BaseSort", sort);
  return list;
}

void UpdateDonorListCount(std::int32_t listId, std::int32_t count) {
  // A negative id names no saved list, so the call ends before the database is touched.
  if (listId < 0) return;
  // These are named variables because GetDataSet receives them by reference through com::Ref.
  com::Variant cursor(std::int32_t{1}), lock(std::int32_t{3});
  const com::Variant rs = com::Call(com::Get(com::Variant(RequireApplication()), "Document"), "GetDataSet",
                                    "SELECT * FROM donor_saved_lists WHERE id=" +
                                        modCommon::VToSQL(com::Variant(listId), icNUMBER),
                                    com::Ref(cursor), com::Ref(lock));
  if (com::Get(rs, "EOF").ToBool()) {
    // The record set is closed before raising, since Raise does not come back to the Close below.
    com::Call(rs, "Close");
    com::Raise(1000, "UpdateDonorListCount", "Failed with an invalid list id");
  }
  const com::Variant fields = com::Get(rs, "Fields");
  // The count and the access time are both set before the single Update, which writes them to the
  // row together; Close comes last.
  com::Put(com::Get(fields, "Item", std::string("lastCount")), "Value", count);
  com::Put(com::Get(fields, "Item", std::string("lastAccessed")), "Value", com::Variant(com::Date{clock::Now()}));
  com::Call(rs, "Update");
  com::Call(rs, "Close");
}

}  // namespace benivo::modModule
