// The payments list of a gift or pledge: loading, adding with the default payment type,
// deleting, saving every payment in one transaction, the schedule questions and the
// payment-type lookups (see Payment.h).
#include <cmath>
#include <tuple>
#include <unordered_set>

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "payments/Payment.h"
#include "procedures/accessors.h"
#include "procedures/common.h"

namespace donations {

namespace {
// Gives a payment without an expected date the day 0, so in the comparisons below it sorts before
// later dates. With days 0, 45350 and 45400, the undated payment counts as the earliest.
double DayOf(const Payment& p) {
  com::Variant d = p.ExpectedDate();
  return d.IsEmpty() ? 0.0 : d.RawDate().days;
}
// The received date alone decides this; the amounts are not looked at.
bool Paid(const Payment& p) { return !p.ActualDate().IsEmpty(); }
}  // namespace

Payments::Payments() = default;

// The pointers are borrowed from list_, which must keep its items while they are in use. The
// vector is a copy of the order at the time of the call, and payments marked deleted are in it, so
// a caller that must pass over them tests Deleted() itself.
std::vector<Payment*> Payments::payments() const {
  std::vector<Payment*> out;
  for (const com::Variant& item : list_->Items())
    if (Payment* p = AsPayment(item)) out.push_back(p);
  return out;
}

// The type is chosen in steps, each tried only while the one before left it empty: the recurring
// profile's type, then the configured default if it is still active, then "1". The payment joins
// the list last, so a lookup that raises leaves the list unchanged.
com::ComPtr<Payment> Payments::AddPayment(const com::Variant& RecurringId) {
  auto p = com::MakeObject<Payment>();
  p->SetIsNew(true);
  p->SetDeleted(false);
  // The first of -1, -2, ... that no payment of the list holds: one pass over the list.
  std::unordered_set<std::int32_t> held;
  for (Payment* other : payments()) held.insert(other->id());
  // Stored and temporary ids share the one set. With 12, -1 and -3 held, -1 is taken and -2 is the
  // answer, so a gap left by a removed payment is filled again.
  std::int32_t temp = -1;
  while (held.count(temp)) --temp;
  p->Set(Payment::kId, com::Variant(temp));
  std::string type;
  if (!RecurringId.IsMissing() && !RecurringId.IsEmpty() && RecurringId.ToInt32() != 0) {
    com::Variant profile = com::Call(com::Get(host::Module("Donation"), "Donations"), "GetRecurringProfile",
                                     RecurringId.ToInt32());
    // A profile that is gone reads as Nothing, and reading its type raises to the caller.
    type = com::Get(profile, "FKPaymentType").ToString();
    // A profile type of 0 counts as no choice and lets the default lookup below run.
    if (type == "0") type.clear();
  }
  if (type.empty()) {
    com::Variant values = com::Get(com::Get(host::Module("Provider"), "DefaultValues"), "GetDefaultValues");
    type = com::Get(com::Call(values, "ItemByKey", std::int32_t{2}, "payment-type"), "DefaultValue").ToString();
    // The default is checked against the payment-type table, so one that is no longer active falls
    // through to "1" instead of being put on the new payment.
    if (!type.empty() &&
        !com::Call(com::Get(host::Module("Provider"), "DefaultValues"), "IsDefaultValueActive", type,
                   "donor_list_gifts_payment_subtype")
             .ToBool())
      type.clear();
  }
  if (type.empty()) type = "1";
  p->Set(Payment::kTypeId, com::Variant(type));
  p->Set(Payment::kReceipt, com::Variant(false));
  p->Set(Payment::kFKreceiptGroup, com::Variant(std::int32_t{1}));
  p->Set(Payment::kCreditTypeId, com::Variant(std::int32_t{1}));
  p->SetParent(com::Variant(com::ComPtr<Payments>(this)));
  list_->Add(com::Variant(p));
  return p;
}

void Payments::ClearAllPaymentWorkingAmounts() {
  for (Payment* p : payments()) p->Set(Payment::kWorkingAmount, com::Variant(std::int32_t{0}));
}

// Temporary negative ids match as well as stored ones, and an id the list does not hold gives an
// empty text. The id is converted inside the loop, so with an empty list it is never converted.
com::Variant Payments::GetHtmlSummary(const com::Variant& id) const {
  for (Payment* p : payments())
    if (p->id() == id.ToInt32()) return p->HtmlSummary();
  return com::Variant("");
}

// A stored payment stays in the list marked deleted and deleted for good: its save deletes its
// ledger rows (the ledger voids a row already posted, so the books keep its reversal).
void Payments::DeletePayment(const com::Variant& Index) {
  const std::int32_t index = Index.ToInt32();
  // The index counts from 1 over list_ itself, and one out of range is ignored. The test for less
  // than 1 comes first because a negative number cast to size_t would turn into a huge one.
  if (index < 1 || static_cast<std::size_t>(index) > list_->Count()) return;
  Payment* p = AsPayment(list_->Item(static_cast<std::size_t>(index)));
  if (!p) return;
  // A payment that was never stored has no row to delete, so it leaves the list at once and those
  // after it move down one place.
  if (p->IsNew()) {
    list_->Remove(static_cast<std::size_t>(index));
    return;
  }
  p->SetDeleted(true);
  p->SetPermDeleted(true);
}

// An id handed in wins over the one kept from loading; giftId_ at -1 means there is none to fall
// back on. Both checks come before the transaction is opened, so a refusal touches no payment.
void Payments::Save(const com::Variant& GiftId) {
  const bool given = !GiftId.IsMissing();  // an empty id is one handed in (gift 0)
  if (!given && giftId_ == -1)
    com::Raise(100, "Payments.Save", "You must specify a gift id if this list of payments was not loaded from the database.");
  const std::int32_t gift = given ? GiftId.ToInt32() : giftId_;
  if (!host::IsAllowed("donations/edit"))
    com::Raise(1717, "Payments.Save", "Based on your current security settings, you are not authorized to edit donations.");
  host::OwnTransaction tx;
  com::Variant app(benivo::RequireApplication());
  // A save that does not commit leaves its payments as they were: still new, with their
  // temporary ids, so the list can be saved again.
  std::vector<std::tuple<com::ComPtr<Payment>, com::Variant, bool>> before;
  // The id and new flag are copied before the first save, and the ComPtr keeps each payment alive
  // until a possible restore.
  for (Payment* p : payments()) before.emplace_back(com::ComPtr<Payment>(p), p->Get(Payment::kId), p->IsNew());
  try {
    // Payments marked deleted are passed to Save too, since that is where their rows go. The
    // commit stands inside the try, so a failing commit restores the payments just as a failing
    // save does.
    for (Payment* p : payments()) p->Save(app, gift, isNew_);
    tx.Commit();
  } catch (...) {
    // The restore happens only when this call owns the transaction. The error goes on to the
    // caller either way.
    if (tx.Owned())
      for (auto& [p, id, isNew] : before) {
        p->Set(Payment::kId, id);
        p->SetIsNew(isNew);
      }
    throw;
  }
}

// Reading payments needs the right to view donations, as every gift read does.
void Payments::Load(std::int32_t id, const com::Variant& IsPaymentId) {
  if (!host::IsAllowed("donations/view"))
    com::Raise(1717, "Payments.Load", "Based on your current security settings, you are not authorized to view donations.");
  const bool byPayment = !IsPaymentId.IsMissing() && !IsPaymentId.IsEmpty() && IsPaymentId.ToBool();
  std::string sql = "SELECT * FROM vw_donor_gift_payment_query WHERE ";
  if (byPayment) {
    sql += "Id = " + host::Sql(com::Variant(id), benivo::icNUMBER);
  } else {
    // Set before the query, so a gift without payments still leaves its id behind for a later Save
    // without an argument.
    giftId_ = id;
    sql += "giftId = " + host::Sql(com::Variant(id), benivo::icNUMBER) + " ORDER BY [expectedDate] ASC";
  }
  ado::RowReader rows(host::Query(sql));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    // When loading by payment the gift is known only from the row; if no row matches, giftId_
    // keeps its earlier value.
    if (byPayment) giftId_ = rows.Value("Giftid").ToInt32();
    auto p = com::MakeObject<Payment>();
    p->SetIsNew(false);
    p->SetDeleted(false);
    p->SetParent(com::Variant(com::ComPtr<Payments>(this)));
    com::Variant rs = rows.recordset();
    p->SynchWithRS(rs, synchLoad);
    list_->Add(com::Variant(p));
  }
  rows.Close();
}

// Answers the position, counted from 1, of the first payment that fails, or 0 when all pass or the
// list is empty. If the second of three fails the answer is 2 and the third is not validated.
std::int32_t Payments::ValidateList() const {
  std::int32_t position = 0;
  for (Payment* p : payments()) {
    ++position;
    if (!p->Validate().ToBool()) return position;
  }
  return 0;
}

// The table and column names go into the SQL text as they are, so the callers here pass fixed
// literals; only the id goes through host::Sql. No row, or a value that is not present, gives an
// empty text.
std::string Payments::Lookup(const char* table, const char* column, const com::Variant& id) const {
  ado::RowReader rows(host::Query(std::string("SELECT [") + column + "] FROM " + table + " WHERE id = " +
                              host::Sql(id, benivo::icNUMBER)));
  std::string out;
  if (!rows.AtEnd())
    if (com::Variant v = rows.Value(0); host::Present(v)) out = v.ToString();
  rows.Close();
  return out;
}

std::string Payments::GetTypeString(const com::Variant& PType) const {
  return Lookup("donor_list_gifts_payment_subtype", "value", PType);
}
std::string Payments::GetTypeFields(const com::Variant& PType) const {
  return Lookup("donor_list_gifts_payment_subtype", "fields", PType);
}
std::string Payments::GetTypeInstructions(const com::Variant& PType) const {
  return Lookup("donor_list_gifts_payment_subtype", "instruct", PType);
}
std::string Payments::GetCreditCardTypeString(const com::Variant& CCType) const {
  return Lookup("donor_list_creditcards", "value", CCType);
}
// An unknown type, or one without a category, answers 0; the text "2" answers 2.
std::int32_t Payments::GetTypeCategory(const com::Variant& PType) const {
  std::string type = Lookup("donor_list_gifts_payment_subtype", "type", PType);
  return type.empty() ? 0 : com::Variant(type).ToInt32();
}

com::Variant Payments::AreFieldsInFieldString(const com::Variant& FieldString, const com::Variant& FType) const {
  return com::Variant(FieldsStringHas(FieldString.ToString(), FType.ToInt32()));
}
com::Variant Payments::AreFieldsInPaymentType(const com::Variant& PType, const com::Variant& FType) const {
  return AreFieldsInFieldString(com::Variant(GetTypeFields(PType)), FType);
}

// Adds expected amounts, not received ones, as whole ten-thousandths, so no rounding creeps in:
// 10.10 and 0.20 are 101000 + 2000 = 103000, which is 10.30.
com::Currency Payments::TotalAmount() const {
  std::int64_t sum = 0;
  for (Payment* p : payments())
    if (!p->Deleted()) sum += p->Get(Payment::kExpectedAmount).RawCurrency().scaled;
  return com::Currency{sum};
}

// Paid payments count too. An undated one wins as day 0 and then raises a type mismatch below,
// rather than being passed over for the next dated payment.
com::Date Payments::FirstPaymentDate() const {
  const Payment* first = nullptr;
  for (Payment* p : payments())
    if (!p->Deleted() && (!first || DayOf(*p) < DayOf(*first))) first = p;
  if (!first) com::Raise(91, "Payments.FirstPaymentDate", "There are no payments to take a date from.");
  com::Variant date = first->ExpectedDate();
  if (date.IsEmpty()) throw com::ComError(com::DISP_E_TYPEMISMATCH);
  // Drops the time of day: 45351.75 becomes 45351.
  return com::Date{std::floor(date.RawDate().days)};
}

// On equal days the strict comparison keeps the payment that stands first in the list. With
// nothing left to pay the answer is Nothing, where FirstPaymentDate and LastPayment raise.
com::Variant Payments::NextPayment() const {
  Payment* next = nullptr;
  for (Payment* p : payments())
    if (!p->Deleted() && !Paid(*p) && (!next || DayOf(*p) < DayOf(*next))) next = p;
  return next ? com::Variant(com::ComPtr<Payment>(next)) : com::Variant::Nothing();
}

com::ComPtr<Payment> Payments::LastPayment(const com::Variant& RemainingPayments, const com::Variant& CurrentPaymentId) const {
  std::vector<Payment*> all = payments();
  if (all.empty()) com::Raise(100, "Payments.LastPayment", "There are no payments available");
  const bool remaining = !RemainingPayments.IsMissing() && !RemainingPayments.IsEmpty() && RemainingPayments.ToBool();
  // This is the last by list position, whatever its date, and it may be paid or marked deleted.
  if (!remaining) return com::ComPtr<Payment>(all.back());
  const std::int32_t current = CurrentPaymentId.IsMissing() || CurrentPaymentId.IsEmpty() ? 0 : CurrentPaymentId.ToInt32();
  Payment* held = nullptr;
  for (Payment* p : all) {
    // The current payment stays a candidate even when paid, but it is held only if it is the first
    // candidate met. Others replace the held one when due on the same day or later: current on day
    // 10, then unpaid ones on days 20 and 20, gives the second of those two.
    if (p->Deleted() || (Paid(*p) && p->id() != current)) continue;
    if (!held) held = p;
    else if (p->id() != current && DayOf(*p) >= DayOf(*held)) held = p;
  }
  if (!held) com::Raise(100, "Payments.LastPayment", "There are no payments remaining to be paid");
  return com::ComPtr<Payment>(held);
}

const com::DispatchTable& Payments::Table() const {
  using P = Payments;
  // Built once, on the first call, and shared by all instances. The quoted names are what callers
  // by name use, so renaming a C++ method leaves them working as long as its string stays.
  static const auto t = com::DispatchTable::Build<P>("Payments")
                            .Property("GiftId", &P::GiftId, &P::SetGiftId)
                            .Property("IsNew", &P::IsNew, &P::SetIsNew)
                            .Method("OnInitialize", &P::OnInitialize)
                            .Method("AddPayment", &P::AddPayment)
                            .Get("List", &P::List)
                            .Method("Clear", &P::Clear)
                            .Method("ClearAllPaymentWorkingAmounts", &P::ClearAllPaymentWorkingAmounts)
                            .Method("GetHtmlSummary", &P::GetHtmlSummary)
                            .Method("DeletePayment", &P::DeletePayment)
                            .Method("Save", &P::Save)
                            .Method("Load", &P::Load)
                            .Method("ValidateList", &P::ValidateList)
                            .Method("GetTypeString", &P::GetTypeString)
                            .Method("GetTypeFields", &P::GetTypeFields)
                            .Method("GetTypeInstructions", &P::GetTypeInstructions)
                            .Method("GetCreditCardTypeString", &P::GetCreditCardTypeString)
                            .Method("GetTypeCategory", &P::GetTypeCategory)
                            .Method("AreFieldsInPaymentType", &P::AreFieldsInPaymentType)
                            .Method("AreFieldsInFieldString", &P::AreFieldsInFieldString)
                            .Method("TotalAmount", &P::TotalAmount)
                            .Method("FirstPaymentDate", &P::FirstPaymentDate)
                            .Method("NextPayment", &P::NextPayment)
                            .Method("LastPayment", &P::LastPayment)
                            .Done();
  return t;
}

}  // namespace donations
