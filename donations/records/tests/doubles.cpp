// The doubles of doubles.h.
#include "doubles.h"

#include <algorithm>

#include "AggregateStatements.h"
#include "ado/recordset.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "ledger/InternalRecord.h"
#include "records/RecurringProfileState.h"

namespace giftdoubles {

namespace {

// The document is looked up anew on each call, so a helper follows whichever document the
// installed application holds at that moment. Nothing here may run before InstallApp has set an
// application.
com::Variant Doc() { return com::Get(benivo::RequireApplication(), "Document"); }
// Writes a value as an SQL literal. `kind` selects the form the value takes, so each caller must
// pass the kind that fits the column it writes.
std::string Lit(const com::Variant& v, std::int32_t kind) { return benivo::modCommon::VToSQL(v, kind); }
void Exec(const std::string& s) { com::Call(Doc(), "Execute", s); }
// Returns the first column of the query's rows as numbers. The recordset is read to its end and
// closed before the list is handed back, so a caller can change the same table without a cursor
// still open on it. A result that is not a recordset gives an empty list.
std::vector<std::int32_t> Ids(const std::string& query) {
  std::vector<std::int32_t> out;
  com::Variant rs = com::Call(Doc(), "GetDataSet", query);
  auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
  for (; r && !r->EOF_(); r->MoveNext()) out.push_back(r->Value(0).ToInt32());
  if (r) r->Close();
  return out;
}
// Joins ids for an IN list: 3, 5 and 8 give "3,5,8". No ids give an empty text, which would make
// "IN ()", so callers must deal with an empty list first.
std::string List(const std::vector<std::int32_t>& ids) {
  std::string s;
  for (auto id : ids) s += (s.empty() ? "" : ",") + std::to_string(id);
  return s;
}

// Reverses the given ledger rows (accounts swapped) with `action`, active, then makes the rows
// themselves inactive.
void Reverse(const std::vector<std::int32_t>& ids, const char* action) {
  // A gift without active rows has nothing to reverse, and an empty IN list is not valid SQL.
  if (ids.empty()) return;
  // The new rows carry the signed-in user as their last editor, read through the application just
  // as a module would read it.
  const std::string user = std::to_string(com::Get(com::Get(com::Get(benivo::RequireApplication(), "Security"), "CurrentUser"), "id").ToInt32());
  // The swap lies in the column order: the SELECT gives FKCreditAccount where the INSERT expects
  // FKDebitAccount, and the other way round. A row with debit 10 and credit 20 is copied with
  // debit 20 and credit 10, with the same payment, fund, class and amount.
  Exec("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKDebitAccount, FKCreditAccount, FKClass, Amount, "
       "[Action], [Active], TransactionDate, lastActionBy) SELECT FKPayment, FKFund, FKCreditAccount, FKDebitAccount, FKClass, "
       "Amount, '" + std::string(action) + "', " + Lit(com::Variant(true), benivo::icBOOLEAN) + ", " +
       Lit(com::Variant(com::Date{benivo::clock::Now()}), benivo::icDATE) + ", " + user +
       " FROM donor_gifts_payments_transactions WHERE Id IN (" + List(ids) + ")");
  // Addressed by id and not by payment: the rows just inserted share the payment, and a wider
  // condition would switch them off too. Afterwards the reversing rows are the payment's active
  // ones, which is what a later reversal picks up.
  Exec("UPDATE donor_gifts_payments_transactions SET [Active] = 0 WHERE Id IN (" + List(ids) + ")");
}

// Builds the query for the rows in force on the payments of one gift. The test is "not zero" and
// not "equals 1" because a true value may be stored as -1 or as 1, depending on the database.
std::string ActiveRowsOfGift(std::int32_t gift) {
  return "SELECT Id FROM donor_gifts_payments_transactions WHERE NOT [Active] = 0 AND FKPayment IN (SELECT Id FROM "
         "donor_gifts_payments WHERE GiftId = " + std::to_string(gift) + ") ORDER BY Id";
}

// Members live in a map and not in the dispatch table, which stays empty. A name is turned into an
// id by ResolveName, and InvokeDynamic turns the id back into the map entry.
class Bag : public com::Object {  // a fund's class and pairs, an account, a donor: plain members
 public:
  // Names compare without regard to case, as late-bound callers expect. The map's sort order also
  // fixes the dispatch ids, so adding or erasing a member makes ids resolved earlier point at
  // other members.
  std::map<std::string, com::Variant, com::NoCaseLess> v;
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Bag>("Bag").Done();
    return t;
  }

 protected:
  // A name that was not put in the map beforehand is refused, for reading and for writing.
  // Assigning to a misspelled member therefore fails instead of creating it.
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    auto it = v.find(std::string(name));
    if (it == v.end()) return com::DISP_E_UNKNOWNNAME;
    // The id is 1000 plus the entry's place in sort order. In a bag with FKClass and
    // DonationTypeAccounts, the latter sorts first and gets 1000, and FKClass gets 1001.
    id = 1000 + static_cast<com::DISPID>(std::distance(v.begin(), it));
    return com::S_OK;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo*) override {
    // Undoes ResolveName's numbering: id 1001 steps to the second entry. The id must come from
    // ResolveName on this same object with its set of members unchanged.
    auto it = v.begin();
    std::advance(it, id - 1000);
    // Assignments with and without Set are treated alike, so a member can take a plain value or an
    // object.
    if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
      // Deref stores the value itself. Without it a by-reference argument would leave the member
      // tied to the caller's variable.
      it->second = args[0].Deref();
      return com::S_OK;
    }
    // A caller that does not want the value may pass no result.
    if (result) *result = it->second;
    return com::S_OK;
  }
};

// Makes a ready-filled bag, wrapped for late-bound use. If a name occurs twice, also in different
// case, the later value replaces the earlier one.
com::Variant MakeBag(std::initializer_list<std::pair<const char*, com::Variant>> values) {
  auto b = com::MakeObject<Bag>();
  for (auto& [k, val] : values) b->v[k] = val;
  return com::Variant(static_cast<com::IDispatch*>(b.get()));
}

// A recurring profile, its list and its search class: plain members; a profile's assignments
// mark it dirty.
class Profile : public Bag, public donations::RecurringProfileState {
 public:
  // Every member has to be created here, because Bag refuses names it does not hold. The starting
  // values also give each member its type: number, text, date, currency or boolean.
  Profile() {
    for (const char* m : {"FKDonorId", "Frequency", "Status", "FKPaymentType", "FKFund", "FKCampaign", "FKAppeal", "FKHonorarium",
                          "CreateUser", "LastUpdateUser", "CreditExpiresMonth", "CreditExpiresYear", "CreditCardType", "id"})
      v[m] = com::Variant(0);
    for (const char* m : {"Name", "DirectedPurpose", "CreditCardToken", "CreditAccountNumber"}) v[m] = com::Variant(std::string());
    for (const char* m : {"StartDate", "EndDate", "CreateDate", "LastUpdateDate", "CurrentPeriodStart", "CurrentPeriodEnd",
                          "CurrentPeriodLastUpdate"})
      v[m] = com::Variant(com::Date{0});
    // Both amounts start as a currency zero, so reading one before it is set yields a currency and
    // not an integer.
    v["Amount"] = v["MonthlyAmount"] = com::Variant(com::Currency{});
    v["IsNew"] = com::Variant(false);
    v["IsDirty"] = com::Variant(false);
  }
  // The three internal setters write straight to the map and so pass by InvokeDynamic: a new id or
  // a changed IsNew does not mark the profile dirty. Each converts its argument first, so the
  // member keeps its type whatever the caller hands in.
  void SetIsNew(const com::Variant& b) override { v["IsNew"] = com::Variant(b.Deref().ChangeType(com::VT_BOOL).ToBool()); }
  void SetId(const com::Variant& id) override { v["id"] = com::Variant(id.Deref().ChangeType(com::VT_I4).ToInt32()); }
  void SetIsDirty(const com::Variant& b) override { v["IsDirty"] = com::Variant(b.Deref().ChangeType(com::VT_BOOL).ToBool()); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Profile>("RecurringProfile").Done();
    return t;
  }

 protected:
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override {
    // The entry is looked up again here because its name is needed after the base class has done
    // the assignment. The iterator stays valid, since assigning to an existing member adds no
    // entry.
    auto it = v.begin();
    std::advance(it, id - 1000);
    const bool put = flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF);
    com::HRESULT hr = Bag::InvokeDynamic(id, flags, args, result, excep);
    // Each assignment by name marks the profile dirty, even one that repeats the old value.
    // IsDirty itself is left out, or setting it to false would turn it straight back to true and
    // it could not be cleared by name.
    if (put && !com::EqualsNoCase(it->first, "IsDirty")) v["IsDirty"] = com::Variant(true);
    return hr;
  }
};

// The search criteria are a plain bag; unlike a profile, assigning to a member has no side effect.
class Criteria : public Bag {
 public:
  // Members start as Empty and not as zero or empty text, so a criterion nobody set can be told
  // from one set to 0.
  Criteria() {
    for (const char* m : {"RecurringProfileId", "FKDonorId", "Status", "SearchString", "CustomWhere", "CustomOrderBy", "MaxRows",
                          "IncludeDeleted"})
      v[m] = com::Variant();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Criteria>("RecurringCriteria").Done();
    return t;
  }
};

// An ordered, keyed list with For Each support. It only holds what it is given and neither checks
// nor changes the profiles in it.
class ProfileList : public com::Object {
 public:
  com::ComPtr<com::Collection> items = com::MakeObject<com::Collection>();
  // The key is turned into text, so a numeric id of 12 is filed under the text key "12" and not
  // taken as a position.
  void Add(const com::Variant& item, const com::Variant& key) { items->Add(item, key.ToString()); }
  com::Variant Item(std::int32_t i) const { return items->Item(static_cast<std::size_t>(i)); }
  std::int32_t Count() const { return static_cast<std::int32_t>(items->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items->NewEnum(); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ProfileList>("RecurringProfiles")
                              .Method("Add", &ProfileList::Add)
                              .Get("Item", &ProfileList::Item, com::DISPID_VALUE)
                              .Get("Count", &ProfileList::Count)
                              .NewEnum(&ProfileList::NewEnum)
                              .Done();
    return t;
  }
};

// A payment's ledger rows and a payment, as far as copying and reverting use them. A row's IsNew
// and UserId are set as the ledger's own row has them set: through the internal setters, not by
// name.
class LedgerRow : public Bag, public donations::InternalLedgerRow {
 public:
  // As with a profile, the members must exist before they can be assigned. A fresh row is neither
  // new, active nor dirty; whoever asked for it has to mark it new through the internal setter.
  LedgerRow() {
    for (const char* m : {"FundId", "ClassId", "CreditAccount", "DebitAccount", "id", "PaymentId", "UserId"}) v[m] = com::Variant(0);
    v["Amount"] = com::Variant(com::Currency{});
    v["Action"] = com::Variant(std::string());
    for (const char* m : {"Active", "IsNew", "IsPledgePayment", "Posted", "IsDirty"}) v[m] = com::Variant(false);
    v["PostedDate"] = v["TransactionDate"] = com::Variant(com::Date{0});
  }
  // Marks the row dirty as well, unlike the profile's setter of the same name. Code that wants a
  // new but unchanged row must clear IsDirty afterwards.
  void SetIsNew(const com::Variant& b) override {
    v["IsNew"] = com::Variant(b.Deref().ChangeType(com::VT_BOOL).ToBool());
    v["IsDirty"] = com::Variant(true);
  }
  // The only way to change the user on a row, since InvokeDynamic refuses the name. The value is
  // converted to a whole number and the row becomes dirty.
  void SetUserId(const com::Variant& u) override {
    v["UserId"] = com::Variant(u.Deref().ChangeType(com::VT_I4).ToInt32());
    v["IsDirty"] = com::Variant(true);
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<LedgerRow>("Transaction").Done();
    return t;
  }

 protected:
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override {
    auto it = v.begin();
    std::advance(it, id - 1000);
    // Decided before the base class runs, so that a refused assignment leaves both the member and
    // the dirty mark as they were. Reading IsNew and UserId by name still works.
    const bool put = flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF);
    // Read-only by name, as on the ledger's row.
    if (put && (com::EqualsNoCase(it->first, "IsNew") || com::EqualsNoCase(it->first, "UserId")))
      return com::DISP_E_MEMBERNOTFOUND;
    com::HRESULT hr = Bag::InvokeDynamic(id, flags, args, result, excep);
    // IsDirty is exempt so that it can be cleared by name after a save.
    if (put && !com::EqualsNoCase(it->first, "IsDirty")) v["IsDirty"] = com::Variant(true);
    return hr;
  }
};

// Rows are filed under the key "FK=" plus a number. Those taken out are sorted on the way: rows
// that had been stored are kept in `deleted`, and new ones are simply dropped.
class LedgerRows : public com::Object {
 public:
  com::ComPtr<com::Collection> items = com::MakeObject<com::Collection>();
  com::ComPtr<com::Collection> deleted = com::MakeObject<com::Collection>();
  // The next key for a row added without one. It counts down from -1, so made-up keys stay apart
  // from positive ids.
  std::int32_t nextFree = -1;
  void Add(const com::Variant& row, com::Variant& key) {
    // A missing key and a key of 0 both mean "choose one". On a fresh list two such rows get -1
    // and -2 and are filed as "FK=-1" and "FK=-2", while a given key of 57 is filed as "FK=57".
    std::int32_t k = key.IsMissing() ? 0 : key.ToInt32();
    if (k == 0) k = nextFree--;
    // The key is passed by reference, and the number used is written back so that the caller
    // learns which key its row got.
    key = com::Variant(k);
    items->Add(row, "FK=" + std::to_string(k));
  }
  // The index counts from 1. The row is fetched before it is removed, because its IsNew decides
  // whether it must be remembered.
  void Remove(std::int32_t index) {
    com::Variant row = items->Item(static_cast<std::size_t>(index));
    // Only a row that is not new is remembered as deleted: a new one has no stored counterpart to
    // delete.
    if (!com::Get(row, "IsNew").ToBool()) deleted->Add(row);
    items->Remove(static_cast<std::size_t>(index));
  }
  // Goes through Remove one row at a time, so that stored rows still reach `deleted`; emptying the
  // collection directly would lose them. Index 1 is used throughout because the remaining rows
  // move up after each removal.
  void RemoveAll() {
    while (items->Count() > 0) Remove(1);
  }
  std::int32_t Count() const { return static_cast<std::int32_t>(items->Count()); }
  com::Variant Item(std::int32_t i) const { return items->Item(static_cast<std::size_t>(i)); }
  // Hands out the live collection and not a copy, so it also shows rows removed later.
  com::ComPtr<com::Collection> DeletedItems() const { return deleted; }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items->NewEnum(); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<LedgerRows>("Transactions")
                              .Method("Add", &LedgerRows::Add)
                              .Method("Remove", &LedgerRows::Remove)
                              .Method("RemoveAll", &LedgerRows::RemoveAll)
                              .Get("Count", &LedgerRows::Count)
                              .Get("Item", &LedgerRows::Item, com::DISPID_VALUE)
                              .Get("DeletedItems", &LedgerRows::DeletedItems)
                              .NewEnum(&LedgerRows::NewEnum)
                              .Done();
    return t;
  }
};

// A payment with no behaviour of its own: assignments are stored as given and, unlike with a
// ledger row, nothing is marked dirty.
class PaymentDouble : public Bag {
 public:
  // Lists each member a payment may be asked for, grouped by starting type. A member used by the
  // tested code but missing here fails with an unknown-name error, so new members must be added to
  // the fitting group.
  PaymentDouble() {
    for (const char* m : {"Acknowledged", "checkNumber", "CreditAccountNumber", "creditBillingAddress", "creditBillingCity",
                          "creditBillingState", "creditBillingZip", "creditNameOnCard", "Description", "equipmentCondition",
                          "equipmentManufacturer", "equipmentModel", "equipmentSerialNumber", "HowAcknowledged",
                          "securityCompany", "appraiserName", "appraiserAddress", "appraiserCity", "appraiserState",
                          "appraiserZip", "TransactionId", "VaredIdadidContactId", "VaredIdadidSource",
                          "VaredIdadidFundraiserId"})
      v[m] = com::Variant(std::string());
    // Dates start as Empty and not as date zero, so a date that was not entered can be told from a
    // real one.
    for (const char* m : {"AcknowledgedDate", "ActualDate", "checkDate", "ExpectedDate", "receiptDate"}) v[m] = com::Variant();
    for (const char* m : {"actualAmount", "ExpectedAmount", "receiptedAmount", "workingAmount"}) v[m] = com::Variant(com::Currency{});
    for (const char* m : {"CreditExpiresMonth", "CreditExpiresYear", "creditTypeId", "FKmatch", "receiptNumber", "FKreceiptGroup",
                          "FKRecurringProfileId", "securityShares", "TypeId", "VaredIdadidEventId", "VaredIdadidTeamId",
                          "FundraiserId", "id", "GiftId", "updatePaymentID", "FKreceiptAction", "FKFund"})
      v[m] = com::Variant(0);
    for (const char* m : {"Deleted", "receipt", "IsNew", "MailingList", "PermDeleted", "Pledge", "HistoryRecord"})
      v[m] = com::Variant(false);
    v["receiptHistory"] = com::Variant(std::string());
    // Starts as Nothing, an object reference that points nowhere, so that testing it with Is
    // Nothing works before a parent is set.
    v["Parent"] = com::Variant::Nothing();
    // Each payment gets a list of its own. A shared one would mix the ledger rows of a payment and
    // its copy.
    v["Transactions"] = com::Variant(static_cast<com::IDispatch*>(com::MakeObject<LedgerRows>().get()));
  }
};

// The account pairs of a single fund, filed by type. Accounting::GetFund fills it from its own
// table of pairs.
class PairsByType : public com::Object {
 public:
  std::map<std::int32_t, Accounting::Pair> byType;
  com::Variant ItemByType(std::int32_t type) {
    auto it = byType.find(type);
    // A type without a pair gives Empty, not Nothing and not an error, so the caller must check
    // before it reads an account.
    if (it == byType.end()) return {};
    // Built as nested bags because callers read an account as an object with an id, as in
    // DebitAccount.id. The bags are made anew on each call, so changing one does not alter the
    // stored pair.
    return MakeBag({{"DebitAccount", MakeBag({{"id", com::Variant(it->second.debit)}})},
                    {"CreditAccount", MakeBag({{"id", com::Variant(it->second.credit)}})}});
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<PairsByType>("DonationTypeAccounts").Method("ItemByType", &PairsByType::ItemByType).Done();
    return t;
  }
};

// Holds one history entry in memory. Nothing reaches the database until the entry is passed to
// HistoryManage::InsertHistoryEntry, which reads these properties back by name.
class HistoryEntry : public com::Object {
 public:
  com::Variant source{std::string()}, group{std::string()}, action{std::string()}, target{std::string()},
      description{std::string()};
  com::ComPtr<com::Collection> entities = com::MakeObject<com::Collection>();
  // Adds one link to the entry. Links keep the order in which they were added, and adding the same
  // entity twice gives two links.
  void AddEntity(const com::Variant& id, const com::Variant& category) {
    entities->Add(MakeBag({{"EntityId", id}, {"EntityCategory", category}}));
  }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<HistoryEntry>("HistoryEntry")
            .Property("Source", &HistoryEntry::GetSource, &HistoryEntry::SetSource)
            .Property("Group", &HistoryEntry::GetGroup, &HistoryEntry::SetGroup)
            .Property("Action", &HistoryEntry::GetAction, &HistoryEntry::SetAction)
            .Property("Target", &HistoryEntry::GetTarget, &HistoryEntry::SetTarget)
            .Property("Description", &HistoryEntry::GetDescription, &HistoryEntry::SetDescription)
            .Get("HistoryEntities", &HistoryEntry::Entities)
            .Method("AddEntity", &HistoryEntry::AddEntity)
            .Done();
    return t;
  }
  com::Variant GetSource() const { return source; }
  void SetSource(const com::Variant& x) { source = x; }
  com::Variant GetGroup() const { return group; }
  void SetGroup(const com::Variant& x) { group = x; }
  com::Variant GetAction() const { return action; }
  void SetAction(const com::Variant& x) { action = x; }
  com::Variant GetTarget() const { return target; }
  void SetTarget(const com::Variant& x) { target = x; }
  com::Variant GetDescription() const { return description; }
  void SetDescription(const com::Variant& x) { description = x; }
  com::ComPtr<com::Collection> Entities() const { return entities; }
};

class DefaultsCollection : public com::Object {
 public:
  // A plain pointer that does not keep its target alive: the DefaultValues object must outlive
  // this collection. GetDefaultValues sets it before the collection is handed out.
  DefaultValues* owner = nullptr;
  com::Variant ItemByKey(std::int32_t type, const std::string& key) {
    // The lookup key is the type, a colon and the key, so type 3 with key "Fund" looks for
    // "3:Fund". It reads the owner's map at the time of the call, so a default changed later is
    // seen.
    auto it = owner->values.find(std::to_string(type) + ":" + key);
    // The caller gets an object in either case, and an unknown default shows only as an Empty
    // DefaultValue.
    return MakeBag({{"DefaultValue", it == owner->values.end() ? com::Variant() : com::Variant(it->second)}});
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DefaultsCollection>("DefaultValues").Method("ItemByKey", &DefaultsCollection::ItemByKey).Done();
    return t;
  }
};

// Answers the request for custom field values but fills in nothing: the variant passed by
// reference keeps what it held.
class CustomFieldsDouble : public com::Object {
 public:
  void GetCustomFieldValues(std::int32_t, com::Variant&) {}
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<CustomFieldsDouble>("CustomFields")
                              .Method("GetCustomFieldValues", &CustomFieldsDouble::GetCustomFieldValues)
                              .Done();
    return t;
  }
};

// A token and not a real list: it carries the gift's id from GetTransactions to
// RestoreTransactions. Its dispatch table is empty, so the id can be reached only from C++.
class TransactionsOfGift : public com::Object {
 public:
  std::int32_t gift = 0;
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<TransactionsOfGift>("Transactions").Done();
    return t;
  }
};

// ---- payment credits ----
// IsNew is set as the module's own credit has it set: through the internal setter, not by name.
class PaymentCredit : public com::Object, public donations::InternalRecord {
 public:
  // The starting values give each field its type, so a credit nobody has filled in still reads as
  // number, text, currency, boolean or date.
  com::Variant id{0}, paymentId{0}, donorId{0}, donorName{std::string()}, amount{com::Currency{}}, exclude{false},
      acknowledged{false}, how{std::string()}, when{com::Date{}}, mailing{false}, original{0};
  bool isNew = false, isDirty = false;
// Generates a getter and a setter for one field. The last argument tells whether setting it marks
// the credit dirty; it is false for Id and Original, so filling those in does not make an
// unchanged credit look edited. The setter stores the value and not a reference to the caller's
// variable.
#define BV_CREDIT(Name, field, dirty)                                   \
  com::Variant Get##Name() const { return field; }                      \
  void Set##Name(const com::Variant& x) { field = x.Deref(); if (dirty) isDirty = true; }
  BV_CREDIT(Id, id, false)
  BV_CREDIT(PaymentId, paymentId, true)
  BV_CREDIT(CreditDonorId, donorId, true)
  BV_CREDIT(CreditDonorName, donorName, true)
  BV_CREDIT(ExcludeFrom, exclude, true)
  BV_CREDIT(Acknowledged, acknowledged, true)
  BV_CREDIT(HowAcknowledged, how, true)
  BV_CREDIT(AcknowledgedDate, when, true)
  BV_CREDIT(AcknowledgedMailingList, mailing, true)
  BV_CREDIT(Original, original, false)
#undef BV_CREDIT
  com::Variant GetCreditAmount() const { return amount; }
  // Written out by hand because the amount is converted to currency: a plain 40 is kept as 400000
  // ten-thousandths. Reading it back therefore yields a currency, whatever type was assigned.
  void SetCreditAmount(const com::Variant& x) { amount = x.Deref().ChangeType(com::VT_CY); isDirty = true; }
  bool IsNew() const { return isNew; }
  // Setting this also marks the credit dirty, so a new credit counts as changed before any of its
  // fields is filled in.
  void SetIsNew(const com::Variant& v) override { isNew = v.Deref().ChangeType(com::VT_BOOL).ToBool(); isDirty = true; }
  bool IsDirty() const { return isDirty; }
  void SetIsDirty(bool v) { isDirty = v; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<PaymentCredit>("PaymentCredit")
            .Property("id", &PaymentCredit::GetId, &PaymentCredit::SetId)
            .Property("PaymentId", &PaymentCredit::GetPaymentId, &PaymentCredit::SetPaymentId)
            .Property("CreditDonorId", &PaymentCredit::GetCreditDonorId, &PaymentCredit::SetCreditDonorId)
            .Property("CreditDonorName", &PaymentCredit::GetCreditDonorName, &PaymentCredit::SetCreditDonorName)
            .Property("CreditAmount", &PaymentCredit::GetCreditAmount, &PaymentCredit::SetCreditAmount)
            .Property("ExcludeFromDonationDonorOverallGiving", &PaymentCredit::GetExcludeFrom, &PaymentCredit::SetExcludeFrom)
            .Property("Acknowledged", &PaymentCredit::GetAcknowledged, &PaymentCredit::SetAcknowledged)
            .Property("HowAcknowledged", &PaymentCredit::GetHowAcknowledged, &PaymentCredit::SetHowAcknowledged)
            .Property("AcknowledgedDate", &PaymentCredit::GetAcknowledgedDate, &PaymentCredit::SetAcknowledgedDate)
            .Property("AcknowledgedMailingList", &PaymentCredit::GetAcknowledgedMailingList, &PaymentCredit::SetAcknowledgedMailingList)
            .Property("OriginalCreditDonorId", &PaymentCredit::GetOriginal, &PaymentCredit::SetOriginal)
            .Get("IsNew", &PaymentCredit::IsNew)
            .Property("IsDirty", &PaymentCredit::IsDirty, &PaymentCredit::SetIsDirty)
            .Done();
    return t;
  }
};

// The credits of a payment. Removed ones move to a second collection, so that whoever saves the
// list can see what has to be deleted.
class PaymentCredits : public com::Object {
 public:
  com::ComPtr<com::Collection> items = com::MakeObject<com::Collection>();
  com::ComPtr<com::Collection> deleted = com::MakeObject<com::Collection>();
  void Add(const com::Variant& item, const com::Variant& key) {
    // Only a missing or Empty key means "no key". A key of 0 is filed as the text "0", unlike in
    // LedgerRows::Add, where 0 asks for a fresh key.
    if (key.IsMissing() || key.IsEmpty()) items->Add(item);
    else items->Add(item, key.ToString());
  }
  // The credit is copied to `deleted` before it leaves the list, since its index means something
  // else afterwards. New credits are kept there too, unlike new ledger rows, so a reader of
  // `deleted` must look at IsNew or the id itself.
  void Remove(std::int32_t index) {
    deleted->Add(items->Item(static_cast<std::size_t>(index)));
    items->Remove(static_cast<std::size_t>(index));
  }
  com::ComPtr<com::Collection> Items() const { return items; }
  com::ComPtr<com::Collection> DeletedItems() const { return deleted; }
  std::int32_t Count() const { return static_cast<std::int32_t>(items->Count()); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<PaymentCredits>("PaymentCredits")
                              .Method("Add", &PaymentCredits::Add)
                              .Method("Remove", &PaymentCredits::Remove)
                              .Get("Items", &PaymentCredits::Items)
                              .Get("DeletedItems", &PaymentCredits::DeletedItems)
                              .Get("Count", &PaymentCredits::Count)
                              .Done();
    return t;
  }
};

}  // namespace


// ---- history, defaults ----
com::ComPtr<com::IDispatch> HistoryManage::GetNewHistoryEntry() { return com::MakeObject<HistoryEntry>(); }

void HistoryManage::InsertHistoryEntry(const com::Variant& entry) {
  // The entry has to be written before its links, because the links find it as the highest id in
  // the table. The user is the fixed 7 that App's constructor gives the signed-in user.
  Exec("INSERT INTO history (UserId, [Source], [Group], [Action], Target, EntryDate, Description) VALUES (7, " +
       Lit(com::Get(entry, "Source"), 3) + ", " + Lit(com::Get(entry, "Group"), 3) + ", " + Lit(com::Get(entry, "Action"), 3) +
       ", " + Lit(com::Get(entry, "Target"), 3) + ", " + Lit(com::Variant(com::Date{benivo::clock::Now()}), 1) + ", " +
       Lit(com::Get(entry, "Description"), 5) + ")");
  // Every link in one statement, as the history manager writes them.
  std::string links;
  // Each link becomes a SELECT of its own, joined by UNION ALL. Two entities give "SELECT MAX(Id),
  // category, id FROM history UNION ALL SELECT MAX(Id), category, id FROM history", which inserts
  // two rows with the same HistoryId.
  com::ForEach(com::Get(entry, "HistoryEntities"), [&](const com::Variant& e) {
    links += (links.empty() ? "SELECT MAX(Id), " : " UNION ALL SELECT MAX(Id), ") + Lit(com::Get(e, "EntityCategory"), 3) +
             ", " + Lit(com::Get(e, "EntityId"), 3) + " FROM history";
  });
  // An entry without entities gets no link statement, as an INSERT with nothing to select would be
  // invalid.
  if (!links.empty()) Exec("INSERT INTO history_entities (HistoryId, EntityCategory, EntityId) " + links);
  // Counted last, so an entry whose statements raised an error is not included.
  ++inserted;
}

const com::DispatchTable& HistoryManage::Table() const {
  static const auto t = com::DispatchTable::Build<HistoryManage>("HistoryManage")
                            .Method("GetNewHistoryEntry", &HistoryManage::GetNewHistoryEntry)
                            .Method("InsertHistoryEntry", &HistoryManage::InsertHistoryEntry)
                            .Done();
  return t;
}

// Makes a new collection on each call, but all of them read this object's values through the
// borrowed pointer.
com::ComPtr<com::IDispatch> DefaultValues::GetDefaultValues() {
  auto c = com::MakeObject<DefaultsCollection>();
  c->owner = this;
  return c;
}

// A value counts as active unless "table:value" is listed in `inactive`, so a test names only the
// exceptions. An empty value, meaning that nothing was chosen, is active in any table.
bool DefaultValues::IsDefaultValueActive(const std::string& value, const std::string& table, const com::Variant&) {
  return value.empty() || inactive.count(table + ":" + value) == 0;
}

const com::DispatchTable& DefaultValues::Table() const {
  static const auto t = com::DispatchTable::Build<DefaultValues>("DefaultValueManage")
                            .Method("GetDefaultValues", &DefaultValues::GetDefaultValues)
                            .Method("IsDefaultValueActive", &DefaultValues::IsDefaultValueActive)
                            .Done();
  return t;
}

com::Variant ProviderServices::CustomFields() {
  return com::Variant(static_cast<com::IDispatch*>(com::MakeObject<CustomFieldsDouble>().get()));
}

const com::DispatchTable& ProviderServices::Table() const {
  static const auto t = com::DispatchTable::Build<ProviderServices>("ProviderServices")
                            .Get("History", &ProviderServices::History)
                            .Get("DefaultValues", &ProviderServices::GetDefaults)
                            .Get("CustomFields", &ProviderServices::CustomFields)
                            .Done();
  return t;
}

// ---- donors module ----
com::Variant DonorManage::GetSmallDonor(const com::Variant& id) {
  com::Variant rs = com::Call(Doc(), "GetDataSet", "SELECT id, display, receiptgifts, FKdefaultReceiptGroup FROM donor_donors WHERE id = " +
                                                       std::to_string(id.ToInt32()));
  auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
  // An unknown donor gives Nothing, which the caller must test for before reading a member.
  if (!r || r->EOF_()) return com::Variant::Nothing();
  // Nulls are replaced so that callers get usable types: a missing display name becomes empty
  // text, a missing receipt flag false and a missing receipt group 1. The values are taken out
  // before the recordset is closed.
  auto bag = MakeBag({{"id", r->Value(0)}, {"Display", com::Variant(r->Value(1).IsNull() ? std::string() : r->Value(1).ToString())},
                      {"ReceiptGifts", com::Variant(!r->Value(2).IsNull() && r->Value(2).ToBool())},
                      {"FKdefaultReceiptGroup", r->Value(3).IsNull() ? com::Variant(1) : r->Value(3)}});
  r->Close();
  return bag;
}

void DonorManage::UpdateDonorAggregates(std::int32_t id, const com::Variant&) {
  // Recorded before anything can fail, so a test also sees the requests that ended in an error. A
  // donor asked for twice appears twice.
  aggregates.push_back(id);
  // Lets a test make the update fail for one donor. 0 means no failure, and the error comes before
  // any figure is written.
  if (failFor != 0 && id == failFor) com::Raise(1717, "DonorManage.UpdateDonorAggregates", "The figures could not be written.");
  // With storeTotals off, the request is only recorded and the stored figures stay as they are.
  // The two branches ask for the same work: N,Y,Y for the server procedure corresponds to false,
  // true, true for the Jet statements, so a change to one must be made to the other.
  if (storeTotals) {
    if (benivo::modCommon::IsSqlServerDocument())
      Exec("exec sp_update_donor_aggregates " + std::to_string(id) + ",N,Y,Y");
    else
      for (const auto& sql : donors::aggregates::JetUpdate(id, false, true, true)) Exec(sql);
  }
  // Sends one more write through the object the test supplied and not through the current
  // document. It sets receiptgifts to its own value, so the donor's row is written to while its
  // content stays the same.
  if (writeThrough)
    com::Call(com::Variant(writeThrough.get()), "Execute",
              "UPDATE donor_donors SET receiptgifts = receiptgifts WHERE id = " + std::to_string(id));
}

const com::DispatchTable& DonorManage::Table() const {
  static const auto t = com::DispatchTable::Build<DonorManage>("DonorManage")
                            .Method("GetSmallDonor", &DonorManage::GetSmallDonor)
                            .Method("GetDonor", &DonorManage::GetDonor)
                            .Method("UpdateDonorAggregates", &DonorManage::UpdateDonorAggregates)
                            .Done();
  return t;
}

void MailingManage::AddToMailingList(std::int32_t content, std::int32_t list, const com::Variant&) {
  // A donor already on the list is not added again, so repeating the call leaves a single row.
  if (!Ids("SELECT id FROM donor_mailing_lists WHERE FKListId = " + std::to_string(list) + " AND FKContentId = " +
           std::to_string(content)).empty())
    return;
  Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (" + std::to_string(list) + ", " +
       std::to_string(content) + ")");
}

void MailingManage::RemoveFromMailingList(std::int32_t content, std::int32_t list) {
  // Removes each row with this pair; if there is none, the statement simply affects nothing.
  Exec("DELETE FROM donor_mailing_lists WHERE FKListId = " + std::to_string(list) + " AND FKContentId = " +
       std::to_string(content));
}

const com::DispatchTable& MailingManage::Table() const {
  static const auto t = com::DispatchTable::Build<MailingManage>("MailingManage")
                            .Method("AddToMailingList", &MailingManage::AddToMailingList)
                            .Method("RemoveFromMailingList", &MailingManage::RemoveFromMailingList)
                            .Done();
  return t;
}

const com::DispatchTable& DonorServices::Table() const {
  static const auto t = com::DispatchTable::Build<DonorServices>("DonorServices")
                            .Get("DonorManage", &DonorServices::GetDonors)
                            .Get("MailingManage", &DonorServices::GetMailing)
                            .Done();
  return t;
}

// ---- the ledger ----
std::int32_t Accounting::GetPaymentSubTypeType(std::int32_t subType) {
  // Counts each lookup, including those for unknown sub types, so a test can tell how often the
  // caller asked.
  ++subTypeLookups;
  auto it = subTypeType.find(subType);
  // An unknown sub type gives 0 and raises no error.
  return it == subTypeType.end() ? 0 : it->second;
}

com::Variant Accounting::GetFund(std::int32_t id) {
  // A fund exists here only if it has an entry in fundClass. Account pairs alone are not enough,
  // and such a fund is reported as Nothing.
  auto cls = fundClass.find(id);
  if (cls == fundClass.end()) return com::Variant::Nothing();
  auto accounts = com::MakeObject<PairsByType>();
  // The pairs are keyed by fund and type together. For fund 7 the entry (7, 2) is copied under
  // type 2, and the entries of other funds are passed over. A fund without pairs still gets an
  // empty list, so callers can always ask it for a type.
  for (auto& [key, pair] : pairs)
    if (key.first == id) accounts->byType[key.second] = pair;
  return MakeBag({{"FKClass", com::Variant(cls->second)},
                  {"DonationTypeAccounts", com::Variant(static_cast<com::IDispatch*>(accounts.get()))}});
}

bool Accounting::DeleteDonationTransactions(std::int32_t giftId, const com::Variant& permDelete) {
  // A permanent delete removes the rows outright, voided and reversing ones included. They are
  // found through donor_gifts_payments, so this must run while the gift's payments are still
  // there.
  if (permDelete.ToBool()) {
    Exec("DELETE FROM donor_gifts_payments_transactions WHERE FKPayment IN (SELECT Id FROM donor_gifts_payments WHERE GiftId = " +
         std::to_string(giftId) + ")");
  } else {
    // Otherwise the history is kept: the active rows are switched off and copies with swapped
    // accounts and the action "Void" take their place as the active ones.
    Reverse(Ids(ActiveRowsOfGift(giftId)), "Void");
  }
  return true;
}

// Only the gift's id is used. No row is read yet; RestoreTransactions looks up the active rows
// when it runs.
com::Variant Accounting::GetTransactions(const com::Variant&, const com::Variant&, const com::Variant& donationId) {
  auto t = com::MakeObject<TransactionsOfGift>();
  t->gift = donationId.ToInt32();
  return com::Variant(static_cast<com::IDispatch*>(t.get()));
}

// Undoes a void by reversing once more. A row with debit 10 and credit 20 was voided as 20 and 10,
// and reversing that active row gives 10 and 20 again, now with the action "Gift". `rows` must be
// the object that GetTransactions returned.
bool Accounting::RestoreTransactions(const com::Variant& rows) {
  auto* t = dynamic_cast<TransactionsOfGift*>(rows.RawDispatch());
  Reverse(Ids(ActiveRowsOfGift(t->gift)), "Gift");
  return true;
}

// The row is handed out with its starting values and belongs to no list; the caller fills it in
// and adds it to a payment's Transactions.
com::Variant Accounting::GetNewTransaction() {
  return com::Variant(static_cast<com::IDispatch*>(com::MakeObject<LedgerRow>().get()));
}

const com::DispatchTable& Accounting::Table() const {
  static const auto t = com::DispatchTable::Build<Accounting>("AccountingManage")
                            .Method("GetPaymentSubTypeType", &Accounting::GetPaymentSubTypeType)
                            .Method("GetFund", &Accounting::GetFund)
                            .Method("DeleteDonationTransactions", &Accounting::DeleteDonationTransactions)
                            .Method("GetTransactions", &Accounting::GetTransactions)
                            .Method("RestoreTransactions", &Accounting::RestoreTransactions)
                            .Method("GetNewTransaction", &Accounting::GetNewTransaction)
                            .Method("RemovePledgePayment", &Accounting::RemovePledgePayment)
                            .Done();
  return t;
}

const com::DispatchTable& MatchDialog::Table() const {
  static const auto t = com::DispatchTable::Build<MatchDialog>("DeleteMatchDialog")
                            .Property("GiftId", &MatchDialog::GetGiftId, &MatchDialog::SetGiftId)
                            .Property("DeleteAction", &MatchDialog::GetDeleteAction, &MatchDialog::SetDeleteAction)
                            .Method("Create", &MatchDialog::Create)
                            .Done();
  return t;
}

com::Variant DonationDialogs::NewDialog(const std::string& name) {
  // The name must match exactly, including case. Any other dialog raises an error, so an
  // unexpected prompt shows up in a test.
  if (name != "deletematch") com::Raise(5, "Dialogs", "No dialog " + name + " here.");
  // The same dialog object is returned on each call, so an answer a test sets on `match`
  // beforehand is the one the caller reads, and the test can look at the dialog afterwards.
  return com::Variant(com::ComPtr<com::IDispatch>(match));
}

const com::DispatchTable& DonationDialogs::Table() const {
  static const auto t =
      com::DispatchTable::Build<DonationDialogs>("Dialogs").Method("NewDialog", &DonationDialogs::NewDialog).Done();
  return t;
}

const com::DispatchTable& DonationServices::Table() const {
  static const auto t = com::DispatchTable::Build<DonationServices>("DonationServices")
                            .Get("Donations", &DonationServices::Donations)
                            .Get("Accounting", &DonationServices::GetAccounting)
                            .Get("Dialogs", &DonationServices::GetDialogs)
                            .Done();
  return t;
}

// The id is recorded only after the statement has run, so `deleted` leaves out a deletion that
// raised an error. UpdateDonorAggregates does it the other way round and records the request
// first.
void ActionsModule::DeleteAction(std::int32_t id, const com::Variant&) {
  Exec("DELETE FROM actions_actions WHERE ActionId = " + std::to_string(id));
  deleted.push_back(id);
}

const com::DispatchTable& ActionsModule::Table() const {
  static const auto t = com::DispatchTable::Build<ActionsModule>("ActionsModule").Method("DeleteAction", &ActionsModule::DeleteAction).Done();
  return t;
}

const com::DispatchTable& ItemList::Table() const {
  static const auto t = com::DispatchTable::Build<ItemList>("ItemList")
                            .Property("BaseQuery", &ItemList::GetBaseQuery, &ItemList::SetBaseQuery)
                            .Property("baseFilter", &ItemList::GetBaseFilter, &ItemList::SetBaseFilter)
                            .Property("BaseSort", &ItemList::GetBaseSort, &ItemList::SetBaseSort)
                            .Property("CursorType", &ItemList::GetCursorType, &ItemList::SetCursorType)
                            .Property("LockType", &ItemList::GetLockType, &ItemList::SetLockType)
                            .Method("appendfilter", &ItemList::AppendFilter)
                            .Done();
  return t;
}

const com::DispatchTable& Utils::Table() const {
  static const auto t = com::DispatchTable::Build<Utils>("Utils").Method("NewItemList", &Utils::NewItemList).Done();
  return t;
}

// Sets up an application in which a user is signed in and everything is allowed, so tests of gifts
// are not stopped by security checks. The modules are registered by name, as callers look them up.
App::App() {
  modules->Register("Provider", provider);
  modules->Register("Donor", donor);
  modules->Register("Donation", donation);
  modules->Register("Actions", actions);
  handler->documentType = 0;
  // History rows are written with a fixed user 7, so this number and the one in InsertHistoryEntry
  // must change together.
  user->userId = 7;
  user->name = "Ada";
  user->role = 4;
  security->signedIn = true;
  security->hasSession = true;
  security->allowAll = true;
  // The current user and the entry in the user list are the same object, so a change to its name
  // or role shows in both places.
  security->currentUser = user;
  security->users->users.push_back(user);
  shell->pageHandlesStop = true;
}

const com::DispatchTable& App::Table() const {
  // The names are what late-bound code asks for: the helpers in this file depend on "Document" and
  // "Security", and renaming either would break every statement or reversal they run.
  static const auto t = com::DispatchTable::Build<App>("QuorvaneApplication")
                            .Get("Shell", &App::GetShell)
                            .Get("Security", &App::GetSecurity)
                            .Get("Session", &App::GetSession)
                            .Get("Preferences", &App::GetPreferences)
                            .Get("Modules", &App::GetModules)
                            .Get("Provider", &App::GetProvider)
                            .Get("Document", &App::GetDocument)
                            .Get("Utils", &App::GetUtils)
                            .Get("AppDir", &App::AppDir)
                            .Done();
  return t;
}

std::string TestCardProtection::Protect(const std::string& number) {
  return "enc1:" + std::string(number.rbegin(), number.rend());
}

std::string TestCardProtection::Reveal(const std::string& stored) {
  // A text without the prefix is taken as not protected and returned unchanged.
  if (stored.rfind("enc1:", 0) != 0) return stored;
  // Skips the five characters of "enc1:" and turns the rest round again, so "enc1:4321" gives back
  // "1234".
  std::string body = stored.substr(5);
  return std::string(body.rbegin(), body.rend());
}

com::ComPtr<App> InstallApp() {
  // The class registry is shared by the whole process, so the classes are registered only on the
  // first call, while each call builds a new application. The program ids let the tested code
  // create these doubles by name.
  static bool registered = [] {
    auto& r = com::ClassRegistry::Instance();
    r.RegisterClass<PaymentCredit>("Donations.PaymentCredit", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5DFF0001"));
    r.RegisterClass<PaymentCredits>("Donations.PaymentCredits", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5DFF0002"));
    r.RegisterClass<Profile>("Donations.RecurringProfile", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5DFF0003"));
    r.RegisterClass<ProfileList>("Donations.RecurringProfiles", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5DFF0004"));
    r.RegisterClass<Criteria>("Donations.RecurringCriteria", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5DFF0005"));
    r.RegisterClass<PaymentDouble>("Donations.Payment", com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5DFF0006"));
    return true;
  }();
  (void)registered;
  auto app = com::MakeObject<App>();
  // From here on Doc() and the other helpers reach this application. Installing another one
  // replaces it, so a test must not rely on an application it installed earlier.
  benivo::modQuorvane::SetApplication(app);
  // Set again with each application, so protection that one test has replaced does not carry over
  // into the next.
  donations::SetCardProtection(std::make_shared<TestCardProtection>());
  return app;
}

}  // namespace giftdoubles
