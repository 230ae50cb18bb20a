// The services object (see actions/Service.h).
#include "actions/Service.h"

#include "actions/Queries.h"
#include "com/error.h"
#include "host.h"
#include "procedures/accessors.h"
#include "state.h"

namespace actions {

namespace {

com::Variant Disp(com::IDispatch* p) { return com::Variant(p); }

bool Truthy(const com::Variant& v) {
  const com::Variant& x = v.Deref();
  return !x.IsEmpty() && !x.IsMissing() && x.ToBool();
}

}  // namespace

com::ComPtr<OpenTasksWidget> Service::Widget() {
  if (!widget_) widget_ = com::MakeObject<OpenTasksWidget>();
  return widget_;
}
com::Variant Service::GetWidget() { return Disp(Widget().get()); }
void Service::SetWidget(com::IDispatch* w) {
  auto* p = dynamic_cast<OpenTasksWidget*>(w);
  if (!p) com::RaiseTypeMismatch("Service.OpenTasksWidget");
  widget_ = com::ComPtr<OpenTasksWidget>(p);
}
com::Variant Service::GetDateTimeUtils() {
  if (!dates_) dates_ = com::MakeObject<DateTimeUtil>();
  return Disp(dates_.get());
}
void Service::SetDateTimeUtils(com::IDispatch* d) {
  auto* p = dynamic_cast<DateTimeUtil*>(d);
  if (!p) com::RaiseTypeMismatch("Service.DateTimeUtils");
  dates_ = com::ComPtr<DateTimeUtil>(p);
}

void Service::OnInitialize(const com::Variant& app, const com::Variant& context) {
  benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.Deref().RawDispatch()));
  benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context.Deref().RawDispatch()));
}

com::Variant Service::GetEntityAssignmentsByUser(const com::Variant& userId, const com::Variant& criteria) {
  return Disp(queries::GetEntityAssignmentsByUser(userId, CriteriaOf(criteria)).get());
}

com::Variant Service::GetEntityAssignmentsByEntity(const com::Variant& entityId, const com::Variant& criteria,
                                                   const com::Variant& grantId, const com::Variant& paymentId,
                                                   const com::Variant& giftId) {
  return Disp(queries::GetEntityAssignmentsByEntity(entityId, CriteriaOf(criteria), grantId, paymentId, giftId).get());
}

com::Variant Service::GetAssignments(const com::Variant& criteria, const com::Variant& sortDirection,
                                     const com::Variant& includeDeleted) {
  const com::Variant& dir = sortDirection.Deref();
  const std::string direction = dir.IsMissing() || dir.IsEmpty() || dir.IsNull() ? "ASC" : dir.ToString();
  return Disp(queries::GetAssignments(CriteriaOf(criteria), direction, Truthy(includeDeleted)).get());
}

com::Variant Service::GetActions(const com::Variant& criteria) {
  return Disp(queries::GetActions(CriteriaOf(criteria)).get());
}

com::Variant Service::Record(ActionRecord::Kind kind) { return Disp(NewRecord(kind).get()); }

com::Variant Service::NewAssignee(std::int32_t entityId) {
  auto a = com::MakeObject<Assignee>();
  a->SetEntityId(com::Variant(entityId));
  return Disp(a.get());
}

com::Variant Service::NewActionCriteria() { return Disp(com::MakeObject<ActionCriteria>().get()); }

void Service::DeleteAction(std::int32_t actionId, const com::Variant& permanently) {
  const com::Variant& p = permanently.Deref();
  // Only a value equal to False marks the action deleted; Null equals nothing, so it is "any
  // other value" and removes the action for good.
  if (p.IsMissing() || p.IsEmpty() || (!p.IsNull() && !p.ToBool())) {
    state::SetActionState(state::GetAssignmentsByAction(actionId, false, com::Variant(false)), stateDeleted);
    return;
  }
  state::DeleteActionPermanently(com::Variant(actionId));
}

void Service::DeleteAssignment(std::int32_t assignId, const com::Variant& includeDeleted) {
  const com::Variant deleted(Truthy(includeDeleted));
  com::ComPtr<Assignment> a = state::GetAssignmentToEdit(assignId, false, deleted);
  com::ComPtr<ActionRecord> action = LoadAction(a->actionId, deleted);
  if (action->assignees->Count() <= 1) {
    state::DeleteActionPermanently(com::Variant(a->actionId));
    return;
  }
  action->assignees->Remove(com::Variant(assignId));
  action->Save();
}

void Service::CompleteAssignment(std::int32_t assignId, bool complete) {
  com::ComPtr<Assignment> a = state::GetAssignmentToEdit(assignId, false, com::Variant(false));
  state::SetAssignmentState(*a, complete ? stateCancelled : stateEnded);
}

com::Variant Service::GetDialogs() {
  if (!dialogs_) dialogs_ = com::MakeObject<Dialogs>();
  return Disp(dialogs_.get());
}

com::ComPtr<ActionRecord> Service::LoadAction(std::int32_t actionId, const com::Variant& includeDeleted,
                                              std::int32_t* type) {
  state::AssignmentList all = state::GetAssignmentsByAction(actionId, false, includeDeleted);
  const Assignment& first = *all.front();
  if (type) *type = first.actionType;
  ActionRecord::Kind kind;
  switch (first.actionType) {
    case actionEvent: kind = ActionRecord::Kind::Event; break;
    case actionTask: kind = ActionRecord::Kind::Task; break;
    case actionNote: kind = ActionRecord::Kind::Note; break;
    case actionFile: kind = ActionRecord::Kind::File; break;
    // No record object for another type: adding the first assignee to it fails.
    default: com::Raise(91, "Service.GetActionFromActionId", "Object variable or With block variable not set");
  }
  com::ComPtr<ActionRecord> r = NewRecord(kind);
  r->id = first.actionId;
  if (kind == ActionRecord::Kind::Event) r->startTime = first.primary, r->endTime = first.secondary;
  if (kind == ActionRecord::Kind::Task) r->dueTime = first.primary, r->startTime = first.secondary;
  if (kind == ActionRecord::Kind::Note || kind == ActionRecord::Kind::File)
    r->createdTime = first.primary, r->changedTime = first.secondary;
  r->sensitivity = first.sensitivity;
  r->body = first.body;
  r->title = first.title;
  r->reference = first.reference;
  if (kind == ActionRecord::Kind::Event || kind == ActionRecord::Kind::Task) r->reminder = first.reminder;
  r->SetOwner(com::Variant(first.owner));
  r->group = first.group;
  r->dateEntered = first.dateEntered;
  r->createdBy = first.createdBy;
  r->lastAction = first.lastAction;
  r->lastActionBy = first.lastActionBy;
  r->dateLastAction = first.dateLastAction;
  r->completedBy = first.completedBy;
  r->dateCompleted = first.dateCompleted;
  r->isAlert = first.isAlert;
  r->grantId = first.grantId;
  r->paymentId = first.paymentId;
  // Each assignee comes from the services object as other modules reach it.
  const com::Variant services = host::Services();
  for (const auto& a : all) {
    const com::Variant made = com::Call(services, "NewAssignee", a->entityId);
    auto* assignee = dynamic_cast<Assignee*>(made.Deref().RawDispatch());
    if (!assignee) com::RaiseTypeMismatch("Service.GetActionFromActionId");
    assignee->id = com::Variant(a->assignmentId);
    assignee->isUser = a->isUser;
    assignee->reminder = a->reminder;
    assignee->isNew = false;
    r->assignees->Add(made);
  }
  return r;
}

com::Variant Service::GetActionFromActionId(const com::Variant& actionId, com::Variant& actionType,
                                            const com::Variant& includeDeleted) {
  std::int32_t type = 0;
  com::ComPtr<ActionRecord> r;
  try {
    r = LoadAction(actionId.Deref().ToInt32(), com::Variant(Truthy(includeDeleted)), &type);
  } catch (const com::ComError&) {
    // The caller has the type once the first assignment is read, whatever fails after it.
    if (type && !actionType.IsMissing()) actionType = com::Variant(type);
    throw;
  }
  if (!actionType.IsMissing()) actionType = com::Variant(type);
  return Disp(r.get());
}

void Service::CheckReminders() {
  if (!com::Get(com::Get(host::App(), "Notifications"), "Enabled").ToBool()) return;
  auto criteria = com::MakeObject<ActionCriteria>();
  criteria->UserId = com::Variant(host::CurrentUserId());
  criteria->ActionType = com::Variant(std::int32_t{actionEvent | actionTask});
  criteria->ReminderDue = com::Variant(com::Date{host::Now()});
  state::NotifyReminders(queries::AssignmentsOf(*queries::GetAssignments(criteria.get(), "ASC", false)));
}

const com::DispatchTable& Service::Table() const {
  using S = Service;
  static const auto table = com::DispatchTable::Build<S>("_Service")
                                .Get("OpenTasksWidget", &S::GetWidget)
                                .PutRef("OpenTasksWidget", &S::SetWidget)
                                .Get("DateTimeUtils", &S::GetDateTimeUtils)
                                .PutRef("DateTimeUtils", &S::SetDateTimeUtils)
                                .Method("OnInitialize", &S::OnInitialize)
                                .Method("GetEntityAssignmentsByUser", &S::GetEntityAssignmentsByUser)
                                .Method("GetEntityAssignmentsByEntity", &S::GetEntityAssignmentsByEntity)
                                .Get("GetAssignments", &S::GetAssignments)
                                .Get("GetActions", &S::GetActions)
                                .Method("NewTask", &S::NewTask)
                                .Method("NewEvent", &S::NewEvent)
                                .Method("NewNote", &S::NewNote)
                                .Method("NewFile", &S::NewFile)
                                .Method("NewAssignee", &S::NewAssignee)
                                .Method("NewActionCriteria", &S::NewActionCriteria)
                                .Method("DeleteAction", &S::DeleteAction)
                                .Method("DeleteAssignment", &S::DeleteAssignment)
                                .Method("CompleteAssignment", &S::CompleteAssignment)
                                .Get("Dialogs", &S::GetDialogs)
                                .Method("GetActionFromActionId", &S::GetActionFromActionId)
                                .Done();
  return table;
}

}  // namespace actions
