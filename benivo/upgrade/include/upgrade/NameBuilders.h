// The four builders of a donor's mailing texts from the parts of its name: the formal and
// informal salutation and the formal and informal addressee. They write nothing; the caller
// stores what they answer. No part is trimmed: a part of blanks only is present and copied.
//
// The addressee builders place an organization's company name, contact and attention word by
// two organization settings. The one-argument addressee builders read those settings anew on
// every call, for every kind of donor, and reset the default values' cache after; the forms that
// take the settings build the text from settings already read.
#pragma once

#include <cstdint>
#include <string>

namespace benivo::modUpgrade {

// The kinds of donor the texts are for; any other value gives the empty text.
constexpr std::int16_t kOutputIndividual = 0;
constexpr std::int16_t kOutputOrganization = 1;
constexpr std::int16_t kOutputHousehold = 3;

// The builders' arguments, in the order the callers pass them. DisplayName, SpouseMiddleName and
// SpouseSuffix take no part in any text.
struct NameParts {
  std::int16_t outputFormat = kOutputIndividual;
  std::string DisplayName, Prefix, FirstName, MiddleName, LastName, Suffix, CompanyName;
  std::string SpousePrefix, SpouseFirstName, SpouseMiddleName, SpouseLastName, SpouseSuffix;
};

// The default values "organizationaddressee" (layout "1" to "5", "1" when empty) and
// "organizationattention" ("ATTN" when empty).
struct OrganizationSettings {
  std::string addresseeLayout = "1";
  std::string attention = "ATTN";
};

// Reads the two settings through App.Modules.Provider.DefaultValues and then resets its cache,
// so the next reader loads the default values from the database again.
OrganizationSettings ReadOrganizationSettings();

std::string GetFormalSalutation(const NameParts& parts);
std::string GetInformalSalutation(const NameParts& parts);
std::string GetFormalAddressee(const NameParts& parts, const OrganizationSettings& settings);
std::string GetInformalAddressee(const NameParts& parts, const OrganizationSettings& settings);
std::string GetFormalAddressee(const NameParts& parts);
std::string GetInformalAddressee(const NameParts& parts);

}  // namespace benivo::modUpgrade
