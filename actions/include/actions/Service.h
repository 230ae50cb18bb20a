// The actions module's services object (App.Modules.Actions): empty records, assignees and
// criteria, the four queries, deleting and completing, the dialogs, one action loaded as its
// record, and the reminder check of the host's timer; with the open-tasks widget, the date
// display the pages use and the three action dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "actions/Records.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "procedures/DateTimeUtil.h"

namespace actions {

// The date and time texts of the widget and the pages (the procedures' class).
using benivo::DateTimeUtil;

class OpenTasksWidget : public com::Object {
 public:
  static constexpr const char* kKey = "actions-opentasks";

  void Load(bool setContent);
  void HandleOptions(bool handleAction);
  void ViewTasks();
  void ViewCalendar();
  void AddNewTask();
  void OpenTasks(const com::Variant& donorId);
  void ViewTask(const com::Variant& taskId);
  void Viewdonor(const com::Variant& donorId);
  void ViewGrant(const com::Variant& grantId);

  // The list of a start-page location, and the widget's first content.
  std::string GetTasksHtml(const std::string& locationKey);
  static std::string GetInitialContent();
  // The view stored for a location as it stands, `none` when nothing is stored.
  static std::int32_t StoredView(const std::string& locationKey, std::int32_t none = 0);
  static const char* ViewCaption(std::int32_t view);
  // The rows of the list as HTML (the query's rows), against `today` (an OLE day).
  std::string TasksTable(const com::Variant& rs, double now, bool grants);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "OpenTasksWidget"; }

 private:
  com::ComPtr<DateTimeUtil> util_;
};

class Dialogs : public com::Object {
 public:
  bool NewEventDialog();
  // A new task: what the caller put on the dialog's clipboard (a donor's "donorId") is the page's.
  bool NewTaskDialog();
  bool EditActionDialog(std::int32_t actionId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialogs"; }
};

class Service : public com::Object {
 public:
  com::Variant GetWidget();
  void SetWidget(com::IDispatch* w);
  com::Variant GetDateTimeUtils();
  void SetDateTimeUtils(com::IDispatch* d);
  void OnInitialize(const com::Variant& app, const com::Variant& context);

  com::Variant GetEntityAssignmentsByUser(const com::Variant& userId, const com::Variant& criteria);
  com::Variant GetEntityAssignmentsByEntity(const com::Variant& entityId, const com::Variant& criteria,
                                            const com::Variant& grantId, const com::Variant& paymentId,
                                            const com::Variant& giftId);
  com::Variant GetAssignments(const com::Variant& criteria, const com::Variant& sortDirection,
                              const com::Variant& includeDeleted);
  com::Variant GetActions(const com::Variant& criteria);

  com::Variant NewTask() { return Record(ActionRecord::Kind::Task); }
  com::Variant NewEvent() { return Record(ActionRecord::Kind::Event); }
  com::Variant NewNote() { return Record(ActionRecord::Kind::Note); }
  com::Variant NewFile() { return Record(ActionRecord::Kind::File); }
  com::Variant NewAssignee(std::int32_t entityId);
  com::Variant NewActionCriteria();

  void DeleteAction(std::int32_t actionId, const com::Variant& permanently);
  void DeleteAssignment(std::int32_t assignId, const com::Variant& includeDeleted);
  void CompleteAssignment(std::int32_t assignId, bool complete);
  com::Variant GetDialogs();
  com::Variant GetActionFromActionId(const com::Variant& actionId, com::Variant& actionType,
                                     const com::Variant& includeDeleted);
  com::ComPtr<ActionRecord> LoadAction(std::int32_t actionId, const com::Variant& includeDeleted,
                                       std::int32_t* type = nullptr);

  // The timer's check: the signed-in user's due, unnotified reminders become notifications.
  void CheckReminders();

  com::ComPtr<OpenTasksWidget> Widget();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Service"; }

 private:
  static com::Variant Record(ActionRecord::Kind kind);
  com::ComPtr<OpenTasksWidget> widget_;
  com::ComPtr<DateTimeUtil> dates_;
  com::ComPtr<Dialogs> dialogs_;
};

}  // namespace actions
