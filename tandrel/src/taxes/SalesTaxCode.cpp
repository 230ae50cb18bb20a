/*
 * Holds the sales tax code and the list that creates it. SalesTaxCodes::Add fills a new code and
 * passes it to AddNew; ReadField takes the two fields of its own and leaves the rest to
 * ReadShared, and the writers turn the fields back into XML. CheckCode keeps the name and
 * description rules apart from any one object, so TaxCode applies the same limits. Both dispatch
 * tables are cut down to a fixed list of names in a fixed order.
 */
#include "com/dispatch.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
// Codes for the two length rules in CheckCode. An empty name uses the shared kErrNameNull instead.
constexpr std::int32_t kErrCodeTooLong = static_cast<std::int32_t>(0x80040578u);
constexpr std::int32_t kErrCodeDescriptionTooLong = static_cast<std::int32_t>(0x80040579u);
}  // namespace

bool SalesTaxCode::ReadField(const std::string& name, const xml::Node& field) {
  // Desc and IsTaxable belong to this class. ReadShared decides every other name, and its result
  // tells the caller whether the field was known.
  if (name == "Desc") description_ = field.text();
  else if (name == "IsTaxable") isTaxable_ = XmlToBool(field.text());
  else return ReadShared(name, field);
  return true;
}

// Works on the error collection and texts passed in, so a different class can use it with its own.
// "TAX" passes, "TAXA" adds the length error, and an empty name gets the null error alone.
void SalesTaxCode::CheckCode(qcErrors& errors, const std::string& name, const std::string& description) {
  if (name.empty()) errors.Add(kErrNameNull, "Name", "Name cannot be null");
  else if (com::Utf16Length(name) > 3)
    errors.Add(kErrCodeTooLong, "Name", "Sales tax code name cannot exceed 3 characters");
  // Tested whatever the name check found, so one call can report both fields. An empty description
  // is accepted, and 31 units is the longest that passes.
  if (com::Utf16Length(description) > 31)
    errors.Add(kErrCodeDescriptionTooLong, "Description", "Sales tax code description cannot exceed 31 characters");
}

std::int32_t SalesTaxCode::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(IsActive()));
  b.CreateElement("IsTaxable", BoolToXml(isTaxable_));
  // Written even when empty, since CreateElement forces the element out; an empty description is
  // sent as an empty Desc.
  b.CreateElement("Desc", description_);
  return 0;
}

std::int32_t SalesTaxCode::XMLQueryRs(xmlBldr& b) {
  WriteAnswerHead(b, true);
  b.CreateElement("IsTaxable", BoolToXml(isTaxable_));
  b.CreateElement("Desc", description_);
  WriteUserData(b);
  return 0;
}

// This raises before anything is written, so the builder's text stays as it was.
std::int32_t SalesTaxCode::XMLModify(xmlBldr&) { RaiseLibraryError("SalesTaxCode", "XMLModify not supported"); }

namespace {
// The interface's members in its order and no other (the list element's own members are the
// library's), for late binders that cache member numbers.
constexpr std::string_view kSalesTaxCodeOrder[] = {
    "ObjectState", "IsTaxable", "IsActive", "Errors", "UserData", "ListID", "TimeCreated", "TimeModified",
    "EditSequence", "Name", "Description", "CollectionKey", "FullName", "Validate"};
}  // namespace

const com::DispatchTable& SalesTaxCode::Table() const {
  using S = SalesTaxCode;
  // The table is built once and shared by all codes. A member added to the builder also needs its
  // name in kSalesTaxCodeOrder, because names outside that list are left out.
  static const auto table = MembersOnlyInOrder(
      "SalesTaxCode",
      com::DispatchTable::Build<S>("SalesTaxCode")
          .Get("IsTaxable", &S::IsTaxable)
          .Get("TimeCreated", &S::TimeCreatedText)
          .Get("TimeModified", &S::TimeModifiedText)
          .Get("Description", &S::Description)
          .Inherit(FlatMembers())
          .Done(),
      kSalesTaxCodeOrder);
  return table;
}

com::ComPtr<SalesTaxCode> SalesTaxCodes::Add(const std::string& Name, const std::string& Description, bool IsTaxable,
                                             bool IsActive) {
  auto code = com::MakeObject<SalesTaxCode>();
  // Checked before the code is filled or added. If it raises, the new object is released by its
  // smart pointer and the list is unchanged.
  RequireMaster();
  code->SetName(Name);
  code->SetDescription(Description);
  code->SetIsActive(IsActive);
  code->SetIsTaxable(IsTaxable);
  AddNew(code);
  return code;
}

namespace {
// The interface's members in its order, for late binders that cache member numbers; the list
// interface's ListType is the library's, not the interface's.
constexpr std::string_view kSalesTaxCodesOrder[] = {
    "Item", "Add", "Delete", "Errors", "ItemExists", "Count", "NewEnum", "Remove", "Clear", "GetAll",
    "GetActive", "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch", "GetByDateSpan",
    "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& SalesTaxCodes::Table() const {
  using C = SalesTaxCodes;
  // Add is this class's own entry and the rest come from the general list members. The order list
  // then drops whatever it does not name, ListType among them.
  static const auto table = MembersOnlyInOrder(
      "SalesTaxCodes",
      com::DispatchTable::Build<C>("SalesTaxCodes")
          .Method("Add", &C::AddMember)
          .Inherit(qcList::ListMembers())
          .Done(),
      kSalesTaxCodesOrder);
  return table;
}

}  // namespace tandrel
