// The donor naming rules: display names, formal and informal salutations and addressees built
// from the name parts a page holds, and the name forms of one or two people. They are pure
// functions of their arguments and a few organisation-wide defaults (the display name order,
// the organisation addressee layout and attention word), which the donor manager (and the
// import, for the donors it adds) reads and passes in; nothing here touches a database. Texts are joined with the fixed separators of
// the rules, never trimmed or capitalised except where a rule says so.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "procedures/capitalize.h"

namespace donors::names {

// The name parts of one donor, and of the second person of a household.
struct NameParts {
  std::string prefix, first, middle, last, suffix, company;
  std::string spousePrefix, spouseFirst, spouseMiddle, spouseLast, spouseSuffix;
};

// Profiles as output formats.
inline constexpr std::int16_t kIndividual = 0, kOrganization = 1, kHousehold = 3;

// Capitalisation is the shared procedure (procedures/capitalize.h).
using benivo::CapitalizeWords;

// The display name order of the default value "displayname" as stored: a database without it (or
// with text that is not a number) names donors "Last, First", as new databases do.
std::int32_t DisplayNameOrder(const std::string& stored);

// The display name; nullopt where no rule yields one. `order` 1 first name first, 2 last name
// first.
std::optional<std::string> DisplayName(std::int16_t format, const std::string& display, const NameParts& p,
                                       std::int32_t order);
std::string FormalSalutation(std::int16_t format, const std::string& display, const NameParts& p);
std::string InformalSalutation(std::int16_t format, const std::string& display, const NameParts& p);

// `layout` "1" to "5" (anything else as "1"), `attention` the word before the contact name.
std::string FormalAddressee(std::int16_t format, const std::string& display, const NameParts& p,
                            const std::string& layout, const std::string& attention);
std::string InformalAddressee(std::int16_t format, const std::string& display, const NameParts& p,
                              const std::string& layout, const std::string& attention);

// Two name parts joined for a profile: an individual's `a` and `b` with `joint` between (either
// alone when the other is empty), an organisation's company name, else the display name. With
// the first and last names and " " it is the donor's friendly display ("Kim Row"); with the last
// and first names and ", " its sorted display ("Row, Kim").
std::string JoinedName(std::int32_t profile, const std::string& display, const std::string& company,
                       const std::string& a, const std::string& b, const char* joint);

// One person's Title, FName, MName, LName and Suffix.
struct Person {
  std::string title, first, middle, last, suffix;
};
// Entries 0-3 the first person's forms, 4-7 the second's, 8-11 the couple's; entry 12 and the
// entries of a missing person (and all couple entries when either is missing) are nullopt.
std::array<std::optional<std::string>, 13> DonorInfo(const std::optional<Person>& one, const std::optional<Person>& two);

}  // namespace donors::names
