// The empty name texts of a donor made by the donor manager (see NameTexts.h).
#include "donors/NameTexts.h"

#include "com/late.h"
#include "procedures/text.h"

namespace donors {

namespace {

// Null, Empty and a text of blanks come back as the same empty text, so the test for an empty
// member needs one check.
std::string TextOf(const com::Variant& v) {
  return v.IsNull() || v.IsEmpty() ? std::string() : benivo::TrimBlanks(v.ToDisplayString());
}

// The donor's text members and the manager's member that makes each (the display name first:
// the others fall back on it).
struct Made {
  const char* member;
  const char* maker;
};
constexpr Made kTexts[] = {{"Display", "GetDisplayName"},
                           {"SalutationFormal", "GetFormalSalutation"},
                           {"SalutationInformal", "GetInformalSalutation"},
                           {"AddresseeFormal", "GetFormalAddressee"},
                           {"AddresseeInformal", "GetInformalAddressee"}};

}  // namespace

// The spouse parts are not read from the donor here; a caller who has them fills its own NameParts
// and uses the three-argument overload.
names::NameParts NamePartsOf(const com::Variant& donor) {
  names::NameParts p;
  p.prefix = TextOf(com::Get(donor, "Title"));
  p.first = TextOf(com::Get(donor, "FName"));
  p.middle = TextOf(com::Get(donor, "MName"));
  p.last = TextOf(com::Get(donor, "LName"));
  p.suffix = TextOf(com::Get(donor, "Suffix"));
  p.company = TextOf(com::Get(donor, "CompanyName"));
  return p;
}

std::string FillEmptyNameTexts(const com::Variant& manage, const com::Variant& donor, const names::NameParts& p) {
  const com::Variant profile = com::Get(donor, "Profile");
  // A donor without a Profile is formatted with 0.
  const std::int16_t format = profile.IsNull() || profile.IsEmpty() ? std::int16_t{0} : profile.ToInt16();
  std::string display;
  for (const Made& t : kTexts) {
    // The display name is told by its place in the table, so Display must stay the first row of
    // kTexts.
    const bool first = &t == &kTexts[0];
    // The first call gets an empty text where the later ones get the display name just made.
    const std::string made =
        TextOf(com::Call(manage, t.maker, format, first ? std::string() : display, p.prefix, p.first, p.middle, p.last,
                         p.suffix, p.company, p.spousePrefix, p.spouseFirst, p.spouseMiddle, p.spouseLast,
                         p.spouseSuffix));
    const std::string held = TextOf(com::Get(donor, t.member));
    if (first) display = made;
    // A text the donor already holds is kept. The function still returns the made display name,
    // which can differ from the held one.
    if (held.empty() && !made.empty()) com::Put(donor, t.member, made);
  }
  return display;
}

std::string FillEmptyNameTexts(const com::Variant& manage, const com::Variant& donor) {
  return FillEmptyNameTexts(manage, donor, NamePartsOf(donor));
}

}  // namespace donors
