// Step 16: the stored queries at their schema-23 forms, the volunteers add-in's while it is set
// up, and the queries schema 23 no longer has dropped.
#include "com/late.h"
#include "upgrade/Schema23.h"
#include "upgrade/StoredQueries.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

void Schema23Run::ModifyViews() {
  Progress("modify views");
  for (const char* name : {"vw_donor_list_query_simple", "vw_donor_donation_history", "vw_donor_gift_list_query",
                           "vw_donor_donation_transaction_history", "vw_donor_gift_payment_query", "vw_donor_list_query",
                           "vw_donor_gift_payments_query", "vw_donor_gift_summary_query"})
    ReplaceStoredQuery(name, kFinal);
  com::Variant volunteers = com::Get(Document(), "Setting", std::string("volunteer-addin-init"));
  if (volunteers.IsString() && volunteers.RawString() == "1")
    for (const char* name : {"vw_volunteer_hours_info", "vw_volunteer_jobs", "vw_volunteer_profiles"})
      ReplaceStoredQuery(name, kFinal);
  for (const char* obsolete :
       {"DROP VIEW vw_donor_gift_payments_expected_query", "DROP VIEW vw_donor_individual_group_query",
        "DROP VIEW vw_donor_individual_list_query", "DROP VIEW vw_donor_list_individual_group_query",
        "DROP VIEW vw_donor_list_topten_donors", "DROP VIEW vw_donor_organization_group_query",
        "DROP VIEW vw_donor_organization_list_query", "DROP PROCEDURE sp_donor_individual_update",
        "DROP PROCEDURE sp_donor_individual_update_all", "DROP PROCEDURE sp_donor_organization_update",
        "DROP PROCEDURE sp_donor_organization_update_all"})
    ExecuteIgnoringErrors(obsolete);  // one that cannot be dropped stays, unused
}

}  // namespace benivo::modUpgrade
