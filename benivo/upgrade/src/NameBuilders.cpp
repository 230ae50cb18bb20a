// The salutation and addressee builders. Each list of rules is tried in order and the first that
// applies gives the text; parts are never trimmed, so a rule may leave a blank at either end or
// two in a row, and the text keeps them.
#include "upgrade/NameBuilders.h"

#include "com/late.h"
#include "procedures/accessors.h"

namespace benivo::modUpgrade {

namespace {

bool Has(const std::string& part) { return !part.empty(); }

// The first character of a UTF-8 text (a whole character, never half of one).
std::string FirstCharacter(const std::string& text) {
  if (text.empty()) return {};
  std::size_t length = 1;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead >= 0xF0) length = 4;
  else if (lead >= 0xE0) length = 3;
  else if (lead >= 0xC0) length = 2;
  return text.substr(0, std::min(length, text.size()));
}

// " Q. " for the middle name Quincy; empty without a middle name.
std::string MiddleInitial(const NameParts& p) { return Has(p.MiddleName) ? " " + FirstCharacter(p.MiddleName) + ". " : ""; }
std::string SuffixPart(const NameParts& p) { return Has(p.Suffix) ? " " + p.Suffix : ""; }

// A household that lacks its own first or last name or the spouse's first name is built as an
// individual.
std::int16_t Kind(const NameParts& p) {
  if (p.outputFormat == kOutputHousehold && (!Has(p.LastName) || !Has(p.FirstName) || !Has(p.SpouseFirstName)))
    return kOutputIndividual;
  return p.outputFormat;
}
bool SameLastNames(const NameParts& p) { return p.LastName == p.SpouseLastName; }
bool BothPrefixes(const NameParts& p) { return Has(p.Prefix) && Has(p.SpousePrefix); }

std::string FormalSalutationOfOne(const NameParts& p, std::int16_t kind) {
  if (Has(p.Prefix) && Has(p.LastName)) return p.Prefix + " " + p.LastName;
  if (Has(p.Prefix) && Has(p.MiddleName)) return p.Prefix + " " + p.FirstName + MiddleInitial(p) + SuffixPart(p);
  if (Has(p.Prefix)) return p.Prefix + " " + p.FirstName + " ";
  if (Has(p.FirstName)) return p.FirstName;
  if (Has(p.MiddleName)) return MiddleInitial(p) + p.LastName;
  if (Has(p.LastName)) return p.LastName;
  if (kind == kOutputOrganization && Has(p.CompanyName)) return p.CompanyName;
  return {};
}

std::string InformalSalutationOfOne(const NameParts& p, std::int16_t kind) {
  if (Has(p.FirstName)) return p.FirstName;
  if (Has(p.MiddleName)) return MiddleInitial(p) + p.LastName;
  if (Has(p.LastName)) return p.LastName;
  if (Has(p.Prefix) && Has(p.Suffix)) return p.Prefix + "  ";
  if (kind == kOutputOrganization && Has(p.CompanyName)) return p.CompanyName;
  return {};
}

// An organization's addressee: the company name, the contact and the attention word placed by
// the layout code, compared as text.
std::string OrganizationAddressee(const NameParts& p, const OrganizationSettings& s, bool formal) {
  const bool fullName = Has(p.FirstName) && Has(p.LastName);
  const std::string prefixed = (Has(p.Prefix) ? p.Prefix + " " : std::string()) + p.FirstName + " " + p.LastName;
  if (!Has(p.CompanyName)) return fullName ? prefixed : std::string();
  if (s.addresseeLayout == "5") return p.CompanyName;
  std::string contact;
  if (fullName) contact = formal ? prefixed : p.FirstName + " " + p.LastName;
  else if (Has(p.LastName) && Has(p.Prefix)) contact = p.Prefix + " " + p.LastName;
  else return p.CompanyName;
  if (s.addresseeLayout == "2") return s.attention + " " + contact + "\r\n" + p.CompanyName;
  if (s.addresseeLayout == "3") return p.CompanyName + "\r\n" + contact;
  if (s.addresseeLayout == "4") return contact + "\r\n" + p.CompanyName;
  return p.CompanyName + "\r\n" + s.attention + " " + contact;
}

std::string DefaultText(const com::Variant& values, const char* key) {
  com::Variant value = com::Get(com::Call(values, "ItemByKey", std::string("0"), std::string(key)), "DefaultValue");
  return value.IsEmpty() || value.IsNull() ? std::string() : value.ToDisplayString();
}

// The default-value manager of the running application's provider module.
com::Variant DefaultValueManager() {
  return com::Get(com::Get(com::Get(modQuorvane::GetApplication(), "Modules"), "Provider"), "DefaultValues");
}

// A stored setting, or the fallback when it is empty; a stored value is read again for its use.
std::string SettingOr(const com::Variant& values, const char* key, const char* fallback) {
  if (DefaultText(values, key).empty()) return fallback;
  return DefaultText(values, key);
}

}  // namespace

OrganizationSettings ReadOrganizationSettings() {
  com::Variant values = com::Call(DefaultValueManager(), "GetDefaultValues");
  OrganizationSettings settings;
  settings.addresseeLayout = SettingOr(values, "organizationaddressee", "1");
  settings.attention = SettingOr(values, "organizationattention", "ATTN");
  // Fetched anew so that the next reading loads the default values from the database again.
  com::Call(DefaultValueManager(), "ResetCache");
  return settings;
}

std::string GetFormalSalutation(const NameParts& p) {
  const std::int16_t kind = Kind(p);
  if (kind == kOutputIndividual || kind == kOutputOrganization) return FormalSalutationOfOne(p, kind);
  if (kind != kOutputHousehold) return {};
  if (!Has(p.SpouseLastName)) return FormalSalutationOfOne(p, kOutputIndividual);
  if (SameLastNames(p))
    return BothPrefixes(p) ? p.Prefix + " and " + p.SpousePrefix + " " + p.LastName
                           : p.FirstName + " and " + p.SpouseFirstName + " " + p.LastName;
  return BothPrefixes(p) ? p.Prefix + " " + p.LastName + " and " + p.SpousePrefix + " " + p.SpouseLastName
                         : p.FirstName + " " + p.LastName + " and " + p.SpouseFirstName + " " + p.SpouseLastName;
}

std::string GetInformalSalutation(const NameParts& p) {
  const std::int16_t kind = Kind(p);
  if (kind == kOutputIndividual || kind == kOutputOrganization) return InformalSalutationOfOne(p, kind);
  if (kind != kOutputHousehold) return {};
  if (!Has(p.SpouseLastName)) return p.FirstName;
  return p.FirstName + " and " + p.SpouseFirstName;
}

std::string GetFormalAddressee(const NameParts& p, const OrganizationSettings& settings) {
  const std::int16_t kind = Kind(p);
  if (kind == kOutputOrganization) return OrganizationAddressee(p, settings, true);
  if (kind == kOutputIndividual) {
    if (Has(p.Prefix)) return p.Prefix + " " + p.FirstName + " " + p.LastName;
    if (Has(p.FirstName) && Has(p.LastName)) return p.FirstName + " " + p.LastName;
    if (Has(p.MiddleName)) return p.FirstName + MiddleInitial(p) + p.LastName;
    if (Has(p.FirstName)) return p.FirstName;
    if (Has(p.LastName)) return p.LastName;
    return p.CompanyName;
  }
  if (kind != kOutputHousehold) return {};
  if (!Has(p.SpouseLastName))
    return Has(p.Prefix) && Has(p.Suffix) ? p.Prefix + " " + p.FirstName + " " + p.LastName
                                          : p.FirstName + " " + p.LastName;
  if (SameLastNames(p))
    return BothPrefixes(p) ? p.Prefix + " and " + p.SpousePrefix + " " + p.FirstName + " " + p.LastName
                           : p.FirstName + " and " + p.SpouseFirstName + " " + p.LastName;
  return BothPrefixes(p) ? p.Prefix + " " + p.FirstName + " " + p.LastName + " and " + p.SpousePrefix + " " +
                               p.SpouseFirstName + " " + p.SpouseLastName
                         : p.FirstName + " " + p.LastName + " and " + p.SpouseFirstName + " " + p.SpouseLastName;
}

std::string GetInformalAddressee(const NameParts& p, const OrganizationSettings& settings) {
  const std::int16_t kind = Kind(p);
  if (kind == kOutputOrganization) return OrganizationAddressee(p, settings, false);
  if (kind == kOutputIndividual) {
    if (Has(p.FirstName) && Has(p.LastName)) return p.FirstName + " " + p.LastName;
    if (Has(p.MiddleName)) return p.FirstName + MiddleInitial(p) + p.LastName;
    if (Has(p.FirstName)) return p.FirstName;
    if (Has(p.LastName)) return p.LastName;
    if (Has(p.Prefix) && Has(p.Suffix)) return p.Prefix + "  ";
    return p.CompanyName;
  }
  if (kind != kOutputHousehold) return {};
  if (!Has(p.SpouseLastName)) return p.FirstName + " " + p.LastName;
  if (SameLastNames(p)) return p.FirstName + " and " + p.SpouseFirstName + " " + p.LastName;
  return p.FirstName + " " + p.LastName + " and " + p.SpouseFirstName + " " + p.SpouseLastName;
}

std::string GetFormalAddressee(const NameParts& p) { return GetFormalAddressee(p, ReadOrganizationSettings()); }

std::string GetInformalAddressee(const NameParts& p) { return GetInformalAddressee(p, ReadOrganizationSettings()); }

}  // namespace benivo::modUpgrade
