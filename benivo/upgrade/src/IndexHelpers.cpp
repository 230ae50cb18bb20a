// DropIndex and RecreateIndex: an index put on a table whatever its state before. The drop never
// fails; what it could not do shows at the create, or at the step's next statement.
#include "upgrade/IndexHelpers.h"

#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

void DropIndex(const std::string& indexName, const std::string& tableName) {
  ExecuteIgnoringErrors("DROP INDEX [" + indexName + "] ON " + tableName);
}

void RecreateIndex(const std::string& indexName, const std::string& tableName, const std::string& columnName,
                   bool unique) {
  DropIndex(indexName, tableName);
  Execute(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX [" + indexName + "] ON " + tableName + " ([" +
          columnName + "])");
}

}  // namespace benivo::modUpgrade
