/*
 * Creates entries for the list of other names, either from a name and an active flag or from a
 * full set of optional arguments. Both routes begin in Started, which returns an object the list
 * does not hold yet, and end in AddNew, which puts it there. The dispatch table offers the long
 * form to late-bound callers as Add, next to the members inherited from the list base.
 */
#include "com/dispatch.h"
#include "MemberSubset.h"
#include "tandrel/Gates.h"
#include "tandrel/names/OtherNames.h"

namespace tandrel {

// The earlier errors are cleared before RequireMaster runs, so what is recorded afterwards belongs
// to this add. The caller still has to pass the result to AddNew.
com::ComPtr<OtherName> OtherNames::Started(const std::string& Name) {
  auto other = com::MakeObject<OtherName>();
  Errors()->Clear();
  RequireMaster();
  other->SetName(Name);
  return other;
}

com::ComPtr<OtherName> OtherNames::Add(const std::string& Name, bool IsActive) {
  auto other = Started(Name);
  other->SetIsActive(IsActive);
  AddNew(other);
  return other;
}

com::ComPtr<OtherName> OtherNames::AddMember(const com::Variant& aName, const com::Variant& aCompanyName,
                                             const com::Variant& aAccountNumber, const com::Variant& aAltContact,
                                             const com::Variant& aAltPhone, const com::Variant& aContact,
                                             const com::Variant& aEmail, const com::Variant& aFax,
                                             const com::Variant& aFirstName, const com::Variant& aMiddleName,
                                             const com::Variant& aLastName, const com::Variant& aPhone,
                                             const com::Variant& aSalutation, const com::Variant& aLine1,
                                             const com::Variant& aLine2, const com::Variant& aLine3,
                                             const com::Variant& aCity, const com::Variant& aState,
                                             const com::Variant& aPostalCode, const com::Variant& aCountry,
                                             const com::Variant& aIsActive) {
  // Every field is set before the other name joins the list: a value that fails to convert
  // leaves no half-made record behind.
  auto other = Started(TextOrEmpty(aName));
  const auto text = [&](OtherName::Text field, const com::Variant& value) { other->SetText(field, TextOrEmpty(value)); };
  text(OtherName::kAccountNumber, aAccountNumber);
  text(OtherName::kAltContact, aAltContact);
  text(OtherName::kAltPhone, aAltPhone);
  text(OtherName::kCompanyName, aCompanyName);
  text(OtherName::kContact, aContact);
  text(OtherName::kEmail, aEmail);
  text(OtherName::kFax, aFax);
  text(OtherName::kFirstName, aFirstName);
  // A missing argument means active; an explicit False is kept.
  other->SetIsActive(aIsActive.IsMissing() ? true : aIsActive.ToBool());
  text(OtherName::kLastName, aLastName);
  text(OtherName::kMiddleName, aMiddleName);
  text(OtherName::kPhone, aPhone);
  text(OtherName::kSalutation, aSalutation);
  // Fill receives bare values without names, so their position alone tells a city from a state.
  const com::Variant address[] = {aLine1, aLine2, aLine3, aCity, aState, aPostalCode, aCountry};
  other->GetAddress()->Fill(address);
  AddNew(other);
  return other;
}

namespace {
// The order handed to MembersInOrder. It also names members that come through Inherit, such as
// GetAll.
constexpr std::string_view kOtherNamesOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "GetAll", "GetActive", "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch",
    "GetByDateSpan", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& OtherNames::Table() const {
  using C = OtherNames;
  // Built on the first call and then shared by all instances, so nothing in it may depend on one
  // list's state.
  static const auto table = MembersInOrder(
      "OtherNames",
      com::DispatchTable::Build<C>("OtherNames")
          .Property("IncludeDataExtensions", &C::IncludeDataExtensions, &C::SetIncludeDataExtensions)
          .Method("Add", &C::AddMember)
          .Inherit(qcList::ListMembers())
          .Done(),
      kOtherNamesOrder);
  return table;
}

}  // namespace tandrel
