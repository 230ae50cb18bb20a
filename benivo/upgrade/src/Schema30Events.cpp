// "events database changes": where the events add-in has set up its tables, events and their
// activities point at the fund, campaign and appeal lists and the two events views are made
// again (as the add-in makes them, `schema/EventsSchema.h`); every database's gifts get their
// event and reservation keys.
#include <string>

#include "com/late.h"
#include "com/variant.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "schema/EventsSchema.h"
#include "upgrade/Schema30.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

bool Server() { return modCommon::IsSqlServerDocument(); }
std::string Number(std::int32_t n) { return VToSQL(com::Variant(n), icNUMBER); }

void AddEventFund() {
  DropColumn("events_event_info", "FKFundId");
  Execute("ALTER TABLE [events_event_info] ADD [FKFundId] int NULL DEFAULT 0");
  Execute("UPDATE [events_event_info] SET [FKFundId] = " + Number(0));
}

void AddActivityLists() {
  for (const char* column : {"FKCampaignId", "FKAppealId", "FKFundId"}) DropColumn("events_event_activities", column);
  Execute("ALTER TABLE [events_event_activities] ADD [FKCampaignId] int NULL DEFAULT 0, [FKAppealId] int NULL DEFAULT 0, "
          "[FKFundId] int NULL DEFAULT 0");
  Execute("UPDATE [events_event_activities] SET [FKCampaignId] = " + Number(1) + ", [FKAppealId] = " + Number(1) +
          ", [FKFundId] = " + Number(0));
}

void AddGiftEventKeys() {
  for (const char* column : {"FKEventId", "FKReservationId"}) DropColumn("donor_gifts", column);
  Execute("ALTER TABLE [donor_gifts] ADD [FKEventId] int NULL DEFAULT 0, [FKReservationId] int NULL DEFAULT 0");
  Execute("UPDATE [donor_gifts] SET [FKEventId] = " + Number(0) + ", [FKReservationId] = " + Number(0));
  for (const auto& sql : schema::GiftEventKeyIndexStatements(schema::Target{Server(), schema::Catalogue::Upgraded, {}}))
    Execute(sql);
}

}  // namespace

// Read anew at each use; only blanks count as not set.
bool EventsAddInInitialised() {
  return !TrimBlanks(ValueText(com::Get(Document(), "Setting", std::string("events-addin-init")))).empty();
}

// Whatever keeps a drop from running, the creation after it answers for.
void AddEventsViews() {
  for (const auto& view : schema::EventsViews(Server())) {
    ExecuteIgnoringErrors("DROP VIEW " + view.name);
    Execute(view.create);
  }
}

void AddEventsLinks(SchemaStep& s) {
  if (s.Gate(29) && EventsAddInInitialised()) AddEventFund();
  if (s.Gate(30) && EventsAddInInitialised()) AddActivityLists();
  if (s.Gate(31)) AddGiftEventKeys();
  if (s.Gate(32) && EventsAddInInitialised()) AddEventsViews();
}

}  // namespace benivo::modUpgrade
