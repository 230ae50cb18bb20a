// Steps 2 to 4 of the schema-23 step: rows schema 22 could leave behind, the volunteers add-in's
// flag when its table cannot be read, and the structure changes (new donor columns, two new
// tables, wider postal codes, three indexes). Every statement is a constant text.
#include "com/error.h"
#include "com/late.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/Schema23.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"

namespace benivo::modUpgrade {

// Households without members, then the actions that no assignment ties to anybody but users,
// with all their assignments.
void Schema23Run::DeleteOrphanedRows() {
  Execute("DELETE FROM donor_donors WHERE donor_donors.type=3 AND donor_donors.id NOT IN "
          "(SELECT donor_ext_inds.FKHousehold FROM donor_ext_inds WHERE donor_ext_inds.FKHousehold IS NOT NULL)");
  DeleteOrphanedActions();
}

void DeleteOrphanedActions() {
  // An action is kept only while some assignment ties it to a record that is not a user: the
  // others lose their assignments, then themselves (assignments first, so that none is left
  // pointing to a deleted action).
  const std::string tied = "(SELECT actions_assignments.assignFKActionId FROM actions_assignments WHERE "
                           "actions_assignments.assignIsUser=False GROUP BY actions_assignments.assignFKActionId) F1";
  Execute("DELETE DISTINCTROW actions_assignments.* FROM actions_assignments LEFT JOIN " + tied +
          " ON actions_assignments.assignFKActionId = F1.assignFKActionId WHERE F1.assignFKActionId IS NULL");
  Execute("DELETE DISTINCTROW actions_actions.* FROM actions_actions LEFT JOIN " + tied +
          " ON actions_actions.actionId = F1.assignFKActionId WHERE F1.assignFKActionId IS NULL");
}

// The add-in counts as set up only while its table can be read; a missing table clears the flag.
void Schema23Run::ResetVolunteersFlag() {
  com::Variant flag = com::Get(Document(), "Setting", std::string("volunteer-addin-init"));
  if (!flag.IsString() || flag.RawString() != "1") return;
  // Any failure of the probe means the table cannot be read; clearing the flag is passed over
  // when it fails too.
  try {
    // Through Execute: a failing read of the document's GetDataSet is also shown to the user.
    Execute("SELECT TOP 1 * FROM volunteer_volunteer_info");
  } catch (const com::ComError&) {
    try {
      com::Put(Document(), "Setting", std::string("volunteer-addin-init"), std::string());
    } catch (const com::ComError&) {
    }
  }
}

void Schema23Run::ChangeStructure() {
  Execute(
      "ALTER TABLE donor_donors ADD fName TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', "
      "mName TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', lName TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', "
      "title TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', suffix TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', "
      "nickname TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', gender TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', "
      "maritalStatus TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', "
      "jobTitle TEXT(100) WITH COMPRESSION NOT NULL DEFAULT '', department TEXT(100) WITH COMPRESSION NOT NULL DEFAULT '', "
      "profession TEXT(100) WITH COMPRESSION NOT NULL DEFAULT '', "
      "managerName TEXT(100) WITH COMPRESSION NOT NULL DEFAULT '', "
      "assistantName TEXT(100) WITH COMPRESSION NOT NULL DEFAULT '', FKcontactType INT NULL, "
      "companyname TEXT(100) WITH COMPRESSION NOT NULL DEFAULT '', url TEXT(255) WITH COMPRESSION NOT NULL DEFAULT '', "
      "matchdescription TEXT(255) WITH COMPRESSION NOT NULL DEFAULT '', acceptsmatch BIT NOT NULL DEFAULT 0, "
      "picture LONGBINARY NULL, pictureExt VARCHAR(10) WITH COMPRESSION NOT NULL DEFAULT '', "
      "FKdonortype INT NULL DEFAULT 0, profile BYTE NOT NULL DEFAULT 0, entitytype SMALLINT NOT NULL DEFAULT 0");
  Execute("ALTER TABLE donor_saved_lists ADD paramsXML MEMO");
  // A database without the column is fine, and so is any other failure of the drop: the column
  // is no longer read.
  ExecuteIgnoringErrors("ALTER TABLE donor_saved_lists DROP COLUMN [queryXML]");
  RecreateIndex("idx_FKdonortype", "donor_donors", "FKdonortype", false);
  RecreateIndex("idx_profile", "donor_donors", "profile", false);
  Execute("CREATE TABLE donor_ext_aggregates (FKDonorId INT NOT NULL, "
          "FKGroupIdString MEMO WITH COMPRESSION NOT NULL DEFAULT '', "
          "GroupNameString TEXT(255) WITH COMPRESSION NOT NULL DEFAULT '', "
          "CONSTRAINT MultiConstraint PRIMARY KEY (FKDonorId))");
  Execute("CREATE TABLE donor_list_donortypes (id IDENTITY(1,1), [value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', "
          "[description] MEMO WITH COMPRESSION NOT NULL DEFAULT '', [order] INT NULL DEFAULT 0, [default] YESNO, "
          "[visible] YESNO, CONSTRAINT MultiConstraint PRIMARY KEY (id))");
  Execute("ALTER TABLE donor_list_gifts_payment_subtype ADD [fields] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT '', "
          "[description] MEMO WITH COMPRESSION NOT NULL DEFAULT '', instruct MEMO WITH COMPRESSION NOT NULL DEFAULT ''");
  RecreateIndex("value", "donor_list_gifts_payment_subtype", "value", true);
  Execute("ALTER TABLE donor_contactInfo_addresses ALTER COLUMN [zip] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT ''");
  Execute("ALTER TABLE donor_donors ALTER COLUMN [zip] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT ''");
}

}  // namespace benivo::modUpgrade
