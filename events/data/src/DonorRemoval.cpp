// Removing a donor from the events (see data/EventsManage.h): the donor's coordinator entries
// (and the events' references to them), each participation with its invitation groups and each
// reservation with its booked activities and its gifts' links (or the gifts, through the
// donations module), then the donor's assignments of the group "Event".
//
// The participations and reservations go through their own deletes, without a note and without
// the event's lock, each checking the user's rights itself: a user without events/edit is told
// once for each of them and they stay, while the coordinator entries and the assignments still
// go. Everything but the assignments is one document transaction, which the deletes join; a
// failure one of them reports, or any other failure, rolls it all back and reaches the caller.
// The assignments go after the commit, so a rollback keeps them. No event's lock is taken: the
// callers (the donor's deletion, the clean-up of deleted donors) decide what they hold.
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Interactions.h"
#include "kit/KeyedCollection.h"
#include "procedures/document_transaction.h"
#include "records/ListManage.h"

namespace events {

using com::Variant;

namespace {
// The records of one of the manager's listings, in its order. A listing that failed (reported
// by it) answers no collection, which ends the removal.
std::vector<Variant> Listed(const Variant& list) {
  auto* c = list.IsObject() && !list.IsNothing() ? dynamic_cast<kit::KeyedCollection*>(list.RawDispatch()) : nullptr;
  if (!c) com::Raise(424, "EventsManage", "Object required");
  const auto items = c->Items()->Items();
  return {items.begin(), items.end()};
}
}  // namespace

void EventsManage::DeleteDonorFromEvents(const Variant& DonorId, const Variant& DeleteDonations) {
  const Variant deleteGifts(!DeleteDonations.IsMissing() && DeleteDonations.Deref().ToBool());
  const Variant no(false);
  const auto ended = [](const PartDeletion& d) {
    if (d.failure) throw *d.failure;
  };
  const std::int32_t donorId = DonorId.Deref().ToInt32();
  {
    benivo::DocumentTransaction t(data::Document());
    com::MakeObject<ListManage>()->DeleteCoordinatorOfDonor(donorId);
    for (const Variant& p : Listed(GetEventParticipants(com::Missing(), DonorId)))
      ended(RemoveEventParticipant(com::Get(p, "FKEventId"), com::Get(p, "Id"), no, no));
    for (const Variant& r : Listed(GetEventReservations(com::Missing(), DonorId, com::Missing())))
      ended(RemoveEventReservation(com::Get(r, "FKEventId"), com::Get(r, "Id"), no, no, deleteGifts));
    t.Commit();
  }
  kit::DeleteAssignments(Variant("Event"), com::Missing(), Variant(donorId));
}

}  // namespace events
