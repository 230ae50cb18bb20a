// DonorListCache ("DonorsModule.DonorListCache"): one loaded saved donor list shared by the
// donor pages of a session. The list, its item list and its record set live in the host
// session, so every cache object of the session sees what another built; each object knows
// whether it built the list itself.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/variant.h"
#include "procedures/list_cache.h"

namespace donors::module {

class DonorListCache : public benivo::modModule::ListCacheObject {
 public:
  // The session keys "QXDSVC-donor-list-id", "-class", "-itemlist" and "-recordset".
  DonorListCache() : ListCacheObject("QXDSVC-donor-list") {}

  com::Variant Create(const com::Variant& listId);
  void BrowseDonor(const com::Variant& position);
  void EditDonor(const com::Variant& position);
  void DeleteDonor(const com::Variant& position);
  com::Variant ListType();
  com::Variant ListId();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorsModule.DonorListCache"; }

 private:
  bool CheckCache() override;  // false (after telling the user) when nothing valid is cached
  // The services' DonorLists member of the verb ("Browse", "Edit", "Report") for the cached list.
  void OpenList(std::string_view verb) override;
  int DonorKind();
};

}  // namespace donors::module
