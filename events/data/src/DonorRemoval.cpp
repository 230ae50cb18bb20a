// Removing a donor from the events (see data/EventsManage.h): the donor's coordinator entries
// (and the events' references to them), participations with their invitation groups,
// reservations with their booked activities and their gifts' links (or the gifts, through the
// donations module), then the donor's assignments of the group "Event".
//
// The rights are checked once, before anything starts: events/edit, and donations/delete when
// the gifts go. Everything but the assignments is one document transaction, a statement per
// table for all of the donor's rows; a failure rolls it back and reaches the caller. The
// assignments go after the commit, so a rollback keeps them. No event's lock is taken: the
// callers (the donor's deletion, the clean-up of deleted donors) decide what they hold.
#include "Gifts.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Interactions.h"
#include "modkit/HostLink.h"
#include "procedures/document_transaction.h"
#include "records/ListManage.h"

namespace events {

using com::Variant;

namespace {
// The donor's reservations, as a condition on a reservation id column.
std::string OfDonorsReservations(const std::string& column, const std::string& donor) {
  return column + " IN (SELECT Id FROM events_event_reservations WHERE FKDonorId = " + donor + ")";
}
}  // namespace

std::vector<std::string> EventsManage::DonorRemovalStatements(std::int32_t donorId, bool keepGifts) {
  const std::string d = std::to_string(donorId);
  std::vector<std::string> s;
  s.push_back("DELETE FROM events_event_participants_groups WHERE FKDonorId = " + d);
  s.push_back("DELETE FROM events_event_participants WHERE FKDonorId = " + d);
  if (keepGifts)
    s.push_back("UPDATE donor_gifts SET FKReservationId = 0 WHERE " + OfDonorsReservations("FKReservationId", d));
  s.push_back("DELETE FROM events_event_reservations_activities WHERE " + OfDonorsReservations("FKReservationId", d));
  s.push_back("DELETE FROM events_event_reservations WHERE FKDonorId = " + d);
  return s;
}

void EventsManage::DeleteDonorFromEvents(const Variant& DonorId, const Variant& DeleteDonations) {
  if (!data::EditAllowed()) return;
  const bool deleteGifts = !DeleteDonations.IsMissing() && DeleteDonations.Deref().ToBool();
  if (deleteGifts && !modkit::IsAllowed("donations/delete")) {
    modkit::NotAuthorized("delete donations");
    return;
  }
  const std::int32_t donorId = DonorId.Deref().ToInt32();
  const Variant doc = data::Document();
  {
    benivo::DocumentTransaction t(doc);
    com::MakeObject<ListManage>()->DeleteCoordinatorOfDonor(donorId);
    if (deleteGifts)
      data::DeleteGifts(data::Ids(doc, "SELECT Id FROM donor_gifts WHERE " +
                                           OfDonorsReservations("FKReservationId", std::to_string(donorId)) +
                                           " ORDER BY Id"));
    for (const std::string& sql : DonorRemovalStatements(donorId, !deleteGifts)) com::Call(doc, "Execute", sql);
    t.Commit();
  }
  kit::DeleteAssignments(Variant("Event"), com::Missing(), Variant(donorId));
}

}  // namespace events
