// The event columns and builder files of the smart lists (see integration/SmartListHandler.h).
#include "integration/SmartListHandler.h"

#include <string>

#include "bvsdk/Sievra.h"
#include "com/late.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"

namespace events::integration {

namespace {

using namespace std::string_view_literals;
// One-letter names for the column types keep each table row below on one line. Rows that carry 0
// in this place name none of these types.
constexpr std::int32_t S = bvsdk::typeString, D = bvsdk::typeDateTime, C = bvsdk::typeCurrency, L = bvsdk::typeLong;
// Written as zone/operation, like "events/edit". It stands in the last place of every currency row
// and of no other row.
constexpr std::string_view kView = "donations/view";

// Each event name column is followed by its date column. The yearly, fiscal-year and period
// columns come twice, once for event money and once for sponsorship money, so a new period needs a
// row in both groups. The fourth value stays empty here, while the donation and pledge tables
// below give a field name in it.
constexpr EventsListColumn kDonorColumns[] = {
    {"events_invited_value", "Invited to Event", 100, {}, S, {}},
    {"events_attended_value", "Attended Event", 100, {}, S, {}},
    {"events_sponsored_value", "Sponsored Event", 100, {}, S, {}},
    {"events_latest_invited_name", "Most Recent Event Invited To", 200, {}, 0, {}},
    {"events_latest_invited_date", "Most Recent Event Invited Date", 120, {}, D, {}},
    {"events_first_invited_name", "First Event Invited To", 200, {}, 0, {}},
    {"events_first_invited_date", "First Event Invited Date", 120, {}, D, {}},
    {"events_latest_attended_name", "Most Recent Event Attended", 200, {}, 0, {}},
    {"events_latest_attended_date", "Most Recent Event Attended Date", 120, {}, D, {}},
    {"events_first_attended_name", "First Event Attended", 200, {}, 0, {}},
    {"events_first_attended_date", "First Event Attended Date", 120, {}, D, {}},
    {"events_latest_sponsored_name", "Most Recent Event Sponsored", 200, {}, 0, {}},
    {"events_latest_sponsored_date", "Most Recent Event Sponsored Date", 120, {}, D, {}},
    {"events_first_sponsored_name", "First Event Sponsored", 200, {}, 0, {}},
    {"events_first_sponsored_date", "First Event Sponsored Date", 120, {}, D, {}},
    {"events_amount_expected", "Event Reservations Expected Money", 110, {}, C, kView},
    {"events_amount_due", "Event Reservations Outstanding Money", 110, {}, C, kView},
    {"events_amount", "Event Reservations Money", 110, {}, C, kView},
    {"events_donation_amount", "Event Donations Money", 110, {}, C, kView},
    {"events_total_amount", "Event Total Money", 110, {}, C, kView},
    {"events_pledged_amount", "Event Pledged Money", 110, {}, C, kView},
    {"events_pledged_amount_due", "Event Pledges Outstanding Money", 110, {}, C, kView},
    {"events_amount_current_year", "Current Year Event Money", 110, {}, C, kView},
    {"events_amount_current_fiscalyear", "Current Fiscal Year Event Money", 110, {}, C, kView},
    {"events_amount_previous_year", "Previous Year Event Money", 110, {}, C, kView},
    {"events_amount_previous_fiscalyear", "Previous Fiscal Year Event Money", 110, {}, C, kView},
    {"events_amount_period1", "Period 1 Event Money", 110, {}, C, kView},
    {"events_amount_period2", "Period 2 Event Money", 110, {}, C, kView},
    {"events_amount_period3", "Period 3 Event Money", 110, {}, C, kView},
    {"events_amount_period4", "Period 4 Event Money", 110, {}, C, kView},
    {"events_sponsorship_amount", "Event Sponsorship Money", 110, {}, C, kView},
    {"events_sponsorship_amount_current_year", "Current Year Event Sponsorship Money", 110, {}, C, kView},
    {"events_sponsorship_amount_current_fiscalyear", "Current Fiscal Year Event Sponsorship Money", 110, {}, C, kView},
    {"events_sponsorship_amount_previous_year", "Previous Year Event Sponsorship Money", 110, {}, C, kView},
    {"events_sponsorship_amount_previous_fiscalyear", "Previous Fiscal Year Event Sponsorship Money", 110, {}, C, kView},
    {"events_sponsorship_amount_period1", "Period 1 Event Sponsorship Money", 110, {}, C, kView},
    {"events_sponsorship_amount_period2", "Period 2 Event Sponsorship Money", 110, {}, C, kView},
    {"events_sponsorship_amount_period3", "Period 3 Event Sponsorship Money", 110, {}, C, kView},
    {"events_sponsorship_amount_period4", "Period 4 Event Sponsorship Money", 110, {}, C, kView},
};

constexpr EventsListColumn kDonationColumns[] = {
    {"donation_haseventorreservation_display", "Associated With Event/Reservation", 175, "donationHasEventOrReservation", 0, {}},
    {"donation_eventorreservationname", "Event/Reservation Name", 200, "donationEventOrReservationName", 0, {}},
    {"donation_eventid", "Event Id", 70, "donationFKEventId", L, {}},
};

// The name and id columns share their ids and fields with the donation table, so a renamed field
// has to be changed in both. The first column differs in id, field and width, and the name column
// has a caption without reservations.
constexpr EventsListColumn kPledgeColumns[] = {
    {"donation_haseventYesNo", "Associated With Event", 70, "donationHasEventValue", 0, {}},
    {"donation_eventorreservationname", "Event Name", 200, "donationEventOrReservationName", 0, {}},
    {"donation_eventid", "Event Id", 70, "donationFKEventId", L, {}},
};

}  // namespace

// Answers a view of one of the constant tables above, which live as long as the program, so the
// caller has nothing to free. The match is exact, and an unknown type gives an empty span, which
// AddSmartListColumns takes as nothing to add.
std::span<const EventsListColumn> EventsListColumns(std::string_view listType) {
  if (listType == "donors") return kDonorColumns;
  if (listType == "donations") return kDonationColumns;
  if (listType == "pledges") return kPledgeColumns;
  return {};
}

// Only "donors" has builder files of its own; every other type, "pledges" included, falls through
// to the donation files. For example, "donors" with sqlServer true gives
// cache/lists/builder-donors-sql.xml. The path is relative, and AppendEventSchemas puts the
// add-in's folder in front of it.
std::string_view EventsBuilderFile(std::string_view listType, bool sqlServer) {
  if (listType == "donors") return sqlServer ? "cache/lists/builder-donors-sql.xml"sv : "cache/lists/builder-donors.xml"sv;
  return sqlServer ? "cache/lists/builder-donations-sql.xml"sv : "cache/lists/builder-donations.xml"sv;
}

// The two keys are handled independently: the schema step works on the host's shared list types
// and needs nothing from the event, while the column step reads the list type and the columns to
// fill from the event's data.
void SmartListHandler::EventHandler(com::Variant& Ev) {
  const std::string key = com::Get(Ev.Deref(), "Key").ToString();
  // "smartlist-loadtypes": the add-in has no list type of its own.
  if (key == "smartlist-modifytypes") AppendEventSchemas();
  else if (key == "smartlist-columns") AddSmartListColumns(Ev.Deref());
}

void SmartListHandler::AppendEventSchemas() {
  const com::Variant types = com::Get(com::Get(modkit::Sdk(), "Sievra"), "Types");
  const std::string path = com::Get(com::Get(modkit::Modules(), "Events"), "Path").ToString();
  // The type to extend and the schema to use are separate arguments so that the pledge type can be
  // given the donation file. Path and file name are joined without a separator, so Path has to end
  // in one.
  auto append = [&](const com::Variant& type, std::string_view schemaOf) {
    const std::string file = path + std::string(EventsBuilderFile(schemaOf, benivo::modCommon::IsSqlServerDocument()));
    kit::AppendBuilderFile(type, file, "events", "Events");
  };
  // Donors and donations are taken as present and extended without a check; only the pledge type
  // below is treated as optional.
  append(com::Get(types, "Item", "donors"), "donors");
  append(com::Get(types, "Item", "donations"), "donations");
  // The pledge columns read the donation fields. The pledge type usually shares the donation
  // type's schema (the smart lists merge every type's schema into one); when it carries its own,
  // the donation builder file goes into it too.
  const com::Variant pledges = com::Call(types, "ItemByKey", "pledges");
  // The order of the tests matters: HasSchema is read only once the lookup is known to have given
  // a real object, so a missing pledge type ends the method quietly.
  if (pledges.IsObject() && !pledges.IsNothing() && com::Get(pledges, "HasSchema").ToBool()) append(pledges, "donations");
}

void SmartListHandler::AddSmartListColumns(const com::Variant& Ev) {
  const com::Variant data = com::Get(Ev, "Data");
  const std::string listType = modkit::Text(com::Get(data, "ListType"));
  const std::span<const EventsListColumn> columns = EventsListColumns(listType);
  // Returns before the event's Columns are read, so lists of other types stay as they are. For
  // "pledges" the span holds three rows and the method goes on.
  if (columns.empty()) return;
  kit::AddListColumns(com::Get(data, "Columns"), "events", columns);
}

}  // namespace events::integration
