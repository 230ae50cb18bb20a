/*
 * Holds the debit and credit lines of a journal entry and turns them to and from qbXML. A line
 * keeps its account, class and entity as list references: the setters resolve a name before
 * storing it, and ValidateLine resolves the stored ones again. The collection builds a line either
 * from the caller's arguments through Add, which leaves it New, or from a reply element through
 * AddFromDom, which leaves it Clean. That state decides whether ValidateLine looks at the line at
 * all. Both classes publish their members to automation callers through a dispatch table.
 */
#include "tandrel/banking/JournalEntryLine.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "KeyedLookup.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/simplelists/Class.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

// The list numbers tell a reference which list its name is looked up in. They are a different
// numbering from the object types and account types below, so equal values such as the two 1s have
// nothing to do with each other.
constexpr std::int32_t kListAccounts = 1;
constexpr std::int32_t kListClasses = 10;
constexpr std::int32_t kListEntity = 13;
constexpr std::int32_t kObjectTypeCustomer = 14;
constexpr std::int32_t kObjectTypeVendor = 20;
constexpr std::int32_t kAccountsPayable = 1;
constexpr std::int32_t kAccountsReceivable = 2;
constexpr std::int32_t kNonPosting = 16;

// A reference gets its list before anything else, since a name alone does not say which list it
// belongs to. The line's references start this way and so are never null, which lets IsEmpty and
// the writers use them without a check.
com::ComPtr<qcListObjectRef> NewRef(std::int32_t listType) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(listType);
  return ref;
}

// Gives null both when the name resolves to nothing and when it resolves to an object of another
// type, so callers treat the two cases as the same error.
Account* AsAccount(qcListObjectRef& ref) { return dynamic_cast<Account*>(ref.Object().get()); }
Class* AsClass(qcListObjectRef& ref) { return dynamic_cast<Class*>(ref.Object().get()); }

}  // namespace

// ---- the line ----

JournalEntryLine::JournalEntryLine()
    : account_(NewRef(kListAccounts)),
      class_(NewRef(kListClasses)),
      entity_(NewRef(kListEntity)),
      errors_(com::MakeObject<qcErrors>()),
      state_(qoObjectStateNew) {}

JournalEntryLine::~JournalEntryLine() = default;

void JournalEntryLine::CheckFieldChange(bool newOnly) { GuardFieldChange(state_, newOnly, "JournalEntryLine"); }

void JournalEntryLine::RaiseLineError(std::int32_t number, const std::string& description) const {
  com::Raise(number, "Tandrel:JournalEntryLine", description);
}

std::int32_t JournalEntryLine::BillableStatus() const {
  RequireVersion(30000);
  return billableStatus_;
}

// The version gate comes before the state guard, so a session below 30000 is refused whatever
// state the line is in. The value is stored only when both have passed.
void JournalEntryLine::SetBillableStatus(std::int32_t value) {
  RequireVersion(30000);
  CheckFieldChange(true);
  billableStatus_ = value;
}

std::string JournalEntryLine::AmountAsString() const { return AmountToXml(amount_); }

// Text goes through a Variant so that the numeric test and the conversion follow the same rules.
// "12.50" passes IsNumeric and reaches SetAmount as a currency, while "abc" raises
// kErrInvalidCharacter and leaves the amount as it was.
void JournalEntryLine::SetAmountAsString(const std::string& value) {
  if (value.empty()) {
    amountText_.clear();
    return;
  }
  const com::Variant text(value);
  if (!com::IsNumeric(text)) RaiseLineError(kErrInvalidCharacter, "This field cantains an invalid character.");
  SetAmount(text.ToCurrency());
}

// Builds a separate reference for a candidate name instead of renaming the one the line holds. The
// setters can then test the candidate and raise without having disturbed the line.
com::ComPtr<qcListObjectRef> JournalEntryLine::Resolved(std::int32_t listType, const std::string& fullName) const {
  auto ref = NewRef(listType);
  ref->SetFullName(fullName);
  return ref;
}

// An empty name swaps in a fresh account reference. Any other name must resolve to an Account: the
// check stands before the assignment, so a rejected name leaves the former account in place.
void JournalEntryLine::SetAccount(const std::string& fullName) {
  CheckFieldChange(true);
  if (fullName.empty()) {
    account_ = NewRef(kListAccounts);
    return;
  }
  auto ref = Resolved(kListAccounts, fullName);
  if (!AsAccount(*ref)) RaiseLineError(qErrorBadAccount, "Invalid account specified");
  account_ = ref;
}

// Unlike SetAccount, an empty name keeps the reference object and only blanks its full name. Code
// holding the pointer therefore sees the class cleared, whereas a new name replaces the pointer.
void JournalEntryLine::SetClass(const std::string& fullName) {
  CheckFieldChange(true);
  if (fullName.empty()) {
    class_->SetFullName("");
    return;
  }
  auto ref = Resolved(kListClasses, fullName);
  if (!AsClass(*ref)) RaiseLineError(kErrClassMissing, "Class code does not exist");
  class_ = ref;
}

void JournalEntryLine::SetEntity(const std::string& fullName) {
  CheckFieldChange(true);
  if (fullName.empty()) {
    entity_->SetFullName("");
    return;
  }
  auto ref = Resolved(kListEntity, fullName);
  // An entity may be any kind of list object, so existence is all that is asked here. Whether it
  // has to be a vendor or a customer depends on the account, which may be set later, and is left
  // to ValidateLine.
  if (!ref->Object()) RaiseLineError(kErrEntityMissing, "Entity does not exist");
  entity_ = ref;
}

// Looks at names, memo and amount alone; the debit side and the billable status do not make a line
// count as filled. ValidateLine does not consult this, so a new line that is empty still fails
// there for want of an account.
bool JournalEntryLine::IsEmpty() const {
  return account_->FullName().empty() && class_->FullName().empty() && entity_->FullName().empty() &&
         memo_.empty() && amount_.scaled == 0;
}

// Collects every problem it finds in errors_ instead of stopping at the first, and returns true
// only when none was added. The list is cleared before the Clean test so that a line just read
// does not keep showing errors from an earlier check.
bool JournalEntryLine::ValidateLine() {
  errors_->Clear();
  if (state_ == qoObjectStateClean) return true;
  if (amount_.scaled < 0)
    errors_->Add(static_cast<std::int32_t>(0x8004070Bu), "Amount", "Journal lines can only contain positive amounts");
  com::ComPtr<qcListObject> entity;
  // The resolved entity is kept for the account rules below. It stays null both for a blank name
  // and for one that does not resolve, though only the second is an error by itself.
  if (!entity_->FullName().empty()) {
    entity = entity_->Object();
    if (!entity) errors_->Add(kErrEntityMissing, "Entity", "Entity does not exist");
  }
  if (!class_->FullName().empty() && !AsClass(*class_))
    errors_->Add(kErrClassMissing, "Class", "Class code does not exist");
  if (account_->FullName().empty()) {
    errors_->Add(qErrorAccountRequired, "Account", "Journal entries require an account on each line with an amount");
  } else if (const tandrel::Account* account = AsAccount(*account_); !account) {
    errors_->Add(qErrorBadAccount, "Account", "Invalid account specified");
  } else {
    // The account type decides which entity is needed. With type 1, an entity of object type 20
    // passes, while one of type 14 adds qErrorNeedVendor. A name that does not resolve gives two
    // errors on such an account: the missing entity and the needed vendor.
    const std::int32_t type = account->AccountType();
    if (type == kAccountsPayable && (!entity || entity->ObjectType() != kObjectTypeVendor))
      errors_->Add(qErrorNeedVendor, "Entity", "Transactions to accounts payable must include a vendor");
    if (type == kAccountsReceivable && (!entity || entity->ObjectType() != kObjectTypeCustomer))
      errors_->Add(qErrorNeedCustomer, "Entity", "Transactions to accounts receivable must include a customer");
    if (type == kNonPosting)
      errors_->Add(static_cast<std::int32_t>(0x8004070Fu), "Account", "Non-posting accounts cannot be used");
  }
  return errors_->Count() == 0;
}

// Opens and closes the aggregate under the same tag, chosen by the side of the line. The elements
// go out in a fixed sequence because qbXML checks order as well as content, so a new element has
// to be put at its place in the schema.
void JournalEntryLine::WriteLineXml(xmlBldr& b) const {
  const char* tag = isDebit_ ? "JournalDebitLine" : "JournalCreditLine";
  b.OpenAggregateOnly(tag);
  AddRefElement(*account_, b, "AccountRef", false, 0);
  // An amount of zero is written only when amountText_ holds something; otherwise zero counts as
  // no amount and the element is left out.
  if (!amountText_.empty() || amount_.scaled != 0) b.CreateElement("Amount", AmountToXml(amount_));
  if (!memo_.empty()) b.CreateElement("Memo", memo_);
  std::string entityTag, classTag;
  entity_->XMLInsert(b, entityTag);
  class_->XMLInsert(b, classTag);
  // Zero stands for a status nobody set, so it produces no element. This also keeps the element
  // away from sessions below 30000, where the setter refuses a value.
  if (billableStatus_ != 0) b.CreateElement("BillableStatus", EnumToXml(billableStatus_, qoeBillableStatus));
  b.EndAggregate(tag);
}

// Assigns the fields directly, not through the guarded setters. Elements may come in any order,
// and a field whose element is absent keeps the value it had. The side is not among them:
// AddFromDom sets it from its own argument.
void JournalEntryLine::LoadFromDom(const xml::Node& obj) {
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    if (name == "Amount") {
      std::string text = c->text();
      amount_ = XmlToCurrency(text);
    } else if (name == "Memo") {
      memo_ = c->text();
    } else if (name == "AccountRef") {
      account_->FromDom(*c);
    } else if (name == "ClassRef") {
      class_->FromDom(*c);
    } else if (name == "EntityRef") {
      entity_->FromDom(*c);
    } else if (name == "TxnLineID") {
      txnLineId_ = c->text();
    } else if (name == "BillableStatus") {
      billableStatus_ = XmlToEnum(c->text(), qoeBillableStatus);
    } else {
      TraceUnknownField("JournalEntryLine", "Unknown Field: " + name);
    }
  }
  // Set last, once all the fields are in. From here ValidateLine accepts the line without checking
  // it.
  state_ = qoObjectStateClean;
}

const com::DispatchTable& JournalEntryLine::Table() const {
  using L = JournalEntryLine;
  // Built on first use and shared by every line. TxnLineId and Errors are published with Get and
  // have no setter, so a caller can read but not assign them.
  static const auto table = com::DispatchTable::Build<L>("JournalEntryLine")
                                .Property("BillableStatus", &L::BillableStatus, &L::SetBillableStatus)
                                .Get("TxnLineId", &L::TxnLineId)
                                .Property("IsDebit", &L::IsDebit, &L::SetIsDebit)
                                .Property("Amount", &L::Amount, &L::SetAmount)
                                .Property("AmountAsString", &L::AmountAsString, &L::SetAmountAsString)
                                .Get("Errors", &L::Errors)
                                .Property("UserData", &L::UserData, &L::SetUserData)
                                .Property("Account", &L::Account, &L::SetAccount)
                                .Property("Class", &L::Class, &L::SetClass)
                                .Property("Entity", &L::Entity, &L::SetEntity)
                                .Property("Memo", &L::Memo, &L::SetMemo)
                                .Done();
  return table;
}

// ---- the lines ----

JournalEntryLines::JournalEntryLines() : state_(qoObjectStateNew) {}
JournalEntryLines::~JournalEntryLines() = default;

// The error list is made on first request, so code in this class goes through this method and not
// through errors_, which may still be null.
com::ComPtr<qcErrors> JournalEntryLines::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

void JournalEntryLines::CheckFieldChange(bool newOnly) { GuardFieldChange(state_, newOnly, "JournalEntryLines"); }

// Fills the line completely before it joins lines_. If the account, class or entity is rejected,
// the raise leaves the collection with the lines it had. The new line is returned so that the
// caller can go on setting it.
com::ComPtr<JournalEntryLine> JournalEntryLines::Add(const std::string& Account, com::Currency Amount, bool IsDebit,
                                                     const std::string& Class, const std::string& Entity,
                                                     const std::string& Memo, std::int32_t Before) {
  CheckFieldChange(true);
  Errors()->Clear();
  auto line = com::MakeObject<JournalEntryLine>();
  if (!Account.empty()) line->SetAccount(Account);
  line->SetAmount(Amount);
  line->SetClass(Class);
  line->SetEntity(Entity);
  line->SetIsDebit(IsDebit);
  line->SetMemo(Memo);
  // Zero means no position was given and appends. Any other value goes through LocatePosition,
  // whose result is a zero-based index; the line standing there and those after it move back by
  // one.
  if (Before != 0) {
    const std::size_t at = LocatePosition(com::Variant(Before), lines_.size());
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
  } else {
    lines_.push_back(line);
  }
  return line;
}

bool JournalEntryLines::ItemExists(const com::Variant& vntIndexKey) const {
  return HasPosition(vntIndexKey, lines_.size());
}

com::ComPtr<JournalEntryLine> JournalEntryLines::Item(const com::Variant& vntIndexKey) const {
  return lines_[LocatePosition(vntIndexKey, lines_.size())];
}

// The enumerator gets its own list of the line pointers. Adding or removing lines during a loop
// does not disturb the loop, but the lines themselves are shared, so changes to their fields do
// show.
com::ComPtr<com::IEnumVARIANT> JournalEntryLines::NewEnum() const {
  std::vector<com::Variant> items(lines_.begin(), lines_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

void JournalEntryLines::Remove(const com::Variant& vntIndexKey) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(LocatePosition(vntIndexKey, lines_.size())));
}

// Skips the guard and the error reset that Add performs, since this is a reading and not a
// caller's change.
void JournalEntryLines::AddFromDom(bool IsDebit, const xml::Node& obj) {
  auto line = com::MakeObject<JournalEntryLine>();
  line->SetIsDebit(IsDebit);
  line->LoadFromDom(obj);
  lines_.push_back(line);
}

// Keeps the first lines and drops the rest. The size test matters because resize would otherwise
// grow the vector with null pointers: with three lines, a count of 5 changes nothing and a count
// of 2 drops the last.
void JournalEntryLines::TruncateTo(std::size_t count) {
  if (lines_.size() > count) lines_.resize(count);
}

const com::DispatchTable& JournalEntryLines::Table() const {
  using L = JournalEntryLines;
  // Item is the default member and NewEnum the enumerator, which is what lets automation callers
  // index the collection directly and loop over it.
  static const auto table =
      com::DispatchTable::Build<L>("JournalEntryLines")
          .Get("ObjectState", &L::ObjectState)
          .Get("Errors", &L::Errors)
          .Method("Clear", &L::Clear)
          .Method("Add", &L::AddMember)
          .Get("ItemExists", &L::ItemExists)
          .Method("Item", &L::Item, com::DISPID_VALUE)
          .Get("Count", &L::Count)
          .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
          .Method("Remove", &L::Remove)
          .Done();
  return table;
}

}  // namespace tandrel
