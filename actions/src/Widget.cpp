// The open-tasks widget of the start page and the date and time texts (see actions/Service.h).
#include <cmath>

#include "actions/Queries.h"
#include "actions/Service.h"
#include "com/convert.h"
#include "com/error.h"
#include "host.h"
#include "state.h"

namespace actions {

namespace {

constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Escape(std::string_view text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

double DayOf(double d) { return std::floor(d + 1e-9); }
int Weekday(double day) { return static_cast<int>(((static_cast<long long>(day) % 7) + 7 + 6) % 7); }

using benivo::ShortDateText;

std::string PreferenceName(const std::string& locationKey) { return "widget-actions-tasks" + locationKey; }

com::Variant CurrentEvent() { return com::Get(com::Get(host::Modules(), "Loader"), "CurrentEvent"); }

com::Variant DonorDialog(const std::string& key) {
  return com::Call(com::Get(com::Get(host::Modules(), "Donor"), "Dialogs"), "NewDialog", key);
}

com::Variant Frame() {
  return com::Call(com::Get(com::Get(host::Shell(), "Page"), "Document"), "getElementById", "actions-opentasks-frame");
}

}  // namespace

// ---- OpenTasksWidget ----

const char* OpenTasksWidget::ViewCaption(std::int32_t view) {
  switch (view) {
    case 101: return "All Active Tasks";
    case 102: return "Past Due Tasks";
    case 103: return "This Month's Tasks";
    default: return "Next Week's Tasks";
  }
}

std::int32_t OpenTasksWidget::StoredView(const std::string& locationKey, std::int32_t none) {
  // A value that is no number fails here.
  const com::Variant v = com::Get(host::Document(), "Preferences", "ACTIONS", PreferenceName(locationKey));
  return v.Deref().IsEmpty() ? none : v.Deref().ToInt16();
}

std::string OpenTasksWidget::GetInitialContent() {
  return "<div id='actions-opentasks-frame' style='color:#aaaaaa;padding:8px 8px 8px 0;'>No tasks to display.</div>"
         "<div style='padding-top:8;'>"
         "<a href=\"javascript:App.Modules.Actions.OpenTasksWidget.AddNewTask()\" class='link-action'>Add New Task</a>"
         "<span class='link-separator'></span>"
         "<a href=\"javascript:App.Modules.Actions.OpenTasksWidget.ViewCalendar()\" class='link-action'>View "
         "Calendar</a>"
         "<span class='link-separator'></span>"
         "<a href=\"javascript:App.Modules.Actions.OpenTasksWidget.ViewTasks()\" class='link-action'>View and Manage "
         "Tasks</a></td>"
         "</div>";
}

std::string OpenTasksWidget::TasksTable(const com::Variant& rs, double now, bool grants) {
  if (!util_) util_ = com::MakeObject<DateTimeUtil>();
  const double today = DayOf(now);
  std::string html = "<table cellpadding=1 cellspacing=0 border=0><tr height='8'><td colspan=3></td></tr>";
  double previous = -1e18;
  bool any = false;
  while (!host::Eof(rs)) {
    any = true;
    const com::Variant dueValue = host::GetItemDate(rs, "dateDue");
    const double due = dueValue.IsEmpty() ? 0.0 : dueValue.RawDate().days;
    const double day = DayOf(due);
    if (day != previous) {
      std::string label;
      if (day == today) label = "<span style='color:green;'>Today</span>";
      else if (day < today && day >= today - 6) {
        const long n = static_cast<long>(today - day);
        label = n == 1 ? "Yesterday" : std::to_string(n) + " days ago";
      } else if (day > today && day <= today + 6) label = kWeekdays[Weekday(day)];
      else label = std::string(kWeekdays[Weekday(day)]) + " - " + com::FormatDate(com::Date{day});
      html += "<tr><td colspan=2><b>" + label + "</b></td></tr>";
      previous = day;
    }
    html += "<tr><td width=60 nowrap valign=top style='color:#999;'>" +
            Escape(util_->GetShortTime(com::Variant(com::Date{due}), com::Variant(true))) + "</td><td width='*'>";
    const std::int32_t grantId = host::GetItemLong(rs, "actionFKGrantId");
    if (grants && grantId > 0)
      html += "<a href=\"javascript:App.Modules.Actions.OpenTasksWidget.ViewGrant(" + std::to_string(grantId) +
              ");\">Grant - " + Escape(host::GetItemText(rs, "grantName")) + "</a><br>";
    html += "<a href=\"javascript:App.Modules.Actions.OpenTasksWidget.ViewTask(" +
            std::to_string(host::GetItemLong(rs, "taskId")) + ")\">" + Escape(host::GetItemText(rs, "subject")) +
            "</a>&nbsp;&nbsp;";
    if (!host::GetItemBool(rs, "assignIsUser"))
      html += "<a href=\"javascript:App.Modules.Actions.OpenTasksWidget.Viewdonor(" +
              std::to_string(host::GetItemLong(rs, "id")) + ");\" class='link-subtle'>" +
              Escape(host::GetItemText(rs, "display")) + "</a>";
    // The notes as text; the start page shows a body the program wrote as markup as the lines
    // it reads as (class body-text), never as markup.
    html += "<br><font color=#999999 class='body-text'>" + Escape(host::GetItemText(rs, "notes")) + "</font></td></tr>";
    host::MoveNext(rs);
  }
  host::Close(rs);
  if (!any) return "No tasks to display.";
  return html + "</table>";
}

std::string OpenTasksWidget::GetTasksHtml(const std::string& locationKey) {
  // The grants module, the stored view and the document type are asked in this order, before
  // the title is set.
  queries::Dialect dialect;
  dialect.grantsLoaded = host::IsModuleLoaded("grants");
  const std::int32_t view = StoredView(locationKey, 100);
  dialect.sqlServer = host::SqlServer();
  const double now = host::Now();
  // A view of no other number builds no statement: the data layer refuses the empty one.
  if (view < 100 || view > 103) return TasksTable(host::DataSet(""), now, dialect.grantsLoaded);
  com::Call(com::Get(com::Get(com::Get(host::Shell(), "Page"), "Document"), "Script"), "SetWidgetTitle",
            std::string(ViewCaption(view)), std::string(kKey));
  return TasksTable(host::DataSet(queries::WidgetSql(view, host::CurrentUserId(), now, dialect)), now,
                    dialect.grantsLoaded);
}

void OpenTasksWidget::Load(bool setContent) {
  if (!setContent) {
    com::Variant widgets = com::Get(host::Sdk(), "Widgets");
    com::Variant widget = com::Call(widgets, "GetNewWidget", std::string(kKey));
    com::Put(widget, "ColumnSpan", std::int32_t{2});
    com::Put(widget, "Content", GetInitialContent());
    com::Put(widget, "Title", "Tasks");
    com::Put(widget, "DeferredContent", true);
    com::Call(com::Get(widgets, "Widgets"), "Add", widget, com::Get(widget, "Key"));
    return;
  }
  com::Variant data = com::Get(CurrentEvent(), "Data");
  if (com::Get(com::Get(data, "Widget"), "Key").ToString() != kKey) return;
  com::Put(Frame(), "innerHTML", GetTasksHtml(host::Text(com::Get(data, "LocationKey"))));
}

void OpenTasksWidget::HandleOptions(bool handleAction) {
  com::Variant event = CurrentEvent();
  com::Variant data = com::Get(event, "Data");
  if (com::Get(com::Get(data, "Widget"), "Key").ToString() != kKey) return;
  const std::string location = host::Text(com::Get(data, "LocationKey"));
  if (!handleAction) {
    std::int32_t view = StoredView(location);
    if (view != 101 && view != 102 && view != 103) view = 100;
    com::Variant menu = com::Get(data, "OptionsMenu");
    for (std::int32_t id : {100, 103, 101, 102})
      com::Call(menu, "AppendItem", std::int32_t{id == view ? 520 : 0}, std::string(ViewCaption(id)), id);
    return;
  }
  com::Put(host::Document(), "Preferences", "ACTIONS", PreferenceName(location), com::Get(data, "ActionId").Deref());
  com::Put(event, "Cancel", true);
  com::Put(Frame(), "innerHTML", GetTasksHtml(location));
}

void OpenTasksWidget::ViewTasks() { com::Call(host::Shell(), "Navigate", "quorvane://donor/task-view"); }
void OpenTasksWidget::ViewCalendar() { com::Call(host::Shell(), "Navigate", "quorvane://donor/followup-calendar"); }

void OpenTasksWidget::AddNewTask() {
  com::Variant type = DonorDialog("gettasktype");
  com::Put(type, "Title", "Add a Task");
  com::Put(type, "Heading", "Select Type of Task");
  if (!com::Call(type, "Create").ToBool()) return;
  const std::string taskType = host::Text(com::Get(type, "taskType"));
  com::Variant donorId;
  if (taskType == "donor") {
    com::Variant donor = DonorDialog("getdonor");
    com::Put(donor, "Title", "Add a Task");
    com::Put(donor, "Heading", "Find a donor for your Task");
    com::Put(donor, "AllowNew", true);
    com::Put(donor, "AllowAdvanced", true);
    if (!com::Call(donor, "Create").ToBool()) return;
    donorId = com::Get(donor, "donorId");
  }
  com::Variant add = DonorDialog("addaction");
  com::Put(add, "ActionGroup", "Follow-up");
  com::Put(add, "taskType", taskType);
  com::Put(add, "donorId", donorId);
  // The host's page update asks the start page's widgets for their content again.
  if (com::Call(add, "Create").ToBool()) host::ForceUpdate();
}

void OpenTasksWidget::OpenTasks(const com::Variant& donorId) {
  com::Variant d = DonorDialog("followups");
  com::Put(d, "donorId", donorId.Deref());
  com::Call(d, "Create");
}

void OpenTasksWidget::ViewTask(const com::Variant& taskId) {
  com::Variant d = DonorDialog("editaction");
  com::Put(d, "ActionId", taskId.Deref());
  com::Call(d, "Create");
}

void OpenTasksWidget::Viewdonor(const com::Variant& donorId) {
  com::Call(host::Shell(), "Navigate", "quorvane://donor/details-donor?id=" + donorId.Deref().ToDisplayString());
}

void OpenTasksWidget::ViewGrant(const com::Variant& grantId) {
  com::Variant grants = com::Get(com::Get(com::Get(host::Modules(), "Grants"), "Workflow"), "Grants");
  com::Call(grants, "ViewGrant", grantId.Deref());
}

const com::DispatchTable& OpenTasksWidget::Table() const {
  using W = OpenTasksWidget;
  static const auto table = com::DispatchTable::Build<W>("OpenTasksWidget")
                                .Method("Load", &W::Load)
                                .Method("HandleOptions", &W::HandleOptions)
                                .Method("ViewTasks", &W::ViewTasks)
                                .Method("ViewCalendar", &W::ViewCalendar)
                                .Method("AddNewTask", &W::AddNewTask)
                                .Method("OpenTasks", &W::OpenTasks)
                                .Method("ViewTask", &W::ViewTask)
                                .Method("Viewdonor", &W::Viewdonor)
                                .Method("ViewGrant", &W::ViewGrant)
                                .Done();
  return table;
}

// ---- Dialogs ----

namespace {

bool ShowDialog(const char* page, const char* title) {
  com::Call(host::Context(), "LoadDialog", std::int32_t{host::kUiModule}, std::string(page), std::string(title),
            std::int32_t{550}, std::int32_t{468});
  com::Variant dialog = com::Get(host::Shell(), "Dialog");
  com::Call(dialog, "ClearClipboard");
  return com::Get(dialog, "ReturnValue").ToBool();  // Empty (closed without an answer) is False
}

}  // namespace

bool Dialogs::NewEventDialog() { return ShowDialog("dialog-edit-event.htm", "New Event"); }

bool Dialogs::NewTaskDialog() { return ShowDialog("dialog-edit-task.htm", "New Task"); }

bool Dialogs::EditActionDialog(std::int32_t actionId) {
  const state::AssignmentList all = state::GetAssignmentsByAction(actionId, false, com::Variant(false));
  const Assignment& first = *all.front();
  // An event in the event page; a task, a note or a file in the task page, as a task. The page
  // saves its edit through the stored action (GetActionFromActionId), which keeps its kind and
  // its assignees as they are.
  const bool event = first.actionType == actionEvent;
  com::ComPtr<ActionRecord> record = NewRecord(event ? ActionRecord::Kind::Event : ActionRecord::Kind::Task);
  const com::Variant r(static_cast<com::IDispatch*>(record.get()));
  com::Put(r, "Id", first.actionId);
  if (event) {
    com::Put(r, "StartTime", com::Variant(first.primary));
    com::Put(r, "EndTime", com::Variant(first.secondary));
  } else {
    com::Put(r, "DueTime", com::Variant(first.primary));
    com::Put(r, "StartTime", com::Variant(first.secondary));
  }
  com::Put(r, "Sensitivity", first.sensitivity);
  if (event) com::Put(r, "Body", first.body);
  com::Put(r, "Title", first.title);
  com::Put(r, "Reference", first.reference);
  com::Put(r, "ReminderTime", first.reminder);
  com::Put(r, "Owner", first.owner);
  const com::Variant services = host::Services();
  const com::Variant assignees = com::Get(r, "Assignees");
  for (const auto& a : all) {
    com::Variant assignee = com::Call(services, "NewAssignee", a->entityId);
    com::Put(assignee, "Id", a->assignmentId);
    com::Put(assignee, "ReminderTime", a->reminder);
    com::Call(assignees, "Add", assignee);
  }
  com::Variant clipboard = com::Get(com::Get(host::Shell(), "Dialog"), "ClipBoard");
  com::PutRef(clipboard, "Value", "action", r);
  return event ? ShowDialog("dialog-edit-event.htm", "Edit Event") : ShowDialog("dialog-edit-task.htm", "Edit Task");
}

const com::DispatchTable& Dialogs::Table() const {
  using D = Dialogs;
  static const auto table = com::DispatchTable::Build<D>("Dialogs")
                                .Method("NewEventDialog", &D::NewEventDialog)
                                .Method("NewTaskDialog", &D::NewTaskDialog)
                                .Method("EditActionDialog", &D::EditActionDialog)
                                .Done();
  return table;
}

}  // namespace actions
