// TaskRecord: one parsed task URL (scheme, host, path, query) with the task it was opened
// from, its actions and the state the shell and scripts keep on it. The history's queues,
// the shell's current work and task objects share records; a record lives while any holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tasks/Actions.h"
#include "tasks/QueryString.h"

namespace quorvane {

enum TaskTypeEnum : std::int32_t { taskNone = -1, taskGeneral = 0, taskHelp = 1 };

class TaskRecord;
using TaskPtr = std::shared_ptr<TaskRecord>;

class TaskRecord {
 public:
  static TaskPtr Create() { return std::make_shared<TaskRecord>(); }

  // Splits `url` (absolute, or relative to `caller`). S_FALSE for an empty text that cannot
  // be split.
  com::HRESULT Parse(std::string_view url, const TaskPtr& caller);
  // Copies the texts and type, shares the query string and actions, keeps the same caller.
  void CopyFrom(const TaskRecord& other);
  // A new QuorvaneTask for this record.
  com::ComPtr<com::IDispatch> CreateWrapper(const TaskPtr& self) const;

  const std::string& url() const noexcept { return url_; }
  const std::string& path() const noexcept { return path_; }
  const std::string& host() const noexcept { return host_; }
  const std::string& scheme() const noexcept { return scheme_; }
  const TaskPtr& caller() const noexcept { return caller_; }
  QueryString* queryString() const noexcept { return queryString_.get(); }
  Actions* actions() const noexcept { return actions_.get(); }
  TaskTypeEnum type() const noexcept { return type_; }
  const std::string& userData() const noexcept { return userData_; }
  void setUserData(std::string s) { userData_ = std::move(s); }
  const std::string& helpKey() const noexcept { return helpKey_; }
  void setHelpKey(std::string s) { helpKey_ = std::move(s); }
  bool notKept() const noexcept { return notKept_; }
  void setNotKept(bool v) noexcept { notKept_ = v; }
  std::int32_t helpMode() const noexcept { return helpMode_; }
  std::int32_t setHelpMode(std::int32_t mode) noexcept { return std::exchange(helpMode_, mode); }

 private:
  std::string url_, path_, host_, scheme_;
  TaskPtr caller_;
  com::ComPtr<QueryString> queryString_;
  com::ComPtr<Actions> actions_ = com::MakeObject<Actions>();
  TaskTypeEnum type_ = taskGeneral;
  std::string userData_, helpKey_;
  bool notKept_ = false;
  std::int32_t helpMode_ = 0;
};

// taskNone for a null URL; the type by host name for an absolute URL; else the caller's type
// (taskNone without a caller).
TaskTypeEnum TaskTypeOfUrl(const std::string* url, const TaskRecord* caller);

}  // namespace quorvane
