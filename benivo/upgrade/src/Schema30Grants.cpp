// "grant management database changes": the grants module's eight lookup lists, the grants
// table and its summary view (schema/GrantSchema.h, which new databases install too), then the
// grant columns of donors, gifts and actions.
#include <string>
#include <vector>

#include "com/variant.h"
#include "procedures/common.h"
#include "schema/GrantSchema.h"
#include "schema/KeyedTable.h"
#include "upgrade/Schema30.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

void InstallGrantLists(SchemaStep& s) {
  std::int16_t gate = 8;
  for (const auto& list : GrantLists())
    if (s.Gate(gate++)) InstallLookupList(list);
}

namespace {

bool Server() { return modCommon::IsSqlServerDocument(); }
std::string Number(std::int32_t n) { return VToSQL(com::Variant(n), icNUMBER); }

void Index(const std::string& table, const std::string& index, const std::string& column) {
  Execute(Server() ? "CREATE NONCLUSTERED INDEX [" + index + "] ON [dbo].[" + table + "] ([" + column + "] ASC)"
                   : "CREATE INDEX " + index + " ON " + table + " ([" + column + "])");
}

void CreateGrantsTable() { schema::RunStatements(DocumentTarget(), schema::GrantsTableStatements(DocumentTarget())); }

// Every donor back at the lists' empty values: funder type and rating 1 (their lists open with
// the empty item), manager and writer 0.
void AddDonorGrantColumns() {
  const char* columns[] = {"GrantFunder", "FKGrantFunderType", "FKGrantManager", "FKGrantWriter", "FKGrantRating"};
  for (const char* column : columns) DropColumn("donor_donors", column);
  Execute(Server() ? "ALTER TABLE [donor_donors] ADD [grantFunder] [bit] Not NULL DEFAULT (0), [FKGrantFunderType] [int] "
                     "NULL DEFAULT (0), [FKGrantManager] [int] NULL DEFAULT (0), [FKGrantWriter] [int] NULL DEFAULT (0), "
                     "[FKGrantRating] [int] NULL DEFAULT (0)"
                   : "ALTER TABLE [donor_donors] ADD [grantFunder] YESNO, [FKGrantFunderType] int NULL DEFAULT 0, "
                     "[FKGrantManager] int NULL DEFAULT 0, [FKGrantWriter] int NULL DEFAULT 0, [FKGrantRating] int NULL "
                     "DEFAULT 0");
  Execute("UPDATE [donor_donors] SET [grantFunder] = " + VToSQL(com::Variant(false), icBOOLEAN) +
          ", [FKGrantFunderType] = " + Number(1) + ", [FKGrantManager] = " + Number(0) + ", [FKGrantWriter] = " +
          Number(0) + ", [FKGrantRating] = " + Number(1));
  if (Server())
    for (const char* column : columns) Index("donor_donors", std::string("idx_") + column, column);
}

// A grant key on every row of `table`, 0 for none, with its index.
void AddGrantKey(const std::string& table, const std::string& column) {
  AddColumnAfresh(table, column, "int NULL DEFAULT 0", Number(0));
  Index(table, "idx_" + column, column);
}

// The gifts' grant key, indexed as a new database indexes it.
void AddGiftGrantKey() {
  AddColumnAfresh("donor_gifts", "FKGrantId", "int NULL DEFAULT 0", Number(0));
  Execute(schema::GiftGrantKeyIndexStatement(DocumentTarget()));
}

}  // namespace

void AddGrantsView() { schema::RunStatements(DocumentTarget(), schema::GrantsViewStatements(DocumentTarget())); }

void AddGrantTables(SchemaStep& s) {
  if (s.Gate(16)) CreateGrantsTable();
  if (s.Gate(17)) AddDonorGrantColumns();
  if (s.Gate(18)) AddGiftGrantKey();
  if (s.Gate(19)) AddGrantKey("actions_actions", "actionFKGrantId");
  if (s.Gate(20)) AddGrantsView();
}

}  // namespace benivo::modUpgrade
