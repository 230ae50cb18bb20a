/*
 * Reads sales tax payment checks and their lines from qbXML replies and offers them to COM
 * callers. Lines are loaded late: BeginRead marks them as pending, and the first call to Lines
 * asks the collection on the open company to query that one check again with its lines. The reply
 * is read back into the same check, and the first line in it clears the mark. Field setters pass
 * through CheckFieldChange, modify requests are refused, and the collection's table leaves out the
 * delete, void and commit verbs.
 */
#include "tandrel/payments/SalesTaxPaymentChecks.h"

#include "KeyedLookup.h"
#include "com/convert.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
// Codes for SetList: the bank account, the tax item on a line and the payee each belong to a
// different list.
constexpr std::int32_t kListAccounts = 1, kListItems = 4, kListEntity = 13;
constexpr std::int32_t kErrInvalidId = static_cast<std::int32_t>(0x80040407u);
com::ComPtr<qcListObjectRef> NewRef(std::int32_t list) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(list);
  return ref;
}
}  // namespace

// ---- lines ----

com::ComPtr<qcErrors> salesTaxCheckLine::Errors() {
  // Created on first use, so a line that is never asked for its errors carries no list.
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Reads the child elements in whatever order they come. A field with no matching element keeps its
// earlier value.
void salesTaxCheckLine::FromDom(const xml::Node& node) {
  for (auto c = node.firstChild(); c; c = c->nextSibling()) {
    // Skips whitespace and comments between the elements, which are nodes as well.
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "TxnLineID") txnLineId_ = text;
    else if (name == "Amount") amount_ = XmlToCurrency(text);
    else if (name == "ItemSalesTaxRef") {
      // The reference exists only once a reply has named an item; a second read reuses the same
      // object.
      if (!item_) item_ = NewRef(kListItems);
      item_->FromDom(*c);
    } else {
      // An unknown element is traced and passed over, so an extra field in a reply does not stop
      // the read.
      TraceUnknownField("SalesTaxPaymentCheckLine", "Unknown Field: " + name);
    }
  }
}

const com::DispatchTable& salesTaxCheckLine::Table() const {
  using L = salesTaxCheckLine;
  static const auto table = com::DispatchTable::Build<L>("salesTaxCheckLine")
                                .Property("UserData", &L::UserData, &L::SetUserData)
                                .Get("Errors", &L::Errors)
                                .Get("TxnLineId", &L::TxnLineId)
                                .Get("SalesTaxItem", &L::SalesTaxItem)
                                .Get("Amount", &L::Amount)
                                .Method("FromDom", &L::FromDomMember)
                                .Done();
  return table;
}

com::Variant salesTaxCheckLine::FromDomMember(com::Variant& obj) {
  // NodeArgument turns the caller's value into an XML node; the reading is the same as for a
  // reply.
  FromDom(NodeArgument(obj));
  return {};
}

bool salesTaxCheckLines::ItemExists(const com::Variant& vntIndexKey) const { return HasPosition(vntIndexKey, lines_.size()); }

com::ComPtr<com::IEnumVARIANT> salesTaxCheckLines::NewEnum() const {
  // The enumerator gets its own copy of the list, so a loop over the lines is not disturbed when
  // lines are removed or reloaded meanwhile.
  return com::MakeSnapshotEnum(std::vector<com::Variant>(lines_.begin(), lines_.end()));
}

com::ComPtr<qcErrors> salesTaxCheckLines::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

com::ComPtr<salesTaxCheckLine> salesTaxCheckLines::Item(const com::Variant& vntIndexKey) const {
  // LocatePosition yields a zero-based index from the caller's key, and at() checks the range once
  // more.
  return lines_.at(LocatePosition(vntIndexKey, lines_.size()));
}

void salesTaxCheckLines::Remove(const com::Variant& vntIndexKey) {
  // Lines can be removed only while the list is in the new state. AddFromDom sets it to clean, so
  // lines that came from a reply are refused here.
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "SalesTaxCheckLines", "Field cannot be modified");
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(LocatePosition(vntIndexKey, lines_.size())));
}

void salesTaxCheckLines::AddFromDom(const xml::Node& node) {
  // The line is filled before it is stored, so a read that fails leaves the list as it was.
  auto line = com::MakeObject<salesTaxCheckLine>();
  line->FromDom(node);
  lines_.push_back(line);
  state_ = qoObjectStateClean;
}

const com::DispatchTable& salesTaxCheckLines::Table() const {
  using L = salesTaxCheckLines;
  // DISPID_VALUE makes Item the default member, so a script can write Lines(1), and DISPID_NEWENUM
  // is the id that For Each looks for.
  static const auto table = com::DispatchTable::Build<L>("salesTaxCheckLines")
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
                                .Get("ItemExists", &L::ItemExists)
                                .Method("Item", &L::Item, com::DISPID_VALUE)
                                .Get("Count", &L::Count)
                                .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
                                .Method("Clear", &L::Clear)
                                .Method("Remove", &L::Remove)
                                .Done();
  return table;
}

// ---- the check ----

SalesTaxPaymentCheck::SalesTaxPaymentCheck()
    : account_(NewRef(kListAccounts)),
      payee_(NewRef(kListEntity)),
      address_(com::MakeObject<tandrel::Address>()),
      lines_(com::MakeObject<salesTaxCheckLines>()) {
  // A check starts as new and dated now; reading a reply later fills in the stored values.
  SetObjectState(qoObjectStateNew);
  qcTxnObject::SetTxnDate(com::Date{com::Now()});
}

// A plain read of this property can send a request, and the reload also empties the collection's
// error list. Once the lines are there, the call just returns them.
com::ComPtr<salesTaxCheckLines> SalesTaxPaymentCheck::Lines() {
  if (linesPending_) {
    // The reload clears the flag once its reply brings a line; without one the next read asks again.
    auto* company = dynamic_cast<Company*>(State().session.company.get());
    if (!company) RequireSession();
    // If the company yields no collection of this type, nothing is reloaded and the list is
    // returned as it stands.
    if (auto* checks = company ? dynamic_cast<SalesTaxPaymentChecks*>(company->Collection("SalesTaxPaymentChecks").get())
                               : nullptr)
      checks->ReloadCheck(*this);
  }
  return lines_;
}

void SalesTaxPaymentCheck::SetIsToBePrinted(bool v) {
  // Asked before the assignment here and in the setters below, so a refused change leaves the old
  // value in place.
  CheckFieldChange(true);
  isToBePrinted_ = v;
}
// Makes no look-up of its own and raises no error for an unknown name, unlike the reference
// setters of ReceivePayment. The same holds for the payee.
void SalesTaxPaymentCheck::SetAccount(const std::string& name) {
  CheckFieldChange(true);
  account_->SetFullName(name);
}
void SalesTaxPaymentCheck::SetPayeeEntity(const std::string& name) {
  CheckFieldChange(true);
  payee_->SetFullName(name);
}
void SalesTaxPaymentCheck::SetRefNumber(const std::string& v) {
  CheckFieldChange(true);
  refNumber_ = v;
}
void SalesTaxPaymentCheck::SetAmount(com::Currency v) {
  CheckFieldChange(true);
  amount_ = v;
}
void SalesTaxPaymentCheck::SetMemo(const std::string& v) {
  CheckFieldChange(true);
  memo_ = v;
}

std::int32_t SalesTaxPaymentCheck::XMLModify(xmlBldr&) {
  RaiseLibraryError("SalesTaxPaymentCheck", "ModRq not supported");
}

// Empties the list but keeps the object, so a caller who already holds it sees the reloaded lines.
void SalesTaxPaymentCheck::BeginRead() {
  lines_->Clear();
  linesPending_ = true;
}

// Returns true for elements it has used up; false leaves the element to the shared reader.
bool SalesTaxPaymentCheck::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "Amount") amount_ = XmlToCurrency(text);
  else if (name == "RefNumber") refNumber_ = text;
  else if (name == "Memo") memo_ = text;
  else if (name == "IsToBePrinted") isToBePrinted_ = XmlToBool(text);
  else if (name == "BankAccountRef") account_->FromDom(field);
  else if (name == "PayeeEntityRef") payee_->FromDom(field);
  else if (name == "Address") address_->FromDom(field);
  else if (name == "SalesTaxPaymentCheckLineRet") {
    lines_->AddFromDom(field);
    // One line is enough to end the pending state; further lines are simply appended.
    linesPending_ = false;
  } else return false;
  return true;
}

namespace {
// Fixes the listing order. Names such as TxnDate and EditSequence are not registered in Table and
// have to come from the inherited members.
constexpr std::string_view kSalesTaxPaymentCheckOrder[] = {
    "ApplicationFields", "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType", "Errors",
    "UserData", "TxnId", "TimeCreated", "TimeModified", "EditSequence", "TxnDate", "Lines", "IsToBePrinted",
    "Account", "PayeeEntity", "Address", "RefNumber", "Amount", "AmountAsString", "Memo", "Validate"};
}  // namespace

const com::DispatchTable& SalesTaxPaymentCheck::Table() const {
  using T = SalesTaxPaymentCheck;
  static const auto table = MembersOnlyInOrder(
      "SalesTaxPaymentCheck",
      com::DispatchTable::Build<T>("SalesTaxPaymentCheck")
          .Property("CollectionKey", &T::CollectionKey, &T::SetCollectionKey)
          .Get("TimeCreated", &T::TimeCreated)
          .Get("TimeModified", &T::TimeModified)
          .Get("Lines", &T::Lines)
          .Property("IsToBePrinted", &T::IsToBePrinted, &T::SetIsToBePrinted)
          .Property("Account", &T::Account, &T::SetAccount)
          .Property("PayeeEntity", &T::PayeeEntity, &T::SetPayeeEntity)
          .Get("Address", &T::Address)
          .Property("RefNumber", &T::RefNumber, &T::SetRefNumber)
          .Property("Amount", &T::Amount, &T::SetAmount)
          .Get("AmountAsString", &T::AmountAsString)
          .Property("Memo", &T::Memo, &T::SetMemo)
          .Method("Validate", &T::Validate)
          .Inherit(Members())
          .Done(),
      kSalesTaxPaymentCheckOrder);
  return table;
}

// ---- the collection ----

void SalesTaxPaymentChecks::ReloadCheck(SalesTaxPaymentCheck& check) {
  Errors()->Clear();
  xmlBldr& b = Builder();
  // The builder is reused between requests, so what an earlier one left must be cleared first.
  b.NewClear();
  b.OpenAggregateOnly("SalesTaxPaymentCheckQueryRq");
  // The transaction id limits the query to this single check.
  b.CreateElement("TxnID", check.TxnId());
  // The lines are what the reload is for: the package sends them only when asked.
  b.CreateElement("IncludeLineItems", "true");
  b.AddDataExtTag(IncludeDataExtensions(), Traits().objectType);
  b.EndAggregate("SalesTaxPaymentCheckQueryRq");
  // The status is not looked at; a reply without the check is an unknown id.
  auto response = ResponseElement(b.NewSendRequest());
  auto record = response ? ChildElement(*response) : nullptr;
  // Covers both a missing response element and one with no child, so the check is not touched
  // unless there is a record to read.
  if (!record) com::Raise(kErrInvalidId, "SalesTaxPaymentCheck", "An invalid list or txn ID was passed.");
  // Fills the caller's own object instead of making a new one, so references to the check stay
  // valid.
  check.FromDom(*record);
}

namespace {
constexpr std::string_view kSalesTaxPaymentChecksOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear",
    "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount", "GetByRefNumber", "GetByRefNumberMatch",
    "GetAll", "GetByTxnID", "GetBySingleEntity", "GetBySingleAccount", "Validate"};
}  // namespace

const com::DispatchTable& SalesTaxPaymentChecks::Table() const {
  using L = SalesTaxPaymentChecks;
  static const auto table = [] {
    // Built in a lambda because AddQueries needs a named builder to add to; the static still runs
    // it only once.
    auto b = com::DispatchTable::Build<L>("SalesTaxPaymentChecks");
    AddQueries(b);
    // Checks are read only: no verbs and no commit.
    b.Inherit(MembersLess("SalesTaxPaymentChecks", Members(), {"Delete", "Void", "Commit", "Commit2", "CommitAll", "GetByAccountAndEntity"}));
    // The removed verbs are absent from the order list as well, so a change to one needs the same
    // change to the other.
    return MembersInOrder("SalesTaxPaymentChecks", b.Done(), kSalesTaxPaymentChecksOrder);
  }();
  return table;
}

}  // namespace tandrel
