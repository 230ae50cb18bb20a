// QuorvaneTask, the script's view of one task record, and QuorvaneTasks, an ordered
// collection of them (the history's usage list).
#pragma once

#include "base/HostItems.h"
#include "tasks/TaskRecord.h"
#include "com/dispatch.h"

namespace quorvane {

// The local date and time as an automation date.
com::Date LocalNow();

class Task : public com::Object {
 public:
  explicit Task(TaskPtr record = nullptr) : record_(std::move(record)), timestamp_(LocalNow()) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Task"; }

  const TaskPtr& record() const noexcept { return record_; }

  com::WithStatus<std::string> Url() const;
  com::WithStatus<std::string> Urlpath() const;
  com::WithStatus<std::string> Hostname() const;
  com::WithStatus<std::string> Protocol() const;
  com::WithStatus<com::Variant> Type() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> QueryStringMember() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> Caller() const;
  com::WithStatus<com::Variant> HasCaller() const;
  com::WithStatus<std::string> Userdata() const;
  com::Status SetUserdata(const std::string& text);
  com::WithStatus<com::Date> Timestamp() const;
  com::WithStatus<std::string> HelpKey() const;
  com::Status SetHelpKey(const std::string& text);
  com::WithStatus<com::ComPtr<com::IDispatch>> ActionsMember() const;

 private:
  TaskPtr record_;
  com::Date timestamp_;
};

class Tasks : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Tasks"; }
  std::int32_t Count() const { return items_.Count(); }
  com::WithStatus<com::ComPtr<Task>> Item(std::int32_t index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_.Enumerate(); }
  // Host-internal.
  com::HRESULT Add(com::IDispatch* task) { return items_.AddAs<Task>(task); }
  void Clear() { items_.Clear(); }

 private:
  HostItems items_;
};

// The empty query string that tasks without one answer.
QueryString* SharedEmptyQueryString();

}  // namespace quorvane
