// QBManage, the donations module's link to the accounting package (App.Modules.Donation.QBManage):
// the connection to the company file the database is tied to, the integration settings and the
// wizard's state, the links of the module's accounts, classes and donors to the package's
// accounts, classes and customers, and the post of a transaction batch — donors as customers,
// ledger rows gathered into journal entries, sent in one message, the rows marked posted.
//
// It talks to the package through the accounting library's C++ API (tandrel). Public members
// report their own failures (the host's unexpected-error box, 1717); the steps of a post report
// into the post status and never raise. Every member that changes anything asks the
// "settings/accounting" right first.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "accounting/JournalGathering.h"
#include "accounting/PostProgress.h"
#include "accounting/PostTexts.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "tandrel/QBConnection.h"

namespace tandrel {
class Company;
class Customer;
}  // namespace tandrel

namespace donations::accounting {

// The file name the ledger export writes for a name a user typed: trimmed, ".csv" added when it
// has no such ending; "" for anything that is no plain file name (a folder part, a name that
// starts with a dot, characters a file name cannot hold, more than 200 characters).
std::string LedgerExportFileName(const std::string& name);

class QBManage : public com::Object {
 public:
  ~QBManage() override;

  // ---- the connection ----
  com::Variant OpenQBConnection(const com::Variant& InQBPostProcess, const com::Variant& UseCompanyPath,
                                com::Variant& CompanyPath);
  com::Variant CloseQBConnection(const com::Variant& InQBPostProcess);

  // ---- the post ----
  void InteractivePostTransactionsInfo(const com::Variant& BatchID, const com::Variant& pRepost,
                                       const com::Variant& oAccountItems, const com::Variant& oClassItems,
                                       const com::Variant& oDonorItems, const com::Variant& oTransactionItems,
                                       const com::Variant& BasisType, const com::Variant& TransactionSummaryType,
                                       const com::Variant& SummaryPeriod, const com::Variant& pNameFormat,
                                       const com::Variant& pIncludeNameInAddress);

  // The post dialog's entry: the rows of a period not posted yet (a new batch), or of the batch
  // `BatchID` posted before, gathered into the post's four lists and posted.
  void PostLedger(const com::Variant& DateFrom, const com::Variant& DateTo, const com::Variant& BatchID,
                  const com::Variant& BasisType, const com::Variant& TransactionSummaryType,
                  const com::Variant& SummaryPeriod, const com::Variant& NameFormat,
                  const com::Variant& IncludeNameInAddress);
  // The same at once (what PostLedger runs once the page's call has returned).
  void PostLedgerNow(const com::Variant& DateFrom, const com::Variant& DateTo, const com::Variant& BatchID,
                     const com::Variant& BasisType, const com::Variant& TransactionSummaryType,
                     const com::Variant& SummaryPeriod, const com::Variant& NameFormat,
                     const com::Variant& IncludeNameInAddress);

  // ---- the ledger export ----
  // Writes the ledger rows `LedgerList` names (any list whose items have the row's `id`; read
  // again as stored, in the list's order) to the comma-separated file `FileName` in the user's
  // documents folder. The path written; "" when nothing was (refused, a name that is no plain
  // file name, a failure — each said to the user).
  com::Variant ExportLedger(const com::Variant& LedgerList, const com::Variant& FileName);

  // ---- mapping and import ----
  bool ResetQBMapping(const com::Variant& ResetFundClassMapping);
  bool MapAccountsToQB(const com::Variant& AccountsToMap, const com::Variant& makeConnection,
                       com::Variant& MappedAccounts, com::Variant& UnmappedAccounts, com::Variant& AccountsToImport);
  com::Variant GetQBAccountTypes(const com::Variant& AccountType);
  com::Variant GetAccountTypeFromQBType(const com::Variant& QBAccountType, const com::Variant& QBAccountTypes);
  com::Variant GetQBAccountsToImport(const com::Variant& MapAccounts, const com::Variant& makeConnection);
  com::Variant GetQBAccounts(const com::Variant& AccountType, const com::Variant& makeConnection);
  bool MapClassesToQB(const com::Variant& ClassesToMap, const com::Variant& makeConnection,
                      com::Variant& MappedClasses, com::Variant& UnmappedClasses, com::Variant& ClassesToImport);
  com::Variant GetQBClassesToImport(const com::Variant& MapClasses, const com::Variant& makeConnection);
  com::Variant GetQBClasses(const com::Variant& makeConnection);

  // ---- settings and configuration ----
  bool IsQBIntegrationActive();
  bool IsQBIntegrationInUse();
  bool IsQBPostInUse();
  bool IsFirstTimeQBMappingCompleted();
  void InactivateQBIntegration();
  com::Variant SetQBCompanyPath(com::Variant& ErrorMessage, const com::Variant& CurrentCompanyPath);
  com::Variant GetQBCompanyPath();
  com::Variant GetQBConfigurationStatus();
  void StartQBConfiguration();
  void CompleteQBConfiguration();
  void GetQBConfigurationOptions(com::Variant& NameFormatOption, com::Variant& IncludeNameInBillingAddress,
                                 com::Variant& TransactionOption, com::Variant& SummaryOption,
                                 com::Variant& SummaryPeriod);
  void SetQBConfigurationOptions(const com::Variant& NameFormatOption, const com::Variant& IncludeNameInBillingAddress,
                                 const com::Variant& TransactionOption, const com::Variant& SummaryOption,
                                 const com::Variant& SummaryPeriod);
  void CompleteFirstTimeQBMapping();
  // Ledger rows a failed post left with the id of an entry it could not remove from the
  // package: how many, and (with the right, after the user confirms the entries are gone from
  // the package) clearing those ids so the rows can be posted again.
  std::int32_t CountPendingEntryLinks();
  bool ClearPendingEntryLinks();

  // ---- the steps of a post (C++ only; public for the tests) ----
  struct PostContext {
    PostStatus status;
    PostProgress progress;
    PostOutcome outcome;
    std::int32_t summaryType = kDetailed;
    std::int32_t summaryPeriod = 0;
    std::string nameFormat;
    bool includeNameInAddress = false;
    bool repost = false;
    std::int32_t batchId = 0;
    bool batchRecorded = false;  // the rows' marking also recorded the batch's company file
    std::set<std::int32_t> linkedDonors;  // donors given their customer's list id in this post
  };
  void OpenPostConnection(PostStatus& status);
  void ClosePostConnection(PostStatus& status);
  bool ValidatePostAccounts(const com::Variant& accounts, PostContext& post, bool makeConnection = false);
  bool ValidatePostClasses(const com::Variant& classes, PostContext& post, bool makeConnection = false);
  void CommitCustomers(const com::Variant& donors, PostContext& post);
  void PostTransactions(const com::Variant& rows, const com::Variant& donors, PostContext& post, bool makeConnection = true);
  // The percentage for the progress's done count, stored in `percent`: the bar runs from the
  // start percent to 100 minus the end percent; halves go to the even neighbour. A post with
  // no work at all stays at the start percent.
  static void CalculatePostProgress(const PostProgress& progress, std::int32_t& percent);
  // Advances the progress by `weight` and shows it with `text`.
  void Advance(PostContext& post, double weight, const std::string& text);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QBManage"; }

 private:
  tandrel::Company* Company() const;
  bool Allowed(const char* titleWhat, const char* textWhat);
  void ReleaseConnection();
  // The rows `GetQBAccountTypes` answers; a file it cannot read is reported as that member's
  // failure and raised on to the caller, which reports its own.
  std::vector<std::string> AccountTypeRows(const std::string& filter);
  // Renames the customer to the donor's posted name where needed and copies the donor onto it
  // (not committed); a donor that cannot be loaded or a rename refused is reported.
  void UpdateCustomer(tandrel::Customer& customer, const com::Variant& item, PostContext& post);
  // Validates and commits the master customer list; a commit that succeeded links its donors.
  void CommitCustomerList(const com::Variant& donors, PostContext& post);
  void CustomerErrorHandler(const std::string& description, std::int32_t number, const com::Variant& donors,
                            PostContext& post);
  void UpdatePostedCustomers(PostContext& post);
  void CommitTransactions(const com::Variant& rows, const com::Variant& donors, PostContext& post);
  // The donor step: commits the donors as customers, opening and closing a connection of its own
  // when asked; an error inside fails the post with its description and leaves the connection open.
  void PostDonors(const com::Variant& donors, PostContext& post, bool makeConnection = false);
  void TransactionErrorHandler(const std::string& description, bool committed, PostContext& post);
  void ShowProgress(PostContext& post, const std::string& text);

  com::ComPtr<tandrel::QBConnection> connection_;
  // A post lets window messages run while it works, so the dialog could start a second post of
  // the same rows, which would send their journal entries to the package twice.
  bool posting_ = false;
};

}  // namespace donations::accounting
