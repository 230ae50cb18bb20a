#include "tandrel/items/BlockItem.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kExpense = 7;
constexpr std::int32_t kOtherExpense = 14;
}  // namespace

BlockItem::BlockItem() : salesOrPurchase_(com::MakeObject<itemSalesOrPurchase>()) {
  ParentRef()->SetList(4);
  if (!State().session.isUSProduct) {
    taxCodeForPurchase_ = com::MakeObject<qcListObjectRef>();
    taxCodeForSale_ = com::MakeObject<qcListObjectRef>();
  }
}

BlockItem::~BlockItem() = default;

ItemBlock& BlockItem::Block() const {
  if (hasSalesAndPurchase_) return *salesAndPurchase_;
  return *salesOrPurchase_;
}

std::int32_t BlockItem::ObjectState() const {
  return state_ == qoObjectStateClean ? Block().ObjectState() : state_;
}

void BlockItem::SetHasSalesAndPurchase(bool value) {
  if (value) {
    salesOrPurchase_ = nullptr;
    salesAndPurchase_ = com::MakeObject<itemSalesAndPurchase>();
  } else {
    salesOrPurchase_ = com::MakeObject<itemSalesOrPurchase>();
    salesAndPurchase_ = nullptr;
  }
  hasSalesAndPurchase_ = value;
}

void BlockItem::SetIsActive(bool value) {
  GuardIsActive();
  SetIsActiveUnguarded(value);
}

void BlockItem::SetSalesTaxCode(const std::string& name) {
  GuardSalesTaxCode();
  SalesTaxCodeRef().SetFullName(name);
}

void BlockItem::SetNonUSRef(com::ComPtr<qcListObjectRef>& ref, const std::string& name) {
  CheckNonUSProperty(true);
  VersionGuard(30000);
  if (!ref) ref = com::MakeObject<qcListObjectRef>();
  ref->SetFullName(name);
}

void BlockItem::SetTaxCodeForSale(const std::string& name) { SetNonUSRef(taxCodeForSale_, name); }
void BlockItem::SetTaxCodeForPurchase(const std::string& name) { SetNonUSRef(taxCodeForPurchase_, name); }

// ---- the figures ----

std::string BlockItem::SalesDescription() const {
  return hasSalesAndPurchase_ ? salesAndPurchase_->SalesDescription() : salesOrPurchase_->Description();
}
std::string BlockItem::PurchaseDescription() const {
  return hasSalesAndPurchase_ ? salesAndPurchase_->PurchaseDescription() : salesOrPurchase_->Description();
}
float BlockItem::SalesCost() const {
  return hasSalesAndPurchase_ ? salesAndPurchase_->SalesPrice() : salesOrPurchase_->Amount();
}
float BlockItem::PurchaseCost() const {
  return hasSalesAndPurchase_ ? salesAndPurchase_->PurchaseCost() : salesOrPurchase_->Amount();
}

bool BlockItem::ContainsExpenseAccount() const {
  if (hasSalesAndPurchase_) return false;
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(1);
  ref->SetFullName(salesOrPurchase_->Account());
  const auto* account = dynamic_cast<const Account*>(ref->Object().get());
  return account && (account->AccountType() == kExpense || account->AccountType() == kOtherExpense);
}

// ---- checks ----

void BlockItem::CheckFields() {
  CheckCommon();
  ItemBlock& block = Block();
  if (block.Validate()) return;
  qcErrors& found = *block.Errors();
  for (std::int32_t i = 1; i <= found.Count(); ++i) {
    auto e = found.Item(com::Variant(i));
    Errors()->Add(e->Number(), e->Field(), e->Description());
  }
}

// ---- writers ----

void BlockItem::WriteTaxCodes(xmlBldr& b) const {
  WriteEditionTaxCodes(b, taxCodeForSale_.get(), taxCodeForPurchase_.get());
}

std::int32_t BlockItem::XMLInsert(xmlBldr& b) {
  WriteHead(b);
  WriteTaxCodes(b);
  Block().WriteAdd(b);
  return 0;
}

std::int32_t BlockItem::XMLModify(xmlBldr& b) {
  RequireVersion(ModMinimum());
  WriteIdentity(b);
  WriteHead(b);
  WriteModTaxCodes(b);
  Block().WriteMod(b);
  return 0;
}

std::int32_t BlockItem::XMLQueryRs(xmlBldr& b) {
  WriteRetHead(b, RetTaxCodeForm());
  if (RetTaxCodeForm() == RetTaxCodes::ByEdition) WriteTaxCodes(b);
  Block().WriteAdd(b);
  WriteUserData(b);
  return 0;
}

// ---- reading ----

void BlockItem::FromDom(const xml::Node& obj) {
  qcItem::FromDom(obj);
  if (Block().ObjectState() == qoObjectStateNew) Block().SetObjectState(qoObjectStateClean);
}

bool BlockItem::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "SalesOrPurchase" || name == "SalesAndPurchase") {
    SetHasSalesAndPurchase(name == "SalesAndPurchase");
    Block().FromDom(field);
  } else if (ReadNonUSTaxCode(name, field, taxCodeForSale_, taxCodeForPurchase_)) {
  } else {
    return qcItem::ReadField(name, field);
  }
  return true;
}

const com::DispatchTable& BlockItem::Members() {
  using S = BlockItem;
  static const auto table = com::DispatchTable::Build<S>("BlockItem")
                                .Property("TaxCodeForSale", &S::TaxCodeForSale, &S::SetTaxCodeForSale)
                                .Property("TaxCodeForPurchase", &S::TaxCodeForPurchase, &S::SetTaxCodeForPurchase)
                                .Property("IsActive", &S::IsActive, &S::SetIsActive)
                                .Property("SalesTaxCode", &S::SalesTaxCode, &S::SetSalesTaxCode)
                                .Get("HasSalesAndPurchase", &S::HasSalesAndPurchase)
                                .Get("SalesOrPurchase", &S::SalesOrPurchase)
                                .Get("SalesAndPurchase", &S::SalesAndPurchase)
                                .Inherit(TreeMembers())
                                .Done();
  return table;
}

}  // namespace tandrel
