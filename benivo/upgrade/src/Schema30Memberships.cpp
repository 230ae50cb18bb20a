// "membership tracking database changes": the memberships module's four lists, the levels'
// benefits, the memberships table and the two membership views (schema/MembershipSchema.h,
// which new databases install too), and the gifts' membership key, in both dialects.
#include <string>
#include <vector>

#include "com/variant.h"
#include "procedures/common.h"
#include "schema/KeyedTable.h"
#include "schema/MembershipSchema.h"
#include "upgrade/Schema30.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

bool Server() { return modCommon::IsSqlServerDocument(); }

void CreateLevelBenefits() { schema::RunStatements(DocumentTarget(), schema::LevelBenefitsStatements(DocumentTarget())); }

void CreateMemberships() {
  schema::RunStatements(DocumentTarget(), schema::MembershipsTableStatements(DocumentTarget()));
}

void AddGiftMembershipKey() {
  DropColumn("donor_gifts", "FKMembershipId");
  Execute("ALTER TABLE [donor_gifts] ADD [FKMembershipId] int NULL DEFAULT 0");
  Execute("UPDATE [donor_gifts] SET [FKMembershipId] = " + VToSQL(com::Variant(std::int32_t{0}), icNUMBER));
  Execute(schema::GiftMembershipKeyIndexStatement(DocumentTarget()));  // as a new database indexes it
}

}  // namespace

void AddMembershipViews() { schema::RunStatements(DocumentTarget(), schema::MembershipViewsStatements(DocumentTarget())); }

void AddMembershipTables(SchemaStep& s) {
  const auto lists = MembershipLists();
  if (s.Gate(21)) InstallLookupList(lists[0]);
  if (s.Gate(22)) InstallLookupList(lists[1]);
  if (s.Gate(23)) CreateLevelBenefits();
  if (s.Gate(24)) InstallLookupList(lists[2]);
  if (s.Gate(25)) InstallLookupList(lists[3]);
  if (s.Gate(26)) CreateMemberships();
  if (s.Gate(27)) AddGiftMembershipKey();
  if (s.Gate(28)) AddMembershipViews();
}

}  // namespace benivo::modUpgrade
