/*
 * Carries a fixed asset from package XML into fields and back. ReadField sorts elements into
 * fields and hands the sale aggregate to ReadSale, setters mark the item before they store, and
 * CheckFields demands an account, a purchase date and a purchase description. One WriteBody serves
 * both add and modify, with a flag for the differences; XMLModify puts the identity in front of
 * it. The sale has no object of its own, so its presence is worked out from its fields when
 * writing.
 */
#include "tandrel/items/ItemFixedAsset.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListAccounts = 1;
constexpr std::int64_t kV3 = 30000;
constexpr std::int32_t kErrBadAccount = static_cast<std::int32_t>(0x800403F6u);
// ItemGroup uses the same number for a quantity on a discount member, so the code alone does not
// tell which check failed; the field name or the message does.
constexpr std::int32_t kErrNoPurchaseDate = static_cast<std::int32_t>(0x80040451u);
constexpr std::int32_t kErrNoPurchaseDesc = static_cast<std::int32_t>(0x80040452u);
}  // namespace

// It stands in no tree: its `Children` is no collection at all.
ItemFixedAsset::ItemFixedAsset() : account_(com::MakeObject<qcListObjectRef>()) {
  account_->SetList(kListAccounts);
  HoldNoChildren();
}

void ItemFixedAsset::Touch() {
  // A new item stays new whatever is set, and one in another state becomes dirty. No version is
  // involved here, unlike the calls to MarkModified in the two setters below.
  if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
}

void ItemFixedAsset::SetIsActive(bool value) {
  // Marks first, so if the mark raises, the old value stays. SetAssetAccount keeps the same order.
  MarkModified(20000);
  SetIsActiveUnguarded(value);
}
void ItemFixedAsset::SetAssetAccount(const std::string& name) {
  MarkModified(20000);
  account_->SetFullName(name);
}

// The other setters: mark, then store.
#define TANDREL_FIXED_ASSET_SETTER(Name, Type, field) \
  void ItemFixedAsset::Set##Name(Type value) {        \
    Touch();                                          \
    field = value;                                    \
  }
// A line here defines one setter from its name, its parameter type and the field it fills; the
// type must match the declaration in the class. The macro is undefined after the last line so that
// its name does not reach the rest of the file.
TANDREL_FIXED_ASSET_SETTER(AcquiredAsNew, bool, acquiredAsNew_)
TANDREL_FIXED_ASSET_SETTER(PurchaseDesc, const std::string&, purchaseDesc_)
TANDREL_FIXED_ASSET_SETTER(PurchaseDate, com::Date, purchaseDate_)
TANDREL_FIXED_ASSET_SETTER(PurchaseCost, float, purchaseCost_)
TANDREL_FIXED_ASSET_SETTER(VendorOrPayeeName, const std::string&, vendorOrPayeeName_)
TANDREL_FIXED_ASSET_SETTER(SalesDesc, const std::string&, salesDesc_)
TANDREL_FIXED_ASSET_SETTER(SalesDate, com::Date, salesDate_)
TANDREL_FIXED_ASSET_SETTER(SalesPrice, float, salesPrice_)
TANDREL_FIXED_ASSET_SETTER(SalesExpense, float, salesExpense_)
TANDREL_FIXED_ASSET_SETTER(AssetDesc, const std::string&, assetDesc_)
TANDREL_FIXED_ASSET_SETTER(Location, const std::string&, location_)
TANDREL_FIXED_ASSET_SETTER(PONumber, const std::string&, poNumber_)
TANDREL_FIXED_ASSET_SETTER(SerialNumber, const std::string&, serialNumber_)
TANDREL_FIXED_ASSET_SETTER(WarrantyExpDate, com::Date, warrantyExpDate_)
TANDREL_FIXED_ASSET_SETTER(Notes, const std::string&, notes_)
TANDREL_FIXED_ASSET_SETTER(AssetNumber, const std::string&, assetNumber_)
TANDREL_FIXED_ASSET_SETTER(CostBasis, float, costBasis_)
TANDREL_FIXED_ASSET_SETTER(YearEndAccumulatedDepreciation, com::Currency, yearEndDepreciation_)
TANDREL_FIXED_ASSET_SETTER(YearEndBookValue, com::Currency, yearEndBookValue_)
#undef TANDREL_FIXED_ASSET_SETTER

// ---- reading ----

void ItemFixedAsset::ReadSale(const xml::Node& sale) {
  // The children go into the same flat fields the setters use, and nothing records that an
  // aggregate was present: WriteBody infers a sale from the description and the date.
  for (auto c = sale.firstChild(); c; c = c->nextSibling()) {
    // Skips whitespace and comment nodes, which would otherwise be traced as unknown fields.
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "SalesDesc") salesDesc_ = text;
    else if (name == "SalesDate") salesDate_ = XmlToDate(text);
    else if (name == "SalesPrice") salesPrice_ = XmlToSingle(text);
    else if (name == "SalesExpense") salesExpense_ = XmlToSingle(text);
    else TraceUnknownField("ItemFixedAsset", "Unknown Field: " + name);
  }
}

bool ItemFixedAsset::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  // The match with New is exact: Old gives false, and so does an empty text or one in small
  // letters.
  if (name == "AcquiredAs") acquiredAsNew_ = text == "New";
  else if (name == "PurchaseDesc") purchaseDesc_ = text;
  else if (name == "PurchaseDate") purchaseDate_ = XmlToDate(text);
  else if (name == "PurchaseCost") purchaseCost_ = XmlToSingle(text);
  else if (name == "VendorOrPayeeName") vendorOrPayeeName_ = text;
  else if (name == "FixedAssetSalesInfo") ReadSale(field);
  else if (name == "AssetDesc") assetDesc_ = text;
  else if (name == "Location") location_ = text;
  else if (name == "PONumber") poNumber_ = text;
  else if (name == "SerialNumber") serialNumber_ = text;
  else if (name == "Notes") notes_ = text;
  else if (name == "AssetNumber") assetNumber_ = text;
  else if (name == "WarrantyExpDate") warrantyExpDate_ = XmlToDate(text);
  else if (name == "CostBasis") costBasis_ = XmlToSingle(text);
  else if (name == "YearEndAccumulatedDepreciation") yearEndDepreciation_ = XmlToCurrency(text);
  // The book value takes the plain conversion: an empty text or a percentage is no amount and
  // ends the read.
  else if (name == "YearEndBookValue") {
    // The test for empty comes first because back() must not be called on an empty string. A text
    // of 12% raises here, while an empty one passes this line and is left to TextToCurrency.
    if (!text.empty() && text.back() == '%') com::RaiseTypeMismatch("Tandrel");
    yearEndBookValue_ = TextToCurrency(text);
  }
  else if (name == "AssetAccountRef") account_->FromDom(field);
  else if (IsHierarchyField(name)) TraceUnknownField("ItemFixedAsset", "Unknown Field: " + name);  // it has none
  else return qcItem::ReadField(name, field);
  // True also covers hierarchy fields, which are traced and not stored, so they do not reach
  // qcItem.
  return true;
}

// ---- checks ----

void ItemFixedAsset::CheckFields() {
  CheckName(31);
  // The account is required: an empty one fails as an unknown one does.
  if (!RefExists(*account_)) Errors()->Add(kErrBadAccount, "AssetAccount", "Invalid account specified");
  // A day number of 0 stands for no date, both here and in the sale test of WriteBody.
  if (purchaseDate_.days == 0) Errors()->Add(kErrNoPurchaseDate, "PurchaseDate", "Fixed Assets require a purchase date");
  if (purchaseDesc_.empty())
    Errors()->Add(kErrNoPurchaseDesc, "PurchaseDesc", "Fixed Assets require a purchase description");
}

// ---- writers ----

void ItemFixedAsset::WriteBody(xmlBldr& b, bool modify) const {
  // qbXML is strict about the order of child elements, so a new one belongs at its schema position
  // rather than at the end.
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(IsActive()));
  b.CreateElement("AcquiredAs", acquiredAsNew_ ? "New" : "Old");
  b.CreateElement("PurchaseDesc", purchaseDesc_);
  b.CreateDateElement("PurchaseDate", purchaseDate_, kV3);
  b.CreateElement("PurchaseCost", PriceToXml(purchaseCost_));
  // The optional texts pass modify on as a flag, where PurchaseDesc, which CheckFields requires,
  // uses the plain CreateElement. The sale description below gets false even in a modify, to keep
  // it from being cleared.
  b.CreateElement2("VendorOrPayeeName", vendorOrPayeeName_, modify, kV3);
  AddRefElement(*account_, b, "AssetAccountRef", false, 0);
  // The sale only when there is one, and never cleared by a modify; below qbXML 3.0 none of
  // its elements exists, so the aggregate is left out rather than sent empty. The package's add
  // requires the sale's description (empty text when there is none) and its date; its modify
  // names the aggregate FixedAssetSalesInfoMod, every child optional.
  if ((!salesDesc_.empty() || salesDate_.days != 0) && VersionAtLeast(kV3)) {
    // A price or expense alone does not bring the sale in: a price of 500 with an empty
    // description and a date of 0 days sends no aggregate. Once a description or date is set,
    // price and expense go out even at 0.
    const char* sale = modify ? "FixedAssetSalesInfoMod" : "FixedAssetSalesInfo";
    b.OpenAggregateOnly(sale);
    if (modify) b.CreateElement2("SalesDesc", salesDesc_, false, kV3);
    else b.CreateElement("SalesDesc", salesDesc_, kV3);
    b.CreateDateElement("SalesDate", salesDate_, kV3);
    b.CreateElement("SalesPrice", PriceToXml(salesPrice_), kV3);
    b.CreateElement("SalesExpense", PriceToXml(salesExpense_), kV3);
    b.EndAggregate(sale);
  }
  b.CreateElement2("AssetDesc", assetDesc_, modify, kV3);
  b.CreateElement2("Location", location_, modify, kV3);
  b.CreateElement2("PONumber", poNumber_, modify, kV3);
  b.CreateElement2("SerialNumber", serialNumber_, modify, kV3);
  b.CreateDateElement("WarrantyExpDate", warrantyExpDate_, kV3);
  b.CreateElement2("Notes", notes_, modify, kV3);
  b.CreateElement2("AssetNumber", assetNumber_, modify, kV3);
  // The package types the cost basis as an amount (two decimals), so the price form is refused.
  b.CreateElement("CostBasis", AmountToXml(ToCurrency(costBasis_)), kV3);
  // The year-end amounts are held as currency already, so they need no ToCurrency, unlike the cost
  // basis, which is kept as a float.
  b.CreateElement("YearEndAccumulatedDepreciation", AmountToXml(yearEndDepreciation_), kV3);
  b.CreateElement("YearEndBookValue", AmountToXml(yearEndBookValue_), kV3);
}

std::int32_t ItemFixedAsset::XMLInsert(xmlBldr& b) {
  WriteBody(b, false);
  return 0;
}

std::int32_t ItemFixedAsset::XMLModify(xmlBldr& b) {
  // The identity has to come before the body, so that the record is named ahead of its changes;
  // the add writes none.
  WriteIdentity(b);
  WriteBody(b, true);
  return 0;
}

const com::DispatchTable& ItemFixedAsset::Table() const {
  using S = ItemFixedAsset;
  // The getter behind PurchaseCost is called PurchaseCostValue; for the other members listed here
  // the names match. The table is built on the first call and then shared.
  static const auto table = MembersInOrder(
      "ItemFixedAsset",
      com::DispatchTable::Build<S>("ItemFixedAsset")
          .Property("IsActive", &S::IsActive, &S::SetIsActive)
          .Property("AssetAccount", &S::AssetAccount, &S::SetAssetAccount)
          .Property("AcquiredAsNew", &S::AcquiredAsNew, &S::SetAcquiredAsNew)
          .Property("PurchaseDesc", &S::PurchaseDesc, &S::SetPurchaseDesc)
          .Property("PurchaseDate", &S::PurchaseDate, &S::SetPurchaseDate)
          .Property("PurchaseCost", &S::PurchaseCostValue, &S::SetPurchaseCost)
          .Property("VendorOrPayeeName", &S::VendorOrPayeeName, &S::SetVendorOrPayeeName)
          .Property("SalesDesc", &S::SalesDesc, &S::SetSalesDesc)
          .Property("SalesDate", &S::SalesDate, &S::SetSalesDate)
          .Property("SalesPrice", &S::SalesPrice, &S::SetSalesPrice)
          .Property("SalesExpense", &S::SalesExpense, &S::SetSalesExpense)
          .Property("AssetDesc", &S::AssetDesc, &S::SetAssetDesc)
          .Property("Location", &S::Location, &S::SetLocation)
          .Property("PONumber", &S::PONumber, &S::SetPONumber)
          .Property("SerialNumber", &S::SerialNumber, &S::SetSerialNumber)
          .Property("WarrantyExpDate", &S::WarrantyExpDate, &S::SetWarrantyExpDate)
          .Property("Notes", &S::Notes, &S::SetNotes)
          .Property("AssetNumber", &S::AssetNumber, &S::SetAssetNumber)
          .Property("CostBasis", &S::CostBasis, &S::SetCostBasis)
          .Property("YearEndAccumulatedDepreciation", &S::YearEndAccumulatedDepreciation,
          &S::SetYearEndAccumulatedDepreciation)
          .Property("YearEndBookValue", &S::YearEndBookValue, &S::SetYearEndBookValue)
          .Inherit(TreeMembers())
          .Done(),
      item_orders::kFixedAsset);
  return table;
}

}  // namespace tandrel
