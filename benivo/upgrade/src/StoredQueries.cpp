// Replacing a stored query on the open document with one of the forms the steps share.
#include "upgrade/StoredQueries.h"

#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

void ReplaceStoredQuery(const std::string& name, int form) {
  const StoredQuery& query = StoredQueryForm(name, form);
  // Whatever keeps the drop from running, the creation answers for: a query of that name still
  // there (or a table) makes it fail with its own error.
  ExecuteIgnoringErrors(std::string(query.procedure ? "DROP PROCEDURE " : "DROP VIEW ") + query.name);
  Execute(std::string("CREATE PROCEDURE ") + query.name + query.definition);
}

}  // namespace benivo::modUpgrade
