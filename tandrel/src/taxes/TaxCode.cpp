#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/taxes/TaxCodes.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

bool TaxCode::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "Desc") description_ = text;
  else if (name == "Tax1Rate") tax1Rate_ = XmlToSingle(text);
  else if (name == "Tax2Rate") tax2Rate_ = XmlToSingle(text);
  else if (name == "IsTax1Exempt") tax1Exempt_ = XmlToBool(text);
  else if (name == "IsTax2Exempt") tax2Exempt_ = XmlToBool(text);
  else if (name == "IsPiggybackRate") isPiggybackRate_ = XmlToBool(text);
  else return ReadShared(name, field);
  return true;
}

// The sales-tax codes' rules and texts.
void TaxCode::CheckFields() { SalesTaxCode::CheckCode(*Errors(), Name(), description_); }

std::int32_t TaxCode::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  b.CreateElement("Desc", description_);
  return 0;
}

std::int32_t TaxCode::XMLQueryRs(xmlBldr& b) {
  WriteAnswerHead(b, false);
  b.CreateElement("Desc", description_);
  WriteUserData(b);
  return 0;
}

std::int32_t TaxCode::XMLModify(xmlBldr&) { RaiseLibraryError("TaxCode", "XMLModify not supported"); }
std::int32_t TaxCode::ListObjectXMLModify(xmlBldr&) { RaiseLibraryError("TaxCode", "Modify not supported"); }

namespace {
// The interface's members in its order and no other (the list element's own members are the
// library's), for late binders that cache member numbers.
constexpr std::string_view kTaxCodeOrder[] = {
    "ObjectState", "IsActive", "Errors", "UserData", "ListID", "TimeCreated", "TimeModified", "EditSequence",
    "Name", "CollectionKey", "FullName", "Description", "Tax1Rate", "Tax2Rate", "Tax1Exempt", "Tax2Exempt",
    "IsPiggybackRate", "IsECVatCode", "Validate"};
}  // namespace

const com::DispatchTable& TaxCode::Table() const {
  using T = TaxCode;
  static const auto table = MembersOnlyInOrder(
      "TaxCode",
      com::DispatchTable::Build<T>("TaxCode")
          // The time stamps by name are texts in the general date form, as the sales-tax codes'.
          .Get("TimeCreated", &T::TimeCreatedText)
          .Get("TimeModified", &T::TimeModifiedText)
          .Get("Description", &T::Description)
          .Get("Tax1Rate", &T::Tax1Rate)
          .Get("Tax2Rate", &T::Tax2Rate)
          .Get("Tax1Exempt", &T::Tax1Exempt)
          .Get("Tax2Exempt", &T::Tax2Exempt)
          .Get("IsPiggybackRate", &T::IsPiggybackRate)
          .Get("IsECVatCode", &T::IsECVatCode)
          .Inherit(FlatMembers())
          .Done(),
      kTaxCodeOrder);
  return table;
}

std::int32_t TaxCodes::GetAll(const std::string& sMDBPath) { return qcList::GetAll(0, sMDBPath); }

com::ComPtr<qcListObject> TaxCodes::GetByListID(const std::string&) { return nullptr; }

std::int32_t TaxCodes::Delete(const std::string& ListID, bool) {
  return qcList::Delete(ListID, false);
}

void TaxCodes::AddObject(const com::ComPtr<qcListObject>& oObject) {
  if (!dynamic_cast<TaxCode*>(oObject.get())) com::RaiseTypeMismatch(kTaxCodeTraits.kind);
  ListCollection<TaxCode>::AddObject(oObject);
}

namespace {
// The interface's members in its order, for late binders that cache member numbers. The list
// interface's own members (GetActive, Commit, Validate, ListType, GetByListID) are the library's,
// not the interface's.
constexpr std::string_view kTaxCodesOrder[] = {
    "Item", "Delete", "Errors", "ItemExists", "Count", "NewEnum", "Remove", "Clear", "GetAll",
    "GetByFullName"};
}  // namespace

const com::DispatchTable& TaxCodes::Table() const {
  using C = TaxCodes;
  static const auto table = MembersOnlyInOrder(
      "TaxCodes",
      com::DispatchTable::Build<C>("TaxCodes")
          .Method("Delete", &C::DeleteMember)
          .Method("GetAll", &C::GetAllMember)
          .Method("GetByFullName", &C::GetByFullNameMember)
          .Inherit(qcList::Members())
          .Done(),
      kTaxCodesOrder);
  return table;
}

}  // namespace tandrel
