// DonorListCache ("DonorsModule.DonorListCache"): one loaded saved donor list shared by the
// donor pages of a session. The list, its item list and its record set live in the host
// session, so every cache object of the session sees what another built; each object knows
// whether it built the list itself.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "procedures/list_cache.h"

namespace donors::module {

class DonorListCache : public com::Object {
 public:
  com::Variant Create(const com::Variant& listId);
  void BrowseDonor(const com::Variant& position);
  void EditDonor(const com::Variant& position);
  void DeleteDonor(const com::Variant& position);
  void Reset(const com::Variant& restore);
  void Browse();
  void Edit();
  void Report();
  com::Variant Name();
  com::Variant ItemList();
  com::Variant ListType();
  com::Variant ListId();
  com::Variant ListClass();

  benivo::modModule::SessionListCache::State BuildState() const { return cache_.BuildState(); }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorsModule.DonorListCache"; }

 private:
  bool CheckCache();  // false (after telling the user) when nothing valid is cached
  bool IsDonorList();
  // The session keys "QXDSVC-donor-list-id", "-class", "-itemlist" and "-recordset".
  benivo::modModule::SessionListCache cache_{"QXDSVC-donor-list"};
};

}  // namespace donors::module
