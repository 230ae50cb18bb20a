// EventsManage: the events add-in's data access — the retrieval and search of events, the
// validity of an action on one, their validation, saving and deletion.
//
// Every change is one document transaction: a failing statement rolls back what the change
// wrote and the operation answers false. A save runs right, event lock, validation, existence,
// then the insert (its key read back, IsNew and IsDirty cleared) or the edit of a dirty record
// (IsDirty cleared), through one helper (data/RecordSave.h) that every record kind shares.
// Values enter statements through the add-in's SQL literal helper; the criteria's CustomWhere
// and CustomOrderBy are SQL of the module's own code, never built from page or user input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/object.h"
#include "data/Event.h"
#include "kit/FieldRecord.h"

namespace events {

// One statement of an event's cascade and the step of the cascade it belongs to (empty for the
// delete's own statements: the gifts' unlinking and the event's row).
struct EventDeleteStatement {
  std::string step, sql;
};

// The statements of an event's cascade, in order, in the dialect given (SQL Server or Jet);
// `keepGifts` adds the unlinking of its gifts first.
std::vector<EventDeleteStatement> EventDeleteStatements(std::int32_t id, bool keepGifts, bool sqlServer);

class EventsManage : public com::Object {
 public:
  static constexpr const char* kEditRight = "events/edit";
  static constexpr const char* kDeleteRight = "events/delete";

  // ---- retrieval and action validity ----
  bool IsValidEventAction(const com::Variant& EventId, const com::Variant& Action, com::Variant& errormessage,
                          com::Variant& EventObject);
  com::Variant GetNewEventsCriteria();
  com::Variant GetNewEvent();
  com::Variant GetEvent(const com::Variant& EventId);
  com::Variant GetEvents();
  static bool RecordExists(const std::string& table, const std::string& keyField, std::int32_t id);
  static bool EventExists(std::int32_t eventId) { return RecordExists("events_event_info", "id", eventId); }

  // ---- search ----
  com::Variant GetEventsBySearch(const com::Variant& SearchClass);
  // The statement of a search (for the search itself and its tests).
  static std::string SearchSql(const cEventsCriteria& c);

  // ---- saving ----
  bool UpdateEvent(const com::Variant& EventObject, const com::Variant& Validate, const com::Variant& ForceUpdate);
  bool ValidateEvent(com::Variant& EventObject);

  // ---- expenses ----
  com::Variant GetEventExpenses(const com::Variant& EventId);
  com::Variant GetNewEventExpense(const com::Variant& EventId);
  com::Variant GetEventExpense(const com::Variant& Id);
  bool UpdateEventExpense(const com::Variant& EventExpense, const com::Variant& Validate);
  bool DeleteEventExpense(const com::Variant& EventId, const com::Variant& ExpenseId);
  bool IsValidEventExpenseAction(const com::Variant& EventExpenseId, const com::Variant& Action,
                                 com::Variant& errormessage, com::Variant& EventExpenseObject);

  // ---- tasks ----
  com::Variant GetEventTasks(const com::Variant& EventId);
  // The signed-in user's open tasks, earliest due first, as an open record set (the caller
  // closes it); `DateString` a further condition that the fragment checker accepts.
  com::Variant GetEventsTasksByDate(const com::Variant& DateString);
  com::Variant GetNewEventTask(const com::Variant& EventId);
  com::Variant GetEventTask(const com::Variant& Id);
  bool UpdateEventTask(const com::Variant& EventTask, const com::Variant& Validate);
  bool DeleteEventTask(const com::Variant& EventId, const com::Variant& TaskId);
  bool IsValidEventTaskAction(const com::Variant& EventTaskId, const com::Variant& Action, com::Variant& errormessage,
                              com::Variant& EventTaskObject);

  // ---- activities, reservations and their booked activities ----
  // An activity's reservation fields travel as their document (data/ReservationFieldsXml.h).
  // A reservation is saved with its booked activities in one transaction under the event's
  // lock; the places an activity has left are counted over every line of the save (unsaved
  // ones included) before anything is written, and checked again inside the transaction
  // after the lines are written, the activities' rows held, so two programs saving at once
  // cannot overbook. Page orderings and filters pass the fragment checker (data/SqlFragment.h).
  com::Variant GetEventActivities(const com::Variant& EventId);
  com::Variant GetNewEventActivity(const com::Variant& EventId);
  com::Variant GetEventActivity(const com::Variant& Id);
  bool IsValidEventActivityAction(const com::Variant& EventActivityId, const com::Variant& Action,
                                  com::Variant& errormessage, com::Variant& EventActivityObject);
  bool EventActivityInUse(const com::Variant& EventId, const com::Variant& EventActivityId);
  bool UpdateEventActivity(const com::Variant& EventActivity, const com::Variant& Validate);
  bool DeleteEventActivity(const com::Variant& EventId, const com::Variant& ActivityId);
  com::Variant GetNewEventActivityReservationField();
  com::Variant GetNewEventReservationActivityField();

  com::Variant GetEventReservations(const com::Variant& EventId, const com::Variant& DonorId, const com::Variant& OrderBy);
  com::Variant GetNewEventReservation(const com::Variant& EventId);
  com::Variant GetEventReservation(const com::Variant& Id);
  bool UpdateEventReservation(const com::Variant& EventReservation, const com::Variant& Validate);
  bool DeleteEventReservation(const com::Variant& EventId, const com::Variant& ReservationId,
                              const com::Variant& AddDeleteInteraction, const com::Variant& LockEvent,
                              const com::Variant& DeleteDonations);
  bool ValidateEventReservation(const com::Variant& EventReservationObject);
  bool IsValidEventReservationAction(const com::Variant& EventReservationId, const com::Variant& Action,
                                     com::Variant& errormessage, com::Variant& EventReservationObject);
  // One row per booked activity of the event (a reservation without any: one row), with its
  // reservation's values and gift payments; an open record set the caller closes.
  com::Variant GetEventReservationAndActivitiesRecordSet(const com::Variant& EventId, const com::Variant& OrderBy,
                                                         const com::Variant& FilterBy);

  com::Variant GetEventSponsorships(const com::Variant& EventId);
  com::Variant GetNewEventReservationActivity(const com::Variant& ReservationId);
  com::Variant GetEventReservationActivity(const com::Variant& Id);
  com::Variant GetEventReservationActivities(const com::Variant& ReservationId, const com::Variant& EventId);
  std::int32_t GetEventReservationActivitiesCount(const com::Variant& EventId);
  com::Variant GetEventActivityReservations(const com::Variant& ActivityId, const com::Variant& OrderBy);
  bool ValidateEventReservationActivity(const com::Variant& EventReservationActivityObject,
                                        const com::Variant& EventReservationActivitiesObject);

  // The statements of the reservation lists (for them and their tests), in the dialect given.
  // `orderBy` and `filterBy` as checked.
  static std::string ReservationsSql(const com::Variant& eventId, std::int32_t donorId, const std::string& orderBy);
  static std::string ReservationRecordSetSql(std::int32_t eventId, const std::string& orderBy,
                                             const std::string& filterBy, bool sqlServer);
  // The statement of an event's gifts and their payments (its donation summary).
  static std::string EventDonationsSql(std::int32_t eventId, bool sqlServer);

  // ---- deletion ----
  bool DeleteEvent(const com::Variant& EventId, const com::Variant& DeleteAssociations);

  // ---- participants, their invitation groups, a donor's removal, event mailings ----
  // (src/EventParticipants.cpp, src/ParticipantGroups.cpp, src/DonorRemoval.cpp,
  // src/EventMailing.cpp; their late-bound members are ParticipantMembers().)
  // A participant is one row per event and donor: saving a donor who is one already writes no
  // second row and no note ("already a participant"), and saves the groups all the same.
  com::Variant GetEventParticipants(const com::Variant& EventId, const com::Variant& DonorId);
  com::Variant GetNewEventParticipants();
  com::Variant GetNewEventParticipant(const com::Variant& EventId, const com::Variant& DonorId);
  com::Variant GetEventParticipant(const com::Variant& Id, const com::Variant& EventId, const com::Variant& DonorId);
  // The participants in batches of kParticipantBatch, each batch one transaction, the host's
  // messages let through after each; a participant that fails validation is skipped, one whose
  // save fails is told and left out, the rest going in all the same.
  static constexpr std::size_t kParticipantBatch = 100;
  bool AddEventParticipants(const com::Variant& EventId, const com::Variant& EventParticipants);
  bool UpdateEventParticipant(const com::Variant& EventParticipant);
  bool DeleteEventParticipant(const com::Variant& EventId, const com::Variant& ParticipantId,
                              const com::Variant& AddDeleteInteraction, const com::Variant& LockEvent);
  bool IsValidEventParticipantAction(const com::Variant& EventParticipantId, const com::Variant& Action,
                                     com::Variant& errormessage, com::Variant& EventParticipantObject);
  com::Variant GetEventParticipantInvitationGroups(const com::Variant& EventId, const com::Variant& DonorId);
  com::Variant GetNewEventParticipantInvitationGroup();
  // Everything the events hold about a donor, in one transaction: the coordinator entries, then
  // each participation and each reservation through its own delete (its checks and messages),
  // then, after the commit, the donor's "Event" assignments.
  void DeleteDonorFromEvents(const com::Variant& DonorId, const com::Variant& DeleteDonations);
  com::Variant StartEventMailingProcess(const com::Variant& EventId, const com::Variant& EventMailingType,
                                        const com::Variant& ParticipantStatuses, com::Variant& InvitationGroups,
                                        const com::Variant& EventReservationSponsorship,
                                        const com::Variant& EventReservationNonSponsorship,
                                        const com::Variant& EventActivityIds);
  // The statements (for the members and their tests): an event's participants with their
  // donors' names and groups' names (`eventId` given) or a donor's participations; the groups of
  // one participant or all of an event's; a participant's group rows written for the ids given
  // (those in the list and not stored yet); one participant's group rows deleted (those of its event
  // and donor), in the dialect given.
  static std::string ParticipantsSql(const com::Variant& eventId, const com::Variant& donorId);
  static std::string ParticipantGroupsSql(const com::Variant& eventId, const com::Variant& donorId);
  static std::string ParticipantGroupsInsertSql(std::int32_t eventId, std::int32_t donorId,
                                                const std::vector<std::int32_t>& groupIds);
  static std::string ParticipantGroupsDeleteSql(std::int32_t participantId, bool sqlServer);
  static const com::DispatchTable& ParticipantMembers();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "EventsManage"; }

 private:
  bool Validate(cEvent& e);

  // How a participant's or reservation's delete ended, for a caller that runs it as a step of
  // its own transaction (the delete's statements join it): deleted; refused by a check, nothing
  // written and the user told; or failed, with the error the delete reported.
  struct PartDeletion {
    bool deleted = false;
    std::optional<com::ComError> failure;
  };
  PartDeletion RemoveEventParticipant(const com::Variant& EventId, const com::Variant& ParticipantId,
                                      const com::Variant& AddDeleteInteraction, const com::Variant& LockEvent);
  PartDeletion RemoveEventReservation(const com::Variant& EventId, const com::Variant& ReservationId,
                                      const com::Variant& AddDeleteInteraction, const com::Variant& LockEvent,
                                      const com::Variant& DeleteDonations);
};

}  // namespace events
