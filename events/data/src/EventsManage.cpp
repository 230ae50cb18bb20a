// The event manager's member table (see data/EventsManage.h).
#include "data/EventsManage.h"

namespace events {

const com::DispatchTable& EventsManage::Table() const {
  using M = EventsManage;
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
                            .Done();
  return t;
}

}  // namespace events
