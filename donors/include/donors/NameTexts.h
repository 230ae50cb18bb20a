// Filling a donor's empty name texts before it is saved: the display name, the formal and
// informal salutation and the formal and informal addressee. The texts are made by the donor
// manager's naming members (GetDisplayName, GetFormalSalutation, GetInformalSalutation,
// GetFormalAddressee, GetInformalAddressee), reached late-bound, with the donor's Profile as
// their output format, exactly as the donor pages fill them (donor-names.js): each text trimmed
// at its ends, a text the donor holds (not only blanks) kept as it is.
#pragma once

#include "com/variant.h"
#include "procedures/donor_names.h"

namespace donors {

// The name parts a donor record holds (Title, FName, MName, LName, Suffix, CompanyName),
// trimmed at their ends; no second person.
names::NameParts NamePartsOf(const com::Variant& donor);

// Gives `donor` the texts it holds none of, made by `manage` from `parts` (a household's second
// person in the spouse parts). Answers the display name the texts were made with.
std::string FillEmptyNameTexts(const com::Variant& manage, const com::Variant& donor, const names::NameParts& parts);
// The same from the donor's own name parts.
std::string FillEmptyNameTexts(const com::Variant& manage, const com::Variant& donor);

}  // namespace donors
