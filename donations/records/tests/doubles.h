// Doubles of what the gift records reach by name: an application object (shell, security,
// modules, provider handler, utilities) with the real document provider behind App.Document
// (optionally through a forwarder that fails its Nth statement), the core's history, default
// values and custom fields, the donors module's donor and mailing managers, the donations
// module's services with a small ledger (account pairs, deleting and restoring ledger rows),
// the payment-credit objects and a card protection. History entries and mailing-list entries
// are written to the database through the document, so a rolled-back save leaves none.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "host/Document.h"
#include "host/Modules.h"
#include "host/Security.h"
#include "host/Shell.h"
#include "host/Stores.h"
#include "records/CardProtection.h"
#include "records/DonationManage.h"
#include "testing/faulty_document.h"
#include "testing/named_members.h"

namespace giftdoubles {

// Forwards every member to the real document (and answers the host's ForceUpdate, counting it); the Nth statement run through Execute (counting
// from 1) fails with error 1717. 0: none fails.
using testing_support::FaultyDocument;

class HistoryManage : public com::Object {
 public:
  int inserted = 0;
  com::ComPtr<com::IDispatch> GetNewHistoryEntry();
  void InsertHistoryEntry(const com::Variant& entry);
  const com::DispatchTable& Table() const override;
};

class DefaultValues : public com::Object {
 public:
  std::map<std::string, std::string> values;  // "type:key" → value
  std::set<std::string> inactive;            // "table:value"
  com::ComPtr<com::IDispatch> GetDefaultValues();
  bool IsDefaultValueActive(const std::string& value, const std::string& table, const com::Variant&);
  const com::DispatchTable& Table() const override;
};

class ProviderServices : public com::Object {
 public:
  com::ComPtr<HistoryManage> history = com::MakeObject<HistoryManage>();
  com::ComPtr<DefaultValues> defaults = com::MakeObject<DefaultValues>();
  com::ComPtr<HistoryManage> History() const { return history; }
  com::ComPtr<DefaultValues> GetDefaults() const { return defaults; }
  com::Variant CustomFields();
  const com::DispatchTable& Table() const override;
};

class DonorManage : public com::Object {
 public:
  std::vector<std::int32_t> aggregates;  // UpdateDonorAggregates calls, in order
  com::Variant GetSmallDonor(const com::Variant& id);
  com::Variant GetDonor(const com::Variant& id) { return GetSmallDonor(id); }
  // When set, each refresh also writes the donor's row through this document, as the real one
  // does, so that a fault can meet it.
  com::ComPtr<com::IDispatch> writeThrough;
  // When set, each refresh rewrites the donor's giving figures as the donors module does: its
  // Jet statements for that donor, or the server's procedure, on the open document.
  bool storeTotals = false;
  // A refresh of this donor fails, as a refused statement of the real one would.
  std::int32_t failFor = 0;
  void UpdateDonorAggregates(std::int32_t id, const com::Variant&);
  const com::DispatchTable& Table() const override;
};

class MailingManage : public com::Object {
 public:
  void AddToMailingList(std::int32_t content, std::int32_t list, const com::Variant&);
  void RemoveFromMailingList(std::int32_t content, std::int32_t list);
  const com::DispatchTable& Table() const override;
};

class DonorServices : public com::Object {
 public:
  com::ComPtr<DonorManage> donors = com::MakeObject<DonorManage>();
  com::ComPtr<MailingManage> mailing = com::MakeObject<MailingManage>();
  com::ComPtr<DonorManage> GetDonors() const { return donors; }
  bool mailingInstalled = true;  // false: the program has no mailing lists' manager
  com::ComPtr<MailingManage> GetMailing() const {
    if (!mailingInstalled) com::Raise(429, "DonorServices", "The MailingManage service is not installed.");
    return mailing;
  }
  const com::DispatchTable& Table() const override;
};

// The module's ledger as the records use it: funds with account pairs by donation type,
// payment sub-types with their type, and the delete and restore of a gift's ledger rows.
class Accounting : public com::Object {
 public:
  std::map<std::int32_t, std::int32_t> subTypeType;  // payment sub-type → donation type
  std::int32_t subTypeLookups = 0;                   // calls of GetPaymentSubTypeType
  struct Pair {
    std::int32_t debit, credit;
  };
  std::map<std::int32_t, std::int32_t> fundClass;                     // fund → class
  std::map<std::pair<std::int32_t, std::int32_t>, Pair> pairs;        // (fund, type) → accounts
  std::int32_t GetPaymentSubTypeType(std::int32_t subType);
  com::Variant GetFund(std::int32_t id);
  bool DeleteDonationTransactions(std::int32_t giftId, const com::Variant& permDelete);
  com::Variant GetTransactions(const com::Variant& onlyActive, const com::Variant& paymentId, const com::Variant& donationId);
  bool RestoreTransactions(const com::Variant& rows);
  com::Variant GetNewTransaction();
  // Like the ledger's own, answers nothing; records the (gift, payment) asked for.
  std::vector<std::pair<std::int32_t, std::int32_t>> removedPledgePayments;
  com::Variant RemovePledgePayment(std::int32_t giftId, std::int32_t paymentId) {
    removedPledgePayments.emplace_back(giftId, paymentId);
    return {};
  }
  const com::DispatchTable& Table() const override;
};

// The matching-gift question of a delete ("deletematch"): `Create` answers false when the user
// cancels, else the dialog's `DeleteAction` is the choice (1 keep, 2 delete as well).
class MatchDialog : public com::Object {
 public:
  std::int32_t giftId = 0, choice = 1;
  bool cancel = false;
  std::vector<std::int32_t> asked;  // the GiftId of each question
  std::int32_t GetGiftId() const { return giftId; }
  void SetGiftId(std::int32_t v) { giftId = v; }
  std::int32_t GetDeleteAction() const { return choice; }
  void SetDeleteAction(std::int32_t v) { choice = v; }
  bool Create() {
    asked.push_back(giftId);
    return !cancel;
  }
  const com::DispatchTable& Table() const override;
};

class DonationDialogs : public com::Object {
 public:
  com::ComPtr<MatchDialog> match = com::MakeObject<MatchDialog>();
  com::Variant NewDialog(const std::string& name);
  const com::DispatchTable& Table() const override;
};

class DonationServices : public com::Object {
 public:
  com::ComPtr<donations::DonationManage> manage = com::MakeObject<donations::DonationManage>();
  com::ComPtr<Accounting> accounting = com::MakeObject<Accounting>();
  com::ComPtr<DonationDialogs> dialogs = com::MakeObject<DonationDialogs>();
  com::ComPtr<donations::DonationManage> Donations() const { return manage; }
  com::ComPtr<Accounting> GetAccounting() const { return accounting; }
  com::ComPtr<DonationDialogs> GetDialogs() const { return dialogs; }
  const com::DispatchTable& Table() const override;
};

// App.Modules.Actions: removing an action deletes its row of actions_actions.
class ActionsModule : public com::Object {
 public:
  std::vector<std::int32_t> deleted;
  void DeleteAction(std::int32_t id, const com::Variant& permanent);
  const com::DispatchTable& Table() const override;
};

class ItemList : public com::Object {
 public:
  std::string baseQuery, baseFilter, baseSort;
  std::int32_t cursorType = 0, lockType = 0;
  std::vector<std::string> appended;
  void AppendFilter(const std::string& f) { appended.push_back(f); }
  std::string GetBaseQuery() const { return baseQuery; }
  void SetBaseQuery(const std::string& v) { baseQuery = v; }
  std::string GetBaseFilter() const { return baseFilter; }
  void SetBaseFilter(const std::string& v) { baseFilter = v; }
  std::string GetBaseSort() const { return baseSort; }
  void SetBaseSort(const std::string& v) { baseSort = v; }
  std::int32_t GetCursorType() const { return cursorType; }
  void SetCursorType(std::int32_t v) { cursorType = v; }
  std::int32_t GetLockType() const { return lockType; }
  void SetLockType(std::int32_t v) { lockType = v; }
  const com::DispatchTable& Table() const override;
};

class Utils : public com::Object {
 public:
  com::ComPtr<ItemList> last;
  com::ComPtr<ItemList> NewItemList() { return last = com::MakeObject<ItemList>(); }
  const com::DispatchTable& Table() const override;
};

class App : public com::Object {
 public:
  App();
  com::ComPtr<hostdouble::Shell> shell = com::MakeObject<hostdouble::Shell>();
  com::ComPtr<hostdouble::Security> security = com::MakeObject<hostdouble::Security>();
  com::ComPtr<hostdouble::Modules> modules = com::MakeObject<hostdouble::Modules>();
  com::ComPtr<hostdouble::Session> session = com::MakeObject<hostdouble::Session>();
  com::ComPtr<hostdouble::Preferences> preferences = com::MakeObject<hostdouble::Preferences>();
  com::ComPtr<hostdouble::ProviderHandler> handler = com::MakeObject<hostdouble::ProviderHandler>();
  com::ComPtr<hostdouble::User> user = com::MakeObject<hostdouble::User>();
  com::ComPtr<com::IDispatch> document;
  com::ComPtr<Utils> utils = com::MakeObject<Utils>();
  com::ComPtr<ProviderServices> provider = com::MakeObject<ProviderServices>();
  com::ComPtr<DonorServices> donor = com::MakeObject<DonorServices>();
  com::ComPtr<DonationServices> donation = com::MakeObject<DonationServices>();
  com::ComPtr<ActionsModule> actions = com::MakeObject<ActionsModule>();
  std::string appDir = "/opt/benivo";
  std::string AppDir() const { return appDir; }
  com::ComPtr<hostdouble::Shell> GetShell() const { return shell; }
  com::ComPtr<hostdouble::Security> GetSecurity() const { return security; }
  com::ComPtr<hostdouble::Session> GetSession() const { return session; }
  com::ComPtr<hostdouble::Preferences> GetPreferences() const { return preferences; }
  com::ComPtr<hostdouble::Modules> GetModules() const { return modules; }
  com::ComPtr<hostdouble::ProviderHandler> GetProvider() const { return handler; }
  com::ComPtr<com::IDispatch> GetDocument() const { return document; }
  com::ComPtr<Utils> GetUtils() const { return utils; }
  const com::DispatchTable& Table() const override;
};

// A new application installed as the host's application, with a signed-in user (id 7) who
// may do everything, the card protection double installed and the credit classes registered.
com::ComPtr<App> InstallApp();

// Reversible and recognisable: "enc1:" and the number reversed.
class TestCardProtection : public donations::CardProtection {
 public:
  std::string Protect(const std::string& number) override;
  std::string Reveal(const std::string& stored) override;
};

}  // namespace giftdoubles
