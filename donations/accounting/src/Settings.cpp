// The integration's settings in the database's settings store: the company file, the posting
// options, where the wizard stands and the first-mapping flag, with the members that clear
// every link to the package.
#include "accounting/QBManage.h"

#include "Shared.h"
#include "ado/row_reader.h"
#include "ledger/AccountingManage.h"
#include "procedures/common.h"

namespace donations::accounting {

using namespace shared;

namespace {

// The keys name values already kept in users' databases, so a changed key would leave the stored
// value behind and read as not set.
constexpr const char* kCompanyPath = "QB_Company_Path";
constexpr const char* kNameFormat = "QB_Customer_Name_Format";
constexpr const char* kIncludeName = "QB_Include_Name_In_Billing_Address";
constexpr const char* kTransactionOption = "QB_Transaction_Option";
constexpr const char* kSummaryOption = "QB_Summary_Option";
constexpr const char* kSummaryPeriod = "QB_Summary_Period";
// Holds "started" or "completed"; blank means the wizard has not been begun.
constexpr const char* kWizard = "QB_Configuration_Wizard";
constexpr const char* kFirstMapping = "QB_First_Time_QBMapping_Completed";

// As a std::string it can be joined by + to the literals on either side of it.
const std::string kLine = kCrLf;

// Runs `body` on a result that starts at the given default and returns whatever it holds at the
// end. A ComError is reported under the member's name and goes no further; other exceptions pass
// through. Since a failure returns the result as it then stands, bodies that write set it only
// after their work is done, after Commit where there is one.
template <typename R, typename F>
R Guarded(std::string_view member, R result, F&& body) {
  try {
    body(result);
  } catch (const com::ComError& e) {
    ReportUnexpected(member, e);
  }
  return result;
}

}  // namespace

// The one right, kRight, covers all these members. They ask before entering Guarded, so a refusal
// returns before anything is read or written.
bool QBManage::Allowed(const char* titleWhat, const char* textWhat) {
  return host::CheckRight(kRight, titleWhat, textWhat);
}

bool QBManage::IsQBIntegrationActive() {
  return Guarded("IsQBIntegrationActive", false, [&](bool& r) {
    // All three values must be present. The transaction and summary options do not count, and
    // blanking any of the three makes the integration inactive.
    r = !IsBlankValue(Setting(kCompanyPath)) && !IsBlankValue(Setting(kNameFormat)) &&
        !IsBlankValue(Setting(kIncludeName));
  });
}

// True from the moment the wizard is started, even before a company file is set.
bool QBManage::IsQBIntegrationInUse() {
  return Guarded("IsQBIntegrationInUse", false, [&](bool& r) { r = !IsBlankValue(Setting(kWizard)); });
}

bool QBManage::IsQBPostInUse() {
  return Guarded("IsQBPostInUse", false, [&](bool& r) {
    auto accounting = com::MakeObject<AccountingManage>();
    const com::Variant mapped = accounting->GetMappedAccounts(com::Variant(false), com::Variant::Missing());
    // The tests run left to right, so Count is asked only of a real object; no object means
    // nothing is mapped.
    r = mapped.IsObject() && !mapped.IsNothing() && com::Get(mapped, "Count").ToInt32() != 0;
  });
}

bool QBManage::IsFirstTimeQBMappingCompleted() {
  return Guarded("IsFirstTimeQBMappingCompleted", false,
                 [&](bool& r) { r = Flag(Setting(kFirstMapping), false); });
}

// One transaction: the settings and every link go together or not at all.
void QBManage::InactivateQBIntegration() {
  if (!Allowed("Inactivate QuickBooks Integration", "inactivate the QuickBooks integration")) return;
  bool done = false;
  // Guarded needs a result to carry, but this member returns nothing, so `done` is not read
  // afterwards.
  Guarded("InactivateQBIntegration", done, [&](bool& ok) {
    host::OwnTransaction tx;
    // The values are blanked rather than removed, which is enough because IsBlankValue reads "" as
    // not set.
    for (const char* key : {kCompanyPath, kNameFormat, kIncludeName, kTransactionOption, kSummaryOption, kSummaryPeriod, kWizard})
      SetSetting(key, com::Variant(""));
    // True asks for the fund and class mapping to be reset too, where a change of company file
    // passes false. Returning here skips Commit.
    if (!ResetQBMapping(com::Variant(true))) return;  // the reset has said why
    tx.Commit();
    ok = true;
  });
}

// Returns the new path, or "" when nothing was set. A refused right or a declined prompt also
// leaves ErrorMessage empty, so the returned path, not the message, tells whether the file was
// set.
com::Variant QBManage::SetQBCompanyPath(com::Variant& ErrorMessage, const com::Variant& CurrentCompanyPath) {
  ErrorMessage = com::Variant("");
  if (!Allowed("Set The QuickBooks Company File", "set the QuickBooks company file")) return com::Variant("");
  return Guarded("SetQBCompanyPath", com::Variant(""), [&](com::Variant& result) {
    // Only a missing argument falls back to the stored path; a passed "" means that no file is set
    // yet.
    const std::string current = CurrentCompanyPath.IsMissing() ? Text(GetQBCompanyPath()) : Text(CurrentCompanyPath);
    CloseQBConnection(com::Variant(false));
    com::Variant opened{""};
    const std::string message = Text(OpenQBConnection(com::Variant(false), com::Variant(false), opened));
    ErrorMessage = com::Variant(message);
    // OpenQBConnection answers with an error text, so an empty one means success and `opened`
    // holds the path.
    if (!message.empty()) return;
    const std::string path = Text(opened);
    if (path == current) {
      ErrorMessage = com::Variant("The QuickBooks company file currently open is the same as " + kLine +
                                  "the company file set in Benivo. " + kLine +
                                  "If you want to change the company file set in Benivo, you must " + kLine +
                                  "open the correct company file in QuickBooks before changing " + kLine +
                                  "the QuickBooks company file.");
      CloseQBConnection(com::Variant(false));
      return;
    }
    // The user is asked only when there may be links to lose: mapped accounts or an earlier file.
    // With neither, the reset below runs without a question.
    if (IsQBPostInUse() || !current.empty()) {
      const std::string tail = "By setting this QuickBooks company file, you will remove all existing links between Benivo " +
                               kLine + "and QuickBooks accounts, classes, and customers. You will have the opportunity to reestablish " +
                               kLine + "these links as part of this configuration process." + kLine + kLine +
                               "Are you sure you want to continue?";
      std::string text;
      std::string title;
      if (!current.empty()) {
        title = "Change Company File";
        text = "You are about to change the QuickBooks company file set for use with Benivo.  The new " + kLine +
               "company file is " + path + "." + kLine + "By setting this new QuickBooks company file, you will remove all existing links between Benivo " +
               kLine + "and QuickBooks accounts, classes, and customers. You will have the opportunity to reestablish " +
               kLine + "these links as part of this configuration process." + kLine + kLine +
               "Are you sure you want to continue?";
      } else {
        title = "Set Company File";
        text = "You are about to set the QuickBooks company file for use with Benivo.  The " + kLine +
               "company file to be set is " + path + "." + kLine +
               "It appears that you have posted transactions from Benivo to QuickBooks previously. " + kLine + tail;
      }
      const std::int32_t answer = com::Call(Shell(), "MsgPrompt", text, std::int32_t{4}, title).ToInt32();
      // Only the answer 6 goes on; any other closes the connection and leaves the file and the
      // links as they were.
      if (answer != 6) {
        CloseQBConnection(com::Variant(false));
        return;
      }
    }
    // The links and the new file go together: a reset that fails leaves the old file set.
    host::OwnTransaction tx;
    if (!ResetQBMapping(com::Variant(false))) return;
    SetSetting(kCompanyPath, com::Variant(path));
    tx.Commit();
    // Set last, so that a failing write or commit still returns "". The connection is not closed
    // on this path.
    result = com::Variant(path);
  });
}

com::Variant QBManage::GetQBCompanyPath() {
  return Guarded("GetQBCompanyPath", com::Variant(), [&](com::Variant& r) { r = Setting(kCompanyPath); });
}

com::Variant QBManage::GetQBConfigurationStatus() {
  return Guarded("GetQBConfigurationStatus", com::Variant(""), [&](com::Variant& r) {
    const std::string status = Text(Setting(kWizard));
    // Only the two known words pass; any other stored text reads as "", as if the wizard had not
    // been begun.
    r = com::Variant(status == "started" || status == "completed" ? status : std::string());
  });
}

void QBManage::StartQBConfiguration() {
  if (!Allowed("Configure QuickBooks", "configure the QuickBooks integration")) return;
  bool unused = false;
  Guarded("StartQBConfiguration", unused, [&](bool&) { SetSetting(kWizard, com::Variant("started")); });
}

void QBManage::CompleteQBConfiguration() {
  if (!Allowed("Configure QuickBooks", "configure the QuickBooks integration")) return;
  bool unused = false;
  Guarded("CompleteQBConfiguration", unused, [&](bool&) { SetSetting(kWizard, com::Variant("completed")); });
}

// The parameters are filled in place. One the caller left out stays Missing and its setting is not
// read.
void QBManage::GetQBConfigurationOptions(com::Variant& NameFormatOption, com::Variant& IncludeNameInBillingAddress,
                                         com::Variant& TransactionOption, com::Variant& SummaryOption,
                                         com::Variant& SummaryPeriod) {
  bool unused = false;
  Guarded("GetQBConfigurationOptions", unused, [&](bool&) {
    std::pair<com::Variant*, const char*> options[] = {{&NameFormatOption, kNameFormat},
                                                       {&IncludeNameInBillingAddress, kIncludeName},
                                                       {&TransactionOption, kTransactionOption},
                                                       {&SummaryOption, kSummaryOption},
                                                       {&SummaryPeriod, kSummaryPeriod}};
    for (auto& [value, key] : options)
      if (!value->IsMissing()) *value = Setting(key);
  });
}

// A missing argument keeps the stored value, while "" overwrites it. A blank name format or
// include-name option therefore makes IsQBIntegrationActive false.
void QBManage::SetQBConfigurationOptions(const com::Variant& NameFormatOption,
                                         const com::Variant& IncludeNameInBillingAddress,
                                         const com::Variant& TransactionOption, const com::Variant& SummaryOption,
                                         const com::Variant& SummaryPeriod) {
  if (!Allowed("Configure QuickBooks", "configure the QuickBooks integration")) return;
  bool unused = false;
  Guarded("SetQBConfigurationOptions", unused, [&](bool&) {
    const std::pair<const com::Variant*, const char*> options[] = {{&NameFormatOption, kNameFormat},
                                                                   {&IncludeNameInBillingAddress, kIncludeName},
                                                                   {&TransactionOption, kTransactionOption},
                                                                   {&SummaryOption, kSummaryOption},
                                                                   {&SummaryPeriod, kSummaryPeriod}};
    // The options are written as one set, so a failure at the third does not leave the first two
    // changed.
    host::OwnTransaction tx;
    for (const auto& [value, key] : options)
      if (!value->IsMissing()) SetSetting(key, *value);
    tx.Commit();
  });
}

void QBManage::CompleteFirstTimeQBMapping() {
  if (!Allowed("Configure QuickBooks", "configure the QuickBooks integration")) return;
  bool unused = false;
  Guarded("CompleteFirstTimeQBMapping", unused, [&](bool&) { SetSetting(kFirstMapping, com::Variant(true)); });
}

// The three resets in one transaction: accounts, classes and donors lose their links together.
bool QBManage::ResetQBMapping(const com::Variant& ResetFundClassMapping) {
  if (!Allowed("Update Accounting Mappings", "change accounting mappings")) return false;
  // Each step that answers false returns before Commit with `r` still false. The caller sees the
  // same false for a refused right, a failed step and a reported error.
  return Guarded("ResetQBMapping", false, [&](bool& r) {
    host::OwnTransaction tx;
    auto accounting = com::MakeObject<AccountingManage>();
    if (!accounting->ResetAccountsQBMapping()) return;
    // A missing or blank argument counts as false.
    if (!accounting->ResetClassesQBMapping(com::Variant(Flag(ResetFundClassMapping, false)))) return;
    if (!com::Call(DonorManage(), "ResetDonorsQBMapping").ToBool()) return;
    tx.Commit();
    r = true;
  });
}

// Counts the rows not yet posted that already carry an entry id. In SQL a NULL id does not satisfy
// <> '', so such rows are left out. The answer is also 0 after a reported error.
std::int32_t QBManage::CountPendingEntryLinks() {
  return Guarded("CountPendingEntryLinks", std::int32_t{0}, [&](std::int32_t& r) {
    ado::RowReader rows(host::Query(std::string("SELECT COUNT(*) FROM donor_gifts_payments_transactions WHERE Posted = ") +
                                    host::Sql(com::Variant(false), benivo::icBOOLEAN) + " AND accountingid <> ''"));
    r = rows.AtEnd() ? 0 : Int(rows.Value(0));
  });
}

bool QBManage::ClearPendingEntryLinks() {
  if (!Allowed("Update Accounting Mappings", "change accounting mappings")) return false;
  return Guarded("ClearPendingEntryLinks", false, [&](bool& r) {
    // The condition is the one CountPendingEntryLinks uses, so the rows cleared are the rows
    // counted; change both together. Posted rows keep their ids, and finding no row to clear is
    // still a success.
    host::Execute(std::string("UPDATE donor_gifts_payments_transactions SET accountingid = '' WHERE Posted = ") +
                  host::Sql(com::Variant(false), benivo::icBOOLEAN) + " AND accountingid <> ''");
    r = true;
  });
}

}  // namespace donations::accounting
