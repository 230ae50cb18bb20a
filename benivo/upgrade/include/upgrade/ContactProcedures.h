// The stored procedures that copy a donor's contact information into its donor row: the first
// set (mailing address, phone and e-mail address, with the map coordinates) and the second and
// third sets of the extra contact columns.
#pragma once

#include <string>

namespace benivo::modUpgrade {

// "CREATE PROCEDURE sp_donor_contactInfo_update<n> ([@id] Long) AS …" for the set `n` ("" for
// the first, "2" or "3"): the donor whose id is @id, or with `allDonors` every donor when @id
// is 0. A missing source gives the empty text (and coordinate 0).
std::string ContactProcedure(const std::string& n, bool allDonors);

}  // namespace benivo::modUpgrade
