// DonorLists (App.Modules.donor.DonorLists): opens a saved donor list's own pages in the
// smart-list module, by the list's id; the donor list cache hands it the cached list.
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors::module {

class DonorLists : public com::Object {
 public:
  void Browse(const com::Variant& listId);
  void Edit(const com::Variant& listId);
  void Report(const com::Variant& listId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorsModule.DonorLists"; }
};

}  // namespace donors::module
