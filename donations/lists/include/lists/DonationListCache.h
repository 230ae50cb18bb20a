// DonationListCache ("Donations.DonationListCache", App.Modules.Donation.Donations.CachedList):
// the donation list the list pages walk one donation at a time. The list (a stored smart list,
// or all donations of one donor) is built once and kept in the host session under four keys,
// so every cache object and every page sees the same list; each object knows only whether it
// built the list itself.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/variant.h"
#include "procedures/list_cache.h"

namespace donations {

// The session keys of the cached list: this prefix and "-id", "-class", "-itemlist", "-recordset".
inline constexpr const char* kDonationListPrefix = "QXDSVC-donation-list";
inline constexpr const char* kDonationListIdKey = "QXDSVC-donation-list-id";
inline constexpr const char* kDonationListClassKey = "QXDSVC-donation-list-class";
inline constexpr const char* kDonationListItemListKey = "QXDSVC-donation-list-itemlist";
inline constexpr const char* kDonationListRecordsetKey = "QXDSVC-donation-list-recordset";

class DonationListCache : public benivo::modModule::ListCacheObject {
 public:
  DonationListCache() : ListCacheObject(kDonationListPrefix) {}

  void OnInitialize(const com::Variant&) {}
  // A stored list's id, or "donor-" and a donor id; answers the record set.
  com::Variant Create(const com::Variant& listId);
  com::Variant CreateForDonor(const com::Variant& donorId, const com::Variant& donorType);
  void BrowseIndividual(const com::Variant& position, const com::Variant& giftId, const com::Variant& paymentId);
  void EditIndividual(const com::Variant& position);
  void DeleteIndividual(const com::Variant& position);
  com::Variant ListId();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonationListCache"; }

 private:
  // Reports an empty or invalid cached id and answers true: unlike a cache that stops there,
  // every member of this one goes on with whatever the session holds.
  bool CheckCache() override;
  // The donation lists' own Browse, Edit or Report for the cached list.
  void OpenList(std::string_view verb) override;
  // The list's item list, or that of the stored list of all donations (after telling the user).
  com::Variant ItemsOrAllDonations(com::Variant& list);
};

}  // namespace donations
