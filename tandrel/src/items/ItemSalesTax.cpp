/*
 * Keeps a sales tax item's rate, description and vendor, computes tax on an amount, and moves the
 * item to and from qbXML. The three setters and the modify form are held to version 30000, while
 * reading and adding are not. One body writer serves the add, modify and answer forms; they differ
 * in what goes before it and in how the active flag is spelled. TaxRateToXml and TaxAsCurrency are
 * free functions, the latter used by the tax group as well.
 */
#include "tandrel/items/ItemSalesTax.h"

#include <cmath>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Gates.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListVendors = 3;
constexpr std::int32_t kErrBadVendor = static_cast<std::int32_t>(0x800403F8u);
}  // namespace

// Works on the integer of ten-thousandths: 82500 gives 8 and "2500", cut to "8.25", while 70000
// stops at "7.00".
std::string TaxRateToXml(com::Currency rate) {
  // Four decimals, then trailing zeros cut down to two.
  const bool negative = rate.scaled < 0;
  // Negating in unsigned arithmetic keeps the lowest 64-bit value defined, which a signed negation
  // would overflow.
  const std::uint64_t magnitude = negative ? 0ULL - static_cast<std::uint64_t>(rate.scaled) : static_cast<std::uint64_t>(rate.scaled);
  std::string fraction = std::to_string(magnitude % 10000);
  // Leading zeros are lost by to_string and put back here: a scaled 5 becomes "0005", hence
  // "0.0005" and not "0.5".
  fraction.insert(0, 4 - fraction.size(), '0');
  while (fraction.size() > 2 && fraction.back() == '0') fraction.pop_back();
  return (negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
}

ItemSalesTax::ItemSalesTax() : vendor_(com::MakeObject<qcListObjectRef>()) { vendor_->SetList(kListVendors); }

void ItemSalesTax::SetDescription(const std::string& value) {
  VersionGuard(30000);
  description_ = value;
}

void ItemSalesTax::SetTaxRate(com::Currency value) {
  VersionGuard(30000);
  rate_ = value;
}

void ItemSalesTax::SetVendor(const std::string& name) {
  VersionGuard(30000);
  vendor_->SetFullName(name);
}

com::Currency TaxAsCurrency(double tax, const char* source) {
  // Written as a negated less-than so that NaN, for which every such comparison is false, raises
  // too.
  if (!(std::fabs(tax) < 922337203685477.0)) com::RaiseOverflow(source);
  return ToCurrency(tax);
}

// The product has to fit currency before it is divided, so a very large amount can overflow
// although its tax would fit. For 0.0333 at 8.25 the product 0.274725 is held as 0.2747 before the
// division.
com::Currency ItemSalesTax::CalculateTax(com::Currency amount) {
  // The product as the basic language forms it for two currency values: currency again,
  // four decimals, half to even (an overflow raises); then a hundredth of it in double
  // precision, back to currency.
  const com::Currency product = com::VarMul(com::Variant(amount), com::Variant(rate_)).ToCurrency();
  return ToCurrency(CurrencyToDouble(product) / 100.0);
}

bool ItemSalesTax::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "ItemDesc") description_ = text;
  else if (name == "TaxRate") rate_ = XmlToCurrency(text);
  else if (name == "TaxVendorRef") vendor_->FromDom(field);
  else if (IsHierarchyField(name)) return true;  // a tax item has none
  else return qcItem::ReadField(name, field);
  return true;
}

void ItemSalesTax::CheckFields() {
  CheckName(31);
  // A vendor is optional; only one that is named but not found is an error, and it is added to the
  // list, not raised.
  if (!vendor_->Empty() && !RefExists(*vendor_)) Errors()->Add(kErrBadVendor, "Vendor", "Invalid vendor specified");
}

void ItemSalesTax::WriteBody(xmlBldr& b, const char* isActive) const {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", isActive);
  b.CreateElement("ItemDesc", description_);
  b.CreateElement("TaxRate", TaxRateToXml(rate_));
  AddRefElement(*vendor_, b, "TaxVendorRef", false, 0);
}

std::int32_t ItemSalesTax::XMLInsert(xmlBldr& b) {
  WriteBody(b, IsActive() ? "1" : "0");
  return 0;
}

std::int32_t ItemSalesTax::XMLModify(xmlBldr& b) {
  // The version is checked before anything is written, so a refusal leaves the builder without a
  // partial request.
  RequireVersion(30000);
  WriteIdentity(b);
  WriteBody(b, IsActive() ? "true" : "false");
  return 0;
}

std::int32_t ItemSalesTax::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  WriteBody(b, IsActive() ? "true" : "false");
  qcItem::WriteUserData(b);
  return 0;
}

const com::DispatchTable& ItemSalesTax::Table() const {
  using S = ItemSalesTax;
  static const auto table = MembersInOrder(
      "ItemSalesTax",
      com::DispatchTable::Build<S>("ItemSalesTax")
          .Get("Name", &S::Name, com::DISPID_VALUE)  // the default member
          .Property("Description", &S::Description, &S::SetDescription)
          .Property("TaxRate", &S::TaxRate, &S::SetTaxRate)
          .Property("Vendor", &S::Vendor, &S::SetVendor)
          .Method("Validate", &S::ValidateItem)
          .Inherit(Members())
          .Inherit(TaxMembers<S>())
          .Done(),
      item_orders::kSalesTax);
  return table;
}

}  // namespace tandrel
