// DonationManage: the gift manager of the donations module (App.Modules.Donation.Donations).
// It loads, validates, inserts, edits, deletes, restores and searches gifts, keeps their
// ledger rows and payment credits, and starts new gifts with their default values. Insert,
// edit, delete and restore each run in one document transaction with every follow-up
// (mailing lists, history, credits, ledger), committed before the donor lock is let go.
//
// Pages reach the members below late-bound; the module-internal members are C++ only. The
// ledger, the payments and the credit objects belong to the module's payments and accounting
// layers and are reached by member name (App.Modules.Donation.Accounting) or by ProgID.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "records/Donation.h"
#include "records/DonationCriteria.h"
#include "records/DonationFunds.h"

namespace donations {

// ProgIDs of the neighbours the manager creates.
inline constexpr const char* kPaymentCreditProgId = "Donations.PaymentCredit";
inline constexpr const char* kPaymentCreditsProgId = "Donations.PaymentCredits";
inline constexpr const char* kPaymentsProgId = "Donations.Payments";
inline constexpr const char* kDonationListsProgId = "Donations.DonationLists";
inline constexpr const char* kDonationListCacheProgId = "Donations.DonationListCache";
inline constexpr const char* kDonationWizardProgId = "Donations.DonationWizard";
inline constexpr const char* kRecurringProfileProgId = "Donations.RecurringProfile";
inline constexpr const char* kRecurringProfilesProgId = "Donations.RecurringProfiles";
inline constexpr const char* kRecurringCriteriaProgId = "Donations.RecurringCriteria";

class DonationManage : public com::Object {
 public:
  // ---- loading ----
  com::Variant GetDonationFunds(const com::Variant& paymentId);
  // Checks "donations/view".
  com::Variant GetDonation(const com::Variant& id);
  // The loaders without the rights check, for the module's own code.
  com::ComPtr<DonationFunds> LoadDonationFunds(const com::Variant& paymentId);
  com::ComPtr<Donation> LoadDonation(std::int32_t id);
  // Several gifts in one statement, in the order of `ids`; gifts not found are left out.
  std::vector<com::ComPtr<Donation>> LoadDonations(const std::vector<std::int32_t>& ids);

  // ---- saving ----
  com::Variant UpdateDonation(const com::Variant& oDonation, const com::Variant& refresh);
  void UpdateDonations(const com::Variant& donations, const com::Variant& refresh);
  bool InsertDonation(Donation* record);
  // `formerDonor`, when given, gets the donor a gift given to another donor left (else it is kept).
  bool EditDonation(Donation* record, std::int32_t* formerDonor = nullptr);
  // Whether saving `record` would write anything: new, changed, or a split changed.
  static bool HasChanges(Donation& record);
  bool ValidateDonation(Donation* record);
  static void AppendSqlValue(std::string& sql, const std::string& value, bool separator);

  // ---- payment credits ----
  com::Variant GetPaymentCredits(const com::Variant& paymentId, const com::Variant& onlyToBeAcknowledged,
                                 const com::Variant& giftId);
  com::Variant GetPaymentCredit(std::int32_t id);
  com::Variant GetNewPaymentCredit(const com::Variant& paymentId);
  void UpdatePaymentCredits(com::Variant& credits);
  void UpdatePaymentCredit(com::Variant& credit);
  void DeletePaymentCredit(com::Variant& credit);
  // The raising forms the save paths call inside their transaction.
  com::Variant LoadPaymentCredits(std::int32_t paymentId, bool onlyToBeAcknowledged, std::int32_t giftId);
  void SavePaymentCredits(const com::Variant& credits);
  void WritePaymentCredit(const com::Variant& credit);
  void RemovePaymentCredit(const com::Variant& credit);

  // ---- search and lists ----
  com::Variant GetNewDonationCriteria();
  com::Variant GetDonationsBySearch(const com::Variant& searchClass, const com::Variant& fillDonation);
  // The statement of the search (for its tests and the benchmark).
  static std::string SearchStatement(const DonationCriteria& c, bool sqlServer);
  com::Variant ItemList(const com::Variant& id, const com::Variant& filter, const com::Variant& sort,
                        com::Variant& includeDeleted);
  com::Variant UpdateableItemList(const com::Variant& id, const com::Variant& filter, const com::Variant& sort);
  com::Variant Lists();
  com::Variant CachedList();
  com::Variant Wizards();
  com::Variant Payments();

  // ---- deleting and restoring ----
  // Through the automation interface CheckSecurity false is not honoured: only the module's
  // own code (DeleteGift) may skip the rights check.
  bool Delete(const com::Variant& giftId, const com::Variant& refresh, const com::Variant& permDelete,
              const com::Variant& recordHistory, const com::Variant& checkSecurity);
  bool DeleteGift(std::int32_t giftId, bool refresh, bool permDelete, bool recordHistory, bool checkSecurity);
  bool Restore(const com::Variant& giftId, const com::Variant& refresh);
  com::Variant GetDeletedDonations(const com::Variant& donorId, const com::Variant& maximumRows);
  void DeleteAllForDonor(const com::Variant& donorId, const com::Variant& donorType, com::Variant& refresh);
  bool DeletePaymentInteractions(const com::Variant& paymentId);
  void RemoveFromMailingLists(const com::Variant& giftId);
  void RemovePaymentFromMailingLists(const com::Variant& paymentId);
  static std::string BuildMailingListRemovalSQL(std::int32_t contentId, std::int32_t contentType);
  bool IsMatchingDonation(const com::Variant& giftId);
  bool HasReceipt(const com::Variant& id, const com::Variant& isPledge);
  // The payments received from `fromDay` to `toDay` ("yyyy-mm-dd", both included) of gifts not
  // deleted lose their receipt number and date, and with `receiptAgain` are marked to be
  // receipted again; under the receipts lock, in one transaction. Answers how many were reset;
  // raises, changing nothing, for a day that does not exist, a range the wrong way round, a
  // user without the right "settings/accounting" or a lock another user holds.
  std::int32_t ResetReceipts(const com::Variant& fromDay, const com::Variant& toDay, const com::Variant& receiptAgain);
  bool DeleteDonation(const com::Variant& donation, const com::Variant& deleteType, const com::Variant& refresh);
  bool DeleteDonationById(const com::Variant& id, const com::Variant& deleteType, const com::Variant& refresh);

  // ---- ledger rows ----
  void WriteGiftRows(Donation& record);
  void VoidTransaction(Donation& record, DonationFund& split, bool active);

  // ---- copying payments ----
  com::Variant CopyPayment(const com::Variant& payment);
  void RevertPayment(com::Variant& current, const com::Variant& snapshot);

  // ---- new gifts ----
  com::Variant GetNewDonation(const com::Variant& donorId, const com::Variant& grantId, const com::Variant& eventId,
                              const com::Variant& reservationId, const com::Variant& membershipId,
                              const com::Variant& recurringId);
  std::int32_t InsertDefaultDonation(const com::Variant& donorId, const com::Variant& donationDate,
                                     const com::Variant& donorType, com::Variant& payments, com::Variant& pledge,
                                     const com::Variant& softId, const com::Variant& grantId,
                                     const com::Variant& eventId, const com::Variant& reservationId,
                                     const com::Variant& membershipId, const com::Variant& recurringId);
  com::Variant GetPayment(std::int32_t id);

  // ---- recurring profiles and pledge payments ----
  bool GetRecurringProfileCurrentPeriod(com::Variant& profile, com::Variant& start, com::Variant& end);
  com::Variant GetExpectedPledgePaymentsForDonor(com::Variant& donorId, com::Variant& expectedAmount, com::Variant& eventId);
  void UpdateRecurringProfileCurrentPeriod(com::Variant& profile);
  com::Variant GetNewRecurringProfilesCriteria();
  com::Variant GetNewRecurringProfile(const com::Variant& donorId);
  com::Variant GetRecurringProfile(const com::Variant& id);
  com::Variant GetRecurringProfiles(const com::Variant& donorId);
  com::Variant GetRecurringProfilesBySearch(const com::Variant& searchClass);
  bool IsValidRecurringProfileAction(const com::Variant& id, const com::Variant& action, com::Variant& errorMessage,
                                     com::Variant& profile);
  bool UpdateRecurringProfile(com::Variant& profile, const com::Variant& forceUpdate);
  // The two writes of UpdateRecurringProfile, each reporting its own failure. Module-internal.
  bool InsertRecurringProfile(com::Variant& profile);
  bool EditRecurringProfile(com::Variant& profile);
  bool DeleteRecurringProfile(const com::Variant& id, const com::Variant& deleteAssociations);
  // The gifts made under a profile: paid pledge payments removed, other gifts marked deleted,
  // scheduled pledge payments left; false after a reported failure. Module-internal.
  bool DeleteRecurringProfileDonations(std::int32_t recurringId);
  static void AppendWhereOrAnd(bool& started, std::string& sql);
  void UpdateRecurringProfilesCurrentPeriod(const com::Variant& automaticUpdate, const com::Variant& showProgress,
                                            const com::Variant& showProgressCount, const com::Variant& duringSignin);
  // The search without rights checks or reports, for the module's own code.
  com::Variant FindProfiles(const com::Variant& criteria);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonationManage"; }

 private:
  void WriteHistory(Donation& record, const com::Variant& donor, std::int32_t action, const char* verb,
                    com::Currency total);
  com::Variant lists_, cache_, wizard_;
};


}  // namespace donations
