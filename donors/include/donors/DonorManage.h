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
  // The figures of the donors added after the donor `lastDonorId` and of the donors of the gifts
  // added after the gift `lastGiftId` (ids only grow), as the refresh writes them, on a document
  // file's `connection` inside its open transaction (an import's, which holds the file's write
  // lock): set-based, a few statements for any number of donors. A failure is raised to the
  // caller, whose transaction it ends.
  void UpdateAddedDonorsAggregates(const com::Variant& connection, std::int32_t lastDonorId, std::int32_t lastGiftId);
  com::Variant GetNewDonorCriteria();
  std::int32_t GetDonorDupesCount(std::int16_t profileType, const std::string& criteria1, const com::Variant& criteria2,
                                  const com::Variant& criteria3, const com::Variant& criteria4);
  com::Variant GetDonorDupes(std::int16_t profileType, const std::string& criteria1, const com::Variant& criteria2,
                             const com::Variant& criteria3, const com::Variant& criteria4);
  com::Variant GetDeletedDonors(const com::Variant& maximumRows);
  com::Variant GetDonors(com::Variant& includeDeleted);
  com::Variant GetDonorsBySearch(const com::Variant& searchClass, const com::Variant& fillDonor);
  com::Variant GetSmallDonor(std::int32_t id);
  // The donors of a household: the household itself, then each donor its relationships name in a
  // family role (role type 3), once each, in relationship order; a collection of ids.
  com::Variant GetSmallHouseholdMembers(std::int32_t donorId);
  com::Variant GetDonor(std::int32_t id, const com::Variant& getPicture);
  com::Variant GetDonorNameForAccountingID(const com::Variant& accountingId, const com::Variant& pNameFormat,
                                           com::Variant& donorDisplay, com::Variant& donorFriendlyDisplay);

  // ---- saving ----
  // Inserts a new donor or saves an edited one, then refreshes what depends on the row. True
  // only when the donor was written; a refused right, a concurrent change or a failure writes
  // nothing at all. A failure of the insert or edit is reported as theirs and answers False; one
  // of the refresh after them (contact information, aggregates) is raised to the caller as it came.
  com::Variant UpdateDonor(const com::Variant& donor, const com::Variant& refresh, const com::Variant& updateLastAction,
                           const com::Variant& fromImport);
  static bool SaveDonor(Donor& donor, bool updateLastAction, bool fromImport, bool refresh);
  static void AppendListItem(std::string& list, const std::string& item, bool withSeparator);
  // What one save changes besides the donor's own row (its contact items, their links).
  struct SaveRun;
  // The new row and the stored row of a save, inside its transaction: false, with nothing
  // written, when the right is missing or the edit is refused.
  static bool InsertDonor(Donor& donor, bool updateLastAction, SaveRun& run);
  static bool EditDonor(Donor& donor, bool updateLastAction, SaveRun& run);

  // ---- deleting: 0 delete, 1 permanently delete, 2 restore ----
  // The member pages and modules call: it answers nothing (a caller that needs to know reads the
  // donor again).
  void DeleteDonor(const com::Variant& donor, const com::Variant& deleteType, const com::Variant& refresh,
                   const com::Variant& validateAndConfirm);
  // The same, answering True when the change was made (the merge goes on only then).
  com::Variant DeleteDonorDone(const com::Variant& donor, const com::Variant& deleteType, const com::Variant& refresh,
                               const com::Variant& validateAndConfirm);
  // The same by the donor's id, for the list pages that hold a row of a donor list, not a donor:
  // an individual by its donorId, an organization by its orgId.
  void DeleteIndividual(const com::Variant& donorId, const com::Variant& deleteType, const com::Variant& refresh);
  void DeleteOrganization(const com::Variant& orgId, const com::Variant& deleteType, const com::Variant& refresh);

  // ---- in-place changes, accounting ids, the summary, alert notes ----
  void ConvertContactToDonor(const com::Variant& donorId);
  void ConvertDonorToContact(const com::Variant& donorId);
  void ChangeDonorProfile(const com::Variant& donorId, const com::Variant& profile);
  void AddGenericDonorHistoryEntry(const com::Variant& donorId, const com::Variant& action);
  com::Variant UpdateDonorAccountingId(std::int32_t donorId, const std::string& accountingId);
  com::Variant ResetDonorsQBMapping();
  void CreateDonorSummarySections(const com::Variant& entityType);
  void CreateDonorSummary(std::int16_t entityType);
  void ResetDonorSummary();
  bool DonorHasAlertNotes(const com::Variant& donorId);

  // ---- names (DonorNames.h with the organisation's defaults) ----
  std::int32_t GetDisplayNameOrder();
  com::Variant GetDisplayName(std::int16_t format, const std::string& display, const std::string& prefix, const std::string& first,
      const std::string& middle, const std::string& last, const std::string& suffix, const std::string& company,
      const std::string& spousePrefix, const std::string& spouseFirst, const std::string& spouseMiddle,
      const std::string& spouseLast, const std::string& spouseSuffix);
  std::string GetFormalSalutation(std::int16_t format, const std::string& display, const std::string& prefix, const std::string& first,
      const std::string& middle, const std::string& last, const std::string& suffix, const std::string& company,
      const std::string& spousePrefix, const std::string& spouseFirst, const std::string& spouseMiddle,
      const std::string& spouseLast, const std::string& spouseSuffix);
  std::string GetInformalSalutation(std::int16_t format, const std::string& display, const std::string& prefix, const std::string& first,
      const std::string& middle, const std::string& last, const std::string& suffix, const std::string& company,
      const std::string& spousePrefix, const std::string& spouseFirst, const std::string& spouseMiddle,
      const std::string& spouseLast, const std::string& spouseSuffix);
  std::string GetFormalAddressee(std::int16_t format, const std::string& display, const std::string& prefix, const std::string& first,
      const std::string& middle, const std::string& last, const std::string& suffix, const std::string& company,
      const std::string& spousePrefix, const std::string& spouseFirst, const std::string& spouseMiddle,
      const std::string& spouseLast, const std::string& spouseSuffix);
  std::string GetInformalAddressee(std::int16_t format, const std::string& display, const std::string& prefix, const std::string& first,
      const std::string& middle, const std::string& last, const std::string& suffix, const std::string& company,
      const std::string& spousePrefix, const std::string& spouseFirst, const std::string& spouseMiddle,
      const std::string& spouseLast, const std::string& spouseSuffix);
  com::Variant GetDonorInfo(const com::Variant& donorObject, const com::Variant& donorObject2);

  // ---- merge ----
  com::Variant MergeDonors(const com::Variant& fromDonorId, const com::Variant& toDonorId,
                           const com::Variant& suppressMessages, com::Variant& suppressedMessageText);
  // Fills the survivor's unset members from the merged-away donor, in memory.
  static void MergeDonorAttributes(Donor& from, Donor& to);

  // ---- smart entry definitions ----
  com::Variant GetSmartEntryDefinitions(const com::Variant& orderBy);
  com::Variant GetSmartEntryDefinition(const com::Variant& id);
  std::int32_t InsertSmartEntryDefinition(const com::Variant& definition);
  bool UpdateSmartEntryDefinition(const com::Variant& definition);
  com::Variant DeleteSmartEntryDefinition(const com::Variant& id);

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
