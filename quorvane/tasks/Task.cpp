// Task object members: each reads its record; an object made without a record answers
// E_UNEXPECTED everywhere.
#include "tasks/Task.h"

#include "com/convert.h"

namespace quorvane {

com::Date LocalNow() { return com::Date{com::Now()}; }

QueryString* SharedEmptyQueryString() {
  static QueryString* empty = [] { return com::MakeObject<QueryString>().detach(); }();
  return empty;
}

const com::DispatchTable& Task::Table() const {
  static const auto table = com::DispatchTable::Build<Task>("QuorvaneTask")
      .Get("Url", &Task::Url)
      .Get("Urlpath", &Task::Urlpath)
      .Get("Hostname", &Task::Hostname)
      .Get("Protocol", &Task::Protocol)
      .Get("Type", &Task::Type)
      .Get("QueryString", &Task::QueryStringMember)
      .Get("Caller", &Task::Caller)
      .Get("HasCaller", &Task::HasCaller)
      .Property("Userdata", &Task::Userdata, &Task::SetUserdata)
      .Get("Timestamp", &Task::Timestamp)
      .Property("HelpKey", &Task::HelpKey, &Task::SetHelpKey)
      .Get("Actions", &Task::ActionsMember)
      .Done();
  return table;
}

#define QV_TASK_FIELD(member, expr)                                \
  com::WithStatus<std::string> Task::member() const {              \
    if (!record_) return {com::E_UNEXPECTED, {}};                  \
    return {com::S_OK, expr};                                      \
  }
QV_TASK_FIELD(Url, record_->url())
QV_TASK_FIELD(Urlpath, record_->path())
QV_TASK_FIELD(Hostname, record_->host())
QV_TASK_FIELD(Protocol, record_->scheme())
QV_TASK_FIELD(Userdata, record_->userData())
QV_TASK_FIELD(HelpKey, record_->helpKey())
#undef QV_TASK_FIELD

com::WithStatus<com::Variant> Task::Type() const {
  if (!record_) return {com::E_UNEXPECTED, 0};
  return {com::S_OK, record_->type()};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Task::QueryStringMember() const {
  if (!record_) return {com::E_UNEXPECTED, {}};
  QueryString* q = record_->queryString();
  return {com::S_OK, com::ComPtr<com::IDispatch>(q ? q : SharedEmptyQueryString())};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Task::Caller() const {
  if (!record_) return {com::E_UNEXPECTED, {}};
  if (!record_->caller()) return {com::E_FAIL, {}};
  return {com::S_OK, record_->caller()->CreateWrapper(record_->caller())};
}

com::WithStatus<com::Variant> Task::HasCaller() const {
  if (!record_) return {com::E_UNEXPECTED, false};
  return {com::S_OK, record_->caller() != nullptr};
}

com::Status Task::SetUserdata(const std::string& text) {
  if (!record_) return com::E_UNEXPECTED;
  record_->setUserData(text);
  return com::S_OK;
}

com::Status Task::SetHelpKey(const std::string& text) {
  if (!record_) return com::E_UNEXPECTED;
  record_->setHelpKey(text);
  return com::S_OK;
}

com::WithStatus<com::Date> Task::Timestamp() const {
  if (!record_) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, timestamp_};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Task::ActionsMember() const {
  if (!record_) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, com::ComPtr<com::IDispatch>(record_->actions())};
}

const com::DispatchTable& Tasks::Table() const {
  static const auto table = com::DispatchTable::Build<Tasks>("QuorvaneTasks")
      .Get("Count", &Tasks::Count)
      .Get("Item", &Tasks::Item)
      .NewEnum(&Tasks::NewEnum)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<Task>> Tasks::Item(std::int32_t index) const {
  com::ComPtr<Task> out;
  com::HRESULT hr = items_.ItemAs(index, out);
  return {hr, out};
}

}  // namespace quorvane
