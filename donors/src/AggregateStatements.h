// The statements of the donor aggregates on a Jet file, where the database has no stored
// procedures: the refresh of every donor's row and the update of one donor's group, giving and
// mailing-list values. A SQL Server database runs its own procedures of the same names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace donors::aggregates {

// The first day of the year `back` years before today's, as a date literal.
std::string YearStart(int back);
// The condition on the gifts `g` that count as donations.
extern const std::string kGiving;

std::vector<std::string> JetRefresh();
std::vector<std::string> JetUpdate(std::int32_t donorId, bool group, bool giving, bool mailingLists);

}  // namespace donors::aggregates
