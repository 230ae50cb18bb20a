/*
 * Builds, validates, reads and sends bank deposits with their lines and optional cash back. A line
 * refers either to an existing payment by TxnId or to an account with its own amount. The deposit
 * and the lines added to it share one event sink: SetAmount, Add and Remove notify it, the Relay
 * hears it, and the deposit sums its total again. A reply takes another path, through ReadField
 * and FromDom, which set the fields without events and mark lines and collection clean, after
 * which guarded changes raise. Deposits creates new deposits and queries saved ones.
 */
#include "tandrel/payments/Deposits.h"

#include "KeyedLookup.h"
#include "com/convert.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListAccounts = 1, kListClasses = 10, kListPaymentMethods = 11, kListEntity = 13;
// Compared with Account::AccountType in DepositLine::SetRef, which refuses a line account of this
// type.
constexpr std::int32_t kNonPosting = 16;
constexpr std::int32_t kErrInvalidAccount = static_cast<std::int32_t>(0x800407E3u);
constexpr std::int32_t kErrNoEntity = static_cast<std::int32_t>(0x800407DAu);
constexpr std::int32_t kErrNonPosting = static_cast<std::int32_t>(0x8004070Fu);
constexpr std::int32_t kErrInvalidMethod = static_cast<std::int32_t>(0x800407ECu);
constexpr std::int32_t kErrNoClass = static_cast<std::int32_t>(0x800407DDu);
constexpr std::int32_t kErrNoTxnOrAccount = static_cast<std::int32_t>(0x80040B4Au);
constexpr std::int32_t kErrNoLines = static_cast<std::int32_t>(0x800407E6u);
constexpr std::int32_t kErrInvalidCharacter = static_cast<std::int32_t>(0x80040404u);

// Without a name the reference knows its list and stays blank. A name is stored here without a
// check; the callers learn whether it exists by asking for Object().
com::ComPtr<qcListObjectRef> NewRef(std::int32_t list, const std::string& name = {}) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(list);
  if (!name.empty()) ref->SetFullName(name);
  return ref;
}
}  // namespace

// ---- lines ----

DepositLine::DepositLine()
    : entity_(NewRef(kListEntity)),
      account_(NewRef(kListAccounts)),
      method_(NewRef(kListPaymentMethods)),
      class_(NewRef(kListClasses)) {}

com::ComPtr<qcErrors> DepositLine::Errors() {
  // Made on first use, so code must go through Errors() before it touches errors_ directly, as
  // Validate does.
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Raises unless the line is new. FromDom sets the state to clean, so a line read from a reply
// refuses the setters that call this.
void DepositLine::Guard() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "DepositLine", "Field cannot be modified");
}

// held is replaced at the very end, so a failed check leaves the old reference. An empty name
// skips the lookup and clears the field by putting in a blank reference, unlike
// Deposit::SetAccountRef, where an empty name changes nothing.
void DepositLine::SetRef(com::ComPtr<qcListObjectRef>& held, const std::string& name, std::int32_t error,
                         const char* text) {
  Guard();
  // The list is taken from the reference being replaced, which lets one method serve all four
  // fields. held must therefore already have its list, as the constructor sees to.
  auto ref = NewRef(held->List(), name);
  if (!name.empty()) {
    auto found = ref->Object();
    if (!found) com::Raise(error, "Tandrel:DepositLine", text);
    // The posting test applies to accounts; entities, classes and payment methods skip it. A found
    // object that is not an Account passes as well.
    if (held->List() == kListAccounts)
      if (auto* account = dynamic_cast<tandrel::Account*>(found.get()); account && account->AccountType() == kNonPosting)
        com::Raise(kErrNonPosting, "Tandrel:DepositLine", "Non-posting accounts cannot be used");
  }
  held = ref;
}

void DepositLine::SetEntity(const std::string& name) { SetRef(entity_, name, kErrNoEntity, "Entity does not exist"); }
void DepositLine::SetAccount(const std::string& name) {
  SetRef(account_, name, qErrorBadAccount, "Invalid account specified");
}
void DepositLine::SetPaymentMethod(const std::string& name) {
  SetRef(method_, name, kErrInvalidMethod, "Invalid payment method specified");
}
void DepositLine::SetClass(const std::string& name) { SetRef(class_, name, kErrNoClass, "Class code does not exist"); }
void DepositLine::SetMemo(const std::string& v) {
  Guard();
  memo_ = v;
}
void DepositLine::SetCheckNumber(const std::string& v) {
  Guard();
  checkNumber_ = v;
}
void DepositLine::SetAmount(com::Currency v) {
  // An equal amount returns before the guard: on a saved line of 25.00, setting 25.00 is accepted
  // and setting 30.00 raises. It also spares a needless event.
  if (v == amount_) return;
  Guard();
  amount_ = v;
  // Notified after the store, because the deposit answers by summing the lines and has to find the
  // new amount. There is no sink yet while DepositLines::Add fills the line.
  if (sink_) sink_->Notify(qoEventAmountChange);
}

// Zero is shown as empty text, the counterpart of SetAmountAsString, which reads empty text as
// zero.
std::string DepositLine::AmountAsString() const { return amount_.scaled == 0 ? std::string() : AmountToDisplay(amount_); }

void DepositLine::SetAmountAsString(const std::string& value) {
  if (value.empty()) {
    amount_ = {};
    return;
  }
  const com::Variant text(value);
  // The text is tested before it is converted, so bad input gives this error and not one from the
  // conversion.
  if (!com::IsNumeric(text)) com::Raise(kErrInvalidCharacter, "Tandrel:DepositLine", "This field cantains an invalid character.");
  amount_ = text.ToCurrency();
}

// NodeArgument gets the XML node out of the variant. The empty result stands for a method that
// returns no value.
com::Variant DepositLine::FromDomMember(com::Variant& obj) {
  FromDom(NodeArgument(obj));
  return {};
}

// Assigns the members directly, so names from a reply are not looked up and no amount event goes
// out. A missing element leaves its field as it was, and an unknown one does not stop the read.
void DepositLine::FromDom(const xml::Node& node) {
  for (auto c = node.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "TxnID") txnId_ = text;
    else if (name == "TxnLineID") txnLineId_ = text;
    else if (name == "EntityRef") entity_->FromDom(*c);
    else if (name == "AccountRef") account_->FromDom(*c);
    else if (name == "Memo") memo_ = text;
    else if (name == "CheckNumber") checkNumber_ = text;
    else if (name == "PaymentMethodRef") method_->FromDom(*c);
    else if (name == "ClassRef") class_->FromDom(*c);
    else if (name == "Amount") {
      // A plain conversion: an empty text, or one with a trailing "%", is a type mismatch.
      if (!text.empty() && text.back() == '%') com::RaiseTypeMismatch("Tandrel");
      amount_ = TextToCurrency(text);
    }
    else if (name == "TxnType") {
      if (text != "???") txnType_ = XmlToEnum(text, qoeTxnType);
    } else TraceUnknownField("DepositLine", "Unknown Field: " + name);
  }
  // Set last, so a conversion that raises partway leaves the state as it was, although fields read
  // before it have changed.
  state_ = qoObjectStateClean;
}

void DepositLine::WriteAdd(xmlBldr& b) const {
  b.OpenAggregateOnly("DepositLineAdd");
  // The two kinds of line exclude each other. With a TxnId the ids alone are sent: a line that
  // also shows an amount of 50.00 does not send the 50.00. Without one the account, amount and
  // other details are written, and a TxnLineId on its own is left out.
  if (!txnId_.empty()) {
    b.CreateElement("PaymentTxnID", txnId_);
    if (!txnLineId_.empty()) b.CreateElement("PaymentTxnLineID", txnLineId_);
  } else {
    AddRefElement(*entity_, b, "EntityRef", false, 0);
    AddRefElement(*account_, b, "AccountRef", false, 0);
    b.CreateElement("Memo", memo_);
    b.CreateElement("CheckNumber", checkNumber_);
    AddRefElement(*method_, b, "PaymentMethodRef", false, 0);
    AddRefElement(*class_, b, "ClassRef", false, 0);
    // A zero amount is omitted instead of being sent as an element.
    if (amount_.scaled != 0) b.CreateElement("Amount", AmountToXml(amount_));
  }
  b.EndAggregate("DepositLineAdd");
}

bool DepositLine::Validate() {
  Errors()->Clear();
  // Either of the two is enough, so a line with a TxnId passes without an account. The call to
  // Errors() above has already made errors_, which is why it can be used directly here.
  if (txnId_.empty() && account_->FullName().empty())
    errors_->Add(kErrNoTxnOrAccount, "", "Deposit lines must include either a TxnId or an Account.");
  return errors_->Count() == 0;
}

const com::DispatchTable& DepositLine::Table() const {
  using L = DepositLine;
  static const auto table = com::DispatchTable::Build<L>("DepositLine")
                                .Property("UserData", &L::UserData, &L::SetUserData)
                                .Get("Errors", &L::Errors)
                                .Property("TxnType", &L::TxnType, &L::SetTxnType)
                                .Property("TxnId", &L::TxnId, &L::SetTxnId)
                                .Property("TxnLineId", &L::TxnLineId, &L::SetTxnLineId)
                                .Property("Entity", &L::Entity, &L::SetEntity)
                                .Property("Account", &L::Account, &L::SetAccount)
                                .Property("Memo", &L::Memo, &L::SetMemo)
                                .Property("CheckNumber", &L::CheckNumber, &L::SetCheckNumber)
                                .Property("PaymentMethod", &L::PaymentMethod, &L::SetPaymentMethod)
                                .Property("Class", &L::Class, &L::SetClass)
                                .Property("Amount", &L::Amount, &L::SetAmount)
                                .Property("AmountAsString", &L::AmountAsString, &L::SetAmountAsString)
                                .Method("FromDom", &L::FromDomMember)
                                .Done();
  return table;
}

// Does for the set of lines what Guard does for the fields of one line. AddFromDom makes the
// collection clean, after which Add and Remove raise.
void DepositLines::RequireNew() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "DepositLines", "Field cannot be modified");
}

// The line is filled completely before it joins the collection, so a name refused by a setter
// leaves the lines and the total alone.
com::ComPtr<DepositLine> DepositLines::Add(const std::string& TxnId, const std::string& TxnLineId,
                                           const std::string& Account, com::Currency Amount,
                                           const std::string& CheckNumber, const std::string& Class,
                                           const std::string& Entity, const std::string& Memo,
                                           const std::string& PaymentMethod, std::int16_t Before) {
  RequireNew();
  auto line = com::MakeObject<DepositLine>();
  line->SetTxnId(TxnId);
  line->SetTxnLineId(TxnLineId);
  line->SetAccount(Account);
  line->SetAmount(Amount);
  line->SetCheckNumber(CheckNumber);
  line->SetClass(Class);
  line->SetEntity(Entity);
  line->SetMemo(Memo);
  line->SetPaymentMethod(PaymentMethod);
  // The sink comes after the setters: SetAmount then sends no event for a line that is not yet in
  // lines_, and the single Notify below covers the finished insertion.
  line->SetEventSink(sink_);
  // Zero appends. Otherwise LocatePosition works out the index from Before and the size without
  // the new line, which then goes in front of the line now at that index.
  if (Before != 0) {
    const std::size_t at = LocatePosition(com::Variant(static_cast<std::int32_t>(Before)), lines_.size());
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
  } else {
    lines_.push_back(line);
  }
  if (sink_) sink_->Notify(qoEventAmountChange);
  return line;
}

bool DepositLines::ItemExists(const com::Variant& vntIndexKey) const { return HasPosition(vntIndexKey, lines_.size()); }

// The enumerator works on its own copy of the line pointers, so adding or removing lines during a
// loop does not disturb it. The lines themselves are shared, not copied.
com::ComPtr<com::IEnumVARIANT> DepositLines::NewEnum() const {
  std::vector<com::Variant> items(lines_.begin(), lines_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

com::ComPtr<qcErrors> DepositLines::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

com::ComPtr<DepositLine> DepositLines::Item(const com::Variant& vntIndexKey) const {
  // LocatePosition turns the key into an index into lines_, and at() checks the range once more.
  return lines_.at(LocatePosition(vntIndexKey, lines_.size()));
}

void DepositLines::Remove(const com::Variant& vntIndexKey) {
  RequireNew();
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(LocatePosition(vntIndexKey, lines_.size())));
  // The event follows the erase so that the new sum no longer includes the line. If a caller still
  // holds the removed line and changes its amount, that starts another sum in which the line has
  // no part.
  if (sink_) sink_->Notify(qoEventAmountChange);
}

// The count is the number of lines to keep from the front; Deposit::Validate passes the position
// of the last used line. This method sends no event itself: the result tells the caller whether
// lines went, and the caller then renews the total.
bool DepositLines::DropFromEnd(std::size_t count) {
  return DropLinesFromEnd(lines_, count, [this] { RequireNew(); });
}

// Currency arithmetic: a sum beyond the currency range is an overflow (6), never a wrapped total.
com::Currency DepositLines::Total() const {
  return SumOfLines(lines_, [](const DepositLine& line) { return line.Amount(); }, "DepositLines");
}

void DepositLines::AddFromDom(const xml::Node& node) {
  auto line = com::MakeObject<DepositLine>();
  line->FromDom(node);  // a line read from a reply reports no amount changes
  lines_.push_back(line);
  // One line read from a reply is enough to close the whole collection to Add and Remove.
  state_ = qoObjectStateClean;
}

// Lines are written in collection order, so the place chosen with Before in Add carries over into
// the request.
void DepositLines::XMLInsert(xmlBldr& b) const {
  for (const auto& line : lines_) line->WriteAdd(b);
}

// Arguments left out become empty text, a zero amount and a Before of 0, which means append.
com::ComPtr<DepositLine> DepositLines::AddMember(std::optional<std::string> id, std::optional<std::string> line,
                                                 std::optional<std::string> account,
                                                 std::optional<com::Currency> amount, std::optional<std::string> check,
                                                 std::optional<std::string> klass, std::optional<std::string> entity,
                                                 std::optional<std::string> memo, std::optional<std::string> method,
                                                 std::optional<std::int16_t> before) {
  return Add(id.value_or(""), line.value_or(""), account.value_or(""), amount.value_or(com::Currency{}),
             check.value_or(""), klass.value_or(""), entity.value_or(""), memo.value_or(""), method.value_or(""),
             before.value_or(0));
}

const com::DispatchTable& DepositLines::Table() const {
  using L = DepositLines;
  static const auto table = com::DispatchTable::Build<L>("DepositLines")
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
                                .Method("Add", &L::AddMember)
                                .Get("ItemExists", &L::ItemExists)
                                .Method("Item", &L::Item, com::DISPID_VALUE)
                                .Method("Clear", &L::Clear)
                                .Get("Count", &L::Count)
                                .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
                                .Get("Total", &L::Total)
                                .Method("Remove", &L::Remove)
                                .Done();
  return table;
}

// ---- the deposit ----

class Deposit::Relay : public com::Object {
 public:
  // A plain back pointer without a reference: the deposit holds the relay, and counting in both
  // directions would keep the two alive for ever. The deposit's destructor sets it to null.
  Deposit* owner = nullptr;
  void qoEvent(com::Variant& id, com::Variant&) {
    // Sums all lines again instead of adding a difference, so a repeated event does no harm. With
    // lines of 40.00 and 25.00, changing the second to 30.00 gives 70.00. Other event ids are
    // ignored.
    if (owner && id.ToInt32() == qoEventAmountChange) owner->total_ = owner->lines_->Total();
  }
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<Relay>("DepositRelay").Method("qoEvent", &Relay::qoEvent).Done();
    return table;
  }
};

Deposit::Deposit()
    : depositTo_(NewRef(kListAccounts)),
      cashBackAccount_(NewRef(kListAccounts)),
      lines_(com::MakeObject<tandrel::DepositLines>()),
      sink_(com::MakeObject<qcEventSink>()),
      relay_(com::MakeObject<Relay>()) {
  // The owner is set before the relay is advised, so the first event already finds it. cookie_ is
  // kept for the matching Unadvise in the destructor. The collection passes the sink on to the
  // lines made by its Add.
  relay_->owner = this;
  sink_->Events().Advise(relay_.get(), cookie_);
  lines_->SetEventSink(sink_);
  SetObjectState(qoObjectStateNew);
  // The qualified name calls the base version directly, without going through an override.
  qcTxnObject::SetTxnDate(com::Date{com::Now()});
}

Deposit::~Deposit() {
  // The owner is cleared first, so an event that still reaches the relay finds no deposit to write
  // to.
  relay_->owner = nullptr;
  sink_->Events().Unadvise(cookie_);
}

void Deposit::SetAccountRef(qcListObjectRef& held, const std::string& name) {
  // An empty name leaves the account as it is, without even the change check. Any other name is
  // looked up on a separate reference first, so an unknown one raises before the held reference is
  // touched.
  if (name.empty()) return;
  auto ref = NewRef(kListAccounts, name);
  if (!ref->Object()) com::Raise(kErrInvalidAccount, "Tandrel:Deposit", "Invalid account specified");
  CheckFieldChange(true);
  held.SetFullName(name);
}
void Deposit::SetDepositToAccount(const std::string& name) { SetAccountRef(*depositTo_, name); }
void Deposit::SetCashBackAccount(const std::string& name) { SetAccountRef(*cashBackAccount_, name); }
void Deposit::SetMemo(const std::string& v) {
  CheckFieldChange(true);
  memo_ = v;
}
void Deposit::SetCashBackMemo(const std::string& v) {
  CheckFieldChange(true);
  cashBackMemo_ = v;
}

bool Deposit::Validate() {
  qcErrors& errors = *Errors();
  errors.Clear();
  // The lines of a clean deposit are not examined or trimmed; it passes with an empty error list.
  if (state_ != qoObjectStateClean) {
    // Positions count from 1, so last doubles as the number of lines to keep, and 0 means that
    // none is used. With account lines of 40.00, 0, 25.00 and 0, last ends as 3: the fourth line
    // goes, while the unused second one stays because a used line follows it.
    std::int32_t position = 0, last = 0;
    for (const auto& line : lines_->Lines()) {
      ++position;
      if (!line->Validate()) {
        // A faulty line counts as used, so it stays for the caller to correct. The deposit's list
        // gives its position; the details are in the line's own errors.
        errors.Add(qErrorValidateFailed, std::to_string(position), kValidateFailedText);
        last = position;
      }
      // A payment line is used whatever amount it shows: the package deposits the payment's.
      if (line->Amount().scaled != 0 || !line->TxnId().empty()) last = position;
    }
    // The unused lines go as their removal would; only a removal moves the total, as a
    // removed line's amount change would.
    if (lines_->DropFromEnd(static_cast<std::size_t>(last))) total_ = lines_->Total();
    // Tested after the trimming: a deposit whose one line has an account but no amount and no
    // TxnId loses that line and fails here.
    if (lines_->Count() == 0) errors.Add(kErrNoLines, "DepositLines", "Transactions must have at least one line item");
  }
  return errors.Count() == 0;
}

// Empties the existing collection where BillPayment makes a new one, so a caller holding
// DepositLines sees the lines of the new reply.
void Deposit::BeginRead() { lines_->Clear(); }

bool Deposit::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  // The total is taken from the reply as it stands. AddFromDom sends no events, so it does not
  // matter whether DepositTotal comes before or after the lines.
  if (name == "Memo") memo_ = text;
  else if (name == "DepositTotal") total_ = XmlToCurrency(text);
  else if (name == "DepositToAccountRef") depositTo_->FromDom(field);
  else if (name == "DepositLineRet") lines_->AddFromDom(field);
  else if (name == "CashBackInfoRet") {
    // Cash back is a nested group whose Memo and Amount belong to the cash back and not to the
    // deposit, hence a loop of its own. Parts it does not know are ignored.
    for (auto c = field.firstChild(); c; c = c->nextSibling()) {
      if (c->Type() != xml::NodeType::Element) continue;
      const std::string part = c->baseName();
      if (part == "AccountRef") cashBackAccount_->FromDom(*c);
      else if (part == "Memo") cashBackMemo_ = c->text();
      else if (part == "Amount") {
        std::string amount = c->text();
        cashBackTotal_ = XmlToCurrency(amount);
      }
    }
  } else return false;
  return true;
}

// Elements follow the order of the qbXML schema, with the lines last. The deposit's total_ is not
// sent.
std::int32_t Deposit::XMLInsert(xmlBldr& b) {
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  AddRefElement(*depositTo_, b, "DepositToAccountRef", false, 0);
  b.CreateElement("Memo", memo_);
  // The group depends on the amount alone: with a cash back total of zero, an account or memo that
  // was set is not sent.
  if (cashBackTotal_.scaled != 0) {
    b.OpenAggregateOnly("CashBackInfoAdd");
    AddRefElement(*cashBackAccount_, b, "AccountRef", false, 0);
    b.CreateElement("Memo", cashBackMemo_);
    b.CreateElement("Amount", AmountToXml(cashBackTotal_));
    b.EndAggregate("CashBackInfoAdd");
  }
  lines_->XMLInsert(b);
  return 0;
}

// A saved deposit cannot be changed by a modify request; the call raises instead of returning.
std::int32_t Deposit::XMLModify(xmlBldr&) { RaiseLibraryError("Deposit", "ModRq not supported"); }

namespace {
constexpr std::string_view kDepositOrder[] = {
    "ApplicationFields", "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType", "Errors",
    "UserData", "TxnId", "TimeCreated", "TimeModified", "EditSequence", "TxnDate", "TxnState",
    "DepositToAccount", "Memo", "Total", "CashBackAccount", "CashBackMemo", "CashBackTotal", "DepositLines",
    "Validate"};
}  // namespace

const com::DispatchTable& Deposit::Table() const {
  using T = Deposit;
  // Total has a getter and no setter, because it comes from the lines or from a reply. The table
  // is built on the first call and then shared by all deposits.
  static const auto table = MembersOnlyInOrder(
      "Deposit",
      com::DispatchTable::Build<T>("Deposit")
          .Get("TimeCreated", &T::TimeCreated)
          .Get("TimeModified", &T::TimeModified)
          .Get("TxnState", &T::TxnState)
          .Property("DepositToAccount", &T::DepositToAccount, &T::SetDepositToAccount)
          .Property("Memo", &T::Memo, &T::SetMemo)
          .Get("Total", &T::Total)
          .Property("CashBackAccount", &T::CashBackAccount, &T::SetCashBackAccount)
          .Property("CashBackMemo", &T::CashBackMemo, &T::SetCashBackMemo)
          .Property("CashBackTotal", &T::CashBackTotal, &T::SetCashBackTotal)
          .Get("DepositLines", &T::DepositLines)
          .Method("Validate", &T::Validate)
          .Inherit(Members())
          .Done(),
      kDepositOrder);
  return table;
}

// Creates the deposit without lines. The caller adds them through DepositLines, and Validate fails
// a new deposit that has none. AddNew comes last, so a refused account leaves the collection
// unchanged.
com::ComPtr<Deposit> Deposits::Add(const std::string& DepositToAccount, const std::string& Memo, com::Date TxnDate,
                                   const std::string& CashBackAccount, const std::string& CashBackMemo,
                                   com::Currency CashBackTotal) {
  Errors()->Clear();
  auto deposit = com::MakeObject<Deposit>();
  RequireMaster();
  std::string account = DepositToAccount;
  // An empty name is replaced by the company's default bank account. If the session has no
  // company, the cast gives null, the name stays empty and SetDepositToAccount leaves the
  // reference blank.
  if (account.empty())
    if (auto* company = dynamic_cast<Company*>(State().session.company.get())) account = company->DefaultBankAccount();
  deposit->SetDepositToAccount(account);
  deposit->SetMemo(Memo);
  // A zero date means not given and keeps the current date set by the constructor.
  if (TxnDate.days != 0) deposit->SetTxnDate(TxnDate);
  deposit->SetCashBackAccount(CashBackAccount);
  deposit->SetCashBackMemo(CashBackMemo);
  deposit->SetCashBackTotal(CashBackTotal);
  AddNew(deposit);
  return deposit;
}

// Arguments left out arrive as empty or zero values. A missing account thus selects the company's
// default, and a missing cash back total keeps the cash back group out of the request.
com::ComPtr<Deposit> Deposits::AddMember(std::optional<std::string> account, std::optional<std::string> memo,
                                         std::optional<com::Date> date, std::optional<std::string> cashAccount,
                                         std::optional<std::string> cashMemo, std::optional<com::Currency> cashTotal) {
  return Add(account.value_or(""), memo.value_or(""), date.value_or(com::Date{}), cashAccount.value_or(""),
             cashMemo.value_or(""), cashTotal.value_or(com::Currency{}));
}

void Deposits::GetMultiple(const std::vector<std::string>& TxnIds, bool IncludeLineItems, const std::string& sMDBPath) {
  // The ids go to QueryMultiple on their own; the lambda writes just the options, line items ahead
  // of the data extension tag. It captures by reference, so it must not be kept beyond this call.
  QueryMultiple(
      TxnIds,
      [&](xmlBldr& b) {
        if (IncludeLineItems) b.CreateElement("IncludeLineItems", "true");
        b.AddDataExtTag(IncludeDataExtensions(), Traits().objectType);
      },
      sMDBPath);
}

com::Variant Deposits::GetMultipleMember(const com::Variant& ids, std::optional<bool> lines,
                                         std::optional<std::string> path) {
  // Line items are included unless the caller says otherwise, and without a path an empty one is
  // passed on. GetMultiple has no result, hence the empty variant.
  GetMultiple(MultipleIds(ids), lines.value_or(true), path.value_or(""));
  return {};
}

namespace {
constexpr std::string_view kDepositsOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "Void", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount", "GetAll",
    "GetMultiple", "GetByTxnID", "GetBySingleEntity", "GetBySingleAccount", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& Deposits::Table() const {
  using L = Deposits;
  // The two queries by reference number are among the inherited names taken off; the deposit's own
  // members include no such number. For the queries by date, entity and account the PaidMember
  // forms are entered here.
  static const auto table = MembersInOrder(
      "Deposits",
      com::DispatchTable::Build<L>("Deposits")
          .Method("Add", &L::AddMember)
          .Method("GetByDateMacro", &L::GetByDateMacroPaidMember)
          .Method("GetByDateSpan", &L::GetByDateSpanPaidMember)
          .Method("GetByEntity", &L::GetByEntityPaidMember)
          .Method("GetByAccount", &L::GetByAccountPaidMember)
          .Method("GetMultiple", &L::GetMultipleMember)
          .Inherit(MembersLess("Deposits", Members(), {"GetByRefNumber", "GetByRefNumberMatch", "CommitAll", "GetByAccountAndEntity"}))
          .Done(),
      kDepositsOrder);
  return table;
}

}  // namespace tandrel
