// Replacing a stored query on the open document with one of the forms the steps share.
#include "upgrade/StoredQueries.h"

#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

void ReplaceStoredQuery(const std::string& name, int form) {
  const StoredQuery& query = StoredQueryForm(name, form);
  TryExecute(std::string(query.procedure ? "DROP PROCEDURE " : "DROP VIEW ") + query.name);
  Execute(std::string("CREATE PROCEDURE ") + query.name + query.definition);
}

}  // namespace benivo::modUpgrade
