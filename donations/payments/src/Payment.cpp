// The payment record: its member table, dates, card number, companions, row synchronisation
// and save (see Payment.h).
#include "payments/Payment.h"

#include <cmath>
#include <iterator>
#include <string_view>
#include <vector>

#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/hresult.h"
#include "com/late.h"
#include "com/strings.h"
#include "ledger/AccountingManage.h"
#include "ledger/Host.h"
#include "ledger/MoneyText.h"
#include "payments/CardProtection.h"
#include "procedures/common.h"

namespace donations {

namespace {

// Keeps one payment as an array of typed values whose names, types, query columns and table
// columns come from a single definition table. That table drives script access by name, loading
// from a record set and the columns a save writes. Dates, the card number, credits, transactions
// and the history entry are held apart, the last three being made or fetched when first needed.
// Save chooses insert, delete or update from the record's flags, takes ledger rows, credits and
// history along, refreshes the donor totals and commits last.
enum class Kind : std::uint8_t { I4, I2, Cy, Bool, Str, Date };

// Describes one stored member. The read and write columns can differ: creditTypeId is read from
// creditTypeId but written to creditCardType.
struct Def {
  const char* name;
  Kind kind;
  const char* read;   // column of the payment query ("" none)
  const char* write;  // column of the payment table ("" not written here)
  // A member with two groups is written when the payment type has either one: TransactionId, with
  // 1 and 9, is kept for a type whose field string is "9".
  std::int8_t group1, group2;  // 0: always written; else the field groups that write it (-1 none)
};

constexpr std::int8_t kAlways = 0, kNone = -1;

// The place of an entry is its index in values_ and its Field number, so entries must stay in the
// order of that enumeration. Moving one alone would make Set convert a value to the wrong type and
// save it under another column.
const Def kDefs[Payment::kFieldCount] = {
    {"TypeId", Kind::I2, "typeId", "paymentType", kAlways, kNone},
    {"id", Kind::I4, "Id", "", kNone, kNone},
    {"GiftId", Kind::I4, "GiftId", "", kNone, kNone},
    {"Pledge", Kind::Bool, "Pledge", "", kNone, kNone},
    {"ExpectedAmount", Kind::Cy, "expectedAmount", "expectedAmount", kAlways, kNone},
    {"actualAmount", Kind::Cy, "actualAmount", "actualAmount", kAlways, kNone},
    {"receiptedAmount", Kind::Cy, "receiptedAmount", "receiptedAmount", kAlways, kNone},
    {"Description", Kind::Str, "description", "description", 2, kNone},
    {"equipmentManufacturer", Kind::Str, "equipmentManufacturer", "equipmentManufacturer", 6, kNone},
    {"equipmentModel", Kind::Str, "equipmentModel", "equipmentModel", 6, kNone},
    {"equipmentSerialNumber", Kind::Str, "equipmentSerialNumber", "equipmentSerialNumber", 6, kNone},
    {"equipmentCondition", Kind::Str, "equipmentCondition", "equipmentCondition", 6, kNone},
    {"TransactionId", Kind::Str, "transactionId", "transactionId", 1, 9},
    {"creditNameOnCard", Kind::Str, "creditNameOnCard", "creditNameOnCard", 3, kNone},
    {"creditBillingAddress", Kind::Str, "creditBillingAddress", "creditBillingAddress", 4, kNone},
    {"creditBillingCity", Kind::Str, "creditBillingCity", "creditBillingCity", 4, kNone},
    {"creditBillingState", Kind::Str, "creditBillingState", "creditBillingState", 4, kNone},
    {"creditBillingZip", Kind::Str, "creditBillingZip", "creditBillingZip", 4, kNone},
    {"CreditExpiresMonth", Kind::I4, "creditExpiresMonth", "creditExpiresMonth", 3, kNone},
    {"CreditExpiresYear", Kind::I4, "creditExpiresYear", "creditExpiresYear", 3, kNone},
    {"creditTypeId", Kind::I4, "creditTypeId", "creditCardType", 3, 9},
    {"checkNumber", Kind::Str, "checkNumber", "checkNumber", 5, kNone},
    {"securityCompany", Kind::Str, "securityCompany", "securityCompany", 7, kNone},
    {"securityShares", Kind::I4, "securityShares", "securityShares", 7, kNone},
    {"appraiserName", Kind::Str, "appraiserName", "appraiserName", 8, kNone},
    {"appraiserAddress", Kind::Str, "appraiserAddress", "appraiserAddress", 8, kNone},
    {"appraiserCity", Kind::Str, "appraiserCity", "appraiserCity", 8, kNone},
    {"appraiserState", Kind::Str, "appraiserState", "appraiserState", 8, kNone},
    {"appraiserZip", Kind::Str, "appraiserZip", "appraiserZip", 8, kNone},
    {"Acknowledged", Kind::Bool, "acknowledged", "acknowledged", kAlways, kNone},
    {"HowAcknowledged", Kind::Str, "howAcknowledged", "howAcknowledged", kAlways, kNone},
    {"AcknowledgedDate", Kind::Date, "acknowledgedDate", "acknowledgedDate", kAlways, kNone},
    {"MailingList", Kind::Bool, "acknowledgedMailingList", "acknowledgedMailingList", kAlways, kNone},
    {"receiptNumber", Kind::I4, "receiptNumber", "receiptNumber", kAlways, kNone},
    {"receiptDate", Kind::Date, "receiptDate", "receiptDate", kAlways, kNone},
    {"receipt", Kind::Bool, "receipt", "receipt", kAlways, kNone},
    {"FKreceiptGroup", Kind::I4, "FKreceiptGroup", "FKreceiptGroup", kAlways, kNone},
    {"receiptHistory", Kind::Str, "receiptHistory", "receiptHistory", kAlways, kNone},
    {"FKreceiptAction", Kind::I4, "FKreceiptAction", "FKreceiptAction", kAlways, kNone},
    {"FKmatch", Kind::I4, "FKMatch", "FKMatch", kAlways, kNone},
    {"FKFund", Kind::I4, "FKFund", "FKFund", kAlways, kNone},
    {"FKRecurringProfileId", Kind::I4, "FKRecurringProfileId", "FKRecurringProfileId", kAlways, kNone},
    {"VaredIdadidContactId", Kind::Str, "VaredIdadidContactId", "VaredIdadidContactId", kAlways, kNone},
    {"VaredIdadidEventId", Kind::I4, "VaredIdadidEventId", "VaredIdadidEventId", kAlways, kNone},
    {"VaredIdadidSource", Kind::Str, "VaredIdadidSource", "VaredIdadidSource", kAlways, kNone},
    {"VaredIdadidTeamId", Kind::I4, "VaredIdadidTeamId", "VaredIdadidTeamId", kAlways, kNone},
    {"FundraiserId", Kind::I4, "FundraiserId", "FundraiserId", kAlways, kNone},
    {"VaredIdadidFundraiserId", Kind::Str, "VaredIdadidFundraiserId", "VaredIdadidFundraiserId", kAlways, kNone},
    {"workingAmount", Kind::Cy, "", "", kNone, kNone},
    {"updatePaymentID", Kind::I4, "", "", kNone, kNone},
};

// The members of the interface in their order; each one's id is the first id plus its place here.
constexpr const char* kOrder[] = {
    "IsNew", "Parent", "Deleted", "PermDeleted", "TypeId", "id", "GiftId", "ExpectedAmount", "actualAmount",
    "workingAmount", "updatePaymentID", "receiptedAmount", "Description", "equipmentManufacturer", "equipmentModel",
    "equipmentSerialNumber", "equipmentCondition", "TransactionId", "CreditAccountNumber", "creditNameOnCard",
    "creditBillingAddress", "creditBillingCity", "creditBillingState", "creditBillingZip", "CreditExpiresMonth",
    "CreditExpiresYear", "creditTypeId", "checkNumber", "securityCompany", "securityShares", "appraiserName",
    "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip", "Acknowledged", "HowAcknowledged",
    "AcknowledgedDate", "receiptNumber", "receiptDate", "receipt", "FKreceiptGroup", "receiptHistory",
    "FKreceiptAction", "FKmatch", "FKFund", "FKRecurringProfileId", "MailingList", "HistoryRecord", "HistoryEntry",
    "PaymentCredits", "TransactionsLoaded", "Transactions", "HtmlSummary", "SynchWithRS", "Save", "Validate",
    "DisplayName", "checkDate", "ExpectedDate", "ActualDate", "Pledge", "VaredIdadidSource", "FundraiserId",
    "VaredIdadidEventId", "VaredIdadidTeamId", "VaredIdadidContactId", "VaredIdadidFundraiserId"};
// Inserting a name in the middle of kOrder shifts the id of each member after it. TypeId, at place
// 4, has id 1004, and a caller that has kept that number would reach another member.
constexpr com::DISPID kFirstId = 1000;

// The comparison is case-sensitive, so callers must pass the spelling used in kOrder. A name that
// isn't listed throws when the tables are first built, instead of giving a wrong id.
com::DISPID Slot(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kOrder); ++i)
    if (kOrder[i] == name) return kFirstId + static_cast<com::DISPID>(i);
  throw com::ComError(com::DISP_E_UNKNOWNNAME);  // a member left out of the order
}
// The stored member at each place of the order (kFieldCount where the place holds another member).
const std::vector<std::size_t>& FieldsBySlot() {
  // Built once, on first use, by looking up the place of each stored member. TypeId is entry 0 of
  // kDefs and place 4 of the order, so element 4 holds 0. Places such as Save or Parent keep
  // kFieldCount, which marks them as not stored here.
  static const std::vector<std::size_t> bySlot = [] {
    std::vector<std::size_t> v(std::size(kOrder), Payment::kFieldCount);
    for (std::size_t i = 0; i < Payment::kFieldCount; ++i) v[static_cast<std::size_t>(Slot(kDefs[i].name) - kFirstId)] = i;
    return v;
  }();
  return bySlot;
}

// Brings a value to the exact type of its member, so later code can read it raw, as RawCurrency
// and RawDate do, without testing the type again.
com::Variant Converted(Kind kind, const com::Variant& v) {
  switch (kind) {
    case Kind::I4: return com::Variant(v.ToInt32());
    case Kind::I2: return com::Variant(v.ToInt16());
    case Kind::Cy: return com::Variant(v.ToCurrency());
    case Kind::Bool: return com::Variant(v.ToBool());
    case Kind::Str: return com::Variant(v.ToString());
    case Kind::Date: return com::Variant(v.ToDate());
  }
  return {};
}

// Gives the cleared value of a type: empty text, or the number 0 converted. For a date that is day
// 0, which the save code turns into Null.
com::Variant Zero(Kind kind) {
  return kind == Kind::Str ? com::Variant(std::string()) : Converted(kind, com::Variant(std::int32_t{0}));
}

// Integers and currency share the number literal, so the default case covers I4, I2 and Cy.
std::int32_t Lit(Kind kind) {
  switch (kind) {
    case Kind::Str: return benivo::icSTRING;
    case Kind::Bool: return benivo::icBOOLEAN;
    case Kind::Date: return benivo::icDATE;
    default: return benivo::icNUMBER;
  }
}

// Day 0 stands for "no date" throughout this record and becomes the bare word NULL, without
// quotes.
std::string DateLiteral(double days) {
  if (days == 0) return "NULL";
  return host::Sql(benivo::modCommon::SqlSafeDate(com::Variant(com::Date{days})), benivo::icDATE);
}

com::Variant Services(std::string_view module, std::string_view member) { return com::Get(host::Module(module), member); }

}  // namespace

// Compares whole pieces as numbers after removing spaces at their ends: "3; 5" has group 5, and
// "13" doesn't have group 3. Empty text has no groups. RowFields uses this to decide which columns
// keep their values.
bool FieldsStringHas(std::string_view fields, std::int32_t group) {
  std::size_t start = 0;
  while (start <= fields.size()) {
    std::size_t end = fields.find(';', start);
    if (end == std::string_view::npos) end = fields.size();
    std::string_view piece = fields.substr(start, end - start);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (!piece.empty() && com::Variant(std::string(piece)).ToInt16() == group) return true;
    // Steps over the semicolon. After the last piece start becomes size + 1, which ends the loop.
    start = end + 1;
  }
  return false;
}

// Gives null for a plain value, for Nothing and for an object of another class. The pointer is
// borrowed, so the object must be kept alive by someone else while it is in use.
Payment* AsPayment(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  return value.IsObject() && !value.IsNothing() ? dynamic_cast<Payment*>(value.RawDispatch()) : nullptr;
}

// Each member starts as a zero of its own type, never as Empty, because the raw reads in
// DisplayName, BuiltText and RowFields rely on the type. Credits and history start as Nothing,
// which makes their getters fetch them.
Payment::Payment() : values_(kFieldCount), credits_(com::Variant::Nothing()), history_(com::Variant::Nothing()) {
  for (std::size_t i = 0; i < kFieldCount; ++i) values_[i] = Zero(kDefs[i].kind);
}

// Every script write to a stored member comes through here, so the type given in kDefs holds
// whatever the caller passes. If the conversion throws, the old value stays.
void Payment::Set(Field f, const com::Variant& v) { values_[f] = Converted(kDefs[f].kind, v.Deref()); }

com::Variant Payment::Parent() const {
  // The list is held weakly: a payment doesn't keep its list alive, and once the list is gone the
  // parent reads as Nothing.
  auto p = parent_.Lock();
  return p ? com::Variant(p) : com::Variant::Nothing();
}

void Payment::SetParent(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  // A value that isn't a Payments object clears the parent instead of raising an error. The
  // payment then has no type text or field string to draw on.
  Payments* list = value.IsObject() && !value.IsNothing() ? dynamic_cast<Payments*>(value.RawDispatch()) : nullptr;
  parent_ = com::WeakRef<Payments>(list);
}

com::Variant Payment::DatePart(double days) {
  // The day is the whole part, before 1900 too: -1.25 is 29 December 1899 at 06:00.
  if (std::trunc(days) == 0) return {};
  // Truncation goes toward zero, so -1.25 gives -1, where rounding down would give -2, the day
  // before. A time of day without a date, such as 0.5, has already been returned as Empty.
  return com::Variant(com::Date{std::trunc(days)});
}

// Empty means no date and gives 0, but an empty string is refused with a type mismatch.
// SetCheckDate differs here: it takes an empty string as no date too.
double Payment::StrictDate(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  if (value.IsEmpty()) return 0;
  if (value.IsString() && value.RawString().empty()) throw com::ComError(com::DISP_E_TYPEMISMATCH);
  return value.ToDate().days;
}

void Payment::SetCheckDate(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  checkDate_ = (value.IsEmpty() || (value.IsString() && value.RawString().empty())) ? 0 : value.ToDate().days;
}

std::string Payment::MaskedCardNumber() const { return cards::Mask(cardNumber_); }

// The page is shown the masked number and may send it back unchanged. With 1234567890 stored,
// "******7890" leaves the number alone; without this test, saving an untouched form would replace
// the number by its mask.
void Payment::SetCardNumberFromPage(const std::string& v) {
  if (cards::IsMasked(v) && v == cards::Mask(cardNumber_)) return;  // the masked text written back
  cardNumber_ = v;
}

com::Variant Payment::HistoryEntry() {
  // Made on first read and then kept, so a caller can fill it in before Save. WriteHistory takes
  // the values set here in preference to its own for inserts and updates.
  if (!history_.IsObject() || history_.IsNothing())
    history_ = com::Call(Services("Provider", "History"), "GetNewHistoryEntry");
  return history_;
}

com::Variant Payment::PaymentCredits() {
  // Fetched once by the current id. On a payment not yet inserted the credits are therefore made
  // before its final id is known, and Save corrects their PaymentId after the insert.
  if (!credits_.IsObject() || credits_.IsNothing())
    credits_ = com::Call(Services("Donation", "Donations"), "GetPaymentCredits", id());
  return credits_;
}

void Payment::SetPaymentCredits(const com::Variant& v) { credits_ = v.Deref(); }

com::ComPtr<Transactions> Payment::GetTransactions() {
  // A payment with an id loads its ledger rows, and one without starts with an empty list. The
  // list is kept from then on, even when Save later gives the payment its id.
  if (!transactions_) {
    transactions_ = id() > 0 ? com::MakeObject<AccountingManage>()->LoadTransactions(true, id())
                             : com::MakeObject<Transactions>();
  }
  return transactions_;
}

com::Variant Payment::TransactionsValue() { return com::Variant(GetTransactions()); }

// A payment applies no rules of its own: the pages and the gift's validation test the values.
com::Variant Payment::Validate() const { return com::Variant(true); }

std::string Payment::DisplayName() const {
  com::Variant date = ExpectedDate();
  // The name is built around the expected date, so a payment without one raises a type mismatch,
  // even if it has an actual date.
  if (date.IsEmpty()) throw com::ComError(com::DISP_E_TYPEMISMATCH);
  Payments* list = ParentList();
  // The type's text is the list's: a payment outside a list has no name.
  if (!list) com::Raise(91, "Donations.Payment", "Object variable or With block variable not set");
  return MoneyText(values_[kExpectedAmount].RawCurrency()) + " on " + ShortDateText(date.RawDate()) + " - " +
         list->GetTypeString(values_[kTypeId]);
}

// ---- the row ----

void Payment::SynchWithRS(com::Variant& rs, std::int32_t Synch) {
  // Handles both directions. New and update copy the columns of RowFields into the current row,
  // cleared groups included; load goes the other way and fills the members from the query's
  // columns.
  if (Synch == synchNew || Synch == synchUpdate) {
    // Into the record set's current row; the caller sets giftId and calls Update.
    com::Variant fields = com::Get(rs, "Fields");
    for (const RowField& f : RowFields()) {
      // Dates go through SqlSafeDate, while a Null date is passed on as it is to clear the column.
      com::Variant value = f.literal == benivo::icDATE && !f.value.IsNull() ? benivo::modCommon::SqlSafeDate(f.value) : f.value;
      com::Put(com::Call(fields, "Item", f.column), "Value", value);
    }
    return;
  }
  if (Synch != synchLoad) com::Raise(5, "Donations.Payment", "Unknown synchronisation type.");
  ado::RowReader rows(rs, false);
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const Def& d = kDefs[i];
    // Members without a query column, workingAmount and updatePaymentID, keep what they hold.
    if (!*d.read) continue;
    if (i == kExpectedAmount) {  // the dates come before the amounts in the load's order
      if (auto v = rows.Value("expectedDate"); !v.IsNull()) SetExpectedDate(v);
      if (auto v = rows.Value("actualDate"); !v.IsNull()) SetActualDate(v);
    }
    // The number is stored protected and is turned back into its plain form here. RowFields
    // protects it again on the way out, so cardNumber_ holds the plain number in between.
    if (i == kCreditNameOnCard)
      if (auto v = rows.Value("creditAccountNumber"); !v.IsNull()) cardNumber_ = cards::Reveal(v.ToString());
    if (i == kSecurityCompany)
      if (auto v = rows.Value("checkDate"); !v.IsNull()) SetCheckDate(v);
    // A Null column leaves the member unchanged. On a new record that means the typed zero from
    // the constructor; on a record loaded before, the earlier value stays.
    if (com::Variant v = rows.Value(d.read); !v.IsNull()) values_[i] = Converted(d.kind, v);
  }
}

// The columns a save writes, with their values: the field groups outside the payment type's
// field string are cleared (a card type of 1), an empty date is Null.
std::vector<Payment::RowField> Payment::RowFields() {
  // The field string comes from the parent list by type id. Without a list it is empty, so each
  // column that belongs to a group is written cleared and just the ungrouped ones keep their
  // values.
  Payments* list = ParentList();
  const std::string fields = list ? list->GetTypeFields(values_[kTypeId]) : std::string();
  // The test g > 0 keeps kNone and kAlways from being looked up as groups.
  auto in = [&](std::int8_t g) { return g > 0 && FieldsStringHas(fields, g); };
  auto date = [](double days) { return days == 0 ? com::Variant::Null() : com::Variant(com::Date{days}); };
  std::vector<RowField> row;
  row.push_back({"expectedDate", date(expectedDate_), benivo::icDATE});
  row.push_back({"actualDate", date(actualDate_), benivo::icDATE});
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const Def& d = kDefs[i];
    if (!*d.write) continue;
    const bool written = d.group1 == kAlways || in(d.group1) || in(d.group2);
    // Clearing affects the row alone: values_ keeps what was entered, so changing the type back
    // before the next save brings it back. With field string "5", checkNumber is written as
    // entered and creditNameOnCard as empty text.
    com::Variant value = written ? values_[i] : (i == kCreditTypeId ? com::Variant(std::int32_t{1}) : Zero(d.kind));
    if (d.kind == Kind::Date) value = date(value.RawDate().days);
    row.push_back({d.write, value, Lit(d.kind)});
  }
  // The card number has no entry in kDefs, so its groups are tested by hand. They are the groups
  // of creditTypeId, 3 and 9, and the two places should change together.
  const bool card = in(3) || in(9);
  row.push_back({"creditAccountNumber", com::Variant(card ? cards::Protect(cardNumber_) : ""), benivo::icSTRING});
  row.push_back({"checkDate", in(5) ? date(checkDate_) : com::Variant::Null(), benivo::icDATE});
  return row;
}

// Turns the columns of RowFields into name and SQL literal pairs, with giftId in front. Save joins
// them directly into its statements, so each value must already be quoted or formatted here.
std::vector<std::pair<std::string, std::string>> Payment::RowValues(std::int32_t giftId) {
  std::vector<std::pair<std::string, std::string>> row;
  row.emplace_back("giftId", host::Num(giftId));
  for (const RowField& f : RowFields()) {
    // A Null has no date to read, so it is passed as day 0, which DateLiteral writes as NULL.
    if (f.literal == benivo::icDATE) row.emplace_back(f.column, DateLiteral(f.value.IsNull() ? 0 : f.value.RawDate().days));
    else row.emplace_back(f.column, host::Sql(f.value, f.literal));
  }
  return row;
}

std::string Payment::BuiltText(bool added, const std::string& donor) const {
  // The actual date decides the wording, the amount and the day together. Without it the text
  // reads like: Added scheduled payment of (expected amount) expected on (day) for "donor"; with
  // it, the actual amount and "given on" are used.
  const bool scheduled = ActualDate().IsEmpty();
  std::string text = added ? "Added " : "Edited ";
  text += scheduled ? "scheduled payment" : "received payment";
  text += " of " + MoneyText(values_[scheduled ? kExpectedAmount : kActualAmount].RawCurrency());
  const com::Variant date = scheduled ? ExpectedDate() : ActualDate();
  text += (scheduled ? " expected on " : " given on ") + (date.IsEmpty() ? std::string() : ShortDateText(date.RawDate()));
  text += (scheduled ? " for " : " by ") + ("\"" + donor + "\"");
  return text;
}

void Payment::WriteHistory(std::int32_t action, std::int32_t target, const std::string& description,
                           const std::vector<std::pair<std::int32_t, std::int32_t>>& entities, bool fromCaller) {
  com::Variant history = Services("Provider", "History");
  com::Variant entry = com::Call(history, "GetNewHistoryEntry");
  // The caller's entry counts only when allowed and already made. A deletion passes false, so a
  // description entered for an edit can't end up on it.
  const com::Variant caller = fromCaller && history_.IsObject() && !history_.IsNothing() ? history_ : com::Variant();
  // Takes the caller's value for a property if it is neither Empty nor empty text, and otherwise
  // the default from Save. This is decided for each property, so a caller can replace the
  // description alone.
  auto field = [&](const char* name, const com::Variant& fallback) {
    if (caller.IsObject()) {
      com::Variant given = com::Get(caller, name);
      if (!given.IsEmpty() && given.ToString() != "") return given;
    }
    return fallback;
  };
  com::Put(entry, "Source", field("Source", com::Variant(std::int32_t{2})));
  com::Put(entry, "Group", field("Group", com::Variant(std::int32_t{2})));
  com::Put(entry, "Action", field("Action", com::Variant(action)));
  com::Put(entry, "Target", field("Target", com::Variant(target)));
  com::Put(entry, "Description", field("Description", com::Variant(description)));
  // Pairs are an id and its category: Save passes the donor with 1, the gift with 9 and the
  // payment with 10. They are attached before the entry is inserted.
  for (auto [entity, category] : entities) com::Call(entry, "AddEntity", entity, category);
  com::Call(history, "InsertHistoryEntry", entry);
}

// A pledge's payment is receipted as its pledge says ("Receipt each payment", kept on the
// pledge row and changed there by a batch update) when the money comes in: a payment received
// on a pledge whose payments are receipted waits for its receipt in the pledge's receipt group;
// one whose pledge is not receipted is not. An expected payment, a received one saved again and
// a gift's payment keep their own settings.
void Payment::TakeReceiptSettings(const PledgeReceipts& pledge) {
  if (!pledge.pledge) return;
  values_[kReceipt] = com::Variant(pledge.receiptPayments);
  // A pledge without a receipt group of its own falls back to group 1. When payments aren't
  // receipted, the group already on the payment is left as it was.
  if (pledge.receiptPayments) values_[kFKreceiptGroup] = com::Variant(pledge.receiptGroup > 0 ? pledge.receiptGroup : 1);
}

// Insert, delete or update, with the ledger rows, soft credits, history and the donors'
// stored aggregates; all in one transaction unless the caller holds one.
void Payment::Save(com::Variant& App, std::int32_t GiftId, bool PledgeIsNew) {
  (void)App;  // the module's own application object serves every call below
  // Everything below runs inside this transaction, and an exception on the way leaves the function
  // before Commit is reached.
  host::OwnTransaction tx;
  std::int32_t donorId = 0;
  PledgeReceipts pledge;
  {
    ado::RowReader rows(host::Query("SELECT donorId, pledge, receiptPayments, FKdefaultReceiptGroup FROM donor_gifts WHERE Id = " +
                                    host::Num(GiftId)));
    // A gift id without a row fails here, on reading its field; nothing is written yet.
    donorId = rows.Value(0).ToInt32();
    // Missing values count as not a pledge, not receipted and group 0.
    pledge = PledgeReceipts{host::Present(rows.Value(1)) && rows.Value(1).ToBool(),
                            host::Present(rows.Value(2)) && rows.Value(2).ToBool(),
                            host::Present(rows.Value(3)) ? rows.Value(3).ToInt32() : 0};
  }
  com::Variant donor = com::Call(Services("Donor", "DonorManage"), "GetSmallDonor", donorId);
  // A donor the donors module does not know stops the save here (Nothing has no Display).
  const std::string display = com::Get(donor, "Display").ToString();
  com::Variant donations = Services("Donation", "Donations");
  auto accounting = com::MakeObject<AccountingManage>();
  std::int32_t matchingDonor = 0;
  // Kept because the delete and update branches address the row by the id it had on entry.
  const std::int32_t original = id();

  if (isNew_) {
    // Must come before RowValues, which reads the receipt members into the new row.
    if (!ActualDate().IsEmpty()) TakeReceiptSettings(pledge);
    auto row = RowValues(GiftId);
    std::string names, values;
    for (const auto& [n, v] : row) {
      names += (names.empty() ? "" : ", ") + n;
      values += (values.empty() ? "" : ", ") + v;
    }
    host::Execute("INSERT INTO donor_gifts_payments (" + names + ") VALUES (" + values + ")");
    isNew_ = false;
    // The identity is read straight after the insert, before another insert can change it. The
    // steps below depend on the new id: ledger rows, credits and history all refer to it.
    values_[kId] = com::Variant(host::LastIdentity().ToInt32());
    values_[kGiftId] = com::Variant(GiftId);
    if (!PledgeIsNew) accounting->UpdateTransactions(com::Variant(GetTransactions()), com::Variant(id()));
    // Credits made before the payment had a row take its new id, so none points at nothing.
    com::Variant credits = PaymentCredits();
    for (std::int32_t i = 1, n = com::Get(credits, "Count").ToInt32(); i <= n; ++i) {
      com::Variant credit = com::Get(credits, "Item", i);
      if (com::Get(credit, "PaymentId").ToInt32() != id()) com::Put(credit, "PaymentId", id());
    }
    com::Call(donations, "UpdatePaymentCredits", credits);
    if (historyRecord_)
      WriteHistory(1, ActualDate().IsEmpty() ? 10 : 11, BuiltText(true, display),
                   {{donorId, 1}, {id(), 10}, {GiftId, 9}}, true);
  } else if (deleted_) {
    // A matching gift is released from this payment before the row goes. Its donor is remembered,
    // because that donor's totals change as well and are refreshed at the end.
    const std::int32_t match = values_[kFKmatch].ToInt32();
    if (match != 0) {
      {
        ado::RowReader rows(host::Query("SELECT donorid FROM donor_gifts WHERE id = " + host::Num(match)));
        if (!rows.AtEnd()) matchingDonor = rows.Value(0).ToInt32();
      }
      host::Execute("UPDATE donor_gifts SET FKMatch = 0 WHERE id = " + host::Num(match));
    }
    // Below 1, no other payment takes over and the ledger rows are deleted according to
    // permDeleted_. With updatePaymentID 57, the rows of this payment are moved to payment 57
    // after the delete call.
    const std::int32_t takeover = values_[kUpdatePaymentID].ToInt32();
    if (takeover < 1) {
      accounting->DeletePaymentTransactions(com::Variant(original), com::Variant(permDeleted_), com::Variant(false));
    } else {
      accounting->DeletePaymentTransactions(com::Variant(original), com::Variant(false), com::Variant(true));
      accounting->MovePaymentTransactions(original, takeover);
    }
    com::Call(donations, "RemovePaymentFromMailingLists", original);
    com::Variant credits = PaymentCredits();
    // The ids are collected first because removing credits while counting through their positions
    // would shift the rest and skip some.
    std::vector<std::int32_t> creditIds;
    for (std::int32_t i = 1, n = com::Get(credits, "Count").ToInt32(); i <= n; ++i)
      creditIds.push_back(com::Get(com::Get(credits, "Item", i), "id").ToInt32());
    for (std::int32_t creditId : creditIds) com::Call(credits, "RemoveByKey", creditId);
    // Hands over the collection after the removals, so the donations module can store them.
    com::Call(donations, "UpdatePaymentCredits", credits);
    com::Call(donations, "DeletePaymentInteractions", original);
    // The payment's own row goes after the companions that refer to it.
    host::Execute("DELETE FROM donor_gifts_payments WHERE Id = " + host::Num(original));
    if (historyRecord_) {
      // A deletion is told by what was scheduled: the expected amount and day, whether or not
      // the payment was received.
      const com::Variant expected = ExpectedDate();
      const std::string text = "Deleted scheduled payment of " + MoneyText(values_[kExpectedAmount].RawCurrency()) +
                               " expected on " + (expected.IsEmpty() ? "" : ShortDateText(expected.RawDate())) +
                               " for \"" + display + "\"";
      WriteHistory(3, 10, text, {{GiftId, 9}, {original, 10}, {donorId, 1}}, false);
    }
  } else {
    // Ledger rows that were never loaded can't have been changed through this record, so they are
    // neither fetched nor written.
    if (transactions_) accounting->UpdateTransactions(com::Variant(transactions_), com::Variant(id()));
    bool newlyReceived = false;
    {
      // The stored actual date has to be read before the UPDATE overwrites it: Null there and a
      // date here means the money has just come in.
      ado::RowReader rows(host::Query("SELECT actualDate FROM donor_gifts_payments WHERE Id = " + host::Num(original)));
      // A payment whose row is gone fails here, on reading it, before anything is written.
      newlyReceived = !ActualDate().IsEmpty() && rows.Value(0).IsNull();
    }
    // Also ahead of RowValues, so the pledge's settings are part of this update. A payment already
    // received keeps its own.
    if (newlyReceived) TakeReceiptSettings(pledge);
    std::string assignments;
    for (const auto& [n, v] : RowValues(GiftId)) assignments += (assignments.empty() ? "" : ", ") + n + " = " + v;
    host::Execute("UPDATE donor_gifts_payments SET " + assignments + " WHERE Id = " + host::Num(original));
    values_[kGiftId] = com::Variant(GiftId);
    com::Call(donations, "UpdatePaymentCredits", PaymentCredits());
    // A payment that has just come in is told as "Added received payment" with action 1, like a
    // new one; other edits use action 2.
    if (historyRecord_)
      WriteHistory(newlyReceived ? 1 : 2, ActualDate().IsEmpty() ? 10 : 11, BuiltText(newlyReceived, display),
                   {{donorId, 1}, {id(), 10}, {GiftId, 9}}, true);
  }
  // The stored giving totals follow every save, whether or not it writes history, on both
  // engines, in the save's own transaction: a failed refresh leaves the payment unsaved.
  {
    com::Variant donors = Services("Donor", "DonorManage");
    if (matchingDonor != 0) com::Call(donors, "UpdateDonorAggregates", matchingDonor, false);
    com::Call(donors, "UpdateDonorAggregates", donorId, false);
  }
  // Reached only if every step above succeeded, the refresh of the totals included.
  tx.Commit();
}

// ---- dispatch ----

com::HRESULT Payment::ResolveName(std::string_view name, com::DISPID& id) {
  // Finds stored members without regard to case; the other members have their names in Table.
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (com::EqualsNoCase(kDefs[i].name, name)) {
      // Slot is case-sensitive, so it is given the table's spelling and not the caller's.
      id = Slot(kDefs[i].name);
      return com::S_OK;
    }
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT Payment::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                                    com::ExcepInfo* excep) {
  const auto& bySlot = FieldsBySlot();
  // For an id below kFirstId this wraps to a large number, but the next line tests the id before
  // the slot is used as an index.
  const auto slot = static_cast<std::size_t>(id - kFirstId);
  // An id that belongs to a member such as Save is refused here, since its place holds
  // kFieldCount. Those ids are served by Table.
  if (id < kFirstId || slot >= bySlot.size() || bySlot[slot] >= kFieldCount) return com::DISP_E_MEMBERNOTFOUND;
  const std::size_t index = bySlot[slot];
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    // A failed conversion in Set becomes an HRESULT with its error details, so no C++ exception
    // crosses the dispatch call.
    try {
      Set(static_cast<Field>(index), args[0]);
    } catch (...) {
      return com::HandleInvokeException(this, excep);
    }
    return com::S_OK;
  }
  if (!args.empty()) return com::DISP_E_BADPARAMCOUNT;
  // The caller may pass no result pointer when it doesn't want the value.
  if (result) *result = values_[index];
  return com::S_OK;
}

const com::DispatchTable& Payment::Table() const {
  using P = Payment;
  // Ids are given explicitly through Slot, so they follow kOrder and not the order of these lines,
  // and can't collide with those of the stored members that ResolveName hands out.
  static const auto t = com::DispatchTable::Build<P>("Payment")
                            .Property("IsNew", &P::IsNew, &P::SetIsNew, Slot("IsNew"))
                            .Get("Parent", &P::Parent, Slot("Parent"))
                            .PutRef("Parent", &P::SetParent, Slot("Parent"))
                            .Property("Deleted", &P::Deleted, &P::SetDeleted, Slot("Deleted"))
                            .Property("PermDeleted", &P::PermDeleted, &P::SetPermDeleted, Slot("PermDeleted"))
                            .Property("CreditAccountNumber", &P::MaskedCardNumber, &P::SetCardNumberFromPage,
                                      Slot("CreditAccountNumber"))
                            .Property("HistoryRecord", &P::HistoryRecord, &P::SetHistoryRecord, Slot("HistoryRecord"))
                            .Get("HistoryEntry", &P::HistoryEntry, Slot("HistoryEntry"))
                            .Get("PaymentCredits", &P::PaymentCredits, Slot("PaymentCredits"))
                            .PutRef("PaymentCredits", &P::SetPaymentCredits, Slot("PaymentCredits"))
                            .Put("PaymentCredits", &P::SetPaymentCredits, Slot("PaymentCredits"))
                            .Get("TransactionsLoaded", &P::TransactionsLoaded, Slot("TransactionsLoaded"))
                            .Get("Transactions", &P::TransactionsValue, Slot("Transactions"))
                            .Get("HtmlSummary", &P::HtmlSummary, Slot("HtmlSummary"))
                            .Method("SynchWithRS", &P::SynchWithRS, Slot("SynchWithRS"))
                            .Method("Save", &P::Save, Slot("Save"))
                            .Method("Validate", &P::Validate, Slot("Validate"))
                            .Get("DisplayName", &P::DisplayName, Slot("DisplayName"))
                            .Property("checkDate", &P::checkDate, &P::SetCheckDate, Slot("checkDate"))
                            .Property("ExpectedDate", &P::ExpectedDate, &P::SetExpectedDate, Slot("ExpectedDate"))
                            .Property("ActualDate", &P::ActualDate, &P::SetActualDate, Slot("ActualDate"))
                            .Done();
  return t;
}

}  // namespace donations
