#include "tandrel/sales/SalesTxn.h"

#include <cmath>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "xml/node.h"
#include "xml/node_list.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/Preferences.h"
#include "tandrel/QBConnection.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/items/Items.h"
#include "tandrel/items/qcItem.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/Customer.h"
#include "tandrel/qcTxnList.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
using F = TxnField;

constexpr std::int32_t kAccountsReceivable = 2;
constexpr std::int32_t kItemGroup = 6, kItemSalesTax = 9, kItemSalesTaxGroup = 10;
constexpr std::int32_t kErrInvalidCustomer = static_cast<std::int32_t>(0x800407E2u);
constexpr std::int32_t kErrNoTerm = static_cast<std::int32_t>(0x800407D4u);
constexpr std::int32_t kErrInvalidAccount = static_cast<std::int32_t>(0x800407E3u);
constexpr std::int32_t kErrNotReceivable = static_cast<std::int32_t>(0x800407E4u);
constexpr std::int32_t kErrNoTaxCode = static_cast<std::int32_t>(0x800407DFu);
constexpr std::int32_t kErrTaxInLines = static_cast<std::int32_t>(0x800407E1u);
constexpr std::int32_t kErrTaxInHeader = static_cast<std::int32_t>(0x800407E0u);
constexpr std::int32_t kErrNoLines = static_cast<std::int32_t>(0x800407E6u);
constexpr std::int32_t kErrCurrencies = static_cast<std::int32_t>(0x800407F3u);

double ToDouble(com::Currency c) { return static_cast<double>(c.scaled) / com::Currency::kScale; }
// To the nearest ten-thousandth, ties to even.
com::Currency FromDouble(double d) { return com::Currency{static_cast<std::int64_t>(std::nearbyint(d * 1e4))}; }

// The element a name resolves to in the company's list of that type, or null.
com::ComPtr<qcListObject> Resolve(const com::ComPtr<qcListObjectRef>& ref) {
  return ref->FullName().empty() ? nullptr : ref->Object();
}
com::ComPtr<qcListObjectRef> NewRef(std::int32_t list, const std::string& name) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(list);
  ref->SetFullName(name);
  return ref;
}
std::int32_t ListOf(F f) { return FieldRows()[static_cast<std::size_t>(f)].listType; }
}  // namespace

// The lines' events reach the element through this handler, which holds no reference to it.
class SalesTxn::Relay : public com::Object {
 public:
  SalesTxn* owner = nullptr;
  void qoEvent(com::Variant& id, com::Variant& param) {
    if (owner) owner->OnLineEvent(id, param);
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Relay>("SalesRelay").Method("qoEvent", &Relay::qoEvent).Done();
    return table;
  }
};

SalesTxn::SalesTxn(const SalesKind& kind) : DescribedTxn(kind.txn), kind_(kind), relay_(com::MakeObject<Relay>()) {
  relay_->owner = this;
  EventSink()->Events().Advise(relay_.get(), cookie_);
  // Dated when made (the base's date); an invoice and an order fall due and ship then.
  const com::Date now = TxnDate();
  if (kind.rules.defaultsFromPreferences) {
    auto* company = dynamic_cast<Company*>(State().session.company.get());
    if (auto prefs = company ? company->GetPreferences() : nullptr) {
      SetStoredDate(F::DueDate, now);
      SetStoredDate(F::ShipDate, now);
      // The two tax defaults go through their writes, so a default that does not resolve
      // ends the creation with the write's error.
      SetSalesTaxCode(prefs->Value("DefaultTaxableSalesTaxCode").ToDisplayString());
      SetStoredText(F::FOB, prefs->Value("DefaultFOB").ToDisplayString());
      SetSalesTaxItem(prefs->Value("DefaultItemSalesTax").ToDisplayString());
      Ref(F::ShipMethod).SetFullName(prefs->Value("DefaultShipMethod").ToDisplayString());
      SetStoredFlag(F::IsToBePrinted, prefs->Value("IsMarkedToBePrinted").ToBool());
    }
  }
}

SalesTxn::~SalesTxn() {
  relay_->owner = nullptr;
  EventSink()->Events().Unadvise(cookie_);
}

void SalesTxn::RaiseError(std::int32_t number, const std::string& description) const {
  com::Raise(number, std::string("Tandrel:") + Traits().kind, description);
}

void SalesTxn::TakePreferredShipping() {
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  if (!company) RequireSession();
  auto prefs = company->GetPreferences();
  if (!prefs) return;
  SetText<F::FOB, Guard::Restricted>(prefs->Value("DefaultFOB").ToDisplayString());
  if (Has(F::ShipMethod)) SetRefName<F::ShipMethod, Guard::Restricted>(prefs->Value("DefaultShipMethod").ToDisplayString());
}

void SalesTxn::SetTxnDateGuarded(com::Date d) {
  Guarded(Guard::Restricted);
  qcTxnObject::SetTxnDate(d);
}

bool SalesTxn::IsPaid() const {
  RequireVersion(20000);
  return Flag<F::IsPaid>();
}

// ---- the writers ----

void SalesTxn::SetCustomer(const std::string& name) {
  auto ref = NewRef(ListOf(F::Customer), name);
  auto found = Resolve(ref);
  auto* customer = dynamic_cast<tandrel::Customer*>(found.get());
  if (!customer) {
    if (!name.empty()) RaiseError(kErrInvalidCustomer, "Invalid customer specified");
    return;
  }
  Guarded(Guard::Restricted);
  ReplaceRef(F::Customer, ref);
  if (Has(F::Terms)) SetTerms(customer->GetRef<tandrel::Customer::kTerms>());
  if (kind_.rules.taxByEdition && !State().session.isUSProduct) {
    SetCDNCustomerTaxCode(customer->CDNTaxCode());
  } else {
    SetSalesTaxCode(customer->GetRef<tandrel::Customer::kSalesTaxCode>());
    SetSalesTaxItem(customer->GetRef<tandrel::Customer::kSalesTaxItem>());
  }
  customer->BillTo()->CopyAddress(*BillTo());
  if (kind_.rules.copiesShipTo && Has(F::ShipTo)) customer->ShipTo()->CopyAddress(*ShipTo());
}

// The account and the three tax writers mark the transaction before they check anything, so
// a refused name leaves a saved transaction Dirty.
void SalesTxn::SetARAccount(const std::string& name) {
  Guarded(Guard::Restricted);
  auto ref = NewRef(ListOf(F::ARAccount), name);
  auto* account = dynamic_cast<tandrel::Account*>(Resolve(ref).get());
  if (!account) RaiseError(kErrInvalidAccount, "Invalid account specified");
  if (account->AccountType() != kAccountsReceivable) RaiseError(kErrNotReceivable, "Account type must be Accounts Receivable");
  ReplaceRef(F::ARAccount, ref);
}

void SalesTxn::SetTerms(const std::string& name) {
  auto ref = NewRef(ListOf(F::Terms), name);
  if (!Resolve(ref)) {
    if (!name.empty()) RaiseError(kErrNoTerm, "Term code does not exist");
    return;
  }
  Guarded(Guard::Restricted);
  ReplaceRef(F::Terms, ref);
  if (kind_.rules.termsDates) ApplyTerms();
}

void SalesTxn::SetSalesTaxItem(const std::string& name) {
  Guarded(Guard::Restricted);
  auto ref = NewRef(ListOf(F::SalesTaxItem), name);
  auto found = Resolve(ref);
  auto* tax = dynamic_cast<qcItemTax*>(found.get());
  if (!name.empty() && !found) RaiseError(kErrNoTaxCode, "Sales tax code does not exits");
  if (found && !tax) com::RaiseTypeMismatch(Traits().kind);
  if (tax) {
    const auto contains = [&](const txnItemLine& line) {
      const auto item = line.ItemObject();
      if (!item) return false;
      const std::int32_t type = item->ItemType();
      return (type == kItemSalesTax || type == kItemSalesTaxGroup) && tax->ContainsTax(line.Item());
    };
    for (const auto& line : HeldItemLines().Lines()) {
      bool inLines = contains(*line);
      auto item = line->ItemObject();
      if (!inLines && item && item->ItemType() == kItemGroup && line->GroupLines())
        for (const auto& member : line->GroupLines()->Lines()) inLines = inLines || contains(*member);
      if (inLines) RaiseError(kErrTaxInLines, "Tax item is in already included within the transaction lines");
    }
  }
  ReplaceRef(F::SalesTaxItem, ref);
  SetAmountOf(F::SalesTaxPercentage, tax ? tax->TaxRate() : com::Currency{});
  CalculateSalesTax();
}

void SalesTxn::SetSalesTaxCode(const std::string& name) {
  Guarded(Guard::Restricted);
  auto ref = NewRef(ListOf(F::SalesTaxCode), name);
  auto* code = dynamic_cast<SalesTaxCode*>(Resolve(ref).get());
  if (!name.empty() && !code) RaiseError(kErrNoTaxCode, "Sales tax code does not exits");
  if (code) writtenTaxable_ = code->IsTaxable();  // an empty code keeps the flag
  ReplaceRef(F::SalesTaxCode, ref);
  HeldItemLines().SetCustomer(ref);
  CalculateTotals();
}

void SalesTxn::SetCDNCustomerTaxCode(const std::string& name) {
  CheckNonUSProperty(true);
  Guarded(Guard::Restricted);
  auto ref = NewRef(ListOf(F::CDNCustomerTaxCode), name);
  if (!name.empty() && !Resolve(ref)) RaiseError(kErrNoTaxCode, "Sales tax code does not exits");
  ReplaceRef(F::CDNCustomerTaxCode, ref);
  CalculateTotals();
}

// ---- the arithmetic ----

// The header's tax item as it stands now, also when the tax was last computed before a reading
// brought another one: a line's item is checked against the item the header holds.
qcItemTax* SalesTxn::ResolvedTaxItem() { return dynamic_cast<qcItemTax*>(Resolve(RefPtr(F::SalesTaxItem)).get()); }

// Taxable when the transaction's own code is: a code read from the package counts as much
// as one written, so a saved taxable transaction keeps its tax when its lines change. Without
// a code, what the tax code writer last found stands.
bool SalesTxn::HeaderTaxable() {
  auto* code = dynamic_cast<SalesTaxCode*>(Resolve(RefPtr(F::SalesTaxCode)).get());
  return code ? code->IsTaxable() : writtenTaxable_;
}

// The element of the terms reference when it is a term; null for none.
qcTerm* SalesTxn::ResolvedTerm() {
  if (!Has(F::Terms)) return nullptr;
  return dynamic_cast<qcTerm*>(Resolve(RefPtr(F::Terms)).get());
}

void SalesTxn::CalculateSalesTax() {
  qcItemTax* tax = ResolvedTaxItem();
  if (!tax || !HeaderTaxable()) {
    SetAmountOf(F::SalesTaxTotal, {});
    return;
  }
  SetAmountOf(F::SalesTaxTotal, tax->CalculateTax(HeldItemLines().TaxableTotal()));
}

void SalesTxn::CalculateTotals() {
  SetAmountOf(F::Subtotal, HeldItemLines().Total());
  CalculateSalesTax();
  const com::Currency subtotal = AmountOf<F::Subtotal>();
  if (kind_.rules.hasBalance) {
    // The suggested discount on the subtotal, the percentage divided first; without a term it
    // keeps its value. The balance leaves the tax out.
    if (qcTerm* term = ResolvedTerm())
      SetAmountOf(F::SuggestedDiscountAmount, FromDouble(ToDouble(subtotal) * (ToDouble(term->DiscountPercent()) / 100)));
    SetAmountOf(F::BalanceRemaining, com::Currency{subtotal.scaled - AmountOf<F::AppliedAmount>().scaled});
  } else if (kind_.rules.totalFollowsLines) {
    SetAmountOf(F::Total, com::Currency{subtotal.scaled + AmountOf<F::SalesTaxTotal>().scaled});
  }
}

void SalesTxn::ApplyTerms() {
  qcTerm* term = ResolvedTerm();
  if (!term) return;
  SetStoredDate(F::DueDate, term->CalculateDueDate(TxnDate()));
  if (!kind_.rules.hasBalance) return;
  SetStoredDate(F::SuggestedDiscountDate, term->CalculateDiscountDate(TxnDate()));
  // The suggested discount on the balance as stored: the Currency product first, then the
  // division.
  const com::Currency product =
      com::VarMul(com::Variant(term->DiscountPercent()), com::Variant(AmountOf<F::BalanceRemaining>())).ToCurrency();
  SetAmountOf(F::SuggestedDiscountAmount, FromDouble(ToDouble(product) / 100));
}

void SalesTxn::OnLineEvent(com::Variant& id, com::Variant& param) {
  switch (id.ToInt32()) {
    case qoEventAmountChange: CalculateTotals(); break;
    case qoEventItemTaxCodeQuery: {
      qcItemTax* tax = ResolvedTaxItem();
      if (!tax || !tax->ContainsTax(param.ToDisplayString())) break;
      param = com::Variant(std::string());
      if (kind_.rules.headerTaxRaises) RaiseError(kErrTaxInHeader, "Tax item is already included in the transaction header");
      break;
    }
    case qoEventWarning:
      if (kind_.rules.raisesWarning) {
        const std::int32_t code = param.ToInt32();  // the lines send the code as text
        events_.Fire("Warning", code, EnumToDescription(code, qoeWarnings));
      }
      break;
    case qoEventNoQuantity:
      if (kind_.rules.raisesNoQuantity) {
        auto* company = dynamic_cast<Company*>(State().session.company.get());
        auto* items = company ? dynamic_cast<Items*>(company->Collection("Items").get()) : nullptr;
        const com::Variant key(param.ToDisplayString());
        if (items && items->ItemExists(key)) events_.Fire("NoQuantity", com::Variant(items->Item(key)));
      }
      break;
    default: break;
  }
}

// ---- state, validation, commit ----

std::int32_t SalesTxn::ComputedState() const {
  if (state_ != qoObjectStateClean || !kind_.rules.stateFollowsParts) return state_;
  const auto dirty = [](std::int32_t s) { return s == qoObjectStateDirty; };
  if (dirty(BillTo()->ObjectState()) || dirty(HeldItemLines().ObjectState())) return qoObjectStateDirty;
  if (Has(F::ShipTo) && dirty(ShipTo()->ObjectState())) return qoObjectStateDirty;
  return qoObjectStateClean;
}

bool SalesTxn::LinesChanged() const {
  if (!kind_.rules.modifiesChangedLines) return false;
  // Lines that read Dirty (on an order, lines never read too) make a modify.
  const std::int32_t lines = HeldItemLines().ObjectState();
  if (kind_.rules.modifiesLinesNotClean && lines != qoObjectStateClean) return true;
  return ComputedState() == qoObjectStateDirty || lines == qoObjectStateDirty;
}

bool SalesTxn::Validate() {
  qcErrors& errors = *Errors();
  errors.Clear();
  const SalesRules& r = kind_.rules;
  if (state_ != qoObjectStateClean) {
    if (r.checksARAccount && !Ref(F::ARAccount).FullName().empty()) {
      auto* account = dynamic_cast<tandrel::Account*>(Resolve(RefPtr(F::ARAccount)).get());
      if (!account) errors.Add(qErrorBadAccount, "ARAccount", "Invalid account specified");
      else if (account->AccountType() != kAccountsReceivable)
        errors.Add(kErrNotReceivable, "ARAccount", "Account type must be Accounts Receivable");
    }
    if (r.checksCustomer && CustomerName().empty()) errors.Add(kErrInvalidCustomer, "Customer", "Invalid customer specified");
    std::int32_t position = 0, lastUsed = 0;
    for (const auto& line : HeldItemLines().Lines()) {
      ++position;
      if (!line->Validate()) {
        errors.Add(qErrorValidateFailed, std::to_string(position), kValidateFailedText);
        lastUsed = position;
      }
      const bool used = ((r.usedLine & kUsedByItem) && !line->Item().empty()) ||
                        ((r.usedLine & kUsedByDescription) && !line->Description().empty()) ||
                        ((r.usedLine & kUsedByAmount) && line->Amount().scaled != 0);
      if (used) lastUsed = position;
    }
    HeldItemLines().DropFromEnd(static_cast<std::size_t>(lastUsed));
    const bool linked = r.linksCountAsLines && LinkedTxns() && LinkedTxns()->Count() > 0;
    if (HeldItemLines().Count() == 0 && !linked)
      errors.Add(kErrNoLines, std::to_string(position), "Transactions must have at least one line item");
  }
  if (r.currencyCheck && !State().session.isUSProduct) {
    auto* account = dynamic_cast<tandrel::Account*>(Resolve(RefPtr(F::ARAccount)).get());
    auto* customer = dynamic_cast<tandrel::Customer*>(Resolve(RefPtr(F::Customer)).get());
    const std::string a = account ? account->CurrencyType() : std::string();
    const std::string c = customer ? customer->GetRef<tandrel::Customer::kCurrency>() : std::string();
    if (a != c) errors.Add(kErrCurrencies, "Customer", "The currencies of your account and customer/vendor must match.");
  }
  return errors.Count() == 0;
}

void SalesTxn::CommitCustomFields() {
  // The header's fields as they are held: their owner values are the ones the last read set.
  if (DataExtensions* custom = HeldCustomFields()) custom->Commit(TxnId(), "");
  // Values set on lines before the commit re-read them go with the lines at their places.
  const auto& lines = HeldItemLines().Lines();
  for (std::size_t i = 0; i < lines.size() && i < keptLineFields_.size(); ++i)
    if (keptLineFields_[i] && !lines[i]->HeldCustomFields()) lines[i]->AdoptCustomFields(keptLineFields_[i]);
  keptLineFields_.clear();
  for (const auto& line : HeldItemLines().Lines()) {
    line->SetOwnerType(ObjectType());
    line->CustomFields()->Commit(TxnId(), line->TxnLineId());
  }
}

bool SalesTxn::SaveDataExtensions(const std::string& ListOrTxnId) {
  if (kind_.rules.customFieldsWithApplicationFields) CommitCustomFields();
  return qcTxnObject::SaveDataExtensions(ListOrTxnId);
}

// ---- reading ----

void SalesTxn::BeginRead() {
  // A line read again without fields of its own keeps those a reading before took over, until
  // they are committed (a numbered commit reads the transaction twice before it saves them).
  std::vector<com::ComPtr<DataExtensions>> kept;
  const auto& lines = HeldItemLines().Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto fields = lines[i]->HeldCustomFields();
    if (!fields && i < keptLineFields_.size()) fields = keptLineFields_[i];
    kept.push_back(std::move(fields));
  }
  keptLineFields_ = std::move(kept);
  DescribedTxn::BeginRead();
  // The links are emptied as a client's Clear empties them: Dirty, until a link read makes
  // them Clean again.
  if (auto links = LinkedTxns(); links && ReadsLinks()) links->Clear();
}

void SalesTxn::FromDom(const xml::Node& obj) {
  if (obj.childNodes()->length() - 1 > INT16_MAX) {
    BeginRead();
    com::RaiseOverflow(Traits().kind);
  }
  DescribedTxn::FromDom(obj);
}

bool SalesTxn::ReadField(const std::string& name, const xml::Node& field) { return DescribedTxn::ReadField(name, field); }

const com::DispatchTable& SalesTxn::Members() {
  using T = SalesTxn;
  static const auto table = com::DispatchTable::Build<T>("SalesTxn")
                                .Method("Validate", &T::Validate)
                                .Method("CommitCustomFields", &T::CommitCustomFields)
                                .Method("SaveDataExtensions", &T::SaveDataExtensions)
                                .Get("CustomFields", &T::CustomFields)
                                // By name the state is the computed one: a saved invoice, order or
                                // estimate whose address or lines changed reads Dirty.
                                .Get("ObjectState", &T::ComputedState)
                                // A sales transaction shows no number of the package's own.
                                .Inherit(MembersLess("DescribedTxn", DescribedTxn::Members(), {"TxnNumber"}))
                                .Done();
  return table;
}

}  // namespace tandrel
