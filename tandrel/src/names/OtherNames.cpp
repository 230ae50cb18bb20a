#include "com/dispatch.h"
#include "MemberSubset.h"
#include "tandrel/Gates.h"
#include "tandrel/names/OtherNames.h"

namespace tandrel {

com::ComPtr<OtherName> OtherNames::Add(const std::string& Name, bool IsActive) {
  auto other = com::MakeObject<OtherName>();
  Errors()->Clear();
  RequireMaster();
  other->SetName(Name);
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
  auto other = Add(TextOrEmpty(aName), aIsActive.IsMissing() ? true : aIsActive.ToBool());
  const std::pair<OtherName::Text, const com::Variant*> texts[] = {
      {OtherName::kAccountNumber, &aAccountNumber}, {OtherName::kAltContact, &aAltContact},
      {OtherName::kAltPhone, &aAltPhone},           {OtherName::kCompanyName, &aCompanyName},
      {OtherName::kContact, &aContact},             {OtherName::kEmail, &aEmail},
      {OtherName::kFax, &aFax},                     {OtherName::kFirstName, &aFirstName},
      {OtherName::kLastName, &aLastName},           {OtherName::kMiddleName, &aMiddleName},
      {OtherName::kPhone, &aPhone},                 {OtherName::kSalutation, &aSalutation},
  };
  for (const auto& [field, value] : texts) other->SetText(field, TextOrEmpty(*value));
  const com::Variant address[] = {aLine1, aLine2, aLine3, aCity, aState, aPostalCode, aCountry};
  other->GetAddress()->Fill(address);
  return other;
}

namespace {
constexpr std::string_view kOtherNamesOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "_NewEnum", "Remove", "Clear", "Add",
    "Delete", "GetAll", "GetActive", "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch",
    "GetByDateSpan", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& OtherNames::Table() const {
  using C = OtherNames;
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
