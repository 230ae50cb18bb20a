// The stored queries the schema steps write (their texts in schema/StoredQueryForms.h), and the
// one way a query is replaced: its old definition dropped, a missing one being no failure, then
// the new one created.
#pragma once

#include <string>

#include "schema/StoredQueryForms.h"

namespace benivo::modUpgrade {

using schema::kFinal;
using schema::kSchema24;
using schema::kSchema26;
using schema::kSchema27;
using schema::kSchema27Receipts;
using schema::kSchema28;
using schema::kSchema31;
using schema::StoredQuery;
using schema::StoredQueryForm;

// Drops the query of that name, any failure of the drop passed over, and creates the given form
// (which fails with its own error when a query or table of that name is still there).
void ReplaceStoredQuery(const std::string& name, int form);

}  // namespace benivo::modUpgrade
