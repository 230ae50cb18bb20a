#include "tandrel/items/qcItem.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationConstants.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListSalesTaxCodes = 2;
constexpr std::int32_t kErrParentKind = static_cast<std::int32_t>(0x80040450u);
constexpr std::int32_t kErrBadSalesTaxCode = static_cast<std::int32_t>(0x800403F7u);
}  // namespace

qcItem::qcItem() : salesTaxCode_(com::MakeObject<qcListObjectRef>()) { salesTaxCode_->SetList(kListSalesTaxCodes); }
qcItem::~qcItem() = default;

com::ComPtr<DataExtensions> qcItem::CustomFields() {
  if (!customFields_) customFields_ = com::MakeObject<DataExtensions>();
  customFields_->SetOwnerId("0");
  customFields_->SetOwnerType(ObjectType());
  return customFields_;
}

com::ComPtr<DataExtensions> qcItem::ApplicationFields() {
  if (!applicationFields_) applicationFields_ = com::MakeObject<DataExtensions>();
  applicationFields_->SetOwnerType(ObjectType());
  applicationFields_->SetOwnerId(State().session.dataExtensionsGUID);
  return applicationFields_;
}

bool qcItem::SaveDataExtensions(const std::string& ListOrTxnId) {
  if (!applicationFields_) applicationFields_ = com::MakeObject<DataExtensions>();
  bool failed = applicationFields_->Commit(ListOrTxnId, "") != 0;
  if (CommitsCustomFields() && VersionAtLeast(30000)) {
    if (!customFields_) customFields_ = com::MakeObject<DataExtensions>();
    failed = customFields_->Commit(ListOrTxnId, "") != 0;
  }
  return failed;
}

std::int32_t qcItem::ListObjectXMLModify(xmlBldr&) { RaiseLibraryError(Traits().kind, "Modify not supported"); }

void qcItem::VersionGuard(std::int64_t minimum) {
  if (state_ == qoObjectStateNew) return;
  if (!VersionAtLeast(minimum)) com::Raise(kErrFieldNotModifiable, Traits().kind, "Field cannot be modified");
  state_ = qoObjectStateDirty;
}

bool qcItem::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "FullName") {
    replyFullName_ = field.text();
  } else if (name == "IsActive") {
    isActive_ = com::Variant(field.text()).ToBool();
  } else if (name == "SalesTaxCodeRef") {
    salesTaxCode_->FromDom(field);
  } else if (name == "UserData") {
    SetUserData(com::Variant(field.text()));
  } else if (name == "DataExtRet") {
    DataExtFromDom(*this, field);
  } else {
    return false;
  }
  return true;
}

void qcItem::CheckCommon() {
  CheckName(31);
  CheckParentInPlace();
  CheckSalesTaxCode();
}

void qcItem::CheckSalesTaxCode() {
  if (!IsRefValid(*salesTaxCode_))
    Errors()->Add(kErrBadSalesTaxCode, "SalesTaxCode", "Invalid sales tax code specified");
}

void qcItem::CheckParent(const qcListObject& parent) {
  // Until every kind has its class a parent may be a stand-in, whose kind is not known.
  if (const auto* item = dynamic_cast<const qcItem*>(&parent); item && item->ItemType() != ItemType())
    Errors()->Add(kErrParentKind, "Parent", "Parent item type must be the same as the child's");
}

void qcItem::WriteHead(xmlBldr& b) const {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", isActive_ ? "true" : "false");
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
}

void qcItem::WriteRetHead(xmlBldr& b, RetTaxCodes codes) const {
  b.CreateElement("ListID", ListID());
  b.CreateElement("TimeCreated", DateToXml(TimeCreated()));
  b.CreateElement("TimeModified", DateToXml(TimeModified()));
  b.CreateElement("EditSequence", EditSequence());
  b.CreateElement("Name", Name());
  b.CreateElement("FullName", replyFullName_);
  b.CreateElement("IsActive", isActive_ ? "true" : "false");
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
  b.CreateElement("Sublevel", std::to_string(Sublevel()));
  if (codes == RetTaxCodes::SalesTaxCodeByName) {
    AddRefElement(*salesTaxCode_, b, "SalesTaxCodeRef", false, 0);
  } else if (codes == RetTaxCodes::SalesTaxCodeByListID) {
    std::string tag;
    salesTaxCode_->XMLInsert(b, tag);
  }
}

void qcItem::WriteEditionTaxCodes(xmlBldr& b, const qcListObjectRef* sale, const qcListObjectRef* purchase) const {
  if (State().session.isUSProduct) {
    AddRefElement(*salesTaxCode_, b, "SalesTaxCodeRef", false, 0);
    return;
  }
  if (purchase) AddRefElement(*purchase, b, "TaxCodeForPurchaseRef", false, 0);
  if (sale) AddRefElement(*sale, b, "TaxCodeForSaleRef", false, 0);
}

bool qcItem::ReadNonUSTaxCode(const std::string& name, const xml::Node& field, com::ComPtr<qcListObjectRef>& sale,
                              com::ComPtr<qcListObjectRef>& purchase) {
  if (name != "TaxCodeForSaleRef" && name != "TaxCodeForPurchaseRef") return false;
  auto& ref = name == "TaxCodeForSaleRef" ? sale : purchase;
  if (!ref) ref = com::MakeObject<qcListObjectRef>();
  ref->FromDom(field);
  return true;
}

com::Variant qcItem::FromDomAnswer() const {
  switch (ItemType()) {
    case qbItemInventory:
    case qbItemGroup:
    case qbItemAssembly:
    case qbItemFixedAsset:
      return {};
    default:
      return std::int32_t{0};
  }
}

void qcItem::WriteUserData(xmlBldr& b) const {
  const com::Variant user = UserData();
  if (!user.IsEmpty() && !user.IsObject()) b.CreateElement("UserData", user.ToDisplayString());
}

// What every kind answers by name: its own interface, never the summary figures or the list
// element's members that transaction lines and lists reach in C++.
const com::DispatchTable& qcItem::InterfaceMembers() {
  using S = qcItem;
  static const auto table = com::DispatchTable::Build<S>("qcItem")
                                .Get("ListID", &S::ListID)
                                .Get("Name", &S::Name)
                                .Get("ItemType", &S::ItemType)
                                .Get("CollectionKey", &S::CollectionKey)
                                .Get("Errors", &S::Errors)
                                .Get("SalesDescription", &S::SalesDescription)
                                .Get("PurchaseDescription", &S::PurchaseDescription)
                                .Get("SalesCostIsPercent", &S::SalesCostIsPercent)
                                .Get("PurchaseCostIsPercent", &S::PurchaseCostIsPercent)
                                .Get("SalesCost", &S::SalesCost)
                                .Get("PurchaseCost", &S::PurchaseCost)
                                .Get("SalesTaxCode", &S::SalesTaxCode)
                                .Get("HasSalesAndPurchase", &S::HasSalesAndPurchase)
                                .Get("ContainsExpenseAccount", &S::ContainsExpenseAccount)
                                .Property("ObjectState", &S::ItemObjectState, &S::SetItemObjectState)
                                .Get("Parent", &S::Parent)
                                .Get("Children", &S::Children)
                                .Get("FullName", &S::FullName)
                                .Get("Sublevel", &S::Sublevel)
                                .Get("SupportsChildren", &S::SupportsChildren)
                                .Method("FromDom", &S::FromDomMember)
                                .Method("Validate", &S::ValidateMember)
                                .Done();
  return table;
}

const com::DispatchTable& qcItem::Members() {
  using S = qcItem;
  static const auto table = com::DispatchTable::Build<S>("qcItem")
                                .Get("CustomFields", &S::CustomFields)
                                .Get("ApplicationFields", &S::ApplicationFields)
                                .Method("SaveDataExtensions", &S::SaveDataExtensions)
                                .Property("ObjectState", &S::ObjectState, &S::SetItemObjectState)
                                .Get("ItemType", &S::ItemType)
                                .Get("ListID", &S::ListID)
                                .Get("Name", &S::Name)
                                .Get("CollectionKey", &S::CollectionKey)
                                .Get("Errors", &S::Errors)
                                .Property("UserData", &S::UserData, &S::SetUserData)
                                .Get("FullName", &S::FullName)
                                .Get("IsActive", &S::IsActive)
                                .Get("TimeCreated", &S::TimeCreated)
                                .Get("TimeModified", &S::TimeModified)
                                .Get("EditSequence", &S::EditSequence)
                                .Method("Validate", &S::ValidateMember)
                                .Inherit(InterfaceMembers())
                                .Done();
  return table;
}

const com::DispatchTable& qcItem::TreeMembers() {
  using S = qcItem;
  static const auto table = com::DispatchTable::Build<S>("qcItem")
                                .Get("Parent", &S::Parent)
                                .Get("Children", &S::Children)
                                .Get("Sublevel", &S::Sublevel)
                                .Inherit(Members())
                                .Done();
  return table;
}

}  // namespace tandrel
