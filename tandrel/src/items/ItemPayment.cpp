/*
 * Holds a payment item's description, deposit account and payment method, and turns them into
 * qbXML and back. The two references are objects bound to their lists at construction; setters
 * give them names, ReadField fills them from a record. CheckFields is meant to run before
 * XMLInsert, because its look-ups supply the ListID that the add form writes. There is no modify
 * form, and the two reference setters refuse any item that is not new.
 */
#include "tandrel/items/ItemPayment.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListAccounts = 1;
constexpr std::int32_t kListPaymentMethods = 11;
}  // namespace

// Each reference gets its list number before any name, since a look-up by name needs to know which
// list to search.
ItemPayment::ItemPayment() : depositTo_(com::MakeObject<qcListObjectRef>()), method_(com::MakeObject<qcListObjectRef>()) {
  depositTo_->SetList(kListAccounts);
  method_->SetList(kListPaymentMethods);
}

// Called first in the setters, so a refusal leaves the reference as it was.
void ItemPayment::RefuseSaved() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "ItemPayment", "Field cannot be modified");
}

void ItemPayment::SetDescription(const std::string& value) { description_ = value; }

void ItemPayment::SetDepositToAccount(const std::string& name) {
  RefuseSaved();
  depositTo_->SetFullName(name);
}

void ItemPayment::SetPaymentMethod(const std::string& name) {
  RefuseSaved();
  method_->SetFullName(name);
}

// True means the field was dealt with. Hierarchy fields are swallowed here, so they do not reach
// the base reader.
bool ItemPayment::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "ItemDesc") description_ = field.text();
  else if (name == "DepositToAccountRef") depositTo_->FromDom(field);
  else if (name == "PaymentMethodRef") method_->FromDom(field);
  else if (IsHierarchyField(name)) return true;  // a payment item has none
  else return qcItem::ReadField(name, field);
  return true;
}

void ItemPayment::CheckFields() {
  CheckName(31);
  // The look-ups fill in the ListIDs the Add form prefers; what they miss the package refuses.
  RefExists(*depositTo_);
  // The method is optional and is looked up only when named. Neither look-up's result is tested,
  // so a miss adds no error in this method.
  if (!method_->Empty()) RefExists(*method_);
}

void ItemPayment::WriteRefs(xmlBldr& b, bool depositByListID) const {
  // The Add form names the deposit account by ListID first; the answer form by full name.
  if (!depositByListID) {
    AddRefElement(*depositTo_, b, "DepositToAccountRef", false, 0);
  } else if (!depositTo_->Empty()) {
    // An empty account writes no element in this branch.
    std::string tag = "DepositToAccountRef";
    depositTo_->XMLInsert(b, tag);
  }
  AddRefElement(*method_, b, "PaymentMethodRef", false, 0);
}

std::int32_t ItemPayment::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  b.CreateElement("ItemDesc", description_);
  WriteRefs(b, true);
  return 0;
}

// Raises for every call, so a changed payment item cannot be sent.
std::int32_t ItemPayment::XMLModify(xmlBldr&) { RaiseLibraryError("ItemPayment", "XMLModify not supported"); }

std::int32_t ItemPayment::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  b.CreateElement("ItemDesc", description_);
  WriteRefs(b, false);
  qcItem::WriteUserData(b);
  return 0;
}

const com::DispatchTable& ItemPayment::Table() const {
  using S = ItemPayment;
  static const auto table = MembersInOrder(
      "ItemPayment",
      com::DispatchTable::Build<S>("ItemPayment")
          .Get("Name", &S::Name, com::DISPID_VALUE)  // the default member
          .Property("Description", &S::Description, &S::SetDescription)
          .Property("DepositToAccount", &S::DepositToAccount, &S::SetDepositToAccount)
          .Property("PaymentMethod", &S::PaymentMethod, &S::SetPaymentMethod)
          .Inherit(Members())
          .Done(),
      item_orders::kPayment);
  return table;
}

}  // namespace tandrel
