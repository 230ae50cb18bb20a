/*
 * Holds statement charges in memory, turns them into qbXML add and modify bodies, and runs the
 * queries that fill a collection of them. Name setters mostly look the name up in its list at
 * once, while the quantity, rate and amount setters keep those three figures in step. New charges
 * go out through XMLInsert and saved ones through XMLModify, both sharing WriteBody, and replies
 * come back through ReadField, which stores values without the setters' checks. The collection's
 * Add applies the setters in an order that matters, and its OfCharges wrappers fill in omitted
 * arguments for the dispatch table.
 */
#include "tandrel/payments/StatementCharges.h"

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
#include "tandrel/items/qcItem.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/Customer.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
// Codes handed to SetList, which ties a reference to the list its name belongs to.
constexpr std::int32_t kListAccounts = 1, kListItems = 4, kListCustomers = 5, kListClasses = 10;
constexpr std::int32_t kAccountsReceivable = 2;
constexpr std::int32_t kErrInvalidCustomer = static_cast<std::int32_t>(0x800407E2u);
constexpr std::int32_t kErrInvalidAccount = static_cast<std::int32_t>(0x800407E3u);
constexpr std::int32_t kErrNotReceivable = static_cast<std::int32_t>(0x800407E4u);
constexpr std::int32_t kErrNoClass = static_cast<std::int32_t>(0x800407DDu);
constexpr std::int32_t kErrInvalidItem = static_cast<std::int32_t>(0x800407D1u);
constexpr std::int32_t kErrUnsupportedItem = static_cast<std::int32_t>(0x800407D2u);
constexpr std::int32_t kErrNoCustomer = static_cast<std::int32_t>(0x800407E9u);

// An empty name leaves the reference tied to its list but unnamed, which is how the constructor
// starts all five references.
com::ComPtr<qcListObjectRef> NewRef(std::int32_t list, const std::string& name = {}) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(list);
  if (!name.empty()) ref->SetFullName(name);
  return ref;
}
// Either a name or a ListID is enough to count as named, since a reference read from XML may carry
// an id.
bool Unnamed(const qcListObjectRef& ref) { return ref.FullName().empty() && ref.ListID().empty(); }
// Goes by name alone: with an empty name it gives null without asking the reference for its
// object, so callers treat "no name" and "no such object" with one null test.
com::ComPtr<qcListObject> Found(const com::ComPtr<qcListObjectRef>& ref) {
  return ref->FullName().empty() ? nullptr : ref->Object();
}
// Being noreturn, it lets callers use a pointer straight after the null test that calls Fail, as
// SetARAccount does with its account.
[[noreturn]] void Fail(std::int32_t number, const char* text) { com::Raise(number, "Tandrel:Charge", text); }
}  // namespace

// A charge starts as new, so Guard lets its setters through at every session version. The
// receivable account comes from the open company; if the session's company is absent or of another
// type, the reference stays unnamed.
StatementCharge::StatementCharge()
    : customer_(NewRef(kListCustomers)),
      item_(NewRef(kListItems)),
      arAccount_(NewRef(kListAccounts)),
      class_(NewRef(kListClasses)),
      override_(NewRef(kListAccounts)) {
  SetObjectState(qoObjectStateNew);
  qcTxnObject::SetTxnDate(com::Date{com::Now()});
  if (auto* company = dynamic_cast<Company*>(State().session.company.get()))
    arAccount_->SetFullName(company->DefaultARAccount());
}

// A saved charge takes a change from qbXML 3.0 on, the first with the charge's modify, and
// goes back as a modify.
void StatementCharge::Guard() {
  // A new charge has no saved copy to modify, so it skips the version check and stays new, to be
  // sent as an add.
  if (state_ == qoObjectStateNew) return;
  // Version numbers are the qbXML version times ten thousand, so 3.0 is 30000. Raising here,
  // before the state changes, leaves a charge from an older session as it was.
  if (State().session.versionNumber < 30000) com::Raise(kErrFieldNotModifiable, "Charge", "Field cannot be modified");
  state_ = qoObjectStateDirty;
}

void StatementCharge::SetTxnDateGuarded(com::Date d) {
  Guard();
  qcTxnObject::SetTxnDate(d);
}
void StatementCharge::SetIsPaid(bool v) {
  Guard();
  isPaid_ = v;
}
void StatementCharge::SetRefNumber(const std::string& v) {
  Guard();
  refNumber_ = v;
  // Records that a caller set the number, even to an empty text. ReadField fills refNumber_
  // without this flag, so a number that was merely read is not written back.
  refNumberGiven_ = true;
}

// An unknown name raises, but an empty one returns quietly and keeps the present customer, so this
// setter cannot clear it. The look-up comes before Guard, so neither outcome marks the charge as
// changed.
void StatementCharge::SetCustomer(const std::string& name) {
  auto ref = NewRef(kListCustomers, name);
  // A dynamic_cast of null gives null, so an empty name, a missing object and an object of another
  // type all enter this branch.
  if (!dynamic_cast<tandrel::Customer*>(Found(ref).get())) {
    if (!name.empty()) Fail(kErrInvalidCustomer, "Invalid customer specified");
    return;
  }
  Guard();
  customer_ = ref;
}

// An empty name raises here, because Found gives null for it; Add therefore skips this call when
// no account was given.
void StatementCharge::SetARAccount(const std::string& name) {
  Guard();
  auto ref = NewRef(kListAccounts, name);
  auto* account = dynamic_cast<tandrel::Account*>(Found(ref).get());
  if (!account) Fail(kErrInvalidAccount, "Invalid account specified");
  if (account->AccountType() != kAccountsReceivable) Fail(kErrNotReceivable, "Account type must be Accounts Receivable");
  // Assigned after both checks, so a refused name leaves the previous account in place.
  arAccount_ = ref;
}

// Unlike the account, an empty class name is accepted and replaces the class with an unnamed
// reference. Add relies on this, as it calls the setter even when no class was given.
void StatementCharge::SetClass(const std::string& name) {
  Guard();
  auto ref = NewRef(kListClasses, name);
  if (!name.empty() && !Found(ref)) Fail(kErrNoClass, "Class code does not exist");
  class_ = ref;
}

// The version is required even of a new charge, which Guard alone would let through. The name is
// stored as given, with no look-up here, so a wrong one is not caught at this point.
void StatementCharge::SetOverrideItemAccount(const std::string& name) {
  RequireVersion(30000);
  Guard();
  override_->SetFullName(name);
}

// Choosing an item replaces the rate and description with the item's own, then works out the
// amount again. Values a caller wants to keep must be set after the item.
void StatementCharge::SetItem(const std::string& name) {
  auto ref = NewRef(kListItems, name);
  auto* item = dynamic_cast<qcItem*>(Found(ref).get());
  if (!item) Fail(kErrInvalidItem, "Invalid item specified");
  Guard();
  switch (item->ItemType()) {
    // Four item types can be charged; any other raises before the rate, description or item
    // reference is touched.
    case 1: case 2: case 3: case 4:
      // A percentage is not a price, so such an item gives a zero rate. Otherwise the cost is
      // scaled to ten-thousandths: 12.5 becomes 125000.
      rate_ = item->SalesCostIsPercent() ? com::Currency{} : com::Currency{std::llround(double(item->SalesCost()) * 1e4)};
      description_ = item->SalesDescription();
      item_ = ref;
      break;
    default:
      Fail(kErrUnsupportedItem, "Unsupported item type for this transaction");
  }
  // A charge with no quantity yet counts as one unit, so the amount equals the item's rate instead
  // of zero.
  if (quantity_.scaled == 0) quantity_ = com::Currency{com::Currency::kScale};
  ComputeAmount();
}

// Both factors carry a scale of 10000, so their product must be divided by it once. A rate of
// 12.50 (125000) times a quantity of 3 (30000) gives 375000, which is 37.50.
void StatementCharge::ComputeAmount() {
  // The Currency product, rounded to the ten-thousandth.
  const double product = static_cast<double>(rate_.scaled) * static_cast<double>(quantity_.scaled) / 1e4;
  // In the default rounding mode a half goes to the even neighbour: 0.5 of a ten-thousandth
  // becomes 0 and 1.5 becomes 2. The llround used for items and quantities takes halves away from
  // zero instead.
  amount_ = com::Currency{static_cast<std::int64_t>(std::nearbyint(product))};
}

// The rate is held and the amount follows, so an amount set earlier is overwritten.
void StatementCharge::SetQuantity(com::Currency v) {
  quantity_ = v;
  ComputeAmount();
}
void StatementCharge::SetRate(com::Currency v) {
  rate_ = v;
  ComputeAmount();
}
// Works the other way round: the amount is held and the rate is derived from it. With 100.00 over
// a quantity of 3 the rate becomes 33.3333, and the amount is not worked out again, so it stays
// 100.00 and not 99.9999.
void StatementCharge::SetAmount(com::Currency v) {
  Guard();
  amount_ = v;
  // Must come before the division below, which would otherwise divide by zero.
  if (quantity_.scaled == 0) quantity_ = com::Currency{com::Currency::kScale};
  rate_ = com::Currency{static_cast<std::int64_t>(
      std::nearbyint(static_cast<double>(amount_.scaled) / (static_cast<double>(quantity_.scaled) / 1e4)))};
}

// Makes no checks of its own: it empties the error list and answers true. The real checks sit in
// the setters and in XMLInsert.
bool StatementCharge::Validate() {
  Errors()->Clear();
  return true;
}

// Answers true when the field was taken here and false to leave it to the shared reader. Values go
// straight into the members, so reading neither marks the charge as changed nor recomputes the
// amount from rate and quantity.
bool StatementCharge::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "TxnID") {
    SetCollectionKey(text);
    return false;  // the shared reader keeps the id too
  }
  if (name == "CustomerRef") customer_->FromDom(field);
  else if (name == "ItemRef") item_->FromDom(field);
  else if (name == "ARAccountRef") arAccount_->FromDom(field);
  else if (name == "ClassRef") class_->FromDom(field);
  else if (name == "RefNumber") refNumber_ = text;
  else if (name == "Quantity") quantity_ = XmlToCurrency(text);
  else if (name == "Rate") rate_ = XmlToCurrency(text);
  else if (name == "Amount") amount_ = XmlToCurrency(text);
  else if (name == "BalanceRemaining") balance_ = XmlToCurrency(text);
  else if (name == "Desc") description_ = text;
  else if (name == "IsPaid") isPaid_ = XmlToBool(text);
  else if (name == "BilledDate") billedDate_ = XmlToDate(text);
  else if (name == "DueDate") dueDate_ = XmlToDate(text);
  else if (name == "LinkedTxn") {
  } else return false;
  // LinkedTxn also ends here with nothing stored; answering true keeps it from the shared reader.
  return true;
}

// qbXML expects child elements in a fixed sequence, so a new element must be put at its place in
// the schema and not simply at the end.
void StatementCharge::WriteBody(xmlBldr& b) const {
  AddRefElement(*customer_, b, "CustomerRef", false, 0);
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  if (refNumberGiven_) b.CreateElement("RefNumber", refNumber_);
  AddRefElement(*item_, b, "ItemRef", false, 0);
  // A quantity of exactly one is left out; the rate and amount written next are then equal in the
  // usual case.
  if (quantity_.scaled != com::Currency::kScale) b.CreateElement("Quantity", CurrencyQuantityToXml(quantity_));
  b.CreateElement("Rate", AmountToXml(rate_));
  b.CreateElement("Amount", AmountToXml(amount_));
  b.CreateElement("Desc", description_);
  AddRefElement(*arAccount_, b, "ARAccountRef", false, 0);
  AddRefElement(*class_, b, "ClassRef", false, 0);
  // A day count of zero stands for no date, so the element is omitted. Add can thus pass unset
  // dates on without testing them.
  if (billedDate_.days != 0) b.CreateElement("BilledDate", DateToXml(billedDate_));
  if (dueDate_.days != 0) b.CreateElement("DueDate", DateToXml(dueDate_));
  // The charge's aggregates have the account from 3.0, the version its setter asks for: one set
  // then and written at an older session is left out, not sent for the package to refuse.
  AddRefElement(*override_, b, "OverrideItemAccountRef", false, 30000);
}

std::int32_t StatementCharge::XMLInsert(xmlBldr& b) {
  // qbXML 1.0's charge is another form (lines of items, its own number): not written.
  RequireVersion(20000);
  // The package's charge add requires a customer at every version and an item below 13.0. A
  // message holding an add without them is refused whole, so the commit ends here, before
  // anything is sent, and every charge stays as it was.
  if (Unnamed(*customer_)) Fail(kErrNoCustomer, "Customer is required for this type of transaction");
  // An item known by its ListID alone also passes. Without any item the call goes on from version
  // 13.0 (130000) and raises below it.
  if (Unnamed(*item_)) RequireVersion(130000);
  WriteBody(b);
  return 0;
}

// The id and edit sequence come first and identify the saved record and the revision that was
// read; qbXML uses the sequence to detect a record changed since then. The version check for
// changes is made in Guard, not here.
std::int32_t StatementCharge::XMLModify(xmlBldr& b) {
  b.CreateElement("TxnID", TxnId());
  b.CreateElement("EditSequence", EditSequence());
  WriteBody(b);
  return 0;
}

namespace {
// Names inherited members as well as those added in the table below. The order matters to late
// binders that cache member numbers, so a member should not be moved.
constexpr std::string_view kStatementChargeOrder[] = {
    "IsPaid", "ApplicationFields", "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType",
    "Errors", "UserData", "TxnId", "TimeCreated", "TimeModified", "EditSequence", "TxnDate", "Customer",
    "RefNumber", "Item", "Quantity", "Rate", "Amount", "BalanceRemaining", "Description", "ARAccount",
    "Class", "BilledDate", "DueDate", "OverrideItemAccount", "Validate"};
}  // namespace

const com::DispatchTable& StatementCharge::Table() const {
  using T = StatementCharge;
  // Built on the first call and then shared by all charges. TxnDate is bound to the guarded
  // setter, so a client's change passes through Guard, while the constructor calls the base setter
  // directly.
  static const auto table = MembersOnlyInOrder(
      "StatementCharge",
      com::DispatchTable::Build<T>("StatementCharge")
          .Property("IsPaid", &T::IsPaid, &T::SetIsPaid)
          .Property("CollectionKey", &T::CollectionKey, &T::SetCollectionKey)
          .Get("TimeCreated", &T::TimeCreated)
          .Get("TimeModified", &T::TimeModified)
          .Property("TxnDate", &T::TxnDate, &T::SetTxnDateGuarded)
          .Property("Customer", &T::Customer, &T::SetCustomer)
          .Property("RefNumber", &T::RefNumber, &T::SetRefNumber)
          .Property("Item", &T::Item, &T::SetItem)
          .Property("Quantity", &T::Quantity, &T::SetQuantity)
          .Property("Rate", &T::Rate, &T::SetRate)
          .Property("Amount", &T::Amount, &T::SetAmount)
          .Property("BalanceRemaining", &T::BalanceRemaining, &T::SetBalanceRemaining)
          .Property("Description", &T::Description, &T::SetDescription)
          .Property("ARAccount", &T::ARAccount, &T::SetARAccount)
          .Property("Class", &T::Class, &T::SetClass)
          .Property("BilledDate", &T::BilledDate, &T::SetBilledDate)
          .Property("DueDate", &T::DueDate, &T::SetDueDate)
          .Property("OverrideItemAccount", &T::OverrideItemAccount, &T::SetOverrideItemAccount)
          .Method("Validate", &T::Validate)
          .Inherit(Members())
          .Done(),
      kStatementChargeOrder);
  return table;
}

// Omitted values arrive as empty texts or zeros, and for most fields those mean "not given". A
// setter that raises ends the call before the collection is touched.
com::ComPtr<StatementCharge> StatementCharges::Add(const std::string& ARAccount, const std::string& Customer,
                                                   const std::string& RefNumber, const std::string& Item,
                                                   const std::string& Description, com::Currency Rate,
                                                   com::Currency Amount, double Quantity, com::Date TxnDate,
                                                   com::Date BilledDate, com::Date DueDate,
                                                   com::Currency BalanceRemaining, const std::string& Class) {
  Errors()->Clear();
  auto charge = com::MakeObject<StatementCharge>();
  RequireMaster();
  // The given description, quantity, rate and amount override what the item brought; the
  // number is always written, so the add body holds one, empty when none was given.
  charge->SetCustomer(Customer);
  // With no account given, the company default from the constructor stays.
  if (!ARAccount.empty()) charge->SetARAccount(ARAccount);
  if (!Item.empty()) charge->SetItem(Item);
  if (!Description.empty()) charge->SetDescription(Description);
  // Rounded, not cut off, so a double just under 2.5 still gives 25000. Quantity precedes rate and
  // amount, so that both are worked out with the final quantity.
  if (Quantity != 0) charge->SetQuantity(com::Currency{std::llround(Quantity * 1e4)});
  // A zero rate counts as not given, so the item's rate stands.
  if (Rate.scaled != 0) charge->SetRate(Rate);
  // Comes last of the three so that a given amount wins. An item at 10 with quantity 4 makes 40;
  // an amount of 50 then keeps the quantity and turns the rate into 12.5.
  if (Amount.scaled != 0) charge->SetAmount(Amount);
  charge->SetBalanceRemaining(BalanceRemaining);
  charge->SetBilledDate(BilledDate);
  charge->SetClass(Class);
  charge->SetDueDate(DueDate);
  charge->SetRefNumber(RefNumber);
  // Without a date the charge keeps the current date set by its constructor.
  if (TxnDate.days != 0) charge->SetTxnDateGuarded(TxnDate);
  // Joins the collection after all setters have succeeded, so no half-filled charge is left in it.
  AddLoaded(charge);
  return charge;
}

// Turns omitted arguments into the empty values Add skips or accepts, so an explicit zero rate and
// an omitted one have the same effect.
com::ComPtr<StatementCharge> StatementCharges::AddMember(
    std::optional<std::string> account, std::optional<std::string> customer, std::optional<std::string> ref,
    std::optional<std::string> item, std::optional<std::string> description, std::optional<com::Currency> rate,
    std::optional<com::Currency> amount, std::optional<double> quantity, std::optional<com::Date> date,
    std::optional<com::Date> billed, std::optional<com::Date> due, std::optional<com::Currency> balance,
    std::optional<std::string> klass) {
  return Add(account.value_or(""), customer.value_or(""), ref.value_or(""), item.value_or(""),
             description.value_or(""), rate.value_or(com::Currency{}), amount.value_or(com::Currency{}),
             quantity.value_or(0), date.value_or(com::Date{}), billed.value_or(com::Date{}), due.value_or(com::Date{}),
             balance.value_or(com::Currency{}), klass.value_or(""));
}

// The version is required for either value, so even switching the option off raises below 3.0.
void StatementCharges::SetIncludeLinkedTxns(bool value) {
  RequireVersion(30000);
  includeLinkedTxns_ = value;
}

// Marks the list as running a query that may ask for linked transactions, and takes the mark off
// when the scope ends, also when the query raises. It sets the flag to false instead of restoring
// the earlier value, so two of these must not be nested on one list.
class StatementCharges::LinkedQuery {
 public:
  explicit LinkedQuery(StatementCharges& list) : list_(list) { list_.linkedQuery_ = true; }
  ~LinkedQuery() { list_.linkedQuery_ = false; }
  // A copy's destructor would clear the flag while the first object's query was still running.
  LinkedQuery(const LinkedQuery&) = delete;
  LinkedQuery& operator=(const LinkedQuery&) = delete;

 private:
  // Not owned: the list must outlive this object, which holds for its use as a local in the list's
  // own methods.
  StatementCharges& list_;
};

// Needs both the caller's option and a running LinkedQuery. A query started without that scope
// does not get the element from here, even with the option on.
void StatementCharges::WriteQueryOptions(xmlBldr& b) {
  if (linkedQuery_ && includeLinkedTxns_) b.CreateElement("IncludeLinkedTxns", "true");
}

std::int32_t StatementCharges::GetAll(std::int32_t MaxReturned, const std::string& sMDBPath) {
  LinkedQuery linked(*this);
  return qcTxnList::GetAll(false, MaxReturned, sMDBPath);
}

// Writes its options in its own callback, so it tests the caller's setting directly and needs no
// LinkedQuery.
void StatementCharges::GetMultiple(const std::vector<std::string>& TxnIds, const std::string& sMDBPath) {
  QueryMultiple(
      TxnIds,
      [&](xmlBldr& b) {
        if (includeLinkedTxns_) b.CreateElement("IncludeLinkedTxns", "true");
        b.AddDataExtTag(IncludeDataExtensions(), Traits().objectType);
      },
      sMDBPath);
}

com::ComPtr<StatementCharge> StatementCharges::GetByTxnID(const std::string& TxnId, const std::string& sMDBPath) {
  LinkedQuery linked(*this);
  return TxnCollection<StatementCharge>::GetByTxnID(TxnId, false, sMDBPath);
}

// The result is a fixed 0, not a count of the charges found; GetBySingleAccount does the same.
std::int32_t StatementCharges::GetBySingleEntity(const std::string& Entity, bool WithChildren,
                                                 const std::string& sMDBPath) {
  LinkedQuery linked(*this);
  qcTxnList::GetBySingleEntity(Entity, WithChildren, false, sMDBPath);
  return 0;
}

std::int32_t StatementCharges::GetBySingleAccount(const std::string& Account, bool WithChildren,
                                                  const std::string& sMDBPath) {
  LinkedQuery linked(*this);
  qcTxnList::GetBySingleAccount(Account, WithChildren, false, sMDBPath);
  return 0;
}

// An omitted limit is passed as 0 and an omitted path as an empty text, as in the other wrappers
// below.
std::int32_t StatementCharges::GetByDateMacroOfCharges(std::int32_t macro, std::optional<std::int32_t> max,
                                                       std::optional<std::string> path) {
  return GetByDateMacro(macro, false, max.value_or(0), path.value_or(""));
}
// When the caller does not say which date is meant, modified is passed as false.
std::int32_t StatementCharges::GetByDateSpanOfCharges(com::Date from, com::Date to, std::optional<bool> modified,
                                                      std::optional<std::int32_t> max,
                                                      std::optional<std::string> path) {
  return GetByDateSpan(from, to, modified.value_or(false), false, max.value_or(0), path.value_or(""));
}
// `MaxReturned` of the list queries is taken and not sent.
std::int32_t StatementCharges::GetByEntityOfCharges(const com::Variant& list, bool children,
                                                    std::optional<std::int32_t>, std::optional<std::string> path) {
  // ArrayTexts turns the caller's variant into the texts the query takes; the account query does
  // likewise.
  return GetByEntity(ArrayTexts(list), children, false, path.value_or(""));
}
std::int32_t StatementCharges::GetByAccountOfCharges(const com::Variant& list, bool children,
                                                     std::optional<std::int32_t>, std::optional<std::string> path) {
  return GetByAccount(ArrayTexts(list), children, false, path.value_or(""));
}
// Goes through this class's GetAll and not the base one, so the linked option applies to
// late-bound callers too.
std::int32_t StatementCharges::GetAllOfCharges(std::optional<std::int32_t> max, std::optional<std::string> path) {
  return GetAll(max.value_or(0), path.value_or(""));
}
// Returns an empty variant because GetMultiple has no result; the charges are to be read from the
// collection.
com::Variant StatementCharges::GetMultipleOfCharges(const com::Variant& ids, std::optional<std::string> path) {
  GetMultiple(MultipleIds(ids), path.value_or(""));
  return {};
}
com::ComPtr<StatementCharge> StatementCharges::GetByTxnIDOfCharges(const std::string& id,
                                                                   std::optional<std::string> path) {
  return GetByTxnID(id, path.value_or(""));
}
std::int32_t StatementCharges::GetBySingleEntityOfCharges(const std::string& entity, bool children,
                                                          std::optional<std::string> path) {
  return GetBySingleEntity(entity, children, path.value_or(""));
}
std::int32_t StatementCharges::GetBySingleAccountOfCharges(const std::string& account, bool children,
                                                           std::optional<std::string> path) {
  return GetBySingleAccount(account, children, path.value_or(""));
}

namespace {
// As with the single charge, inherited members are listed too and their order is part of what
// clients see.
constexpr std::string_view kStatementChargesOrder[] = {
    "IncludeDataExtensions", "IncludeLinkedTxns", "Errors", "ItemExists", "Item", "Count", "NewEnum",
    "Remove", "Clear", "Add", "Delete", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount",
    "GetAll", "GetMultiple", "GetByTxnID", "GetBySingleEntity", "GetBySingleAccount", "Commit2", "Commit",
    "Validate"};
}  // namespace

const com::DispatchTable& StatementCharges::Table() const {
  using L = StatementCharges;
  // MembersLess takes five inherited names out of the base table before it is merged, so this
  // collection does not offer them. A base member that charges cannot support belongs in that
  // list.
  static const auto table = MembersInOrder(
      "StatementCharges",
      com::DispatchTable::Build<L>("StatementCharges")
          .Property("IncludeLinkedTxns", &L::IncludeLinkedTxns, &L::SetIncludeLinkedTxns)
          .Method("Add", &L::AddMember)
          .Method("GetByDateMacro", &L::GetByDateMacroOfCharges)
          .Method("GetByDateSpan", &L::GetByDateSpanOfCharges)
          .Method("GetByEntity", &L::GetByEntityOfCharges)
          .Method("GetByAccount", &L::GetByAccountOfCharges)
          .Method("GetAll", &L::GetAllOfCharges)
          .Method("GetMultiple", &L::GetMultipleOfCharges)
          .Method("GetByTxnID", &L::GetByTxnIDOfCharges)
          .Method("GetBySingleEntity", &L::GetBySingleEntityOfCharges)
          .Method("GetBySingleAccount", &L::GetBySingleAccountOfCharges)
          .Inherit(MembersLess("StatementCharges", Members(), {"Void", "GetByRefNumber", "GetByRefNumberMatch", "CommitAll", "GetByAccountAndEntity"}))
          .Done(),
      kStatementChargesOrder);
  return table;
}

}  // namespace tandrel
