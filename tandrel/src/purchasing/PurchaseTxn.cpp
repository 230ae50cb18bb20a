/*
 * Carries out the behaviour the vendor-side transactions share, steered by the rules in the
 * PurchaseKind handed to the constructor. Setters look a name up in its list, pass a guard and
 * then replace the stored reference, and some go on to refresh the due date or an address. Changes
 * in the lines come back as events through a relay, which has the amount added up again. Bad names
 * raise COM errors at once, while Validate collects its findings in the element's error list and
 * trims unused lines as it goes.
 */
#include "tandrel/purchasing/PurchaseTxn.h"

#include <cmath>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/Customer.h"
#include "tandrel/names/OtherNames.h"
#include "tandrel/names/Vendors.h"

namespace tandrel {

namespace {
using F = TxnField;

constexpr std::int32_t kAccountsPayable = 1;
// The literals are above the largest signed 32-bit value, hence the unsigned suffix and the cast;
// 0x800407D3 becomes -2147219501, the negative number a COM client sees.
constexpr std::int32_t kErrNoVendor = static_cast<std::int32_t>(0x800407D3u);
constexpr std::int32_t kErrNoTerm = static_cast<std::int32_t>(0x800407D4u);
constexpr std::int32_t kErrNoEntity = static_cast<std::int32_t>(0x800407DAu);
constexpr std::int32_t kErrInvalidAccount = static_cast<std::int32_t>(0x800403F6u);
constexpr std::int32_t kErrNotPayable = static_cast<std::int32_t>(0x800407F1u);
constexpr std::int32_t kErrVendorRequired = static_cast<std::int32_t>(0x800407E8u);
constexpr std::int32_t kErrNoLines = static_cast<std::int32_t>(0x800407E6u);
// Used both when the element is made and when the due date is recalculated without terms, so the
// two agree: day 45000 gives 45010.
constexpr std::int32_t kDaysWithoutTerms = 10;

// The new reference stands apart from the element; nothing stored changes until ReplaceRef. The
// field's row decides which list the name is looked up in.
com::ComPtr<qcListObjectRef> NewRef(TxnField f, const std::string& name) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(FieldRows()[static_cast<std::size_t>(f)].listType);
  ref->SetFullName(name);
  return ref;
}
// An empty name gives null without a lookup. Callers dynamic_cast the result, and a cast of null
// is null, so an empty name, an unknown one and an object of the wrong type all look alike to
// them.
com::ComPtr<qcListObject> Resolve(const com::ComPtr<qcListObjectRef>& ref) {
  return ref->FullName().empty() ? nullptr : ref->Object();
}
}  // namespace

// The lines' events reach the element through this handler, which holds no reference to it.
class PurchaseTxn::Relay : public com::Object {
 public:
  // A plain pointer, set by the constructor and cleared by the destructor; while it is null,
  // events are ignored.
  PurchaseTxn* owner = nullptr;
  void qoEvent(com::Variant& id, com::Variant&) {
    if (owner && id.ToInt32() == qoEventAmountChange) owner->RecalculateAmount();
  }
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<Relay>("PurchaseRelay").Method("qoEvent", &Relay::qoEvent).Done();
    return table;
  }
};

PurchaseTxn::PurchaseTxn(const PurchaseKind& kind)
    : DescribedTxn(kind.txn), kind_(kind), relay_(com::MakeObject<Relay>()) {
  // The owner is set before Advise, so an event that arrives straight away already finds it. The
  // cookie is what the destructor needs to end the subscription.
  relay_->owner = this;
  EventSink()->Events().Advise(relay_.get(), cookie_);
  // Dated when made (the base's date), due ten days later until terms say otherwise.
  if (kind.rules.termsDates) SetStoredDate(F::DueDate, com::Date{TxnDate().days + kDaysWithoutTerms});
  // Still New, the address stays New.
  if (kind.rules.shipsToCompany)
    if (auto* company = dynamic_cast<Company*>(State().session.company.get())) company->GetAddress()->CopyAddress(*ShipTo());
}

PurchaseTxn::~PurchaseTxn() {
  // Cleared before Unadvise, so an event that still reaches the relay cannot call into an element
  // being destroyed.
  relay_->owner = nullptr;
  EventSink()->Events().Unadvise(cookie_);
}

// Callers use the pointer they have just tested right after this call, so it must not return.
void PurchaseTxn::RaiseError(std::int32_t number, const std::string& description) const {
  com::Raise(number, std::string("Tandrel:") + Traits().kind, description);
}

void PurchaseTxn::SetTxnDateGuarded(com::Date d) {
  Guarded(Guard::Restricted);
  qcTxnObject::SetTxnDate(d);
  // Comes after the store because the calculation reads TxnDate() again. It replaces a due date
  // set by hand.
  if (kind_.rules.termsDates) RecalculateDueDate();
}

void PurchaseTxn::SetFromVersion6(TxnField f, const std::string& v) {
  RequireVersion(60000);
  Guarded(Guard::Plain);
  SetStoredText(f, v);
}

bool PurchaseTxn::IsPaid() const {
  RequireVersion(20000);
  return Flag<F::IsPaid>();
}

void PurchaseTxn::SetVendor(const std::string& name) {
  auto ref = NewRef(F::Vendor, name);
  auto* vendor = dynamic_cast<tandrel::Vendor*>(Resolve(ref).get());
  // An empty name is refused here too, since Resolve gives null for it; a vendor can't be cleared
  // this way.
  if (!vendor) RaiseError(kErrNoVendor, "Vendor does not exist");
  Guarded(kind_.rules.refGuard);
  ReplaceRef(F::Vendor, ref);
  // Going through SetTerms also recalculates the due date. A vendor without terms passes an empty
  // name, which leaves the element's present terms in place.
  if (kind_.rules.termsFromVendor && Has(F::Terms)) SetTerms(vendor->Terms());
  if (kind_.rules.copiesVendorAddress && Has(F::VendorAddress)) vendor->GetAddress()->CopyAddress(*VendorAddress());
}

com::ComPtr<com::Object> PurchaseTxn::VendorObject() const {
  if (Ref(F::Vendor).FullName().empty()) return nullptr;
  return Ref(F::Vendor).Object();
}

void PurchaseTxn::SetTerms(const std::string& name) {
  auto ref = NewRef(F::Terms, name);
  if (!Resolve(ref)) {
    // An empty name is not an error, but it clears nothing either: the old terms and due date
    // stay.
    if (!name.empty()) RaiseError(kErrNoTerm, "Term code does not exist");
    return;
  }
  Guarded(Guard::Restricted);
  ReplaceRef(F::Terms, ref);
  RecalculateDueDate();
}

void PurchaseTxn::RecalculateDueDate() {
  // Kinds that keep no due date stop here, so callers need not ask first.
  if (!Has(F::DueDate)) return;
  auto* term = Has(F::Terms) ? dynamic_cast<qcTerm*>(Resolve(RefPtr(F::Terms)).get()) : nullptr;
  const com::Date date = TxnDate();
  SetStoredDate(F::DueDate, term ? term->CalculateDueDate(date) : com::Date{date.days + kDaysWithoutTerms});
}

std::string PurchaseTxn::APAccount() const {
  RequireVersion(kind_.rules.apAccountFrom);
  return Ref(F::APAccount).FullName();
}

void PurchaseTxn::SetAPAccount(const std::string& name) {
  RequireVersion(kind_.rules.apAccountFrom);
  auto ref = NewRef(F::APAccount, name);
  auto* account = dynamic_cast<tandrel::Account*>(Resolve(ref).get());
  // Checked first: a refused account leaves the element as it was.
  if (!account) RaiseError(kErrInvalidAccount, "Invalid account specified");
  // An empty or unknown name has already failed as an invalid account; this refuses an account
  // that exists but has another type.
  if (account->AccountType() != kAccountsPayable) RaiseError(kErrNotPayable, "Account type must be Accounts Payable");
  Guarded(kind_.rules.refGuard);
  ReplaceRef(F::APAccount, ref);
}

void PurchaseTxn::SetShipToEntity(const std::string& name) {
  Guarded(Guard::Restricted);
  auto ref = NewRef(F::ShipToEntity, name);
  auto found = Resolve(ref);
  if (!found) {
    if (!name.empty()) RaiseError(kErrNoEntity, "Entity does not exist");
    // Clearing the entity keeps the ship-to address as it is. A found entity has its address
    // copied over ours first, and an unknown type raises before the reference is replaced.
    ReplaceRef(F::ShipToEntity, ref);
    return;
  }
  if (auto* customer = dynamic_cast<Customer*>(found.get())) customer->ShipTo()->CopyAddress(*ShipTo());
  else if (auto* vendor = dynamic_cast<Vendor*>(found.get())) vendor->GetAddress()->CopyAddress(*ShipTo());
  else if (auto* other = dynamic_cast<OtherName*>(found.get())) other->GetAddress()->CopyAddress(*ShipTo());
  else RaiseLibraryError(Traits().kind, "Unknown entity type");
  ReplaceRef(F::ShipToEntity, ref);
}

com::Date PurchaseTxn::DiscountDate() const {
  auto* term = Has(F::Terms) ? dynamic_cast<qcTerm*>(Resolve(RefPtr(F::Terms)).get()) : nullptr;
  return term ? term->CalculateDiscountDate(TxnDate()) : com::Date{};
}

com::Currency PurchaseTxn::DiscountAmount() const {
  auto* term = Has(F::Terms) ? dynamic_cast<qcTerm*>(Resolve(RefPtr(F::Terms)).get()) : nullptr;
  if (!term) return {};
  // The percentage times the amount as a Currency product (four decimals, ties to even), then
  // a hundredth of it plus 0.001 to cents, ties to even.
  const __int128 raw = static_cast<__int128>(term->DiscountPercent().scaled) * AmountAt(kind_.rules.amount).scaled;
  // The product is held in 128 bits because two 64-bit scaled values can overflow 64. With 2
  // percent of 150.25, raw is 20000 * 1502500 and scaled becomes 3005000, that is 300.5.
  __int128 scaled = raw / com::Currency::kScale;
  const __int128 rest = raw % com::Currency::kScale;
  const __int128 twice = (rest < 0 ? -rest : rest) * 2;
  // Division truncates toward zero, so rounding up means a step away from zero, by the sign of
  // raw. At an exact half just an odd result moves: raw 15000 goes from 1 to 2, while 25000 stays
  // at 2.
  if (twice > com::Currency::kScale || (twice == com::Currency::kScale && scaled % 2 != 0)) scaled += raw < 0 ? -1 : 1;
  const double product = static_cast<double>(scaled) / com::Currency::kScale;
  // The 0.001 lifts half cents: 300.5 / 100 is 3.005, which becomes 300.6 cents and rounds to
  // 3.01, where the bare tie would go to the even 3.00.
  const double cents = std::nearbyint((product / 100 + 0.001) * 100);
  return com::Currency{static_cast<std::int64_t>(cents) * (com::Currency::kScale / 100)};
}

// Adds everything up afresh instead of applying a difference, so repeated events do no harm. The
// sum is of scaled integers, without rounding: 100.00 of items and 25.50 of expenses give 1255000.
void PurchaseTxn::RecalculateAmount() {
  com::Currency total = HeldItemLines().Total();
  if (kind_.rules.amountWithExpenses && HeldExpenseLines()) total.scaled += HeldExpenseLines()->Total().scaled;
  SetAmountOf(kind_.rules.amount, total);
}

std::int32_t PurchaseTxn::ObjectStateShown() const {
  // The element's own state wins unless it is clean. Below, just a dirty part counts, and state_
  // itself is left unchanged.
  if (state_ != qoObjectStateClean || !kind_.rules.stateFollowsParts) return state_;
  const auto dirty = [](std::int32_t s) { return s == qoObjectStateDirty; };
  if (dirty(HeldItemLines().ObjectState())) return qoObjectStateDirty;
  for (TxnField f : {F::VendorAddress, F::ShipTo})
    if (Has(f) && dirty(address(f)->ObjectState())) return qoObjectStateDirty;
  return qoObjectStateClean;
}

bool PurchaseTxn::HoldsUnsentChanges() const {
  if (ObjectStateShown() != qoObjectStateClean) return true;
  if (LinkedTxns() && LinkedTxns()->ObjectState() == qoObjectStateDirty) return true;
  // The cast gives both pointers one type, which the braced list needs. Either may be null when no
  // such fields are held.
  for (const DataExtensions* fields : {HeldApplicationFields(), static_cast<const DataExtensions*>(HeldCustomFields())})
    if (fields && fields->HoldsChanges()) return true;
  return false;
}

bool PurchaseTxn::LinesChanged() const {
  // The lines are asked separately because ObjectStateShown looks at them just for a clean element
  // whose kind follows its parts. A new element with clean lines answers false.
  if (ObjectStateShown() == qoObjectStateDirty || HeldItemLines().ObjectState() == qoObjectStateDirty) return true;
  return HeldExpenseLines() && HeldExpenseLines()->ObjectState() == qoObjectStateDirty;
}

bool PurchaseTxn::Validate() {
  // Emptied when held (unless the kind keeps them), made when something is recorded: most
  // elements pass.
  const auto passed = [this] { return !HeldErrors() || HeldErrors()->Count() == 0; };
  if (!kind_.rules.validateKeepsErrors)
    if (auto* held = HeldErrors()) held->Clear();
  // A clean element skips the checks, but where the kind keeps its errors, earlier ones still make
  // the answer false.
  if (state_ == qoObjectStateClean) return passed();
  const auto record = [this](std::int32_t number, const std::string& field, const std::string& text) {
    Errors()->Add(number, field, text);
  };
  if (Ref(F::Vendor).FullName().empty())
    record(kErrVendorRequired, "Vendor", "Vendor is required for this type of transaction");
  // The item lines: a line stays when it failed, names an item or (where the kind says) a
  // link; the unused lines after the last one that stays go.
  std::int32_t kept = 0, position = 0;
  for (const auto& line : HeldItemLines().Lines()) {
    ++position;
    const bool failed = !line->Validate();
    if (failed) record(qErrorValidateFailed, std::to_string(position), kValidateFailedText);
    if (failed || !line->Item().empty() || (kind_.rules.linkKeepsLine && !line->LinkedTxnId().empty()))
      kept = position;
  }
  while (HeldItemLines().Count() > kept) HeldItemLines().Remove(com::Variant(kept + 1));
  // Becomes the field text of the missing-lines error: the count of expense lines before trimming
  // if that collection is held, even when it is empty, otherwise the count of item lines.
  std::int32_t examined = 0;
  if (auto* expenses = HeldExpenseLines()) {
    std::int32_t keptExpense = 0;
    for (const auto& line : expenses->Lines()) {
      ++examined;
      if (!line->Validate()) {
        record(qErrorValidateFailed, std::to_string(examined), kValidateFailedText);
        // A failed line is kept so that the position just recorded still points at it.
        keptExpense = examined;
      } else if (!line->Account().empty()) {
        keptExpense = examined;
      }
    }
    while (expenses->Count() > keptExpense) expenses->Remove(com::Variant(keptExpense + 1));
  } else {
    examined = position;
  }
  // Counted after trimming, so blank lines don't satisfy it.
  const bool anyLine = HeldItemLines().Count() > 0 || (HeldExpenseLines() && HeldExpenseLines()->Count() > 0) ||
                       (kind_.rules.linksCountAsLines && LinkedTxns() && LinkedTxns()->Count() > 0);
  if (!anyLine) record(kErrNoLines, std::to_string(examined), "Transactions must have at least one line item");
  return passed();
}

void PurchaseTxn::CommitCustomFields() {
  // The empty line id marks the transaction's own fields; each line below commits under its
  // TxnLineId, with its owner type set first.
  CustomFields()->Commit(TxnId(), "");
  for (const auto& line : HeldItemLines().Lines()) {
    line->SetOwnerType(Traits().objectType);
    line->CustomFields()->Commit(TxnId(), line->TxnLineId());
  }
}

bool PurchaseTxn::SaveDataExtensions(const std::string& ListOrTxnId) {
  return qcTxnObject::SaveDataExtensions(ListOrTxnId);
}

// The part of the table the four kinds inherit. ObjectState is bound to ObjectStateShown, so late
// binders see a purchase order turn dirty when its lines or addresses do.
const com::DispatchTable& PurchaseTxn::Members() {
  using T = PurchaseTxn;
  static const auto table = com::DispatchTable::Build<T>("PurchaseTxn")
                                .Get("ObjectState", &T::ObjectStateShown)
                                .Method("Validate", &T::Validate)
                                .Method("SaveDataExtensions", &T::SaveDataExtensions)
                                .Inherit(DescribedTxn::Members())
                                .Done();
  return table;
}

}  // namespace tandrel
