// Steps 9 and 10 of the schema-23 step: the old donor type column goes, the code-list
// definitions come up to schema 23 (two new lists, seven obsolete ones gone, three corrected),
// and the new default values and payment types' fields and instructions are written. The old
// area-code default that step 9 reads is what step 10 writes; without step 9 it is the empty text.
#include "procedures/common.h"
#include "upgrade/Schema23.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

void Schema23Run::UpdateListDefinitions() {
  // The old type's index and column go with every failure passed over: a database that still
  // holds the column (another index on it, say) upgrades on without it being dropped.
  ExecuteIgnoringErrors("DROP INDEX [type] ON donor_donors");
  ExecuteIgnoringErrors("ALTER TABLE donor_donors DROP COLUMN [type]");
  const std::string columns =
      "INSERT INTO donor_lists (LockField, DisplayName, [Key], Description, TableName, [System], [ReadOnly], Special, "
      "DefaultValue, EmptyValue, UpdateQuery1) VALUES (";
  Execute(columns +
          "NULL, 'Donor Categories', 'donortype', 'Category of Donor', 'donor_list_donortypes', -1, 0, 0, NULL, 1, "
          "'UPDATE donor_donors SET FKdonorType = ## WHERE FKdonorType=%%;')");
  Execute(columns +
          "NULL, 'Payment Types', 'paymenttype', 'Methods of payment accepted for donations', "
          "'donor_list_gifts_payment_subtype', -1, 0, -1, 0, 0, '')");
  for (const char* key : {"employee", "industry", "region", "relationship", "revenue", "group", "orggroup"})
    Execute(std::string("DELETE FROM donor_lists WHERE [key] = '") + key + "'");
  Execute("UPDATE donor_lists SET UpdateQuery1 = 'UPDATE donor_donors SET FKcontactType = ## WHERE FKcontactType=%%;' "
          "WHERE [key] = 'contacttype'");
  Execute("UPDATE donor_lists SET UpdateQuery2 = '' WHERE [key] = 'role'");
  Execute("UPDATE donor_lists SET [description] = 'The name of the user or person who is responsbile for a donor' "
          "WHERE [key] = 'assignedto'");
  areaCodeDefault_.clear();
  com::Variant old = GetFirstValue(
      "SELECT defaultValue FROM donor_list_defaultvalues WHERE contentType = 0 AND [value] = 'area-code'");
  if (!old.IsEmpty() && !old.IsNull()) areaCodeDefault_ = old.ToDisplayString();
}

void Schema23Run::AddDefaultValues() {
  const std::string insert = "INSERT INTO donor_list_defaultvalues (contentType, [value], visible, defaultValue) VALUES (";
  Execute(insert + "-2, 'us-mask', -1, '1')");
  Execute(insert + "-2, 'area-code', -1, " + VToSQL(com::Variant(areaCodeDefault_), icSTRING) + ")");
  Execute(insert + "0, 'displayname', -1, '" + (Option("nameformat") == "lnfn" ? "2" : "1") + "')");
  static const struct {
    int id;
    const char *fields, *instruct;
  } types[] = {{1, "", "Enter details about the cash below."},
               {2, "3;4;", "Enter details about the credit card below."},
               {3, "5", "Enter details about the check below."},
               {4, "2;6", "Enter details about the equipment below."},
               {5, "2", "Enter details about the goods below."},
               {6, "2", "Enter details about the services below."},
               {7, "2;7", "Enter details about the stocks below."},
               {8, "2", "Enter details about the bonds below."},
               {9, "1;3;4", "Enter details about the online payment below."}};
  for (const auto& t : types)
    Execute(std::string("UPDATE donor_list_gifts_payment_subtype SET [fields] = '") + t.fields + "', instruct = '" +
            t.instruct + "', [default] = " + (t.id == 1 ? "-1" : "0") + " WHERE id = " + std::to_string(t.id));
  Progress("fix dupes, create indexes");
}

}  // namespace benivo::modUpgrade
