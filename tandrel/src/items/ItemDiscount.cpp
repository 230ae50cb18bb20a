/*
 * Handles a discount item, which can be added and written into a query answer but not modified.
 * ReadField takes the discount's own elements and passes the rest to qcItem, CheckFields collects
 * errors, XMLInsert and XMLQueryRs write the fields out, and XMLModify raises. The rate lives in
 * two fields, amount_ and amountIsPercent_, and the flag stands for the element name both in
 * reading and in writing.
 */
#include "tandrel/items/ItemDiscount.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListAccounts = 1;
constexpr std::int32_t kErrBadSalesTaxCode = static_cast<std::int32_t>(0x800403F7u);
}  // namespace

ItemDiscount::ItemDiscount() : account_(com::MakeObject<qcListObjectRef>()) {
  account_->SetList(kListAccounts);
  // Only read from replies and never resolved, so it names no list.
  if (!State().session.isUSProduct) taxCode_ = com::MakeObject<qcListObjectRef>();
}

// An add-only kind: its references stay as the package holds them.
void ItemDiscount::RefuseSaved() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "ItemDiscount", "Field cannot be modified");
}

// Description, amount and percent flag are stored without the check that guards the two
// references, and they leave state_ as it is.
void ItemDiscount::SetDescription(const std::string& value) { description_ = value; }

com::Currency ItemDiscount::Amount() const { return ToCurrency(static_cast<double>(amount_)); }

void ItemDiscount::SetAmount(com::Currency value) { amount_ = static_cast<float>(CurrencyToDouble(value)); }

void ItemDiscount::SetAmountIsPercent(bool value) { amountIsPercent_ = value; }

void ItemDiscount::SetAccount(const std::string& name) {
  // Refuses first, so a failed set leaves the account reference of a saved item untouched.
  RefuseSaved();
  account_->SetFullName(name);
}

void ItemDiscount::SetSalesTaxCode(const std::string& name) {
  RefuseSaved();
  SalesTaxCodeRef().SetFullName(name);
}

bool ItemDiscount::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "ItemDesc") {
    description_ = text;
  } else if (name == "DiscountRate" || name == "DiscountRatePercent") {
    // The element names the kind of rate before its text is read: a text that does not convert
    // leaves the flag of the element it came in. The rate is read as currency (four decimals),
    // then kept in single precision.
    amountIsPercent_ = name == "DiscountRatePercent";
    amount_ = static_cast<float>(CurrencyToDouble(XmlToCurrency(text)));
  } else if (name == "AccountRef") {
    account_->FromDom(field);
  } else if (name == "TaxCodeRef") {
    // The constructor creates taxCode_ for non-US products alone; otherwise it is null, and the
    // element is accepted but dropped.
    if (taxCode_) taxCode_->FromDom(field);
  } else {
    return qcItem::ReadField(name, field);
  }
  return true;
}

void ItemDiscount::CheckFields() {
  CheckName(31);
  CheckParentInPlace();
  // The tax code is optional, so an empty reference passes while a filled one must be found.
  if (!SalesTaxCodeRef().Empty() && !RefExists(SalesTaxCodeRef()))
    Errors()->Add(kErrBadSalesTaxCode, "ItemDiscount.SalesTaxCode", "Invalid sales tax code specified");
  // The account gets no such test for empty first, because it is required.
  if (!RefExists(*account_)) Errors()->Add(qErrorBadAccount, "Account", "Invalid account specified");
}

void ItemDiscount::WriteRate(xmlBldr& b) const {
  // Amount 10 with the flag true gives DiscountRatePercent, and with the flag false DiscountRate,
  // so a change to the number may need a change to the flag as well.
  b.CreateElement(amountIsPercent_ ? "DiscountRatePercent" : "DiscountRate", PriceToXml(amount_));
}

std::int32_t ItemDiscount::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(IsActive()));
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
  b.CreateElement("ItemDesc", description_);
  AddRefElement(SalesTaxCodeRef(), b, "SalesTaxCodeRef", false, 0);
  // A rate of 0 is left out of the add, while the query answer writes it regardless.
  if (amount_ != 0) WriteRate(b);
  AddRefElement(*account_, b, "AccountRef", false, 0);
  return 0;
}

// The raise ends the call, which is why there is no return value and the builder parameter has no
// name.
std::int32_t ItemDiscount::XMLModify(xmlBldr&) { RaiseLibraryError("ItemDiscount", "Modify not allowed"); }

std::int32_t ItemDiscount::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
  // The add leaves the level out and gives just the parent reference.
  b.CreateElement("Sublevel", std::to_string(Sublevel()));
  b.CreateElement("ItemDesc", description_);
  AddRefElement(SalesTaxCodeRef(), b, "SalesTaxCodeRef", false, 0);
  WriteRate(b);
  AddRefElement(*account_, b, "AccountRef", false, 0);
  qcItem::WriteUserData(b);
  return 0;
}

const com::DispatchTable& ItemDiscount::Table() const {
  using S = ItemDiscount;
  static const auto table = MembersInOrder(
      "ItemDiscount",
      com::DispatchTable::Build<S>("ItemDiscount")
          .Get("Name", &S::Name, com::DISPID_VALUE)  // the default member
          .Get("TaxCode", &S::TaxCode)
          .Property("Description", &S::Description, &S::SetDescription)
          .Property("Amount", &S::Amount, &S::SetAmount)
          .Property("AmountIsPercent", &S::AmountIsPercent, &S::SetAmountIsPercent)
          .Property("Account", &S::Account, &S::SetAccount)
          .Property("SalesTaxCode", &S::SalesTaxCode, &S::SetSalesTaxCode)
          .Inherit(TreeMembers())
          .Done(),
      item_orders::kDiscount);
  return table;
}

}  // namespace tandrel
