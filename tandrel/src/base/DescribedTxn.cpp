/*
 * Implements transactions whose fields, request body and reply form are described by data instead
 * of by a class for each kind. Compile turns a descriptor's text lists into tokens and slot
 * numbers once, and every transaction of that kind shares the result. A transaction allocates only
 * the slots its kind needs; reading looks an element's name up and stores it by form, and writing
 * walks the tokens in order. Lines are loaded late: a reading marks them pending, and asking for
 * them triggers a reload. State changes pass through Guarded, which decides whether a write is
 * allowed and marks a saved transaction Dirty.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Address.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/Preferences.h"
#include "tandrel/QBConnection.h"
#include "tandrel/qcTxnList.h"
#include "tandrel/base/Prefetch.h"
#include "tandrel/base/TxnDescriptor.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
using F = TxnField;
using Form = FieldForm;

// Numbers of the lists that the reference rows below resolve their names in. Several rows may
// share one, as the three account references do with list 1 and its fellow rows for items do with
// list 4.
constexpr std::int32_t kListAccounts = 1, kListSalesTaxCodes = 2, kListItems = 4, kListCustomers = 5,
                       kListShipMethods = 9, kListClasses = 10, kListPaymentMethods = 11, kListTerms = 15,
                       kListSalesReps = 16, kListCustomerMessages = 20, kListTemplates = 23, kListTaxCodes = 54,
                       kListVendors = 3, kListEntities = 13;
}  // namespace

// One row per field: its element name, its form and, for a reference, its list. The rows must
// stand in the order of the TxnField values, because the code indexes this array with the field's
// number; a row out of place would give one field the name and form of another. The element can
// differ from the field's name, as Total is written as TotalAmount.
const std::array<FieldRow, kTxnFieldCount>& FieldRows() {
  static const std::array<FieldRow, kTxnFieldCount> rows{{
      {F::RefNumber, "RefNumber", Form::Text},
      {F::PONumber, "PONumber", Form::Text},
      {F::CheckNumber, "CheckNumber", Form::Text},
      {F::FOB, "FOB", Form::Text},
      {F::Memo, "Memo", Form::Text},
      {F::Other, "Other", Form::Text},
      {F::DueDate, "DueDate", Form::Date},
      {F::ShipDate, "ShipDate", Form::Date},
      {F::SuggestedDiscountDate, "SuggestedDiscountDate", Form::Date},
      {F::IsPending, "IsPending", Form::Flag},
      {F::IsToBePrinted, "IsToBePrinted", Form::Flag},
      {F::IsToBeEmailed, "IsToBeEmailed", Form::Flag},
      {F::IsFinanceCharge, "IsFinanceCharge", Form::Flag},
      {F::IsPaid, "IsPaid", Form::Flag},
      {F::IsActive, "IsActive", Form::Flag},
      {F::IsFullyInvoiced, "IsFullyInvoiced", Form::Flag},
      {F::IsManuallyClosed, "IsManuallyClosed", Form::Flag},
      {F::AmountIncludesVAT, "AmountIncludesVAT", Form::Flag},
      {F::Subtotal, "Subtotal", Form::Amount},
      {F::SalesTaxPercentage, "SalesTaxPercentage", Form::Amount},
      {F::SalesTaxTotal, "SalesTaxTotal", Form::Amount},
      {F::Total, "TotalAmount", Form::Amount},
      {F::AppliedAmount, "AppliedAmount", Form::Amount},
      {F::BalanceRemaining, "BalanceRemaining", Form::Amount},
      {F::SuggestedDiscountAmount, "SuggestedDiscountAmount", Form::Amount},
      {F::CreditRemaining, "CreditRemaining", Form::Amount},
      {F::Tax1Total, "Tax1Total", Form::Amount},
      {F::Tax2Total, "Tax2Total", Form::Amount},
      {F::ExchangeRate, "ExchangeRate", Form::Rate},
      {F::Customer, "CustomerRef", Form::Ref, kListCustomers},
      {F::Class, "ClassRef", Form::Ref, kListClasses},
      {F::ARAccount, "ARAccountRef", Form::Ref, kListAccounts},
      {F::Terms, "TermsRef", Form::Ref, kListTerms},
      {F::SalesRep, "SalesRepRef", Form::Ref, kListSalesReps},
      {F::ShipMethod, "ShipMethodRef", Form::Ref, kListShipMethods},
      {F::SalesTaxItem, "ItemSalesTaxRef", Form::Ref, kListItems},
      {F::CustomerMessage, "CustomerMsgRef", Form::Ref, kListCustomerMessages},
      {F::SalesTaxCode, "CustomerSalesTaxCodeRef", Form::Ref, kListSalesTaxCodes},
      {F::CDNCustomerTaxCode, "CustomerTaxCodeRef", Form::Ref, kListTaxCodes},
      {F::Template, "TemplateRef", Form::Ref, kListTemplates},
      {F::PaymentMethod, "PaymentMethodRef", Form::Ref, kListPaymentMethods},
      {F::DepositToAccount, "DepositToAccountRef", Form::Ref, kListAccounts},
      {F::BillTo, "BillAddress", Form::Address},
      {F::ShipTo, "ShipAddress", Form::Address},
      {F::Vendor, "VendorRef", Form::Ref, kListVendors},
      {F::APAccount, "APAccountRef", Form::Ref, kListAccounts},
      {F::ShipToEntity, "ShipToEntityRef", Form::Ref, kListEntities},
      {F::AmountDue, "AmountDue", Form::Amount},
      {F::OpenAmount, "OpenAmount", Form::Amount},
      {F::CreditAmount, "CreditAmount", Form::Amount},
      {F::ExpectedDate, "ExpectedDate", Form::Date},
      {F::VendorMsg, "VendorMsg", Form::Text},
      {F::Other1, "Other1", Form::Text},
      {F::Other2, "Other2", Form::Text},
      {F::IsFullyReceived, "IsFullyReceived", Form::Flag},
      {F::VendorAddress, "VendorAddress", Form::Address},
      {F::Account, "AccountRef", Form::Ref, kListAccounts},
      {F::AssemblyItem, "ItemInventoryAssemblyRef", Form::Ref, kListItems},
      {F::QuantityToBuild, "QuantityToBuild", Form::Quantity},
      {F::QuantityCanBuild, "QuantityCanBuild", Form::Quantity},
      {F::QuantityOnHand, "QuantityOnHand", Form::Quantity},
      {F::QuantityOnSalesOrder, "QuantityOnSalesOrder", Form::Quantity},
  }};
  return rows;
}

namespace {

// Maps an element name to its field, both for descriptor tokens and for the elements of a reply.
// An added alias affects only this lookup: writing takes the name from the row, so an alias is
// understood but is not what a field token writes.
const std::map<std::string, TxnField>& FieldsByElement() {
  static const auto byName = [] {
    std::map<std::string, TxnField> m;
    for (const auto& row : FieldRows()) m.emplace(row.element, row.field);
    m.emplace("IsTaxIncluded", F::AmountIncludesVAT);  // the flag's name from qbXML 6.0
    return m;
  }();
  return byName;
}

// Every field's element tags, in the rows' order.
const std::vector<ElementName>& FieldElementNames() {
  // Built once and never changed afterwards, because compiled tokens keep pointers to its entries.
  // Like the rows, it is indexed by field number.
  static const auto names = [] {
    std::vector<ElementName> v;
    v.reserve(FieldRows().size());
    for (const auto& row : FieldRows()) v.emplace_back(row.element);
    return v;
  }();
  return names;
}

// Parses a blank-separated list of tokens, each a name followed by optional marks. For
// "Other?@6.0" the name is "Other", the ? sets whenSet, and @6.0 becomes a lowest version of
// 60000. Marks may follow one another in any order. An unknown name or mark raises under the
// kind's name, so a mistake in a descriptor shows when the kind is first used.
std::vector<CompiledToken> CompileList(const char* list, const char* kind) {
  using K = CompiledToken::Kind;
  static const std::map<std::string, K> kSpecial = {
      {"Lines", K::Lines},         {"ExpenseLines", K::ExpenseLines}, {"Links", K::Links},       {"TaxCodeRef", K::TaxCodeRef},
      {"TaxIncluded", K::TaxIncluded}, {"Head", K::Head},     {"UserData", K::UserData},
      {"TxnDate", K::TxnDate},     {"TxnNumber", K::TxnNumber}};
  std::vector<CompiledToken> out;
  // A null list counts as empty and gives no tokens.
  std::istringstream in(list ? list : "");
  std::string token;
  while (in >> token) {
    CompiledToken t;
    std::size_t end = token.find_first_of("?^@+%");
    std::string name = token.substr(0, end);
    // Each branch removes the mark it has recognised from the front, so the loop ends when nothing
    // is left.
    for (std::string rest = end == std::string::npos ? "" : token.substr(end); !rest.empty();) {
      if (rest[0] == '?') {
        t.whenSet = true;
        rest.erase(0, 1);
      } else if (rest[0] == '^') {
        t.modOnly = true;
        rest.erase(0, 1);
      } else if (rest[0] == '@') {
        std::size_t stop = rest.find_first_of("?^+%", 1);
        // Versions are held as whole numbers ten thousand times the written one, to be compared
        // with the session's. Rounding keeps a product that falls just short of a whole number
        // from becoming one too few.
        t.since = std::llround(std::atof(rest.substr(1, stop - 1).c_str()) * 10000);
        rest.erase(0, stop == std::string::npos ? rest.size() : stop);
      } else if (rest.rfind("+5a", 0) == 0) {
        t.addr5 = t.addr5AddOnly = true;
        rest.erase(0, 3);
      } else if (rest.rfind("+0", 0) == 0) {
        t.noAddr5 = true;
        rest.erase(0, 2);
      } else if (rest.rfind("+5", 0) == 0) {
        t.addr5 = true;
        rest.erase(0, 2);
      } else if (rest.rfind("%us", 0) == 0) {
        t.whenDefaultTax = t.usOnly = true;
        rest.erase(0, 3);
      } else if (rest[0] == '%') {
        t.whenDefaultTax = true;
        rest.erase(0, 1);
      } else {
        RaiseLibraryError(kind, "Bad descriptor token " + token);
      }
    }
    // The special names are looked up first and carry no field, row or name pointer. WriteToken
    // deals with them in its first switch, before it follows those pointers.
    if (auto special = kSpecial.find(name); special != kSpecial.end()) {
      t.kind = special->second;
    } else if (auto field = FieldsByElement().find(name); field != FieldsByElement().end()) {
      t.field = field->second;
      // Row and name point into tables that live as long as the library, so tokens can be copied
      // freely.
      t.row = &FieldRows()[static_cast<std::size_t>(t.field)];
      t.name = &FieldElementNames()[static_cast<std::size_t>(t.field)];
    } else {
      RaiseLibraryError(kind, "Bad descriptor token " + token);
    }
    out.push_back(t);
  }
  return out;
}

}  // namespace

const CompiledDescriptor& Compile(const TxnDescriptor& d) {
  // Once per row, for the life of the library; rows are constants, so their address is the key.
  static std::mutex lock;
  static std::map<const TxnDescriptor*, CompiledDescriptor> compiled;
  // Held for the whole compilation, so two threads creating the first transaction of a kind do not
  // both compile it. The returned reference outlasts the lock: entries are not removed, and a
  // std::map does not move its elements when others are added.
  std::lock_guard guard(lock);
  auto found = compiled.find(&d);
  if (found != compiled.end()) return found->second;
  CompiledDescriptor c;
  c.body = CompileList(d.addBody, d.traits.kind);
  c.reply = CompileList(d.replyForm, d.traits.kind);
  // Reading starts from the fields the kind keeps and is then adjusted by name. With fields
  // RefNumber and Memo, the list "-Memo PONumber" leaves RefNumber and PONumber to be read. Tokens
  // apply from left to right, so a later one overrides an earlier one for the same field.
  c.reads = d.fields;
  std::istringstream in(d.reads ? d.reads : "");
  for (std::string token; in >> token;) {
    const bool drop = token[0] == '-';
    const std::string name = drop ? token.substr(1) : token;
    // Links are not a field and have no row, so they are switched on or off by a flag of their
    // own.
    if (name == "Links") {
      c.readsLinks = !drop;
      continue;
    }
    auto field = FieldsByElement().find(name);
    if (field == FieldsByElement().end()) RaiseLibraryError(d.traits.kind, "Bad descriptor token " + token);
    c.reads.set(static_cast<std::size_t>(field->second), !drop);
  }
  // The value slots: every field the kind keeps, reads or writes in either form, in the
  // fields' order; references only for the fields it keeps, as before they were made.
  TxnFieldSet valued = d.fields | c.reads;
  // A field that is only written still needs a slot to be written from, so the tokens of both
  // lists add theirs to the set.
  for (const auto* list : {&c.body, &c.reply})
    for (const auto& t : *list)
      if (t.kind == CompiledToken::Kind::Field) valued.set(static_cast<std::size_t>(t.field));
  c.valueSlot.fill(CompiledDescriptor::kNoSlot);
  c.refSlot.fill(CompiledDescriptor::kNoSlot);
  // Slots are numbered without gaps. A kind that uses only RefNumber, Memo and Customer gets value
  // slots 0 and 1 and reference slot 0, with counts of 2 and 1, and each transaction allocates
  // just that many. Addresses take no number here because AddressSlot places them.
  for (const auto& row : FieldRows()) {
    const auto i = static_cast<std::size_t>(row.field);
    if (row.form == Form::Ref) {
      if (d.fields.test(i)) c.refSlot[i] = c.refCount++;
    } else if (row.form != Form::Address && valued.test(i)) {
      c.valueSlot[i] = c.valueCount++;
    }
  }
  // Stored only when everything has compiled. If a bad token raises earlier, nothing is kept and
  // the next transaction of the kind raises again.
  return compiled.emplace(&d, std::move(c)).first->second;
}

// The value and reference arrays are sized from the compiled counts, so compiled_ has to be
// initialised before them, which depends on the order of the member declarations. Both the
// descriptor and its compiled form are held by reference and must outlive the transaction.
DescribedTxn::DescribedTxn(const TxnDescriptor& descriptor)
    : descriptor_(descriptor),
      compiled_(Compile(descriptor)),
      values_(std::make_unique<Value[]>(compiled_.valueCount)),
      refs_(std::make_unique<com::ComPtr<qcListObjectRef>[]>(compiled_.refCount)),
      itemLines_(com::MakeObject<txnItemLines>()),
      sink_(com::MakeObject<qcEventSink>()) {
  for (const auto& row : FieldRows()) {
    // Only fields the kind has get a reference or address object. For others the slot is missing,
    // and Ref raises instead of handing out an empty one.
    if (!Has(row.field)) continue;
    if (row.form == Form::Ref) {
      auto& ref = refs_[compiled_.refSlot[Index(row.field)]];
      ref = com::MakeObject<qcListObjectRef>();
      ref->SetList(row.listType);
    } else if (row.form == Form::Address) {
      addresses_[AddressSlot(row.field)] = com::MakeObject<tandrel::Address>();
    }
  }
  // Both line collections get the same sink and the same owner type; TakeLinesKeepingHeld later
  // ties the lines it takes over to this sink too.
  itemLines_->SetEventSink(sink_);
  itemLines_->SetOwnerType(descriptor.traits.objectType);
  // Kinds without vendor lines leave expenseLines_ null for good, which is why every later use
  // tests it.
  if (descriptor.vendorLines) {
    expenseLines_ = com::MakeObject<txnExpenseLines>();
    expenseLines_->SetEventSink(sink_);
    expenseLines_->SetOwnerType(descriptor.traits.objectType);
  }
  // A kind with a customer gets the collection even if its replies are not read for links;
  // ReadField then passes over any LinkedTxn it meets.
  if (compiled_.readsLinks || Has(F::Customer)) {
    links_ = com::MakeObject<txnLinkedTransactions>();
  }
  SetObjectState(qoObjectStateNew);
  // A new transaction is dated the moment it is made, its time of day kept (a request carries
  // the date alone).
  qcTxnObject::SetTxnDate(com::Date{com::Now()});
}

DescribedTxn::~DescribedTxn() = default;

// Looks in the kind's own slots first and then among the spare references. Null means that the
// field has no reference in this transaction.
const com::ComPtr<qcListObjectRef>* DescribedTxn::FindRef(TxnField f) const {
  const std::uint8_t slot = compiled_.refSlot[Index(f)];
  if (slot != CompiledDescriptor::kNoSlot) return &refs_[slot];
  if (!spare_) return nullptr;
  const auto found = spare_->refs.find(f);
  return found == spare_->refs.end() ? nullptr : &found->second;
}

// For callers that need the reference to exist. A field the kind lacks raises here, so the result
// can be used without a test.
qcListObjectRef& DescribedTxn::Ref(TxnField f) const {
  const auto* ref = FindRef(f);
  if (!ref || !*ref) RaiseLibraryError(descriptor_.traits.kind, "Property not supported by this transaction type");
  return **ref;
}

// Puts a whole reference object in place of the held one. A field without a slot goes to the spare
// store, which is created on first need so that ordinary transactions do not pay for it; FindRef
// finds it there afterwards.
void DescribedTxn::ReplaceRef(TxnField f, const com::ComPtr<qcListObjectRef>& ref) {
  const std::uint8_t slot = compiled_.refSlot[Index(f)];
  if (slot != CompiledDescriptor::kNoSlot) {
    refs_[slot] = ref;
    return;
  }
  if (!spare_) spare_ = std::make_unique<Spare>();
  spare_->refs[f] = ref;
}

// The writable form creates the entry it is asked for. Code that only wants to look should use the
// const form, which creates nothing.
DescribedTxn::Value& DescribedTxn::SpareValue(TxnField f) {
  if (!spare_) spare_ = std::make_unique<Spare>();
  return spare_->values[f];
}

// Returns one shared empty value when the field was never written, so a read allocates nothing and
// the reference stays valid.
const DescribedTxn::Value& DescribedTxn::SpareValue(TxnField f) const {
  static const Value kEmpty{};
  if (!spare_) return kEmpty;
  const auto found = spare_->values.find(f);
  return found == spare_->values.end() ? kEmpty : found->second;
}

// A key the caller stored comes first. The transaction ID stands in for it only when the kind is
// keyed by ID and its descriptor also lets the key show it; in other cases an unset key reads as
// empty.
std::string DescribedTxn::CollectionKey() const {
  if (!StoredKey().empty() || !descriptor_.keyedByTxnId || !descriptor_.keyReadsTxnId) return StoredKey();
  return TxnId();
}

// The reverse preference of CollectionKey: for a kind keyed by ID, the ID is used even when
// another key has been stored.
std::string DescribedTxn::LoadedKey() const { return descriptor_.keyedByTxnId ? TxnId() : CollectionKey(); }

// Called by setters before they store anything, so a refused write changes neither the field nor
// the state. A New transaction stays New whatever is written to it. As an example of the
// restricted rule, with restrictedFrom at 60000 a saved transaction refuses the write in a 50000
// session and turns Dirty in a 60000 one.
void DescribedTxn::Guarded(Guard g) {
  if (g == Guard::None || state_ == qoObjectStateNew) {
    writtenSinceRead_ = true;  // an unguarded write leaves a saved element Clean, yet not as read
    return;
  }
  // A restricted field of a saved element changes only from the kind's version, never for a
  // kind without a modify request. A plain one always marks it Dirty; a kind without a modify
  // request then refuses it at the commit ("ModRq not supported").
  if (g == Guard::Restricted && (!descriptor_.modifiable || descriptor_.restrictedFrom < 0 ||
                                 State().session.versionNumber < descriptor_.restrictedFrom))
    com::Raise(kErrFieldNotModifiable, descriptor_.traits.guardSource, "Field cannot be modified");
  state_ = qoObjectStateDirty;
  writtenSinceRead_ = true;
}

// The version is tested before Guarded, so an older session is refused without the transaction
// being marked Dirty.
void DescribedTxn::SetIsToBeEmailed(bool v) {
  RequireVersion(60000);
  Guarded(Guard::Plain);
  value(F::IsToBeEmailed).flag = v;
}

void DescribedTxn::SetOther(const std::string& v) {
  RequireVersion(60000);
  Guarded(Guard::Plain);
  value(F::Other).text = v;
}

com::Currency DescribedTxn::Tax1TotalTotal() const {
  CheckNonUSProperty(true);
  return value(F::Tax1Total).amount;
}
// The extra flag records that the caller gave the total. WriteToken sends it in a request only
// then, so a total that merely came with a reading is not sent back, while a zero set on purpose
// is. The second tax works the same way.
void DescribedTxn::SetTax1TotalTotal(com::Currency v) {
  CheckNonUSProperty(true);
  Guarded(Guard::Plain);
  value(F::Tax1Total).amount = v;
  tax1Given_ = true;
}
com::Currency DescribedTxn::Tax2TotalTotal() const {
  CheckNonUSProperty(true);
  return value(F::Tax2Total).amount;
}
void DescribedTxn::SetTax2TotalTotal(com::Currency v) {
  CheckNonUSProperty(true);
  Guarded(Guard::Plain);
  value(F::Tax2Total).amount = v;
  tax2Given_ = true;
}

// Made on first request, then told its owner on every call. Owner "0" is the one QuickBooks uses
// for custom fields, as opposed to those of an application.
com::ComPtr<DataExtensions> DescribedTxn::CustomFields() {
  if (!customFields_) customFields_ = com::MakeObject<DataExtensions>();
  customFields_->SetOwnerId("0");
  customFields_->SetOwnerType(ObjectType());
  return customFields_;
}

com::ComPtr<txnExpenseLines> DescribedTxn::ExpenseLines() {
  if (!expenseLines_) return nullptr;
  // Called for its effect alone. A reply brings item and expense lines together, so loading
  // through ItemLines fills both collections and clears the one pending flag.
  ItemLines();  // the one reload both line collections share
  return expenseLines_;
}

namespace {
// The lines a reading brought, then those the element held: while its lines are still to be
// read, every line it holds is one the caller added since its last reading (a reading empties
// the lines first), which the commit has still to send.
template <class Lines>
void TakeLinesKeepingHeld(Lines& held, const Lines& read, const com::ComPtr<qcEventSink>& sink) {
  // This has to be a copy, since the next step empties the collection it came from. If the caller
  // added one line and the reading brought three, the result is the three read lines followed by
  // the added one.
  const auto added = held.Lines();
  held.Reset();
  for (const auto& line : read.Lines()) {
    // A line read into a scratch transaction still reports to that transaction's sink, so it is
    // moved to this one's.
    line->SetEventSink(sink);
    held.AdoptLine(line);
  }
  for (const auto& line : added) held.AdoptLine(line);
}

bool AddressChanged(const Address& address) {
  // A read address becomes Dirty when written; one no reading filled stays New when written.
  return address.ObjectState() == qoObjectStateDirty ||
         (address.ObjectState() == qoObjectStateNew && !address.IsEmpty());
}

template <class Lines>
bool AnyNotClean(const Lines& lines) {
  // New lines count as well as Dirty ones: a line added to a saved transaction is a change even
  // though nothing existing was edited.
  return std::any_of(lines.begin(), lines.end(),
                     [](const auto& line) { return line->ObjectState() != qoObjectStateClean; });
}
}  // namespace

// Takes over the lines, and on request the links, that a reload read into a separate transaction.
// HeldItemLines is used on the scratch because ItemLines would start another reload if its lines
// were still pending. Expense lines and links move only where both sides have the collection.
void DescribedTxn::AdoptLinesOf(DescribedTxn& scratch, bool links) {
  linesPending_ = scratch.linesPending_;  // still set when the reply carried no line
  TakeLinesKeepingHeld(*itemLines_, scratch.HeldItemLines(), sink_);
  if (expenseLines_ && scratch.expenseLines_) TakeLinesKeepingHeld(*expenseLines_, *scratch.expenseLines_, sink_);
  if (links && links_ && scratch.links_) links_->TakeReading(*scratch.links_);
}

// Tells whether a fresh reading would lose something. It looks at the collections directly and not
// through ItemLines, so asking does not load pending lines. The written flag is needed beside the
// state because an unguarded write leaves a saved transaction Clean.
bool DescribedTxn::HoldsUnsentChanges() const {
  if (state_ == qoObjectStateDirty || WrittenSinceRead()) return true;
  for (const auto& address : addresses_)
    if (address && AddressChanged(*address)) return true;
  if (AnyNotClean(itemLines_->Lines()) || (expenseLines_ && AnyNotClean(expenseLines_->Lines()))) return true;
  if (links_ && AnyNotClean(links_->Links())) return true;
  const DataExtensions* application = HeldApplicationFields();
  return (customFields_ && customFields_->HoldsChanges()) || (application && application->HoldsChanges());
}

// Loads pending lines the first time they are asked for. The reload goes through the company's
// collection for this kind, which queries for the transaction and hands the lines back. If that
// collection is not available, the lines held so far are returned.
com::ComPtr<txnItemLines> DescribedTxn::ItemLines() {
  if (linesPending_) {
    // The reload clears the flag once its reply brings a line; without one the next read asks again.
    auto* company = dynamic_cast<Company*>(State().session.company.get());
    // Without a company there is nothing to load through, so the session check gets its chance to
    // report that.
    if (!company) RequireSession();
    auto* master = company ? dynamic_cast<qcTxnList*>(company->Collection(descriptor_.master).get()) : nullptr;
    if (master) master->ReloadLines(*this);
  }
  return itemLines_;
}

// ---- reading ----

void DescribedTxn::BeginRead() {
  // Must run before the elements of a reply are read, because the readers append and a second
  // reading would otherwise double the lines. The pending flag then stays up until ReadField meets
  // a line, so a reply without lines leaves them to be loaded on demand.
  itemLines_->Reset();
  if (expenseLines_) expenseLines_->Reset();
  if (links_) links_->Reset();
  linesPending_ = true;
}

// Takes one child element of a reply. True means it was dealt with, even if it was only traced or
// passed over; false means the name belongs to no field known here and the caller may try it.
// Values are stored without Guarded, so reading does not make the transaction Dirty.
bool DescribedTxn::ReadField(const std::string& name, const xml::Node& field) {
  const bool vendor = descriptor_.vendorLines;
  // Kinds with vendor lines share fixed element names, while the others build theirs from the
  // kind: "Invoice" gives "InvoiceLineRet" and "InvoiceLineGroupRet".
  const std::string plain = vendor ? "ItemLineRet" : descriptor_.traits.kind + std::string("LineRet");
  const std::string group = vendor ? "ItemGroupLineRet" : descriptor_.traits.kind + std::string("LineGroupRet");
  if (vendor && name == "ExpenseLineRet") {
    expenseLines_->AddFromDom(field);
    linesPending_ = false;
    return true;
  }
  if (name == plain || name == group) {
    // The second argument tells the collection whether the element is a group with lines of its
    // own. Lines go straight to itemLines_, since ItemLines would ask for a reload while the
    // pending flag is still up.
    itemLines_->AddFromDom(field, name == group);
    linesPending_ = false;
    return true;
  }
  if (name == "LinkedTxn") {
    if (compiled_.readsLinks && links_) links_->AddFromDom(field);
    return true;
  }
  if (name == "DataExtRet") {
    DataExtFromDom(*this, field);
    return true;
  }
  auto found = FieldsByElement().find(name);
  if (found == FieldsByElement().end()) return false;
  const TxnField f = found->second;
  // A known element that this kind does not read is traced and reported as handled, so it does not
  // go on to the caller as an unknown name.
  if (!compiled_.reads.test(Index(f))) {
    TraceUnknownField(descriptor_.traits.kind, "Unknown Field: " + name);
    return true;
  }
  std::string text = field.text();
  // The row's form picks both the conversion and the member that holds the result. Rates and
  // quantities share the rate member, and WriteToken reads them back from there.
  switch (FieldRows()[Index(f)].form) {
    case Form::Text: value(f).text = text; break;
    case Form::Date: value(f).date = XmlToDate(text); break;
    case Form::Flag: value(f).flag = XmlToBool(text); break;
    case Form::Amount: value(f).amount = XmlToCurrency(text); break;
    case Form::Rate: value(f).rate = XmlToExchangeRate(text); break;
    case Form::Quantity: value(f).rate = XmlToSingle(text); break;
    // A reference needs a slot or a spare entry to be read into. One that a descriptor adds only
    // through its reads list has no slot of its own, and Ref raises for it.
    case Form::Ref: Ref(f).FromDom(field); break;
    case Form::Address: address(f)->FromDom(field); break;
  }
  return true;
}

// ---- writing ----

std::string_view DescribedTxn::BoolText(bool v) const {
  if (descriptor_.wordBooleans) return v ? "true" : "false";
  return v ? "1" : "0";  // as `BoolToXml`
}

// Writes one token or nothing. The conditions at the top are tested first and all must hold,
// whatever the token's kind. isRet selects the reply form and isMod a modify request; XMLQueryRs
// passes false for isMod, so a token marked ^ does not appear in a reply form.
void DescribedTxn::WriteToken(xmlBldr& b, const CompiledToken& t, bool isRet, bool isMod,
                              const SessionState& session) {
  using K = CompiledToken::Kind;
  // Zero means no lowest version was given. A token marked @6.0 is skipped in a 50000 session and
  // written from 60000 on.
  if (t.since && session.versionNumber < t.since) return;
  if (t.modOnly && !isMod) return;
  if (t.usOnly && !session.isUSProduct) return;
  if (t.whenDefaultTax && !DefaultItemSalesTaxSet()) return;
  switch (t.kind) {
    case K::Head:
      b.CreateElement("TxnID", TxnId());
      b.CreateElement("TimeCreated", DateToXml(TimeCreatedValue()));
      b.CreateElement("TimeModified", DateToXml(TimeModifiedValue()));
      b.CreateElement("EditSequence", EditSequence());
      b.CreateElement("TxnNumber", std::to_string(TxnNumber()));
      return;
    case K::TxnDate: {
      if (t.whenSet && TxnDate().days == 0) return;
      static const ElementName kTxnDate("TxnDate");
      b.CreatePlainElement(kTxnDate, DateToXml(TxnDate()));
      return;
    }
    case K::TxnNumber: b.CreateElement("TxnNumber", std::to_string(TxnNumber())); return;
    // Writes the lines as held and does not go through ItemLines, so producing XML does not start
    // a query in the middle of it. The expense lines and links below are treated likewise.
    case K::Lines: itemLines_->XMLInsert(b, isRet, isMod); return;
    case K::ExpenseLines:
      if (expenseLines_) expenseLines_->XMLInsert(b, isRet, isMod);
      return;
    case K::Links:
      if (!links_) return;
      // The two directions differ in shape: a reply form shows the linked transactions in full,
      // while a request names each by its ID, one element per link.
      if (isRet) {
        links_->XMLInsert(b);
      } else {
        for (const auto& link : links_->Links()) b.CreateElement("LinkToTxnID", link->TxnId());
      }
      return;
    case K::TaxCodeRef:
      // Requests outside the US edition use a separate tax code field with its own element. Reply
      // forms use the sales tax code on every edition.
      if (!session.isUSProduct && !isRet) AddRefElement(Ref(F::CDNCustomerTaxCode), b, "CustomerTaxCodeRef", false, 0);
      else AddRefElement(Ref(F::SalesTaxCode), b, "CustomerSalesTaxCodeRef", false, 0);
      return;
    case K::TaxIncluded:
      // The flag as read or set: a modify on these editions keeps what the package answered.
      if (session.isUK || session.isAustralian) AddTaxIncludedElement(b, value(F::AmountIncludesVAT).flag);
      return;
    case K::UserData: {
      const com::Variant user = UserData();
      if (!user.IsEmpty() && !user.IsObject()) b.CreateElement("UserData", user.ToDisplayString());
      return;
    }
    case K::Field: break;
  }
  const FieldRow& row = *t.row;
  const ElementName& name = *t.name;
  if (row.form == Form::Ref) {
    AddRefElement(Ref(t.field), b, name);
    return;
  }
  if (row.form == Form::Address) {
    // How the address's last switch comes out: a reply form turns it on unless the token has +0. A
    // request turns it on for +5, while +5a does so for an add and not for a modify. Without any
    // mark, requests leave it off.
    b.OpenAggregateOnly(name);
    // The address as held: a copy of its pointer would count a reference up and down again.
    addresses_[AddressSlot(t.field)]->XMLInsert(b, !t.noAddr5 && (isRet || (t.addr5 && !(t.addr5AddOnly && isMod))));
    b.EndAggregate(name);
    return;
  }
  // Read only: the field is written, never given a slot here.
  const Value& v = std::as_const(*this).value(t.field);
  // In a request a tax total goes out only outside the US edition and only if the caller set it.
  // Reply forms skip this test and show the total as held.
  if (t.field == F::Tax1Total || t.field == F::Tax2Total) {
    if (!isRet && (session.isUSProduct || !(t.field == F::Tax1Total ? tax1Given_ : tax2Given_))) return;
  }
  switch (row.form) {
    case Form::Text:
      // A request carries the number only if it was given, so that one nobody chose is not sent as
      // an empty element. A reply form still shows it.
      if (t.field == F::RefNumber && !isRet && !refNumberGiven_) return;
      // The ? mark takes effect for texts and dates alone. Flags, amounts, rates and quantities
      // are written even at zero or false, since those are values in their own right.
      if (t.whenSet && v.text.empty()) return;
      b.CreateElement(name, v.text);
      return;
    // Numbers, dates and flags are digits and letters: written without escaping.
    case Form::Date:
      if (t.whenSet && v.date.days == 0) return;
      b.CreatePlainElement(name, DateToXml(v.date));
      return;
    case Form::Flag: b.CreatePlainElement(name, BoolText(v.flag)); return;
    case Form::Amount: b.CreatePlainElement(name, AmountXmlText(v.amount).View()); return;
    // std::to_string gives six decimals, so a rate of 1.25 is written as "1.250000".
    case Form::Rate: b.CreateElement(name, std::to_string(v.rate)); return;
    case Form::Quantity: b.CreatePlainElement(name, DoubleXmlText(v.rate).View()); return;
    case Form::Ref: case Form::Address: return;  // written above
  }
}

// Asks for a transaction's memory ahead of writing it and changes nothing. The stages have to be
// called in rising order with some time between them: stage 1 reads the pointers that stage 0
// asked for, and the last stage reads the line pointers that stage 1 asked for. Called out of
// order, it would itself wait for the memory it is meant to bring in early.
void DescribedTxn::PrefetchBody(int stage) const {
  // The slots lie side by side: each step asks for what the one before brought the address of.
  switch (stage) {
    case 0:
      PrefetchBytes(values_.get(), compiled_.valueCount * sizeof(Value));
      PrefetchBytes(refs_.get(), compiled_.refCount * sizeof(refs_[0]));
      for (const auto& a : addresses_)
        if (a) PrefetchBytes(a.get(), sizeof(Address));
      PrefetchBytes(itemLines_.get(), sizeof(txnItemLines));
      return;
    case 1: {
      for (std::size_t i = 0; i < compiled_.refCount; ++i)
        if (const auto& ref = refs_[i]) PrefetchBytes(ref.get(), sizeof(qcListObjectRef));
      const auto& lines = itemLines_->Lines();
      PrefetchBytes(lines.data(), lines.size() * sizeof(lines[0]));
      return;
    }
    default:
      for (const auto& line : itemLines_->Lines()) line->Prefetch();
      return;
  }
}

// The order of the tokens in the descriptor is the order of the elements in the request, so a
// descriptor must follow the schema. The session is fetched once and passed along instead of being
// looked up for each token.
void DescribedTxn::WriteBody(xmlBldr& b, bool isMod) {
  const SessionState& session = State().session;
  for (const auto& t : compiled_.body) WriteToken(b, t, false, isMod, session);
}

std::int32_t DescribedTxn::XMLInsert(xmlBldr& b) {
  WriteBody(b, false);
  return 0;
}

std::int32_t DescribedTxn::XMLModify(xmlBldr& b) {
  // This is where a change to a kind without a modify request finally fails, since Guarded let
  // plain fields turn Dirty. The test comes first, so nothing has been written to the builder when
  // it raises.
  if (!descriptor_.modifiable) RaiseLibraryError(descriptor_.traits.kind, "ModRq not supported");
  // The ID and edit sequence identify the transaction and the reading the change is based on. An
  // add has neither, so they are written here and are not part of the shared body.
  b.CreateElement("TxnID", TxnId());
  b.CreateElement("EditSequence", EditSequence());
  WriteBody(b, true);
  return 0;
}

// Uses the descriptor's reply list, which is separate from the body list and may hold fields no
// request carries. The lines come out as held, even if a reload is still pending.
std::int32_t DescribedTxn::XMLQueryRs(xmlBldr& b) {
  const SessionState& session = State().session;
  for (const auto& t : compiled_.reply) WriteToken(b, t, true, false, session);
  return 0;
}

// The members common to all described kinds, built once. CollectionKey and ItemLines are bound to
// the versions in this class, so automation callers get the ID fallback and the late loading of
// lines as well.
const com::DispatchTable& DescribedTxn::Members() {
  using T = DescribedTxn;
  static const auto table = com::DispatchTable::Build<T>("DescribedTxn")
                                .Property("CollectionKey", &T::CollectionKey, &T::SetCollectionKey)
                                .Get("TimeCreated", &T::TimeCreated)
                                .Get("TimeModified", &T::TimeModified)
                                .Get("ItemLines", &T::ItemLines)
                                .Inherit(qcTxnObject::Members())
                                .Done();
  return table;
}

}  // namespace tandrel
