/*
 * Keeps the list of vendors: adds them, renames them and forwards lookups of several names. Both
 * adds go through Started, fill the vendor while it is still outside the list, and finish with
 * AddNew. Rename depends on how a vendor is keyed, by pending key while New and by name
 * afterwards. The members taking Variants convert the arguments of late-bound callers, fill in
 * defaults for missing ones, and are registered in the dispatch table under the plain names.
 */
#include "com/dispatch.h"
#include "KeyedLookup.h"
#include "MemberSubset.h"
#include "MoveRenamed.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Gates.h"
#include "tandrel/names/Vendors.h"

namespace tandrel {

// Returns a vendor that belongs to no list yet; the caller must hand it to AddNew. Old errors are
// cleared first, so they are not mistaken for errors of this add.
com::ComPtr<Vendor> Vendors::Started(const std::string& Name) {
  auto vendor = com::MakeObject<Vendor>();
  Errors()->Clear();
  RequireMaster();
  vendor->SetGuardedName(Name);
  return vendor;
}

com::ComPtr<Vendor> Vendors::Add(const std::string& Name) {
  auto vendor = Started(Name);
  AddNew(vendor);
  return vendor;
}

// Nothing is asked of the package: a clash with another vendor of the package shows at the
// commit. A renamed vendor that is not New moves to the end of the list under its new key; a
// key another element holds is refused before anything changes, so the vendor never drops out.
bool Vendors::Rename(Vendor& o, const std::string& NewName) {
  if (o.ObjectState() == qoObjectStateNew) {
    o.SetGuardedName(NewName);  // held under its pending key, which does not change
    return true;
  }
  // For a vendor that is not New the key is its name, so changing the name without moving it would
  // leave it filed under the old key. The rename is passed as a callback so that the helper can
  // place it between its own check and the move.
  MoveRenamedToEnd(*this, o, NewName, [&] { o.SetGuardedName(NewName); });
  return true;
}

// IsObject is asked first, so ToDispatch runs only on a value that holds an object. A plain value
// or an object of another class returns false and raises nothing.
bool Vendors::RenameMember(com::Variant& o, const std::string& name) {
  auto* vendor = o.IsObject() ? dynamic_cast<Vendor*>(o.ToDispatch().get()) : nullptr;
  return vendor ? Rename(*vendor, name) : false;
}

com::ComPtr<Vendor> Vendors::AddMember(const com::Variant& aName, const com::Variant& aCompanyName,
                                       const com::Variant& aVendorType, const com::Variant& aNameOnCheck,
                                       const com::Variant& aTerms, const com::Variant& aCreditLimit,
                                       const com::Variant& aTaxId, const com::Variant& aOpeningBalance,
                                       const com::Variant& aOpeningBalanceDate, const com::Variant& aAccountNumber,
                                       const com::Variant& aAltContact, const com::Variant& aAltPhone,
                                       const com::Variant& aContact, const com::Variant& aEmail, const com::Variant& aFax,
                                       const com::Variant& aFirstName, const com::Variant& aMiddleName,
                                       const com::Variant& aLastName, const com::Variant& aPhone,
                                       const com::Variant& aSalutation, const com::Variant& aLine1,
                                       const com::Variant& aLine2, const com::Variant& aLine3, const com::Variant& aCity,
                                       const com::Variant& aState, const com::Variant& aPostalCode,
                                       const com::Variant& aCountry, const com::Variant& aEligibleFor1099,
                                       const com::Variant& aIsActive) {
  // Every field is set before the vendor joins the list: a value that fails to convert leaves
  // no half-made vendor behind.
  auto v = Started(TextOrEmpty(aName));
  v->SetText(Vendor::kAccountNumber, TextOrEmpty(aAccountNumber));
  v->SetText(Vendor::kAltContact, TextOrEmpty(aAltContact));
  v->SetText(Vendor::kAltPhone, TextOrEmpty(aAltPhone));
  v->SetText(Vendor::kCompanyName, TextOrEmpty(aCompanyName));
  v->SetText(Vendor::kContact, TextOrEmpty(aContact));
  // A missing limit becomes zero, which Vendor::XMLInsert leaves out of the request.
  v->SetCreditLimit(aCreditLimit.IsMissing() ? com::Currency{} : aCreditLimit.ToCurrency());
  // Missing means not eligible here, while the active flag below defaults to true. The test for a
  // missing value comes first, so ToBool is not called on one.
  v->SetEligibleFor1099(!aEligibleFor1099.IsMissing() && aEligibleFor1099.ToBool());
  v->SetText(Vendor::kEmail, TextOrEmpty(aEmail));
  v->SetText(Vendor::kFax, TextOrEmpty(aFax));
  v->SetText(Vendor::kFirstName, TextOrEmpty(aFirstName));
  v->SetIsActive(aIsActive.IsMissing() ? true : aIsActive.ToBool());
  v->SetText(Vendor::kLastName, TextOrEmpty(aLastName));
  v->SetText(Vendor::kMiddleName, TextOrEmpty(aMiddleName));
  v->SetText(Vendor::kNameOnCheck, TextOrEmpty(aNameOnCheck));
  // Opening balance and date can be set because the vendor is still New; their setters refuse any
  // other state. With the balance missing it becomes zero, and the add then sends neither of the
  // two, even if a date was given.
  v->SetOpeningBalance(aOpeningBalance.IsMissing() ? com::Currency{} : aOpeningBalance.ToCurrency());
  v->SetOpeningBalanceDate(aOpeningBalanceDate.IsMissing() ? com::Date{} : aOpeningBalanceDate.ToDate());
  v->SetText(Vendor::kPhone, TextOrEmpty(aPhone));
  v->SetText(Vendor::kSalutation, TextOrEmpty(aSalutation));
  v->SetText(Vendor::kTaxId, TextOrEmpty(aTaxId));
  // The terms and the vendor type are given by full name. Their setters also empty the ListID, so
  // the name is what identifies them in the request.
  v->SetTerms(TextOrEmpty(aTerms));
  v->SetVendorType(TextOrEmpty(aVendorType));
  // Fill sees only positions, so this order has to stay: three lines, city, state, postal code,
  // country.
  const com::Variant address[] = {aLine1, aLine2, aLine3, aCity, aState, aPostalCode, aCountry};
  v->GetAddress()->Fill(address);
  AddNew(v);
  return v;
}

void Vendors::GetMultiple(const std::vector<std::string>& FullNames, const std::string& sMDBPath) {
  GetByFullNames(FullNames, sMDBPath);
}

// The late-bound form of GetMultiple: the names arrive in one Variant and are turned into texts,
// and an absent path becomes an empty string. The empty Variant returned carries no result; the
// call works on the list itself.
com::Variant Vendors::GetMultipleMember(const com::Variant& names, std::optional<std::string> path) {
  GetMultiple(ArrayTexts(names), path.value_or(""));
  return {};
}


namespace {
// The order handed to MembersInOrder, covering both the members registered below and inherited
// ones such as GetAll.
constexpr std::string_view kVendorsOrder[] = {
    "CustomFieldNames", "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum",
    "Remove", "Clear", "Add", "Delete", "Rename", "GetAll", "GetActive", "GetByFullName", "GetMultiple",
    "GetByListID", "GetByListIDs", "GetByNameRange", "GetByNameMatch", "GetByDateSpan", "Commit2", "Commit",
    "Validate"};
}  // namespace

const com::DispatchTable& Vendors::Table() const {
  using C = Vendors;
  // Built on first use and shared by all vendor lists. Add leads to AddMember with its optional
  // arguments; the one-argument Add is for C++ callers.
  static const auto table = MembersInOrder(
      "Vendors",
      com::DispatchTable::Build<C>("Vendors")
          .Property("IncludeDataExtensions", &C::IncludeDataExtensions, &C::SetIncludeDataExtensions)
          .Method("Add", &C::AddMember)
          .Method("Rename", &C::RenameMember)
          .Get("CustomFieldNames", &C::CustomFieldNamesMember)
          .Method("GetMultiple", &C::GetMultipleMember)
          .Method("GetByListIDs", &C::ListIDsForm)
          .Method("Commit", &C::CommitOptionalElement)
          .Inherit(BalanceMembers())
          .Done(),
      kVendorsOrder);
  return table;
}

}  // namespace tandrel
