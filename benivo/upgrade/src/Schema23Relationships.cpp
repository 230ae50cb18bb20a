// Step 12 of the schema-23 step: the links schema 22 kept in extension columns (an
// organization's primary and billing contact, an individual's organization and household, a
// parent organization) become relationship pairs, one row from each side, each written only when
// that side's row is not there yet. Between the two halves the role list gets its role types and
// the five fixed household roles (RebuildRoles); user roles that held those keys move to new ones.
#include <vector>

#include "ado/row_reader.h"
#include "com/error.h"
#include "procedures/common.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/Schema23.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

// These are donor_list_roles ids. An organization and a person are linked as 9 and 10, and both
// ends of a parent link carry 16. 18 is the id under which RebuildRoles inserts 'Household', so it
// has that meaning only after RebuildRoles has run.
constexpr std::int32_t kOrganizationSide = 9, kPersonSide = 10, kParentSide = 16, kHouseholdSide = 18;

std::string Number(const com::Variant& value) { return VToSQL(value, icNUMBER); }
std::string Number(std::int32_t value) { return std::to_string(value); }
// Null and Empty become 0, which the "> 0" tests on contacts below treat as no link.
std::int32_t Key(const com::Variant& value) { return value.IsNull() || value.IsEmpty() ? 0 : value.ToInt32(); }
std::string TextOf(const com::Variant& value) { return value.IsNull() || value.IsEmpty() ? "" : value.ToDisplayString(); }

// Writes the pair (a, b) and (b, a) unless the row (a, b, roleA, roleB) is there; answers whether
// it wrote. Each side gets its own note.
bool AddPair(std::int32_t a, std::int32_t b, std::int32_t roleA, std::int32_t roleB, const std::string& note,
             const std::string& reverseNote) {
  // The lookup matches both roles as well as both ids, so two records may be linked more than once
  // under different roles. For (12, 40, 9, 10) it looks for 12 to 40 with 9/10; if that is absent,
  // it writes 12, 40, 9, 10 and then 40, 12, 10, 9.
  com::Variant rs = GetDataSet("SELECT * FROM donor_donor_relationships WHERE FkdonorId=" + Number(a) +
                               " AND FKRelatedToId=" + Number(b) + " AND DonorRoleId=" + Number(roleA) +
                               " AND DonorRelatedToRoleId=" + Number(roleB));
  ado::RowReader existing(rs);
  // An existing link keeps its notes, and the callers leave it out of their counts.
  if (!existing.AtEnd()) return false;
  const std::string insert =
      "INSERT INTO donor_donor_relationships (FKDonorId,FKRelatedToId,DonorRoleId,DonorRelatedToRoleId, Notes) VALUES (";
  Execute(insert + Number(a) + "," + Number(b) + "," + Number(roleA) + "," + Number(roleB) + "," +
          VToSQL(com::Variant(note), icSTRING) + ")");
  // The roles swap together with the ids, so DonorRoleId stays the role of the record in FKDonorId
  // on both rows.
  Execute(insert + Number(b) + "," + Number(a) + "," + Number(roleB) + "," + Number(roleA) + "," +
          VToSQL(com::Variant(reverseNote), icSTRING) + ")");
  return true;
}
// For links whose note reads the same from either end; the parent link needs the longer form
// because its two notes differ.
bool AddPair(std::int32_t a, std::int32_t b, std::int32_t roleA, std::int32_t roleB, const std::string& note) {
  return AddPair(a, b, roleA, roleB, note, note);
}

void RebuildRoles(Schema23Run& run) {
  Execute("ALTER TABLE donor_list_roles ADD COLUMN [type] int NULL DEFAULT 0");
  // In Access a column default is not applied to rows that already exist. They need a real 0 here
  // because the primary key below accepts no Null and the last two updates look for type 0.
  Execute("UPDATE donor_list_roles SET [type] = 0");
  Execute("UPDATE donor_lists SET [special] = -1 WHERE Id = 43");
  for (const char* index : {"Id", "PrimaryKey", "idx_value"}) DropIndex(index, "donor_list_roles");
  RecreateIndex("id", "donor_list_roles", "id", true);
  RecreateIndex("type", "donor_list_roles", "type", false);
  RecreateIndex("idx_value", "donor_list_roles", "value", false);
  // The key is the pair, so one value may stand under two types: a user's 'Partner' of type 0 can
  // sit beside the fixed 'Partner' of type 3.
  Execute("ALTER TABLE donor_list_roles ADD CONSTRAINT PrimaryKey PRIMARY KEY ([type],[value])");
  struct OldRole {
    com::Variant id, type, value, order, isDefault, visible;
  };
  // The rows at ids 17 to 21 are held in memory because they are deleted, and their ids reused,
  // before they are inserted again.
  std::vector<OldRole> old;
  {
    ado::RowReader rows(GetDataSet(
        "SELECT [Id],[type],[value],[order],[default],[visible] FROM donor_list_roles WHERE id IN (17,18,19,20,21)"));
    for (; !rows.AtEnd(); rows.MoveNext())
      old.push_back({rows.Value(std::size_t{0}), rows.Value(std::size_t{1}), rows.Value(std::size_t{2}),
                     rows.Value(std::size_t{3}), rows.Value(std::size_t{4}), rows.Value(std::size_t{5})});
  }
  Execute("DELETE FROM donor_list_roles WHERE id IN (17,18,19,20,21)");
  static const struct {
    int id;
    const char* value;
    int isDefault;
  } fixed[] = {{17, "Parents", 0}, {18, "Household", -1}, {19, "Child", 0}, {20, "Partner", 0}, {21, "Household Member", -1}};
  // The ids are given explicitly because kHouseholdSide relies on 18. Each role's order equals its
  // id, and -1 is Yes in a YESNO column.
  for (const auto& role : fixed)
    Execute("INSERT INTO donor_list_roles ([Id],[type],[value],[order],[default],[visible]) VALUES (" +
            std::to_string(role.id) + ",3,'" + role.value + "'," + std::to_string(role.id) + "," +
            std::to_string(role.isDefault) + ",-1)");
  std::int32_t moved = 0;
  // Each old role goes back without an Id, so the database assigns one. Its type is the 0 set
  // above, so it cannot collide with a fixed role of the same name, which has type 3.
  for (const OldRole& role : old) {
    Execute("INSERT INTO donor_list_roles ([type],[value],[order],[default], visible) VALUES (" + Number(role.type) +
            "," + VToSQL(role.value, icNON_EMPTY_STRING) + "," + Number(role.order) + "," +
            VToSQL(role.isDefault, icBOOLEAN) + "," + VToSQL(role.visible, icBOOLEAN) + ")");
    // This has to be read straight after the insert, since another insert into an identity column
    // would replace the value.
    com::Variant newId = GetFirstValue("SELECT @@identity");
    // Without a new id the step must stop: links still holding the old number would now read as
    // one of the fixed household roles.
    if (newId.IsEmpty() || newId.IsNull()) com::Raise(1717, "Upgrade from 22To23", "No newroleId");
    const std::string from = Number(role.id), to = Number(newId);
    // If the role at 19 comes back as 57, every 19 in these three columns becomes 57.
    // FKHouseholdRole is included because the household links are built from it afterwards.
    Execute("UPDATE donor_donor_relationships SET DonorRoleId = " + to + " WHERE DonorRoleId = " + from);
    Execute("UPDATE donor_donor_relationships SET DonorRelatedToRoleId = " + to + " WHERE DonorRelatedToRoleId = " + from);
    Execute("UPDATE donor_ext_inds SET FKHouseholdRole = " + to + " WHERE FKHouseholdRole = " + from);
    ++moved;
  }
  run.Report("Miscellaneous", std::to_string(moved) + " relationship roles were moved.");
  // Only roles still at type 0 are sorted into types, so the fixed 'Partner' keeps type 3 while a
  // user's 'partner' becomes type 1. Values in neither list stay at 0.
  Execute("UPDATE donor_list_roles SET [type] = 3 WHERE [type] = 0 AND [value] IN ('spouse', 'husband', 'wife', "
          "'father', 'mother', 'son', 'daughter', 'brother', 'sister')");
  Execute("UPDATE donor_list_roles SET [type] = 1 WHERE [type] = 0 AND [value] IN ('partner', 'employer', 'employee', "
          "'manager')");
}

}  // namespace

void Schema23Run::CreateRelationships() {
  Progress("create relationships 1");
  std::int32_t same = 0, primary = 0, billing = 0;
  {
    // The condition is an Or, so either contact may be Null or 0 in a row, which is why each is
    // tested again in the loop.
    ado::RowReader rows(GetDataSet("SELECT fkdonorid, FKprimarycontact, FKbillingcontact FROM donor_ext_orgs WHERE "
                                   "(FKPrimaryContact > 0) Or (FKBillingContact > 0)"));
    for (; !rows.AtEnd(); rows.MoveNext()) {
      const std::int32_t o = Key(rows.Value(std::size_t{0})), p = Key(rows.Value(std::size_t{1})),
                         b = Key(rows.Value(std::size_t{2}));
      // One person in both posts gets a single pair with a combined note. Handled separately, the
      // billing call would find the row just written for the primary contact, with the same roles
      // 9 and 10, and the billing post would be neither noted nor counted.
      if (p > 0 && b > 0 && p == b) {
        if (AddPair(o, p, kOrganizationSide, kPersonSide, "Primary/billing contact relationship created by the upgrade."))
          ++same;
        continue;
      }
      if (p > 0 && AddPair(o, p, kOrganizationSide, kPersonSide, "Primary contact relationship created by the upgrade."))
        ++primary;
      // With two different contacts the organization gets two pairs and is counted in both totals.
      if (b > 0 && AddPair(o, b, kOrganizationSide, kPersonSide, "Billing contact relationship created by the upgrade."))
        ++billing;
    }
  }
  Report("Donors", std::to_string(same) +
                       " organizations had the same primary and billing contact that was converted to a relationship.");
  Report("Donors", std::to_string(primary) + " organizations had a primary contact that was converted to a relationship.");
  Report("Donors", std::to_string(billing) + " organizations had a billing contact that was converted to a relationship.");
  std::int32_t count = 0;
  {
    // The outer joins leave donor_pc and donor_bc Null only for an individual whom no organization
    // names as primary or billing contact, and the Is Null tests keep just those. The individual
    // comes first here, so the roles are passed as 10 and 9.
    ado::RowReader rows(GetDataSet(
        "SELECT donor_ext_inds.FKdonorId, donor_ext_inds.FKorg FROM (donor_ext_inds LEFT JOIN donor_ext_orgs AS donor_pc "
        "ON donor_ext_inds.FKdonorId = donor_pc.FKprimaryContact) LEFT JOIN donor_ext_orgs AS donor_bc ON "
        "donor_ext_inds.FKdonorId = donor_bc.FKbillingContact WHERE (((donor_ext_inds.FKorg)>0) AND "
        "((donor_pc.FKprimaryContact) Is Null) AND ((donor_bc.FKbillingContact) Is Null))"));
    for (; !rows.AtEnd(); rows.MoveNext())
      if (AddPair(Key(rows.Value(std::size_t{0})), Key(rows.Value(std::size_t{1})), kPersonSide, kOrganizationSide,
                  "Created by the upgrade."))
        ++count;
  }
  Report("Donors", std::to_string(count) +
                       " individuals had an association with an organization that was converted to a relationship.");
  Progress("create roles");
  // This must come before the household links. It renumbers every relationship row that holds 17
  // to 21, so a household row written earlier with 18 would be moved along with the user's old
  // role 18.
  RebuildRoles(*this);
  Progress("create relationships 2");
  count = 0;
  {
    // FKHouseholdRole already holds the moved ids here. The inner join leaves out individuals
    // whose role id is not in the list, such as 0 or Null.
    ado::RowReader rows(GetDataSet(
        "SELECT FKdonorId, FKhousehold, FKHouseholdRole, donor_list_roles.value As RoleDescription FROM donor_ext_inds "
        "INNER JOIN donor_list_roles ON donor_ext_inds.FKhouseholdrole = donor_list_roles.id WHERE FKhousehold > 0"));
    for (; !rows.AtEnd(); rows.MoveNext())
      if (AddPair(Key(rows.Value(std::size_t{0})), Key(rows.Value(std::size_t{1})), Key(rows.Value(std::size_t{2})),
                  kHouseholdSide, "Created by the upgrade."))
        ++count;
  }
  Report("Donors", std::to_string(count) +
                       " individuals had membership in a household that was converted to a relationship.");
  count = 0;
  {
    // Column 2 is the branch's own name and column 3 the parent's. For branch 12 "North" under
    // parent 40 "Main", row 12 to 40 is noted "Parent company of North." and row 40 to 12 "Branch
    // company of Main.", so each note describes the related record. A parent id without a donor
    // row is skipped by the inner join.
    ado::RowReader rows(GetDataSet(
        "SELECT FKdonorId, FKparent, donor_ext_orgs.name, donor_donors.companyname FROM donor_ext_orgs INNER JOIN "
        "donor_donors ON donor_ext_orgs.FKparent = donor_donors.id WHERE FKparent > 0"));
    for (; !rows.AtEnd(); rows.MoveNext())
      if (AddPair(Key(rows.Value(std::size_t{0})), Key(rows.Value(std::size_t{1})), kParentSide, kParentSide,
                  "Created by the upgrade.  Parent company of " + TextOf(rows.Value(std::size_t{2})) + ".",
                  "Created by the upgrade.  Branch company of " + TextOf(rows.Value(std::size_t{3})) + "."))
        ++count;
  }
  Report("Donors", std::to_string(count) +
                       " organizations had an association with a parent organization that was converted to a "
                       "relationship.");
}

}  // namespace benivo::modUpgrade
