// The closing sub-steps of schema 31: the membership type's default (811), the assigned-to
// entries that stand for user accounts shown as their accounts are active (812), the indexes of a
// new database the upgraded one lacks and, on a server, the donor aggregates refreshed (813), and
// a file compacted (814).
#include <string>
#include <vector>

#include "com/late.h"
#include "com/strings.h"
#include "com/variant.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

// A setting trimmed (and lower-cased when asked), a missing one read as the empty text.
std::string SettingText(const char* key, bool lower) {
  const Variant value = com::Get(Document(), "Setting", std::string(key));
  const std::string text = value.IsEmpty() || value.IsNull() ? std::string() : TrimBlanks(ValueText(value));
  return lower ? com::AsciiLower(text) : text;
}

bool HasUserAccounts() {
  const std::string security = SettingText("security", true);
  return security == "users" || security == "usersandroles";
}

void CompactFile(SchemaStep& s) {
  if (SettingText("security", true) == "usersandroles" && !SettingText("db_reserved", false).empty()) {
    s.Report("Progress", "The database was not able to be compacted because it has a database password.");
    return;
  }
  // A refusal is reported with its reason, and the upgrade goes on: the database is whole and at
  // its new schema, only not compacted.
  Variant inSize, outSize, description{std::string()};
  const Variant done = com::Call(Document(), "Compact", false, false, true, com::Ref(inSize), com::Ref(outSize),
                                 com::Ref(description));
  if (!done.IsEmpty() && !done.IsNull() && done.ToBool()) {
    s.Report("Progress", "The database was compacted.");
    return;
  }
  std::string reason = description.IsEmpty() || description.IsNull() ? std::string() : ValueText(description);
  if (reason.empty()) reason = "the compaction did not run";
  s.Report("Progress", "The database was not able to be compacted (" + reason + ").");
}

}  // namespace

std::vector<std::string> MembershipTypeDefaultStatements(bool server) {
  if (server) return {"ALTER TABLE [dbo].[donor_memberships] ADD DEFAULT ((1)) FOR [MembershipType]"};
  return {"ALTER TABLE [donor_memberships] ALTER COLUMN [MembershipType] SET DEFAULT 1"};
}

std::string AssignedToVisibilityStatement(bool server, bool userAccounts) {
  const std::string yes = VToSQL(Variant(true), icBOOLEAN);
  const std::string none = VToSQL(Variant(std::int32_t{0}), icNUMBER);
  if (!userAccounts)
    return "UPDATE donor_list_assignedto SET [visible]=" + yes + " WHERE [default]=" + yes + " AND FKuserId<>" + none +
           " AND NOT FKuserId IS NULL ";
  const std::string where = " WHERE donor_list_assignedto.[default]=" + yes + " AND FKuserId<>" + none + " AND NOT FKuserId IS NULL";
  if (server)
    return "UPDATE donor_list_assignedto SET donor_list_assignedto.[visible]=INTERNAL_users.Active FROM donor_list_assignedto "
           "INNER JOIN INTERNAL_Users ON donor_list_assignedto.FKuserId = INTERNAL_Users.userId" +
           where;
  return "UPDATE donor_list_assignedto INNER JOIN INTERNAL_Users ON donor_list_assignedto.FKuserId = INTERNAL_Users.userId "
         "SET donor_list_assignedto.[visible]=INTERNAL_users.Active" +
         where;
}

void FinalizeSchema31(SchemaStep& s) {
  if (s.Gate(11)) {
    const bool server = modCommon::IsSqlServerDocument();
    if (server) DropDefaultConstraint("donor_memberships", "MembershipType");
    for (const auto& sql : MembershipTypeDefaultStatements(server)) Execute(sql);
  }
  if (s.Gate(12)) {
    // The security model first; the dialect matters (and is asked) only where the entries follow
    // their accounts.
    const bool accounts = HasUserAccounts();
    Execute(AssignedToVisibilityStatement(accounts && modCommon::IsSqlServerDocument(), accounts));
  }
  if (s.Gate(13)) {
    // Every index a new database has that an upgraded one lacks, before the refresh reads them.
    AddNewDatabaseIndexes();
    if (modCommon::IsSqlServerDocument()) {
      com::Call(DonorModule("DonorManage"), "RefreshDonorAggregates", false);
      s.Report("Progress", "The donor aggregate information was updated.");
    }
  }
}

void CompactSchema31(SchemaStep& s) {
  if (!s.Gate(14)) return;
  if (modCommon::IsSqlServerDocument()) {
    s.Report("Progress", "The database compact step is not relevant for Benivo Pro.");
    return;
  }
  CompactFile(s);
}

}  // namespace benivo::modUpgrade
