// DropIndex and RecreateIndex: an index put on a table whatever its state before. Only the
// provider's "not found" failure of the drop is tolerated, so a lost connection or a locked file
// still ends the step.
#include "upgrade/IndexHelpers.h"

#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

void DropIndex(const std::string& indexName, const std::string& tableName) {
  TryExecute("DROP INDEX [" + indexName + "] ON " + tableName);
}

void RecreateIndex(const std::string& indexName, const std::string& tableName, const std::string& columnName,
                   bool unique) {
  DropIndex(indexName, tableName);
  Execute(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX [" + indexName + "] ON " + tableName + " ([" +
          columnName + "])");
}

}  // namespace benivo::modUpgrade
