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

// The refresh on one connection, in one transaction.
std::vector<std::string> JetRefresh();

// The pieces of the refresh for rows made on other connections (JetParallelRefresh): a range of
// donor ids [from, to), or every donor when `whole`; or, with `among`, the donors whose ids that
// statement selects.
struct DonorRange {
  std::int64_t from = 0, to = 0;
  bool whole = true;
  std::string among;
};
// The rows of the donors in `range` made into tables: `changed`, those whose stored row
// differs, and `added`, those without one (each its id, the packed giving figures and the
// texts), through the work table `made` of every row of the range: the rows are made once,
// then compared (in one statement the engine would make the packed figures again for each
// figure compared).
std::vector<std::string> JetDifferingRows(const DonorRange& range, const std::string& made, const std::string& changed,
                                          const std::string& added);
// Deletes the stored rows of donors that no longer exist.
extern const std::string kJetDeleteGone;
// Writes such rows from the table `rows` over the stored ones (with `compare`, only where they
// differ).
std::string JetUpdateRows(const std::string& rows, bool compare);
// Inserts such rows from the table `rows` (with `missing`, only those without a stored row).
std::string JetInsertRows(const std::string& rows, bool missing);
// The refresh of only the donors whose ids the statement `donors` selects, in one transaction
// of the caller's: their gifts' amounts and dates from their payments, then their rows made as
// the refresh makes them and written where they differ or are missing. Set-based: a statement
// per step, whatever the number of donors.
std::vector<std::string> JetRefreshDonors(const std::string& donors);
// Counts the gifts whose amount or date the refresh's first statement would change.
std::string JetGiftsToSummarise();
std::vector<std::string> JetUpdate(std::int32_t donorId, bool group, bool giving, bool mailingLists);

}  // namespace donors::aggregates
