// DonorManage: the donor manager's read side — a new donor with the organisation's defaults,
// loading one donor, the donor lists and searches, the duplicate search and the donor
// aggregates. Each member works on the document open at the time of the call and keeps no state.
// Members catch their own failures and report them through App.Shell.ErrorUnexpected as
// "DonorManage:<member>:<description>" with the code 1717, then answer an empty value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors {

class Donor;

class DonorManage : public com::Object {
 public:
  com::Variant GetNewDonor();
  com::Variant RefreshDonorAggregates(com::Variant& showProgress, const com::Variant& lockDatabase);
  void UpdateDonorAggregates(std::int32_t donorId, const com::Variant& updateGroup, const com::Variant& updateGiving,
                             const com::Variant& updateMailingLists);
  com::Variant GetNewDonorCriteria();
  std::int32_t GetDonorDupesCount(std::int16_t profileType, const std::string& criteria1, const com::Variant& criteria2,
                                  const com::Variant& criteria3, const com::Variant& criteria4);
  com::Variant GetDonorDupes(std::int16_t profileType, const std::string& criteria1, const com::Variant& criteria2,
                             const com::Variant& criteria3, const com::Variant& criteria4);
  com::Variant GetDeletedDonors(const com::Variant& maximumRows);
  com::Variant GetDonors(com::Variant& includeDeleted);
  com::Variant GetDonorsBySearch(const com::Variant& searchClass, const com::Variant& fillDonor);
  com::Variant GetSmallDonor(std::int32_t id);
  com::Variant GetDonor(std::int32_t id, const com::Variant& getPicture);
  com::Variant GetDonorNameForAccountingID(const com::Variant& accountingId, const com::Variant& pNameFormat,
                                           com::Variant& donorDisplay, com::Variant& donorFriendlyDisplay);

  // The load itself, without the error report: the donor, or null when no row has the id.
  static com::ComPtr<Donor> LoadDonor(std::int32_t id, bool withPicture);
  // Full loads of many donors (without pictures) in one statement per few hundred ids, in the
  // order of `ids`; ids without a row are left out. Each donor is filled and announced exactly
  // as a single load does it.
  static std::vector<com::ComPtr<Donor>> LoadDonors(const std::vector<std::int32_t>& ids);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorManage"; }
};

}  // namespace donors
