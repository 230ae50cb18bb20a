/*
 * Holds two pricing blocks, one with a single amount and account, the other with separate sales
 * and purchase sides and a vendor. Both follow the same path: FromDom fills the fields and sets
 * the state to clean, a setter passes through Guard before it stores, Validate looks up the
 * references of a block that is not clean, and WriteAdd or WriteMod turns the fields into XML. The
 * shared state_ decides what may change: accounts are fixed once the block is no longer new.
 */
#include "tandrel/items/ItemBlocks.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListAccounts = 1;
constexpr std::int32_t kListVendors = 3;
constexpr std::int32_t kErrBadVendor = static_cast<std::int32_t>(0x800403F8u);
}  // namespace

// ---- what both share ----

com::ComPtr<qcErrors> ItemBlock::Errors() {
  // Created on first use and kept, so callers share one collection and Validate empties it instead
  // of replacing it.
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

void ItemBlock::Guard(bool fixed) {
  // A new block stays new whatever is set. After that a fixed field raises before state or value
  // is touched, and another field leaves the block dirty.
  if (state_ == qoObjectStateNew) return;
  if (fixed) com::Raise(kErrFieldNotModifiable, BlockName(), "Field cannot be modified");
  state_ = qoObjectStateDirty;
}

void ItemBlock::WriteRef(xmlBldr& b, const char* tag, const qcListObjectRef& ref) {
  // ListID wins over FullName, and one of them is written, not both: ListID 8-12 with the name
  // Sales gives a lone ListID child. With neither, the whole aggregate is left out, since an empty
  // reference would name nothing.
  const char* child = !ref.ListID().empty() ? "ListID" : !ref.FullName().empty() ? "FullName" : nullptr;
  if (!child) return;
  b.OpenAggregateOnly(tag);
  b.CreateElement(child, ref.ListID().empty() ? ref.FullName() : ref.ListID());
  b.EndAggregate(tag);
}

com::ComPtr<qcListObjectRef> ItemBlock::NewRef(std::int32_t listType) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(listType);
  return ref;
}

// ---- sales or purchase ----

itemSalesOrPurchase::itemSalesOrPurchase() : account_(NewRef(kListAccounts)) { Errors(); }

void itemSalesOrPurchase::SetAccount(const std::string& v) {
  // The guard runs first, so on a saved block the raise leaves the old account name in place.
  Guard(true);
  account_->SetFullName(v);
}
void itemSalesOrPurchase::SetDescription(const std::string& v) {
  Guard(false);
  description_ = v;
}
void itemSalesOrPurchase::SetAmount(float v) {
  Guard(false);
  amount_ = v;
}
void itemSalesOrPurchase::SetAmountIsPercent(bool v) {
  Guard(false);
  amountIsPercent_ = v;
}

void itemSalesOrPurchase::FromDom(const xml::Node& obj) {
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    // Whitespace and comments between the elements are nodes too and carry no field.
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "Desc") {
      description_ = text;
    } else if (name == "Price" || name == "PricePercent") {
      // The element name carries the kind of amount: PricePercent with the text 15 gives the
      // amount 15 and the flag true, and WritePrice picks the same element name again from that
      // flag.
      amountIsPercent_ = name == "PricePercent";
      amount_ = XmlToSingle(text);  // cuts a trailing "%"
    } else if (name == "AccountRef") {
      account_->FromDom(*c);
    }
  }
  // The fields above are filled directly and not through the setters, which would refuse the
  // account or mark the block dirty when it is not new.
  state_ = qoObjectStateClean;
}

void itemSalesOrPurchase::WritePrice(xmlBldr& b) const {
  b.CreateElement(amountIsPercent_ ? "PricePercent" : "Price", PriceToXml(amount_));
}

void itemSalesOrPurchase::WriteAdd(xmlBldr& b) const {
  b.OpenAggregateOnly("SalesOrPurchase");
  if (!description_.empty()) b.CreateElement("Desc", description_);
  WritePrice(b);
  WriteRef(b, "AccountRef", *account_);
  b.EndAggregate("SalesOrPurchase");
}

// Leaves the account out, in line with SetAccount, which refuses a change on a block that is not
// new.
void itemSalesOrPurchase::WriteMod(xmlBldr& b) const {
  b.OpenAggregateOnly("SalesOrPurchaseMod");
  if (!description_.empty()) b.CreateElement("Desc", description_);
  WritePrice(b);
  b.EndAggregate("SalesOrPurchaseMod");
}

bool itemSalesOrPurchase::Validate() {
  Errors()->Clear();
  // A block as read is accepted without looking up its account. Old errors are cleared before
  // this, so an earlier failure does not linger.
  if (state_ == qoObjectStateClean) return true;
  if (!RefExists(*account_)) Errors()->Add(qErrorBadAccount, "Account", "Invalid account specified");
  return Errors()->Count() == 0;
}

const com::DispatchTable& itemSalesOrPurchase::Table() const {
  using B = itemSalesOrPurchase;
  // Built on the first call and shared by later ones; it holds member pointers, so it does not
  // depend on one object.
  static const auto table = com::DispatchTable::Build<B>("itemSalesOrPurchase")
                                .Get("ObjectState", &B::ObjectState)
                                .Get("Errors", &B::Errors)
                                .Property("UserData", &B::UserData, &B::SetUserData)
                                .Property("Account", &B::Account, &B::SetAccount)
                                .Property("Description", &B::Description, &B::SetDescription)
                                .Property("Amount", &B::Amount, &B::SetAmount)
                                .Property("AmountIsPercent", &B::AmountIsPercent, &B::SetAmountIsPercent)
                                .Done();
  return table;
}

// ---- sales and purchase ----

itemSalesAndPurchase::itemSalesAndPurchase()
    : income_(NewRef(kListAccounts)), expense_(NewRef(kListAccounts)), vendor_(NewRef(kListVendors)) {
  Errors();
}

void itemSalesAndPurchase::SetIncomeAccount(const std::string& v) {
  Guard(true);
  income_->SetFullName(v);
}
void itemSalesAndPurchase::SetExpenseAccount(const std::string& v) {
  Guard(true);
  expense_->SetFullName(v);
}
// The old ListID goes: it is written before the name, so the package would keep the old vendor.
void itemSalesAndPurchase::SetVendor(const std::string& v) {
  Guard(false);
  vendor_->SetListID("");
  vendor_->SetFullName(v);
}
void itemSalesAndPurchase::SetSalesDescription(const std::string& v) {
  Guard(false);
  salesDescription_ = v;
}
void itemSalesAndPurchase::SetSalesPrice(float v) {
  Guard(false);
  salesPrice_ = v;
}
void itemSalesAndPurchase::SetPurchaseDescription(const std::string& v) {
  Guard(false);
  purchaseDescription_ = v;
}
void itemSalesAndPurchase::SetPurchaseCost(float v) {
  Guard(false);
  purchaseCost_ = v;
}

void itemSalesAndPurchase::FromDom(const xml::Node& obj) {
  // A field whose element is absent keeps the value it had before the read, and elements with
  // other names are passed over.
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "SalesDesc") salesDescription_ = text;
    else if (name == "SalesPrice") salesPrice_ = XmlToSingle(text);
    else if (name == "PurchaseCost") purchaseCost_ = XmlToSingle(text);
    else if (name == "PurchaseDesc") purchaseDescription_ = text;
    else if (name == "IncomeAccountRef") income_->FromDom(*c);
    else if (name == "ExpenseAccountRef") expense_->FromDom(*c);
    else if (name == "PrefVendorRef") vendor_->FromDom(*c);
  }
  state_ = qoObjectStateClean;
}

void itemSalesAndPurchase::WriteAdd(xmlBldr& b) const {
  b.OpenAggregateOnly("SalesAndPurchase");
  if (!salesDescription_.empty()) b.CreateElement("SalesDesc", salesDescription_);
  b.CreateElement("SalesPrice", PriceToXml(salesPrice_));
  WriteRef(b, "IncomeAccountRef", *income_);
  if (!purchaseDescription_.empty()) b.CreateElement("PurchaseDesc", purchaseDescription_);
  b.CreateElement("PurchaseCost", PriceToXml(purchaseCost_));
  WriteRef(b, "ExpenseAccountRef", *expense_);
  WriteRef(b, "PrefVendorRef", *vendor_);
  b.EndAggregate("SalesAndPurchase");
}

// Both account references are left out, as their setters refuse them on a block that is not new;
// the vendor may change and is written.
void itemSalesAndPurchase::WriteMod(xmlBldr& b) const {
  b.OpenAggregateOnly("SalesAndPurchaseMod");
  if (!salesDescription_.empty()) b.CreateElement("SalesDesc", salesDescription_);
  b.CreateElement("SalesPrice", PriceToXml(salesPrice_));
  // Written even when empty, so a cleared purchase description goes out; WriteAdd skips an empty
  // one.
  b.CreateElement("PurchaseDesc", purchaseDescription_);
  b.CreateElement("PurchaseCost", PriceToXml(purchaseCost_));
  WriteRef(b, "PrefVendorRef", *vendor_);
  b.EndAggregate("SalesAndPurchaseMod");
}

bool itemSalesAndPurchase::Validate() {
  Errors()->Clear();
  if (state_ == qoObjectStateClean) return true;
  // The three checks run independently, so a block with a bad income account and a bad vendor
  // reports two errors at once.
  if (!RefExists(*income_)) Errors()->Add(qErrorBadAccount, "IncomeAccount", "Invalid account specified");
  if (!RefExists(*expense_)) Errors()->Add(qErrorBadAccount, "ExpenseAccount", "Invalid account specified");
  if (!IsRefValid(*vendor_)) Errors()->Add(kErrBadVendor, "Vendor", "Invalid vendor specified");
  return Errors()->Count() == 0;
}

const com::DispatchTable& itemSalesAndPurchase::Table() const {
  using B = itemSalesAndPurchase;
  static const auto table = com::DispatchTable::Build<B>("itemSalesAndPurchase")
                                .Get("ObjectState", &B::ObjectState)
                                .Get("Errors", &B::Errors)
                                .Property("UserData", &B::UserData, &B::SetUserData)
                                .Property("IncomeAccount", &B::IncomeAccount, &B::SetIncomeAccount)
                                .Property("ExpenseAccount", &B::ExpenseAccount, &B::SetExpenseAccount)
                                .Property("Vendor", &B::Vendor, &B::SetVendor)
                                .Property("SalesDescription", &B::SalesDescription, &B::SetSalesDescription)
                                .Property("SalesPrice", &B::SalesPrice, &B::SetSalesPrice)
                                .Property("PurchaseDescription", &B::PurchaseDescription, &B::SetPurchaseDescription)
                                .Property("PurchaseCost", &B::PurchaseCost, &B::SetPurchaseCost)
                                .Method("Validate", &B::Validate)
                                .Done();
  return table;
}

}  // namespace tandrel
