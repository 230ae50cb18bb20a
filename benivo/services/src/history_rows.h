// The rows of a history query turned into its result: a HistoryEntries collection keyed by
// the entries' ids, with money rows only for users with the right to view donations and an
// entry joined twice (linked twice to the same record) once. The collection keeps the rows and
// makes an entry only when a caller asks for one; rows of kinds the plain form does not cover
// (a null id, an id of 0, a duplicate id, a date stored as text, …) are turned into entries at
// once, exactly as the collection would have been filled one entry at a time.
#pragma once

#include <cstddef>

#include "ado/recordset.h"
#include "ado/row_block.h"
#include "services/HistoryEntry.h"

namespace benivo::history {

// The money targets (8, 9, 10, 11 and 13), whose entries only users with the right to view
// donations see.
bool IsMoneyTarget(std::int32_t target);

// Where the columns of a history query are in its rows.
struct Columns {
  std::size_t id, user, name, source, group, action, target, description, date;
};
// The columns of `rs` (an error naming a column it lacks).
Columns ColumnsOf(const ado::Recordset& rs);

// The result, with its entries made on demand where the rows allow.
com::ComPtr<HistoryEntries> Entries(const ado::RowBlock& rows, const Columns& columns);
// The result with every entry made and added at once (the form the other one must equal).
com::ComPtr<HistoryEntries> EagerEntries(const ado::RowBlock& rows, const Columns& columns);

}  // namespace benivo::history
