// The texts the donor-information handler composes from a donor's name parts: the profile
// (0 individual, 1 organisation, 3 household), the display name in natural order or last name
// first, and the formal and informal salutations and addressees, with the organisation
// addressee in the layout the application's settings choose. Pure functions of their inputs.
#pragma once

#include <cstdint>
#include <string>

namespace bvhandler {

struct DonorName {
  std::string given, prefix, first, middle, last, suffix, organisation;
  std::string prefix2, first2, middle2, last2, suffix2;
};

// The profile a row's names give. Form B (the donation and membership lines) counts a row as a
// couple when either spouse name and either donor name are there; form A needs both first names.
std::int32_t ProfileOf(const DonorName& n, bool formB, std::int16_t organisationFlag, std::int16_t householdFlag);

// In a couple, a blank spouse last name takes the donor's.
void DefaultSpouseLast(DonorName& n);

// Format 1 natural order, 2 last name first: the donor naming rules (procedures/donor_names.h)
// that name a donor entered by hand; "" for an organisation without its name, a person without
// name parts or a household whose second person has no last name.
std::string ComposeDisplayName(std::int32_t profile, std::int32_t format, const DonorName& n);

// The kinds of the application's default values, as the library publishes them for its callers
// (organisations and households share the donation kind's number).
enum DefaultValueTypes : std::int32_t {
  typeNone = -2,
  typeDonors = 0,
  typeDonorsOrganizations = 1,
  typeDonations = 3,
  typeDonorsHouseholds = 3,
};

// The organisation addressee settings: the layout ("1" to "5") and the attention word.
struct AddresseeSettings {
  std::string layout = "1", attention = "ATTN";
};

// The text of the application's donor default value `key` (its provider's default values of the
// kind typeDonors), read on every call; "" for a key it does not hold.
std::string DefaultValueText(const char* key);

// The application's organisation addressee settings (its default values), read on every call.
AddresseeSettings OrganisationAddresseeSettings();

std::string ComposeFormalSalutation(std::int16_t profile, const DonorName& n);
std::string ComposeInformalSalutation(std::int16_t profile, const DonorName& n);
std::string ComposeFormalAddressee(std::int16_t profile, const DonorName& n, const AddresseeSettings& s);
std::string ComposeInformalAddressee(std::int16_t profile, const DonorName& n, const AddresseeSettings& s);

}  // namespace bvhandler
