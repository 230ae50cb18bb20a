// The invitation groups of an event's participants (see data/EventsManage.h): the listing of an
// event's memberships or one participant's, a new membership record, and the statement that
// writes a participant's groups (the participant's save runs it in its transaction).
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "procedures/common.h"
#include "records/SubRecords.h"

namespace events {

using com::Variant;

std::string EventsManage::ParticipantGroupsSql(const Variant& eventId, const Variant& donorId) {
  std::string sql =
      "SELECT eepg.FKEventId, eepg.FKDonorId, eepg.FKInvitationGroupId, eig.Name FROM "
      "(events_event_participants_groups AS "
      "eepg INNER JOIN events_event_participants AS eep ON (eepg.FKDonorId = eep.FKDonorId AND eepg.FKEventId = "
      "eep.FKEventId)) INNER JOIN events_list_eventinvitationgroups AS eig ON eepg.FKInvitationGroupId = eig.Id WHERE "
      "eepg.FKEventId = " +
      kit::VToSQL(eventId.IsMissing() ? Variant(std::int32_t{0}) : eventId.Deref(), benivo::icFOREIGN_KEY);
  if (!donorId.IsMissing()) sql += " AND eepg.FKDonorId = " + kit::VToSQL(donorId.Deref(), benivo::icFOREIGN_KEY);
  // The list's order first; the group's and the donor's ids keep equal orders in one sequence on
  // every engine.
  return sql + " ORDER BY eig.[Order], eepg.FKInvitationGroupId, eepg.FKDonorId";
}

// The groups in the list that the participant (stored: the statement runs after its row) does
// not hold yet: a group gone from the list, or named twice, or held already, adds no row, and a
// donor whose record is gone gets none.
std::string EventsManage::ParticipantGroupsInsertSql(std::int32_t eventId, std::int32_t donorId,
                                                     const std::vector<std::int32_t>& groupIds) {
  const std::string e = std::to_string(eventId), d = std::to_string(donorId);
  std::string ids;
  for (std::int32_t g : groupIds) ids += (ids.empty() ? "" : ", ") + std::to_string(g);
  return "INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) SELECT " + e + ", " +
         d + ", eig.Id FROM events_list_eventinvitationgroups AS eig WHERE eig.Id IN (" + ids +
         ") AND EXISTS (SELECT eep.Id FROM events_event_participants AS eep WHERE eep.FKEventId = " + e +
         " AND eep.FKDonorId = " + d + ") AND EXISTS (SELECT dd.id FROM donor_donors AS dd WHERE dd.id = " + d +
         ") AND NOT EXISTS (SELECT eepg.FKInvitationGroupId FROM events_event_participants_groups AS eepg WHERE "
         "eepg.FKEventId = " +
         e + " AND eepg.FKDonorId = " + d + " AND eepg.FKInvitationGroupId = eig.Id)";
}

Variant EventsManage::GetEventParticipantInvitationGroups(const Variant& EventId, const Variant& DonorId) {
  try {
    auto list = com::MakeObject<cEventParticipantGroups>();
    ado::RowReader rows(com::Call(data::Document(), "GetDataSet", ParticipantGroupsSql(EventId, DonorId)));
    if (!rows.HasRecordset()) return Variant(list.get());
    const std::pair<const char*, std::size_t> columns[] = {{"FKEventId", rows.Column("FKEventId")},
                                                           {"FKdonorId", rows.Column("FKDonorId")},
                                                           {"FKInvitationGroupId", rows.Column("FKInvitationGroupId")},
                                                           {"Name", rows.Column("Name")}};
    for (; !rows.AtEnd(); rows.MoveNext()) {
      auto g = com::MakeObject<cEventParticipantGroup>();
      for (const auto& [field, at] : columns) {
        Variant v = rows.Value(at);
        if (!v.IsNull()) g->Store(field, v);
      }
      list->Append(Variant(g.get()));
    }
    return Variant(list.get());
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventParticipantInvitationGroups", e.description());
    return {};
  }
}

Variant EventsManage::GetNewEventParticipantInvitationGroup() {
  auto g = com::MakeObject<cEventParticipantGroup>();
  g->SetIsNew(Variant(true));
  return Variant(g.get());
}

}  // namespace events
