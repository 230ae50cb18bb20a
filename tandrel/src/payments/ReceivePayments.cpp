/*
 * Builds, checks, reads and writes one customer payment as qbXML, and runs the collection that
 * queries payments and adds new ones. A change to a line's amount travels from the line list
 * through an event sink and a relay back to Recalculate, which refreshes the two unused amounts.
 * Replies fill the same fields through BeginRead and ReadField, which bypass the name look-ups the
 * reference setters make. The collection's member functions turn left-out arguments into defaults
 * before calling the typed methods, and the dispatch tables publish both classes to COM callers.
 */
#include "tandrel/payments/ReceivePayments.h"

#include <cmath>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/Gates.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/export/modAccess.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/sales/SalesKinds.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
// Codes handed to SetList: they decide which list a reference belongs to. SetReference copies the
// code from the held reference, so a wrong one here would send its name look-ups to another list.
constexpr std::int32_t kListAccounts = 1, kListCustomers = 5, kListPaymentMethods = 11;
constexpr std::int32_t kAccountsReceivable = 2;
// The literals exceed the signed 32-bit range, so each is written unsigned and cast. 0x800407E3,
// for example, becomes -2147219485, the negative form in which COM callers see a failure code.
constexpr std::int32_t kErrInvalidAccount = static_cast<std::int32_t>(0x800407E3u);
constexpr std::int32_t kErrInvalidMethod = static_cast<std::int32_t>(0x800407ECu);
constexpr std::int32_t kErrInvalidCustomer = static_cast<std::int32_t>(0x800407E2u);
constexpr std::int32_t kErrNotReceivable = static_cast<std::int32_t>(0x800407E4u);
constexpr std::int32_t kErrNoCustomer = static_cast<std::int32_t>(0x800407E9u);
constexpr std::int32_t kErrAutoWithLines = static_cast<std::int32_t>(0x800407EBu);
constexpr std::int32_t kErrSameTxnTwice = static_cast<std::int32_t>(0x800407EEu);
constexpr std::int32_t kErrOverApplied = static_cast<std::int32_t>(0x800407EFu);

// Gives a reference bound to a list but still without a name. The constructor fills its reference
// fields this way, so later code can ask for FullName() without testing for null.
com::ComPtr<qcListObjectRef> NewRef(std::int32_t list) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(list);
  return ref;
}
}  // namespace

// The lines' amount changes reach the payment through this handler, which holds no reference to it.
class ReceivePayment::Relay : public com::Object {
 public:
  // A plain pointer, because the payment already holds the relay: a counted pointer back would
  // close a cycle and the payment's destructor would never run.
  ReceivePayment* owner = nullptr;
  // Acts on amount changes alone and ignores other event ids. The null test covers an event that
  // arrives after the payment has gone.
  void qoEvent(com::Variant& id, com::Variant&) {
    if (owner && id.ToInt32() == qoEventAmountChange) owner->Recalculate();
  }
  const com::DispatchTable& Table() const override {
    // Built on the first call and then shared by all relays.
    static const auto table =
        com::DispatchTable::Build<Relay>("PaymentRelay").Method("qoEvent", &Relay::qoEvent).Done();
    return table;
  }
};

ReceivePayment::ReceivePayment()
    : customer_(NewRef(kListCustomers)),
      paymentMethod_(NewRef(kListPaymentMethods)),
      depositTo_(NewRef(kListAccounts)),
      arAccount_(NewRef(kListAccounts)),
      lines_(com::MakeObject<txnAppliedTos>()),
      sink_(com::MakeObject<qcEventSink>()),
      relay_(com::MakeObject<Relay>()) {
  // A payment takes its receivable account from the open company: without one there is no payment.
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  // Raised before the relay is connected. A constructor that throws never gets its destructor run,
  // so a subscription made earlier would not be undone.
  if (!company) com::Raise(91, "ReceivePayment", "Object variable or With block variable not set");
  relay_->owner = this;
  // Advise fills cookie_, which the destructor needs to end this same subscription.
  sink_->Events().Advise(relay_.get(), cookie_);
  // The list reports to the payment's own sink, so the list can be replaced later while the
  // subscription stays as it is.
  lines_->SetEventSink(sink_);
  lines_->SetOwnerType(kReceivePaymentTraits.objectType);
  SetObjectState(qoObjectStateNew);
  // The qualified name calls the base version directly. The date is a default that Add replaces
  // when its caller gives one.
  qcTxnObject::SetTxnDate(com::Date{com::Now()});
  // Set on the reference itself and not through SetARAccount, so a default name that matches no
  // account raises nothing here; Validate reports it.
  arAccount_->SetFullName(company->DefaultARAccount());
}

ReceivePayment::~ReceivePayment() {
  // Cleared before Unadvise: the relay is reference counted and may outlive the payment, and from
  // here on its handler does nothing.
  relay_->owner = nullptr;
  sink_->Events().Unadvise(cookie_);
}

// Shared by the four reference setters. An empty name returns at once: it neither clears the held
// reference nor raises, which lets Add pass on arguments its caller left out.
void ReceivePayment::SetReference(const com::ComPtr<qcListObjectRef>& held, const std::string& name,
                                  std::int32_t error, const char* text, bool replace) {
  if (name.empty()) return;
  // The name is tried on a temporary reference to the same list, so an unknown name raises while
  // the held reference still has its old value.
  auto ref = NewRef(held->List());
  ref->SetFullName(name);
  if (!ref->Object()) com::Raise(error, "Tandrel:ReceivePayment", text);
  // Comes after the look-up, so an unknown name is reported first, and before the assignment, so a
  // refused change alters nothing.
  CheckFieldChange(true);
  // The customer gets the new reference object itself; the other references keep their object and
  // take only the name. Whoever holds the old customer reference does not see the change.
  if (replace) customer_ = ref;
  else held->SetFullName(name);
}

void ReceivePayment::SetARAccount(const std::string& name) {
  SetReference(arAccount_, name, kErrInvalidAccount, "Invalid account specified", false);
}
void ReceivePayment::SetDepositToAccount(const std::string& name) {
  SetReference(depositTo_, name, kErrInvalidAccount, "Invalid account specified", false);
}
void ReceivePayment::SetPaymentMethod(const std::string& name) {
  SetReference(paymentMethod_, name, kErrInvalidMethod, "Invalid payment method specified", false);
}
void ReceivePayment::SetCustomer(const std::string& name) {
  SetReference(customer_, name, kErrInvalidCustomer, "Invalid customer specified", true);
}
void ReceivePayment::SetRefNumber(const std::string& value) {
  CheckFieldChange(true);
  refNumber_ = value;
}
void ReceivePayment::SetMemo(const std::string& value) {
  CheckFieldChange(true);
  memo_ = value;
}

// Works in the scaled integers of the currency type, which avoids rounding. With a total of 500,
// 300 applied, 10 in discounts and 40 in credits, the unused payment is 500 - (300 + 10 + 40) =
// 150.
void ReceivePayment::Recalculate() {
  const std::int64_t credits = lines_->TotalCredits().scaled, discounts = lines_->TotalDiscounts().scaled;
  const std::int64_t applied = lines_->Total().scaled;
  // Refused: the line change that caused it stands, the unused amounts keep their values.
  if (applied > total_.scaled)
    com::Raise(kErrOverApplied, "Tandrel:ReceivePayment", "Total AppliedTos payment amount cannot exceed ReceivePayment.Total");
  unusedPayment_ = com::Currency{total_.scaled - (applied + discounts + credits)};
  // The credit the credit memos used still hold: one look-up per credit line.
  std::int64_t available = 0;
  // A collection local to this call, so the look-ups leave the caller's own credit memo collection
  // alone.
  CreditMemos memos;
  for (const auto& line : lines_->Lines()) {
    auto lineCredits = line->Credits();
    // Credits are counted from 1, and a line without a credits object is skipped by the loop
    // condition.
    for (std::int32_t i = 1; lineCredits && i <= lineCredits->Count(); ++i) {
      // Emptied before each look-up so that memos from earlier turns do not pile up. A memo that
      // is not found adds nothing to the available credit.
      memos.Clear();
      if (auto memo = memos.GetByTxnID(lineCredits->Item(com::Variant(i))->CreditTxnID()))
        available += memo->AmountOf<TxnField::Total>().scaled;
    }
  }
  // With memos totalling 80 and 30 of credit used on the lines, 50 is left.
  unusedCredit_ = com::Currency{available - credits};
}

// Gathers its findings in the error list instead of raising, so one call can report several. The
// list is emptied first, and the result is true only when it stays empty.
bool ReceivePayment::Validate() {
  qcErrors& errors = *Errors();
  errors.Clear();
  // An object in the clean state has no checks run on it and passes.
  if (state_ != qoObjectStateClean) {
    if (customer_->FullName().empty())
      errors.Add(kErrNoCustomer, "Customer", "Customer is required for this type of transaction");
    // An empty receivable account is accepted; only a name that is present has to resolve and be
    // of the receivable type.
    if (!arAccount_->FullName().empty()) {
      // A name that resolves to no account is a finding of its own, not a type read of nothing.
      auto* account = dynamic_cast<Account*>(arAccount_->Object().get());
      if (!account) errors.Add(qErrorBadAccount, "ARAccount", "Invalid account specified");
      else if (account->AccountType() != kAccountsReceivable)
        errors.Add(kErrNotReceivable, "ARAccount", "Account type must be Accounts Receivable");
    }
    // Automatic application and explicit lines exclude each other. When both are present this one
    // finding is recorded and the lines are not checked singly.
    if (isAutoApply_ && lines_->Count() > 0)
      errors.Add(kErrAutoWithLines, "IsAutoApply",
                 "Cannot specify transactions to apply ReceivePayments to when IsAutoApply is True");
    if (!isAutoApply_) {
      std::string previous;
      std::int32_t position = 0;
      for (const auto& line : lines_->Lines()) {
        // Counted from 1 and raised before the checks, so a finding on the first line is filed
        // under "1".
        ++position;
        if (!previous.empty() && previous == line->TxnId())
          errors.Add(kErrSameTxnTwice, std::to_string(position),
                     "Cannot apply more than one payment to the same TxnID in a ReceivePayment.Add call");
        // The payment notes only that the line at this position failed.
        if (!line->Validate()) errors.Add(qErrorValidateFailed, std::to_string(position), kValidateFailedText);
        previous = line->TxnId();
      }
    }
  }
  return errors.Count() == 0;
}

// ---- reading and writing ----

void ReceivePayment::BeginRead() {
  // ReadField appends lines, so a second read into the same payment would double them without a
  // fresh list. Callers holding the old list keep its lines. Sink and owner type must be set
  // again, as in the constructor, or changes to the new lines would not reach Recalculate.
  lines_ = com::MakeObject<txnAppliedTos>();
  lines_->SetEventSink(sink_);
  lines_->SetOwnerType(kReceivePaymentTraits.objectType);
}

// Takes one element of a reply and returns true when it is fully dealt with; false hands it on to
// the shared reader. Values go straight into the fields, and the unused amounts are taken as sent,
// not worked out here.
bool ReceivePayment::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "Memo") memo_ = text;
  else if (name == "RefNumber") refNumber_ = text;
  else if (name == "TotalAmount") total_ = XmlToCurrency(text);
  else if (name == "UnusedPayment") unusedPayment_ = XmlToCurrency(text);
  else if (name == "UnusedCredits") unusedCredit_ = XmlToCurrency(text);
  else if (name == "TxnID") {
    // The id doubles as the key under which the collection finds the payment.
    SetTxnId(text);
    SetCollectionKey(text);
    return false;  // the shared reader keeps the id too
  } else if (name == "AppliedToTxnRet") lines_->AddFromDom(field);
  else if (name == "ARAccountRef") arAccount_->FromDom(field);
  else if (name == "CustomerRef") customer_->FromDom(field);
  else if (name == "DepositToAccountRef") depositTo_->FromDom(field);
  else if (name == "PaymentMethodRef") paymentMethod_->FromDom(field);
  else return false;
  return true;
}

// The header as the add body and the answer form both carry it.
void ReceivePayment::WriteHeader(xmlBldr& b) const {
  // qbXML is strict about element order, so these calls must keep their sequence. A new field has
  // to go in at its proper place, not at the end.
  AddRefElement(*customer_, b, "CustomerRef", false, 0);
  AddRefElement(*arAccount_, b, "ARAccountRef", false, 0);
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  b.CreateElement("RefNumber", refNumber_);
  b.CreateElement("TotalAmount", AmountToXml(total_));
  AddRefElement(*paymentMethod_, b, "PaymentMethodRef", false, 0);
  b.CreateElement("Memo", memo_);
  AddRefElement(*depositTo_, b, "DepositToAccountRef", false, 0);
}

std::int32_t ReceivePayment::XMLInsert(xmlBldr& b) {
  // qbXML 1.0's payment is another form (no number, its own line kinds): not written.
  RequireVersion(20000);
  WriteHeader(b);
  // Writes either the flag or the lines, never both, matching the rule in Validate. The false
  // argument asks for the add form of the lines; XMLQueryRs passes true.
  if (isAutoApply_) b.CreateElement("IsAutoApply", "true");
  else lines_->XMLInsert(b, false);
  return 0;
}

// Payments can be added but not modified, so this raises on every call.
std::int32_t ReceivePayment::XMLModify(xmlBldr&) { RaiseLibraryError("ReceivePayment", "ModRq not supported"); }

// Writes the payment in the shape of a query answer: identity fields first, then the shared
// header, the unused amounts and the lines. Unlike XMLInsert it demands no version.
std::int32_t ReceivePayment::XMLQueryRs(xmlBldr& b) {
  b.CreateElement("TxnID", TxnId());
  b.CreateElement("TimeCreated", DateToXml(TimeCreatedValue()));
  b.CreateElement("TimeModified", DateToXml(TimeModifiedValue()));
  b.CreateElement("EditSequence", EditSequence());
  b.CreateElement("TxnNumber", std::to_string(TxnNumber()));
  WriteHeader(b);
  b.CreateElement("UnusedPayment", AmountToXml(unusedPayment_));
  b.CreateElement("UnusedCredits", AmountToXml(unusedCredit_));
  lines_->XMLInsert(b, true);
  const com::Variant user = UserData();
  // Only plain values are written; an object has no text form to put in the element, and an empty
  // value gets no element.
  if (!user.IsEmpty() && !user.IsObject()) b.CreateElement("UserData", user.ToDisplayString());
  return 0;
}

namespace {
// Fixes the order in which the members are listed. Names that Table does not register itself, such
// as TxnDate and EditSequence, have to come from the inherited members.
constexpr std::string_view kReceivePaymentOrder[] = {
    "ApplicationFields", "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType", "Errors",
    "UserData", "TxnId", "TimeCreated", "TimeModified", "EditSequence", "TxnDate", "TxnState", "ARAccount",
    "RefNumber", "Memo", "PaymentMethod", "Customer", "Total", "DepositToAccount", "UnusedPayment",
    "UnusedCredit", "IsAutoApply", "AppliedToTxns", "Validate"};
}  // namespace

const com::DispatchTable& ReceivePayment::Table() const {
  using T = ReceivePayment;
  // IsAutoApply is registered with Put alone, so callers can set it but not read it back through
  // this table. The unused amounts have Get alone, as they are derived.
  static const auto table = MembersOnlyInOrder(
      "ReceivePayment",
      com::DispatchTable::Build<T>("ReceivePayment")
          .Property("CollectionKey", &T::CollectionKey, &T::SetCollectionKey)
          .Get("TimeCreated", &T::TimeCreated)
          .Get("TimeModified", &T::TimeModified)
          .Get("TxnState", &T::TxnState)
          .Property("ARAccount", &T::ARAccount, &T::SetARAccount)
          .Property("RefNumber", &T::RefNumber, &T::SetRefNumber)
          .Property("Memo", &T::Memo, &T::SetMemo)
          .Property("PaymentMethod", &T::PaymentMethod, &T::SetPaymentMethod)
          .Property("Customer", &T::Customer, &T::SetCustomer)
          .Property("Total", &T::Total, &T::SetTotal)
          .Property("DepositToAccount", &T::DepositToAccount, &T::SetDepositToAccount)
          .Get("UnusedPayment", &T::UnusedPayment)
          .Get("UnusedCredit", &T::UnusedCredit)
          .Put("IsAutoApply", &T::SetIsAutoApply)
          .Get("AppliedToTxns", &T::AppliedToTxns)
          .Method("Validate", &T::Validate)
          .Inherit(Members())
          .Done(),
      kReceivePaymentOrder);
  return table;
}

// ---- the collection ----

com::ComPtr<ReceivePayment> ReceivePayments::Add(const std::string& Customer, const std::string& RefNumber,
                                                 com::Date TxnDate, const std::string& DepositToAccount,
                                                 const std::string& PaymentMethod, const std::string& Memo,
                                                 com::Currency Total, bool IsAutoApply) {
  Errors()->Clear();
  // Made before RequireMaster, so a missing company shows up as the constructor's error 91.
  auto payment = com::MakeObject<ReceivePayment>();
  RequireMaster();
  // The names are checked in this order, and the first unknown one ends the call. An empty
  // customer passes here and is reported by Validate.
  payment->SetCustomer(Customer);
  payment->SetDepositToAccount(DepositToAccount);
  payment->SetPaymentMethod(PaymentMethod);
  payment->SetRefNumber(RefNumber);
  // A day value of 0 means no date was given, and the constructor's current date stays.
  if (TxnDate.days != 0) payment->SetTxnDate(TxnDate);
  payment->SetMemo(Memo);
  payment->SetTotal(Total);
  payment->SetIsAutoApply(IsAutoApply);
  // Last on purpose: if a setter raises, the unfinished payment never enters the collection.
  AddLoaded(payment);
  return payment;
}

void ReceivePayments::WriteQueryOptions(xmlBldr& b) {
  // The limit itself is excluded: 30000 still returns without writing anything, and only a higher
  // version number goes on.
  if (!excludeCCRetFields_ || State().session.versionNumber <= 30000) return;
  // Leaves the card fields out by naming the fields that are wanted. An element newly handled in
  // ReadField needs its name here too, or it will be absent whenever this option is on.
  for (const char* e : {"TxnID", "TimeCreated", "TimeModified", "EditSequence", "CustomerRef", "ARAccountRef", "TxnDate",
                        "RefNumber", "TotalAmount", "PaymentMethodRef", "Memo", "DepositToAccountRef", "UnusedPayment",
                        "UnusedCredits", "AppliedToTxnRet"})
    b.CreateElement("IncludeRetElement", e);
}

std::int32_t ReceivePayments::GetAll(bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                     const std::string& sMDBPath) {
  // The scope object lives until the base query has returned, so the status holds for this one
  // call, even if the query raises.
  PaidStatusScope scope(*this, PaidStatus);
  return qcTxnList::GetAll(IncludeLineItems, MaxReturned, sMDBPath);
}

std::int32_t ReceivePayments::GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                                             bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                             const std::string& sMDBPath) {
  PaidStatusScope scope(*this, PaidStatus);
  lineItemsBeforePaidStatus_ = true;
  // Puts the flag back to false on every way out, an exception included, so later queries do not
  // inherit the changed element order.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{lineItemsBeforePaidStatus_};
  return qcTxnList::GetByRefNumber(FromRefNumber, ToRefNumber, IncludeLineItems, MaxReturned, sMDBPath);
}

void ReceivePayments::GetMultiple(const std::vector<std::string>& TxnIds, bool IncludeLineItems,
                                  const std::string& sMDBPath) {
  // The callback writes the options into the request being built. It captures by reference, so it
  // is valid only while this call runs.
  QueryMultiple(
      TxnIds,
      [&](xmlBldr& b) {
        // The package takes the fields asked for after IncludeLineItems, as in every other query.
        if (IncludeLineItems) b.CreateElement("IncludeLineItems", "true");
        WriteQueryOptions(b);
      },
      sMDBPath);
}

com::ComPtr<ReceivePayment> ReceivePayments::AddMember(std::optional<std::string> customer,
                                                       std::optional<std::string> ref, std::optional<com::Date> date,
                                                       std::optional<std::string> deposit,
                                                       std::optional<std::string> method,
                                                       std::optional<std::string> memo,
                                                       std::optional<com::Currency> total,
                                                       std::optional<bool> autoApply) {
  // Left-out texts become empty strings, which SetReference ignores, and a left-out date becomes a
  // default Date, for which Add keeps the current date if its day value is 0.
  return Add(customer.value_or(""), ref.value_or(""), date.value_or(com::Date{}), deposit.value_or(""),
             method.value_or(""), memo.value_or(""), total.value_or(com::Currency{}), autoApply.value_or(false));
}

com::Variant ReceivePayments::GetMultipleMember(const com::Variant& ids, std::optional<bool> lines,
                                                std::optional<std::string> path) {
  GetMultiple(MultipleIds(ids), lines.value_or(true), path.value_or(""));
  // Callers get an empty value back; line items are requested unless they say otherwise.
  return {};
}

std::int32_t ReceivePayments::GetByRefNumberMatchMember(const std::string& match, std::int32_t type, OptBool lines,
                                                        OptInt max, OptInt paid, OptText path) {
  // GetByRefNumberMatch takes no paid status, so it is set around the call here.
  PaidStatusScope scope(*this, paid.value_or(1));
  return GetByRefNumberMatch(match, type, lines.value_or(true), max.value_or(0), path.value_or(""));
}

namespace {
// Void, CommitAll and GetByAccountAndEntity do not appear because Table removes them from the
// inherited members; the two lists have to agree.
constexpr std::string_view kReceivePaymentsOrder[] = {
    "ExcludeCCRetFields", "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum",
    "Remove", "Clear", "Add", "Delete", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount",
    "GetByRefNumber", "GetByRefNumberMatch", "GetAll", "GetMultiple", "GetByTxnID", "GetBySingleEntity",
    "GetBySingleAccount", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& ReceivePayments::Table() const {
  using L = ReceivePayments;
  static const auto table = MembersInOrder(
      "ReceivePayments",
      com::DispatchTable::Build<L>("ReceivePayments")
          .Property("ExcludeCCRetFields", &L::ExcludeCCRetFields, &L::SetExcludeCCRetFields)
          .Method("Add", &L::AddMember)
          .Method("GetByDateMacro", &L::GetByDateMacroPaidMember)
          .Method("GetByDateSpan", &L::GetByDateSpanPaidMember)
          .Method("GetByEntity", &L::GetByEntityPaidMember)
          .Method("GetByAccount", &L::GetByAccountPaidMember)
          .Method("GetByRefNumber", &L::GetByRefNumberMember)
          .Method("GetByRefNumberMatch", &L::GetByRefNumberMatchMember)
          .Method("GetAll", &L::GetAllMember)
          .Method("GetMultiple", &L::GetMultipleMember)
          .Method("GetByTxnID", &L::GetByTxnIDMember)
          .Inherit(MembersLess("ReceivePayments", Members(), {"Void", "CommitAll", "GetByAccountAndEntity"}))
          .Done(),
      kReceivePaymentsOrder);
  return table;
}

}  // namespace tandrel
