/*
 * Turns a DonorName and a profile number into the texts a donor is addressed by. Profile 0 stands
 * for a person, 1 for an organisation and 3 for a household; ProfileOf derives the number from the
 * names that are filled. The composers first turn an incomplete household into profile 0, then
 * take the first wording whose parts are present, so the order of their tests is the order of
 * preference. An empty result means that no wording fitted. Only the addressee settings are read
 * from the running application; the composers work on their arguments alone.
 */
#include "importhandlers/DonorTexts.h"

#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/donor_names.h"
#include "procedures/text.h"

namespace bvhandler {

// Walks from the application to the provider's default values by late binding and picks the entry
// keyed by the donors type number, written as text, and `key`. It needs a running application.
std::string DefaultValueText(const char* key) {
  auto app = benivo::RequireApplication();
  const com::Variant values =
      com::Call(com::Get(com::Get(com::Get(com::Variant(app.get()), "Modules"), "Provider"), "DefaultValues"),
                "GetDefaultValues");
  return com::Get(com::Get(values, "ItemByKey", std::to_string(typeDonors), std::string(key)), "DefaultValue").ToString();
}

AddresseeSettings OrganisationAddresseeSettings() {
  AddresseeSettings s;
  // An empty stored default leaves the initial value of the settings struct in place.
  if (std::string layout = DefaultValueText("organizationaddressee"); !layout.empty()) s.layout = layout;
  if (std::string attention = DefaultValueText("organizationattention"); !attention.empty()) s.attention = attention;
  return s;
}

namespace {

bool Blank(const std::string& s) { return benivo::TrimBlanks(s).empty(); }
// Weaker than the opposite of Blank: a text of blanks only counts as present here but as missing
// for Blank. Swapping one for the other changes which wording is chosen.
bool Has(const std::string& s) { return !s.empty(); }

// A household needs the donor's first and last names and the spouse's first name.
std::int32_t CheckHousehold(std::int32_t profile, const DonorName& n) {
  // An incomplete household goes on as profile 0 and is named as one person; other profile
  // numbers, negative ones included, pass unchanged.
  return profile == 3 && !(Has(n.last) && Has(n.first) && Has(n.first2)) ? 0 : profile;
}

// The pieces carry their own blanks, so they are joined without more: "Sam" + " Q. " + "Lee" gives
// "Sam Q. Lee". The prefix piece is a single blank when there is no prefix, so callers test
// n.prefix and not this piece.
struct Parts {
  std::string initial, suffix, prefix;  // " Q. ", " Jr.", "Mr. "
  explicit Parts(const DonorName& n)
      : initial(Has(n.middle) ? " " + n.middle.substr(0, 1) + ". " : std::string()),
        suffix(Has(n.suffix) ? " " + n.suffix : std::string()),
        prefix(n.prefix + " ") {}
};

std::string OrganisationAddressee(const DonorName& n, const AddresseeSettings& s) {
  if (s.layout == "5") return n.organisation;
  std::string contact;
  // A contact needs a last name plus a first name or a prefix; with less, the organisation stands
  // alone whatever the layout.
  if (Has(n.prefix) && Has(n.first) && Has(n.last)) contact = n.prefix + " " + n.first + " " + n.last;
  else if (Has(n.first) && Has(n.last)) contact = n.first + " " + n.last;
  else if (Has(n.prefix) && Has(n.last)) contact = n.prefix + " " + n.last;
  else return n.organisation;
  const std::string crlf = "\r\n";
  // With attention "Attn" and contact "Mr. Sam Lee" of Acme, layout 2 gives "Attn Mr. Sam Lee"
  // above "Acme", 3 "Acme" above the contact, and 4 the contact above "Acme". Any other layout
  // gives "Acme" above the attention line.
  if (s.layout == "2") return s.attention + " " + contact + crlf + n.organisation;
  if (s.layout == "3") return n.organisation + crlf + contact;
  if (s.layout == "4") return contact + crlf + n.organisation;
  return n.organisation + crlf + s.attention + " " + contact;
}

// Profile 1 (and profiles below 0) of both addressees.
std::string OrganisationProfileAddressee(std::int16_t profile, const DonorName& n, const AddresseeSettings& s) {
  if (Has(n.organisation)) return OrganisationAddressee(n, s);
  // Without an organisation name only profile 1 falls back to the person; a negative profile gives
  // an empty text.
  if (profile == 1 && Has(n.first) && Has(n.last))
    return Has(n.prefix) ? n.prefix + " " + n.first + " " + n.last : n.first + " " + n.last;
  return {};
}

}  // namespace

// The couple test comes first, so an organisation name does not count once there are two people.
// First "Ann" and first2 "Bob" give 3 with the household flag set and 0 without it. For an
// organisation with a contact its own flag decides between 1 and 0, and an organisation alone is 1
// whatever the flags say.
std::int32_t ProfileOf(const DonorName& n, bool formB, std::int16_t organisationFlag, std::int16_t householdFlag) {
  // Form B accepts either name on each side, so two last names make a couple; otherwise both first
  // names are needed.
  const bool couple = formB ? (!Blank(n.first2) || !Blank(n.last2)) && (!Blank(n.first) || !Blank(n.last))
                            : !Blank(n.first2) && !Blank(n.first);
  if (couple) return householdFlag != 0 ? 3 : 0;
  if (!Blank(n.organisation) && (!Blank(n.first) || !Blank(n.last))) return organisationFlag != 0 ? 1 : 0;
  if (!Blank(n.organisation)) return 1;
  return 0;
}

// Changes the caller's record in place, and only where the second last name is blank.
void DefaultSpouseLast(DonorName& n) {
  if (Blank(n.last2) && !Blank(n.last)) n.last2 = n.last;
}

// The donor naming rules a donor entered by hand is named by, except that an import names no
// one where a part is missing: an organisation without its name, a person without a first,
// middle or last name, a household whose second person has no last name. The map's default
// then applies.
std::string ComposeDisplayName(std::int32_t profile, std::int32_t format, const DonorName& n) {
  // A given name lifts the missing-part checks below.
  if (Blank(n.given)) {
    // The checked number serves these tests only; DisplayName receives the profile as it was
    // passed in.
    const std::int32_t checked = CheckHousehold(profile, n);
    // Only the three profiles name anyone; a stored number beyond them (65537 among them,
    // which 16 bits would read as an organisation) names no one.
    if (checked != 0 && checked != 1 && checked != 3) return {};
    if (checked == 3 && n.last2.empty()) return {};
    if (checked == 1 && Blank(n.organisation)) return {};
    if (checked == 0 && Blank(n.first) && Blank(n.middle) && Blank(n.last)) return {};
  }
  donors::names::NameParts p;
  p.prefix = n.prefix, p.first = n.first, p.middle = n.middle, p.last = n.last, p.suffix = n.suffix;
  p.company = n.organisation;
  p.spousePrefix = n.prefix2, p.spouseFirst = n.first2, p.spouseMiddle = n.middle2, p.spouseLast = n.last2;
  p.spouseSuffix = n.suffix2;
  // No name from the shared rules becomes an empty text, the same answer as for a missing part.
  return donors::names::DisplayName(static_cast<std::int16_t>(profile), n.given, p, format).value_or(std::string());
}

std::string ComposeFormalSalutation(std::int16_t profile, const DonorName& n) {
  profile = static_cast<std::int16_t>(CheckHousehold(profile, n));
  const Parts p(n);
  if (profile == 0 || profile == 1) {
    // "Mr." and "Lee" give "Mr. Lee". The two lines after this one are therefore reached with a
    // prefix only when the last name is missing.
    if (Has(n.prefix) && Has(n.last)) return n.prefix + " " + n.last;
    if (Has(n.prefix) && Has(p.initial)) return p.prefix + n.first + p.initial + p.suffix;
    if (Has(n.prefix)) return p.prefix + n.first + " ";
    if (Has(n.first)) return n.first;
    if (Has(p.initial)) return n.first + p.initial + n.last;
    if (Has(n.last)) return n.last;
    // An organisation is greeted by its contact where one is known; its own name is the last
    // resort, and for profile 1 only.
    if (profile == 1 && Has(n.organisation)) return n.organisation;
    return {};
  }
  if (profile == 3) {
    // Titles are used only when both people have one; with a single title both are named without
    // it.
    const bool both = Has(n.prefix) && Has(n.prefix2);
    // Equal last names are written once: "Mr. and Ms. Lee", or "Sam and Ann Lee" without titles.
    // Different ones give "Mr. Lee and Ms. Kay". The comparison is exact, so a blank or a
    // different case makes two names.
    if (n.last2 == n.last)
      return both ? n.prefix + " and " + n.prefix2 + " " + n.last : n.first + " and " + n.first2 + " " + n.last;
    return both ? n.prefix + " " + n.last + " and " + n.prefix2 + " " + n.last2
                : n.first + " " + n.last + " and " + n.first2 + " " + n.last2;
  }
  return {};
}

std::string ComposeInformalSalutation(std::int16_t profile, const DonorName& n) {
  profile = static_cast<std::int16_t>(CheckHousehold(profile, n));
  const Parts p(n);
  if (profile == 0 || profile == 1) {
    // The first name alone wins even when title and last name are known.
    if (Has(n.first)) return n.first;
    if (Has(p.initial)) return n.first + p.initial + n.last;
    if (Has(n.last)) return n.last;
    if (Has(n.prefix) && Has(n.suffix)) return p.prefix + n.first + " " + n.last;
    if (profile == 1 && Has(n.organisation)) return n.organisation;
    return {};
  }
  // Both first names are present here, since CheckHousehold has turned every household lacking one
  // into profile 0.
  if (profile == 3) return n.first + " and " + n.first2;
  return {};
}

std::string ComposeFormalAddressee(std::int16_t profile, const DonorName& n, const AddresseeSettings& s) {
  profile = static_cast<std::int16_t>(CheckHousehold(profile, n));
  const Parts p(n);
  if (profile == 0) {
    // A prefix alone decides for the full form, so "Mr.", "Sam", "Lee" and "Jr." give "Mr. Sam Lee
    // Jr.".
    if (Has(n.prefix)) return p.prefix + n.first + " " + n.last + p.suffix;
    if (Has(n.first) && Has(n.last)) return n.first + " " + n.last;
    // Reached only when the first or the last name is missing, because the line above has taken
    // the case with both.
    if (Has(p.initial)) return n.first + p.initial + n.last;
    if (Has(n.first)) return n.first;
    if (Has(n.last)) return n.last;
    return Has(n.organisation) ? OrganisationAddressee(n, s) : std::string();
  }
  if (profile == 1 || profile < 0) return OrganisationProfileAddressee(profile, n, s);
  if (profile == 3) {
    const bool both = Has(n.prefix) && Has(n.prefix2);
    // With titles and one last name the first person's first name stands for both: "Mr. and Ms.
    // Sam Lee". Different last names spell out both people: "Mr. Sam Lee and Ms. Ann Kay".
    if (n.last2 == n.last)
      return both ? n.prefix + " and " + n.prefix2 + " " + n.first + " " + n.last
                  : n.first + " and " + n.first2 + " " + n.last;
    return both ? n.prefix + " " + n.first + " " + n.last + " and " + n.prefix2 + " " + n.first2 + " " + n.last2
                : n.first + " " + n.last + " and " + n.first2 + " " + n.last2;
  }
  return {};
}

std::string ComposeInformalAddressee(std::int16_t profile, const DonorName& n, const AddresseeSettings& s) {
  profile = static_cast<std::int16_t>(CheckHousehold(profile, n));
  const Parts p(n);
  if (profile == 0) {
    // Unlike the formal addressee, a first and last name win over the prefix, which drops out.
    if (Has(n.first) && Has(n.last)) return n.first + " " + n.last;
    if (Has(p.initial)) return n.first + p.initial + n.last;
    if (Has(n.first)) return n.first;
    if (Has(n.last)) return n.last;
    if (Has(n.prefix) && Has(n.suffix)) return p.prefix + n.first + " " + n.last;
    return Has(n.organisation) ? OrganisationAddressee(n, s) : std::string();
  }
  if (profile == 1 || profile < 0) return OrganisationProfileAddressee(profile, n, s);
  // Titles play no part here: "Sam and Ann Lee" for one last name, "Sam Lee and Ann Kay" for two.
  if (profile == 3)
    return n.last2 == n.last ? n.first + " and " + n.first2 + " " + n.last
                             : n.first + " " + n.last + " and " + n.first2 + " " + n.last2;
  return {};
}

}  // namespace bvhandler
