// The event manager's member table (see data/EventsManage.h).
#include "data/EventsManage.h"

namespace events {

// Connects the names that late-bound callers use with the C++ methods. The compiler checks the
// method pointers but not the strings: a misspelt or renamed string still builds, and the mismatch
// shows only when a caller asks for the old name. IsValidEventAction depends on this itself, as it
// reaches GetEvent by name. A new method that pages or other modules are to call therefore needs
// its own entry here. Validate, SearchSql and RecordExists have none, being helpers that the C++
// code calls directly; ValidateEvent is the entry that leads to Validate.
const com::DispatchTable& EventsManage::Table() const {
  using M = EventsManage;
  // A static local, so the chain runs once, on the first call, and C++ guards that first run when
  // several threads arrive together. Every EventsManage object then shares the table. This works
  // because the entries are pointers to members and hold no object's state; nothing that differs
  // from one object to the next may go into the chain. ParticipantMembers is likewise asked only
  // on that first call, and its members are joined in before the events' own.
  static const auto t = com::DispatchTable::Build<M>("EventsManage")
                            .Inherit(ParticipantMembers())
                            .Method("IsValidEventAction", &M::IsValidEventAction)
                            .Method("GetNewEventsCriteria", &M::GetNewEventsCriteria)
                            .Method("GetNewEvent", &M::GetNewEvent)
                            .Method("GetEvent", &M::GetEvent)
                            .Method("GetEvents", &M::GetEvents)
                            .Method("GetEventsBySearch", &M::GetEventsBySearch)
                            .Method("UpdateEvent", &M::UpdateEvent)
                            .Method("ValidateEvent", &M::ValidateEvent)
                            .Method("DeleteEvent", &M::DeleteEvent)
                            .Method("GetEventExpenses", &M::GetEventExpenses)
                            .Method("GetNewEventExpense", &M::GetNewEventExpense)
                            .Method("GetEventExpense", &M::GetEventExpense)
                            .Method("UpdateEventExpense", &M::UpdateEventExpense)
                            .Method("DeleteEventExpense", &M::DeleteEventExpense)
                            .Method("IsValidEventExpenseAction", &M::IsValidEventExpenseAction)
                            .Method("GetEventTasks", &M::GetEventTasks)
                            .Method("GetEventsTasksByDate", &M::GetEventsTasksByDate)
                            .Method("GetNewEventTask", &M::GetNewEventTask)
                            .Method("GetEventTask", &M::GetEventTask)
                            .Method("UpdateEventTask", &M::UpdateEventTask)
                            .Method("DeleteEventTask", &M::DeleteEventTask)
                            .Method("IsValidEventTaskAction", &M::IsValidEventTaskAction)
                            .Method("GetEventActivities", &M::GetEventActivities)
                            .Method("GetNewEventActivity", &M::GetNewEventActivity)
                            .Method("GetEventActivity", &M::GetEventActivity)
                            .Method("IsValidEventActivityAction", &M::IsValidEventActivityAction)
                            .Method("EventActivityInUse", &M::EventActivityInUse)
                            .Method("UpdateEventActivity", &M::UpdateEventActivity)
                            .Method("DeleteEventActivity", &M::DeleteEventActivity)
                            .Method("GetNewEventActivityReservationField", &M::GetNewEventActivityReservationField)
                            .Method("GetNewEventReservationActivityField", &M::GetNewEventReservationActivityField)
                            .Method("GetEventReservations", &M::GetEventReservations)
                            .Method("GetNewEventReservation", &M::GetNewEventReservation)
                            .Method("GetEventReservation", &M::GetEventReservation)
                            .Method("UpdateEventReservation", &M::UpdateEventReservation)
                            .Method("DeleteEventReservation", &M::DeleteEventReservation)
                            .Method("ValidateEventReservation", &M::ValidateEventReservation)
                            .Method("IsValidEventReservationAction", &M::IsValidEventReservationAction)
                            .Method("GetEventReservationAndActivitiesRecordSet", &M::GetEventReservationAndActivitiesRecordSet)
                            .Method("GetEventSponsorships", &M::GetEventSponsorships)
                            .Method("GetNewEventReservationActivity", &M::GetNewEventReservationActivity)
                            .Method("GetEventReservationActivity", &M::GetEventReservationActivity)
                            .Method("GetEventReservationActivities", &M::GetEventReservationActivities)
                            .Method("GetEventReservationActivitiesCount", &M::GetEventReservationActivitiesCount)
                            .Method("GetEventActivityReservations", &M::GetEventActivityReservations)
                            .Method("ValidateEventReservationActivity", &M::ValidateEventReservationActivity)
                            .Done();
  // Handed out by reference without a copy; the static keeps the table alive after the return, up
  // to the end of the program.
  return t;
}

}  // namespace events
