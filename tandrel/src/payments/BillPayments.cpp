/*
 * Holds vendor bill payments and the collection that creates, queries, exports and deletes them
 * over qbXML. Checks and credit card payments are separate record kinds there, so a query is sent
 * twice, check first, and the replies are merged into one member list or exported to one table per
 * kind. Most GetBy... methods hand BothKinds a lambda that writes their filter; BothKinds sends
 * the message and passes the reply to LoadKind, which reads payments through FromDom and
 * ReadField. The kind of the pass becomes the payment's method, which later picks the account sent
 * and the request name.
 */
#include "tandrel/payments/BillPayments.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/export/modAccess.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/BillPaymentMaker.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListAccounts = 1, kListEntities = 13;
// The literals lie above the int32_t maximum, so the cast gives the negative value with the same
// bits, the signed form that SetRef passes on to com::Raise.
constexpr std::int32_t kErrInvalidAccount = static_cast<std::int32_t>(0x800407E3u);
constexpr std::int32_t kErrNoEntity = static_cast<std::int32_t>(0x800407DAu);
constexpr std::int32_t kErrBadMethod = static_cast<std::int32_t>(0x80040A8Cu);
constexpr std::int32_t kErrEmptyArray = static_cast<std::int32_t>(0x800403FBu);
constexpr std::int32_t kErrOneNameOnly = static_cast<std::int32_t>(0x80040640u);
constexpr std::int32_t kErrInvalidId = static_cast<std::int32_t>(0x80040407u);

// objectType repeats the 42 that NewLines gives the line collection as owner type, so the two must
// change together. voidType is null, and the collection's member table leaves out Void to match.
constexpr TxnTraits kBillPaymentTraits{.kind = "BillPayment",
                                       .guardSource = "BillPayment",
                                       .objectType = 42,
                                       .voidType = nullptr,
                                       .keyed = false,
                                       .lineQueries = false,
                                       .cutStatusMessage = false,
                                       .notMemberField = "BillPayment",
                                       .positionsAsKeys = true,
                                       .masterCheckFirst = true};

// Any value but the check one yields the card name, so a payment whose method was not set is named
// as a card payment. BothKinds appends QueryRq to the result, Delete sends it as the delete type,
// and an export uses it to name the table.
const char* KindName(std::int32_t kind) { return kind == qbBillPaymentMethodCheck ? "BillPaymentCheck" : "BillPaymentCreditCard"; }

com::ComPtr<qcListObjectRef> NewRef(std::int32_t list) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(list);
  return ref;
}
void WriteRef(qcListObjectRef& ref, xmlBldr& b, const char* tag) {
  std::string name = tag;
  ref.XMLInsert(b, name);
}

// A vendor's pending payment is made here (the names cannot include the payments).
[[maybe_unused]] const bool billPaymentMakerSet = [] {
  // The registration is a side effect of initialising a constant nobody reads, so it needs no
  // explicit call. The lambda captures nothing and makes a fresh payment each time it is called.
  SetBillPaymentMaker([]() -> com::ComPtr<qcTxnObject> { return com::MakeObject<BillPayment>(); });
  return true;
}();
}  // namespace

// ---- the payment ----

BillPayment::BillPayment()
    : payee_(NewRef(kListEntities)),
      apAccount_(NewRef(kListAccounts)),
      bankAccount_(NewRef(kListAccounts)),
      cardAccount_(NewRef(kListAccounts)),
      sink_(com::MakeObject<qcEventSink>()) {
  // NewLines hands sink_ to the collection, so it must follow the initialiser list that creates
  // the sink. The date starts as now, and that is what stays when BillPayments::Add is given no
  // date.
  NewLines();
  SetTxnDate(com::Date{com::Now()});
}

// The constructor and BeginRead both come through here, so a replacement collection has the same
// sink and owner type as the first one.
void BillPayment::NewLines() {
  lines_ = com::MakeObject<txnAppliedTos>();
  lines_->SetEventSink(sink_);
  lines_->SetOwnerType(42);
}

const TxnTraits& BillPayment::Traits() const { return kBillPaymentTraits; }

void BillPayment::SetRefNumber(const std::string& v) {
  // The check stands before the assignment so that a refusal leaves the old number in place;
  // SetMemo and SetRef keep the same order.
  CheckFieldChange(true);
  refNumber_ = v;
}
void BillPayment::SetMemo(const std::string& v) {
  CheckFieldChange(true);
  memo_ = v;
}

// A name that names nothing is refused even on a saved payment; a found one is create-only. An
// account keeps its reference (its ListID stays), the payee takes the one just resolved.
void BillPayment::SetRef(com::ComPtr<qcListObjectRef>& held, std::int32_t list, const std::string& name,
                         std::int32_t error, const char* text) {
  // An empty name means not given and returns before any check: it neither clears the held
  // reference nor raises on a saved payment. Add relies on this, since it passes both a bank and a
  // card account although a payment uses one of them.
  if (name.empty()) return;
  auto ref = NewRef(list);
  // The name is tried on a separate reference, so an unknown one raises while held still has its
  // old value.
  ref->SetFullName(name);
  if (!ref->Object()) com::Raise(error, "Tandrel:BillPayment", text);
  CheckFieldChange(true);
  if (list == kListEntities) held = ref;
  else held->SetFullName(name);
}
void BillPayment::SetPayee(const std::string& name) {
  SetRef(payee_, kListEntities, name, kErrNoEntity, "Entity does not exist");
}
void BillPayment::SetAPAccount(const std::string& name) {
  SetRef(apAccount_, kListAccounts, name, kErrInvalidAccount, "Invalid account specified");
}
void BillPayment::SetBankAccount(const std::string& name) {
  SetRef(bankAccount_, kListAccounts, name, kErrInvalidAccount, "Invalid account specified");
}
void BillPayment::SetCreditCardAccount(const std::string& name) {
  SetRef(cardAccount_, kListAccounts, name, kErrInvalidAccount, "Invalid account specified");
}

void BillPayment::SetPaymentMethod(std::int32_t method) {
  // The range test rests on the check constant being the lower of the two. There is no
  // CheckFieldChange as in SetMemo, because LoadKind and GetByTxnID call this on payments already
  // read from a reply.
  if (method < qbBillPaymentMethodCheck || method > qbBillPaymentMethodCreditCard)
    com::Raise(kErrBadMethod, "Tandrel:BillPayment", "Invalid bill payment method specified.");
  method_ = method;
}

// Makes no test of its own; names and method are checked as they are set. Errors recorded before
// the call are gone afterwards.
bool BillPayment::Validate() {
  Errors()->Clear();
  return true;
}

std::string BillPayment::RequestStem() const { return KindName(method_); }

// Writes the body of the add request in the order the qbXML schema expects, so elements cannot be
// moved freely. The method picks the account: a card payment sends the card account even if a bank
// account is held as well. The payment's own amount_ is not part of the request.
std::int32_t BillPayment::XMLInsert(xmlBldr& b) {
  WriteRef(*payee_, b, "PayeeEntityRef");
  WriteRef(*apAccount_, b, "APAccountRef");
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  if (method_ == qbBillPaymentMethodCheck) {
    WriteRef(*bankAccount_, b, "BankAccountRef");
    // One or the other: a check to print has no number yet.
    if (toBePrinted_) b.CreateElement("IsToBePrinted", BoolToXml(true));
    else b.CreateElement("RefNumber", refNumber_);
  } else {
    // A card payment does not look at toBePrinted_ and sends its number in either case.
    WriteRef(*cardAccount_, b, "CreditCardAccountRef");
    b.CreateElement("RefNumber", refNumber_);
  }
  // The comparison is strict: a session at 21000 sends no Memo and one at 21001 does. At or below
  // the limit the memo is left out without an error.
  if (State().session.versionNumber > 21000) b.CreateElement("Memo", memo_);
  lines_->XMLInsert(b, false);
  return 0;
}

std::int32_t BillPayment::XMLQueryRs(xmlBldr&) { return 0; }

// A saved payment cannot be changed by a modify request. The raise does not come back, hence no
// return value.
std::int32_t BillPayment::XMLModify(xmlBldr&) {
  RaiseLibraryError("BillPayment", "ModRq not supported");
}

// A reply's lines go into a new collection: one the caller still holds keeps what it had.
void BillPayment::BeginRead() { NewLines(); }

// True means the field is dealt with, false leaves it to the base. Values go straight into the
// members instead of through the setters, which would look names up and check whether the field
// may change. BeginRead renews just the lines, so another field absent from the reply keeps its
// former value.
bool BillPayment::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "TxnID") SetCollectionKey(text);  // and the base reads the id
  if (name == "TxnID") return false;
  if (name == "Address") return true;  // taken, and not kept
  // A record can hold several AppliedToTxnRet elements and each appends a line, whereas a repeated
  // simple field overwrites the earlier value.
  if (name == "RefNumber") refNumber_ = text;
  else if (name == "PayeeEntityRef") payee_->FromDom(field);
  else if (name == "APAccountRef") apAccount_->FromDom(field);
  else if (name == "BankAccountRef") bankAccount_->FromDom(field);
  else if (name == "CreditCardAccountRef") cardAccount_->FromDom(field);
  else if (name == "Amount") amount_ = XmlToCurrency(text);
  else if (name == "Memo") memo_ = text;
  else if (name == "IsToBePrinted") toBePrinted_ = XmlToBool(text);
  else if (name == "AppliedToTxnRet") lines_->AddFromDom(field);
  else return false;
  return true;
}

namespace {
// Names that Table() does not build itself, such as ApplicationFields, ObjectState and UserData,
// reach it through Inherit from qcTxnObject. The spelling has to match the member names used
// there.
constexpr std::string_view kBillPaymentOrder[] = {
    "ApplicationFields", "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType", "Errors",
    "UserData", "TxnId", "TimeCreated", "TimeModified", "TxnDate", "TxnState", "RefNumber", "Memo",
    "APAccount", "PaymentMethod", "Payee", "BankAccount", "BankAccountListID", "CreditCardAccount", "Amount",
    "IsToBePrinted", "AppliedToTxns", "Validate"};
}  // namespace

const com::DispatchTable& BillPayment::Table() const {
  using T = BillPayment;
  // Built on the first call and shared by all payments from then on; being static, it keeps the
  // returned reference valid.
  static const auto table = MembersInOrder(
      "BillPayment",
      com::DispatchTable::Build<T>("BillPayment")
          .Property("CollectionKey", &T::CollectionKey, &T::SetCollectionKey)
          .Property("TxnDate", &T::TxnDate, &T::SetTxnDate)
          .Get("TxnState", &T::TxnState)
          .Property("RefNumber", &T::RefNumber, &T::SetRefNumber)
          .Property("Memo", &T::Memo, &T::SetMemo)
          .Property("APAccount", &T::APAccount, &T::SetAPAccount)
          .Property("PaymentMethod", &T::PaymentMethod, &T::SetPaymentMethod)
          .Property("Payee", &T::Payee, &T::SetPayee)
          .Property("BankAccount", &T::BankAccount, &T::SetBankAccount)
          .Get("BankAccountListID", &T::BankAccountListID)
          .Property("CreditCardAccount", &T::CreditCardAccount, &T::SetCreditCardAccount)
          .Property("Amount", &T::Amount, &T::SetAmount)
          .Property("IsToBePrinted", &T::IsToBePrinted, &T::SetIsToBePrinted)
          .Get("AppliedToTxns", &T::AppliedToTxns)
          .Method("Validate", &T::Validate)
          .Method("SaveDataExtensions", &T::SaveDataExtensions)
          .Get("TimeCreated", &T::TimeCreatedValue)
          .Get("TimeModified", &T::TimeModifiedValue)
          // A payment shows neither its edit sequence nor the package's number.
          .Inherit(MembersLess("qcTxnObject", qcTxnObject::Members(), {"EditSequence", "TxnNumber"}))
          .Done(),
      kBillPaymentOrder);
  return table;
}

// ---- the collection ----

BillPayments::BillPayments() : TxnCollection<BillPayment>(kBillPaymentTraits) {}

// Fills the payment completely before AddLoaded, so a name or method that a setter refuses leaves
// the collection as it was. The caller gets the payment back and can go on changing it, for
// instance to apply it to bills.
com::ComPtr<BillPayment> BillPayments::Add(const std::string& Payee, com::Currency Amount, com::Date TxnDate,
                                           const std::string& APAccount, const std::string& BankAccount,
                                           const std::string& CreditCardAccount, bool IsToBePrinted,
                                           const std::string& Memo, std::int32_t PaymentMethod,
                                           const std::string& RefNumber) {
  Errors()->Clear();
  auto payment = com::MakeObject<BillPayment>();
  RequireMaster();
  payment->SetPayee(Payee);
  payment->SetAmount(Amount);
  // A zero date keeps the current date set by the constructor.
  if (TxnDate.days != 0) payment->SetTxnDate(TxnDate);
  payment->SetAPAccount(APAccount);
  payment->SetBankAccount(BankAccount);
  payment->SetCreditCardAccount(CreditCardAccount);
  payment->SetIsToBePrinted(IsToBePrinted);
  payment->SetMemo(Memo);
  // Zero has to be skipped because SetPaymentMethod would raise on it. The method then stays
  // unset, and the payment takes the card branch of XMLInsert and the card request name.
  if (PaymentMethod != 0) payment->SetPaymentMethod(PaymentMethod);
  payment->SetRefNumber(RefNumber);
  AddLoaded(payment);
  return payment;
}

// Turns the reply of one pass into members. The check pass replaces the collection and the card
// pass appends, so they must run in that order: 3 checks and then 2 card payments give 5 members,
// while the reverse order would leave just the 3 checks.
void BillPayments::LoadKind(const xml::Node& response, std::int32_t kind) {
  if (kind == qbBillPaymentMethodCheck) {
    LoadFromResponse(response);  // replaces every member, the master's unsent ones too
  } else {
    for (auto record = response.firstChild(); record; record = record->nextSibling()) {
      // Whitespace and other non-element nodes between the records are passed over.
      if (record->Type() != xml::NodeType::Element) continue;
      auto payment = NewElement();
      payment->FromDom(*record);
      AddLoaded(payment);
    }
  }
  // The kind is known from the request, so it is stamped on here. The two tests keep the stamp off
  // other members: unsent payments are not clean, and in the card pass the checks from the first
  // pass already have a method.
  for (const auto& element : Elements())
    if (auto* payment = static_cast<BillPayment*>(element.get());
        payment->ObjectState() == qoObjectStateClean && payment->PaymentMethod() == 0)
      payment->SetPaymentMethod(kind);
}

// The writer is called once per pass and must produce the same filter both times, so a lambda
// passed in must not use up what it captures. As the values are the same, a bad one is refused in
// the check pass, before any member is replaced. With a path no members are loaded, and the
// returned count is that of the payments already held, not of the exported records.
std::int32_t BillPayments::BothKinds(const Writer& write, bool lines, std::int32_t paid, const std::string& path,
                                     bool linesFirst) {
  // Cleared once ahead of the loop and not inside it, so the card pass does not wipe what the
  // check pass recorded.
  Errors()->Clear();
  for (std::int32_t kind : {qbBillPaymentMethodCheck, qbBillPaymentMethodCreditCard}) {
    // Each pass begins a new message before it writes, and so before any of its values is
    // refused: a refusal sends nothing and leaves the members as they were.
    xmlBldr& b = Builder();
    b.NewClear();
    // Gives BillPaymentCheckQueryRq and then BillPaymentCreditCardQueryRq; the same string closes
    // the aggregate below.
    const std::string name = std::string(KindName(kind)) + "QueryRq";
    b.OpenAggregateOnly(name);
    write(b);
    if (linesFirst && lines) b.CreateElement("IncludeLineItems", "true");
    // The schema's bill payment queries (the shared TxnQuery group) take no paid status: the
    // value is only made where it would stand, so that one outside its set (0x800403EF) stops
    // the query there.
    if (paid != 1) EnumToXml(paid, qoePaidStatus);
    if (!linesFirst && lines) b.CreateElement("IncludeLineItems", "true");
    b.EndAggregate(name);
    // A refused pass reads no payments (the check pass still empties the store); its status is
    // recorded in the errors.
    auto response = ResponseElement(b.NewSendRequest());
    RecordStatus(b);
    // Having no reply for one kind does not end the query: the loop moves on to the other kind.
    if (!response) continue;
    if (path.empty()) LoadKind(*response, kind);
    // Each kind to its own table; a refused reply carries no records, and handed to an export
    // that overwrites it would empty the table an earlier export filled.
    else if (b.ErrNumber() == 0) exportdb::GenMakeDBRecs(*response, path, KindName(kind));
  }
  return Count();
}

namespace {
// Zero means no limit and writes no element. The limit holds for one pass, so 50 may bring back 50
// checks and 50 card payments, 100 members in all.
void MaxReturned(xmlBldr& b, std::int32_t max) {
  if (max != 0) b.CreateElement("MaxReturned", std::to_string(max));
}
}  // namespace

// The macro takes the place of explicit dates, which are passed empty. The fixed paid value of 1
// makes BothKinds skip the status conversion.
std::int32_t BillPayments::GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems, std::int32_t Max,
                                          const std::string& sMDBPath) {
  return BothKinds(
      [&](xmlBldr& b) {
        MaxReturned(b, Max);
        b.InsertDateFilter("Txn", {}, {}, DateMacro);
      },
      IncludeLineItems, 1, sMDBPath);
}

std::int32_t BillPayments::GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate,
                                         bool IncludeLineItems, std::int32_t Max, std::int32_t PaidStatus,
                                         const std::string& sMDBPath) {
  return BothKinds(
      [&](xmlBldr& b) {
        MaxReturned(b, Max);
        // The prefix picks the date that the filter tests, the last modification or the
        // transaction date. The macro is 0 here because the span itself is given.
        b.InsertDateFilter(UseModifiedDate ? "Modified" : "Txn", FromDate, ToDate, 0);
      },
      IncludeLineItems, PaidStatus, sMDBPath);
}

std::int32_t BillPayments::NameListQuery(const char* filter, const char* field, const std::vector<std::string>& names,
                                         bool withChildren, bool lines, std::int32_t paid, const std::string& path) {
  // The check pass is started before the list is checked: a refused list sends nothing and keeps
  // the members, and leaves the builder on a new message rather than on what an earlier call
  // left half-written there.
  StartQuery();
  // The error is put in the list as well as raised, so a caller can find it either way. Raising
  // here also means BothKinds does not get to clear the list again.
  if (names.empty()) {
    Errors()->Add(kErrEmptyArray, field, "Empty array passed to GetBy... call");
    com::Raise(kErrEmptyArray, "Tandrel", "Empty array passed to GetBy... call");
  }
  // Two equal names still count as two. Without children a longer list passes.
  if (withChildren && names.size() > 1) {
    Errors()->Add(kErrOneNameOnly, "BillPayment", "If WithChildren is specified only one name is allowed");
    com::Raise(kErrOneNameOnly, "Tandrel", "If WithChildren is specified only one name is allowed");
  }
  // The text is compared through std::string, as comparing the char pointers would test addresses.
  // Any filter other than EntityFilter is treated as an account filter.
  const bool entity = std::string(filter) == "EntityFilter";
  return BothKinds(
      [&](xmlBldr& b) { entity ? b.InsertEntityFilter(names, withChildren) : b.InsertAccountFilter(names, withChildren); },
      lines, paid, path);
}

std::int32_t BillPayments::GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren,
                                       bool IncludeLineItems, std::int32_t PaidStatus, const std::string& sMDBPath) {
  return NameListQuery("EntityFilter", "GetByEntity", EntityList, WithChildren, IncludeLineItems, PaidStatus,
                       sMDBPath);
}

std::int32_t BillPayments::GetByAccount(const std::vector<std::string>& AccountList, bool WithChildren,
                                        bool IncludeLineItems, std::int32_t PaidStatus, const std::string& sMDBPath) {
  return NameListQuery("AccountFilter", "GetByAccount", AccountList, WithChildren, IncludeLineItems, PaidStatus,
                       sMDBPath);
}

std::int32_t BillPayments::GetByRefNumber(const std::string& From, const std::string& To, bool IncludeLineItems,
                                          std::int32_t Max, std::int32_t PaidStatus, const std::string& sMDBPath) {
  // The closing true writes IncludeLineItems before the paid status is converted. As the converted
  // text is not put in the message, an accepted status gives the same message in either order.
  return BothKinds(
      [&](xmlBldr& b) {
        MaxReturned(b, Max);
        b.OpenAggregateOnly("RefNumberRangeFilter");
        b.CreateElement("FromRefNumber", From);
        b.CreateElement("ToRefNumber", To);
        b.EndAggregate("RefNumberRangeFilter");
      },
      IncludeLineItems, PaidStatus, sMDBPath, true);
}

std::int32_t BillPayments::GetByRefNumberMatch(const std::string& MatchString, std::int32_t MatchType,
                                               bool IncludeLineItems, std::int32_t Max, std::int32_t PaidStatus,
                                               const std::string& sMDBPath) {
  return BothKinds(
      [&](xmlBldr& b) {
        MaxReturned(b, Max);
        b.OpenAggregateOnly("RefNumberFilter");
        // A match type outside its set (0x800403EF) stops the check pass here, unsent.
        b.CreateElement("MatchCriterion", EnumToXml(MatchType, qoeMatchType));
        b.CreateElement("RefNumber", MatchString);
        b.EndAggregate("RefNumberFilter");
      },
      IncludeLineItems, PaidStatus, sMDBPath);
}

// No filter at all: the two requests hold at most a limit and the line item flag.
std::int32_t BillPayments::GetAll(bool IncludeLineItems, std::int32_t Max, const std::string& sMDBPath) {
  return BothKinds([&](xmlBldr& b) { MaxReturned(b, Max); }, IncludeLineItems, 1, sMDBPath);
}

// Passes one name, so WithChildren cannot conflict with the one-name rule of NameListQuery. The
// result is 0 however many payments came back; Count gives the number.
std::int32_t BillPayments::GetBySingleEntity(const std::string& Entity, bool WithChildren, bool IncludeLineItems,
                                             const std::string& sMDBPath) {
  BothKinds([&](xmlBldr& b) { b.InsertEntityFilter({Entity}, WithChildren); }, IncludeLineItems, 1, sMDBPath);
  return 0;
}

// Follows GetBySingleEntity with the account filter, again returning 0 and not the count.
std::int32_t BillPayments::GetBySingleAccount(const std::string& Account, bool WithChildren, bool IncludeLineItems,
                                              const std::string& sMDBPath) {
  BothKinds([&](xmlBldr& b) { b.InsertAccountFilter({Account}, WithChildren); }, IncludeLineItems, 1, sMDBPath);
  return 0;
}

// Finds one payment while the other members stay. With a path it sends both queries for the export
// and returns null, whatever was found. Without one it answers from the members when it can, so
// IncludeLineItems has no effect on a payment already held.
com::ComPtr<BillPayment> BillPayments::GetByTxnID(const std::string& TxnId, bool IncludeLineItems,
                                                  const std::string& sMDBPath) {
  Errors()->Clear();
  // With a path the search of the members is skipped, because an export needs the reply itself.
  if (const std::size_t at = sMDBPath.empty() ? FindTxnId(TxnId) : kNotHeld; at != kNotHeld)
    return com::ComPtr<BillPayment>(static_cast<BillPayment*>(Elements()[at].get()));
  // The id does not tell its kind, so the card query follows if the check query brings no record.
  // A check thus costs one request, a card payment two, and an unknown id also two.
  for (std::int32_t kind : {qbBillPaymentMethodCheck, qbBillPaymentMethodCreditCard}) {
    xmlBldr& b = Builder();
    b.NewClear();
    const std::string name = std::string(KindName(kind)) + "QueryRq";
    b.OpenAggregateOnly(name);
    b.CreateElement("TxnID", TxnId);
    if (IncludeLineItems) b.CreateElement("IncludeLineItems", "true");
    b.EndAggregate(name);
    auto response = Response(b.NewSendRequest());
    if (!sMDBPath.empty()) {
      if (response) exportdb::GenMakeDBRecs(*response, sMDBPath, KindName(kind));
      continue;
    }
    // The id names one transaction, so the first element of the reply is the whole result.
    auto record = response ? ChildElement(*response) : nullptr;
    if (!record) continue;
    auto payment = com::MakeObject<BillPayment>();
    payment->FromDom(*record);
    AddObject(payment);  // under its TxnID
    // ReadField takes no method from the reply, so the kind of the successful pass supplies it.
    // Delete depends on it for the delete type.
    payment->SetPaymentMethod(kind);
    return payment;
  }
  return nullptr;
}

std::int32_t BillPayments::Delete(const std::string& TxnId, bool bRemove) {
  // The kind of the payment names what is deleted: one neither pass finds is refused unsent.
  auto payment = GetByTxnID(TxnId, false);
  if (!payment) com::Raise(kErrInvalidId, "BillPayment", "An invalid list or txn ID was passed.");
  return SendTxnRequest("TxnDelRq", "TxnDelType", KindName(payment->PaymentMethod()), TxnId, bRemove,
                        kErrDeleteFailed);
}

// Arguments left out become line items included, paid status 1 and no export path.
std::int32_t BillPayments::GetByEntityMember(const com::Variant& list, bool children, OptBool lines, OptInt,
                                             OptInt paid, std::optional<std::string> path) {
  return GetByEntity(ArrayTexts(list), children, lines.value_or(true), paid.value_or(1),
                     path.value_or(""));
}
std::int32_t BillPayments::GetByAccountMember(const com::Variant& list, bool children, OptBool lines, OptInt,
                                              OptInt paid, std::optional<std::string> path) {
  return GetByAccount(ArrayTexts(list), children, lines.value_or(true), paid.value_or(1),
                      path.value_or(""));
}

// Names, date and method that are left out become the values Add reads as not given: empty text, a
// zero date and method 0.
com::ComPtr<BillPayment> BillPayments::AddMember(std::optional<std::string> payee, std::optional<com::Currency> amount,
                                                 std::optional<com::Date> date, std::optional<std::string> ap,
                                                 std::optional<std::string> bank, std::optional<std::string> card,
                                                 std::optional<bool> print, std::optional<std::string> memo,
                                                 std::optional<std::int32_t> method, std::optional<std::string> ref) {
  return Add(payee.value_or(""), amount.value_or(com::Currency{}), date.value_or(com::Date{}), ap.value_or(""),
             bank.value_or(""), card.value_or(""), print.value_or(false), memo.value_or(""), method.value_or(0),
             ref.value_or(""));
}

namespace {
constexpr std::string_view kBillPaymentsOrder[] = {
    "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add", "Delete", "GetByDateMacro",
    "GetByDateSpan", "GetByEntity", "GetByAccount", "GetByRefNumber", "GetByRefNumberMatch", "GetAll",
    "GetByTxnID", "GetBySingleEntity", "GetBySingleAccount", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& BillPayments::Table() const {
  using L = BillPayments;
  // The entries point at the Member forms, which take optional arguments and fill in the defaults.
  // Four inherited names are taken off, among them Void and CommitAll, so a caller using dispatch
  // does not find them on this collection.
  static const auto table = MembersInOrder(
      "BillPayments",
      com::DispatchTable::Build<L>("BillPayments")
          .Method("Add", &L::AddMember)
          .Method("Delete", &L::DeleteMember)
          .Method("GetByDateMacro", &L::GetByDateMacroMember)
          .Method("GetByDateSpan", &L::GetByDateSpanMember)
          .Method("GetByEntity", &L::GetByEntityMember)
          .Method("GetByAccount", &L::GetByAccountMember)
          .Method("GetByRefNumber", &L::GetByRefNumberMember)
          .Method("GetByRefNumberMatch", &L::GetByRefNumberMatchMember)
          .Method("GetAll", &L::GetAllMember)
          .Method("GetByTxnID", &L::GetByTxnIDMember)
          .Method("GetBySingleEntity", &L::GetBySingleEntityMember)
          .Method("GetBySingleAccount", &L::GetBySingleAccountMember)
          .Inherit(MembersLess("BillPayments", qcTxnList::Members(),
                               {"IncludeDataExtensions", "Void", "CommitAll", "GetByAccountAndEntity"}))
          .Done(),
      kBillPaymentsOrder);
  return table;
}

}  // namespace tandrel
