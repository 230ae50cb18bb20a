// History moves on level 0 of the shell's queues.
#include "tasks/History.h"

namespace quorvane {

const com::DispatchTable& History::Table() const {
  static const auto table = com::DispatchTable::Build<History>("QuorvaneHistory")
      .Method("Refresh", &History::Refresh)
      .Method("GoBack", &History::GoBack)
      .Method("GoForward", &History::GoForward)
      .Method("GoHome", &History::GoHome)
      .Method("Return", &History::Return)
      .Method("Clear", &History::Clear)
      .Method("Cancel", &History::Cancel)
      .Get("CurrentTask", &History::CurrentTask)
      .Method("ClearTo", &History::ClearTo)
      .Get("Tasks", &History::TasksMember)
      .Get("StartTime", &History::StartTime)
      .Get("CanGoBack", &History::CanGoBack)
      .Get("Usage", &History::TasksMember)
      .Done();
  return table;
}

com::Status History::Refresh() {
  if (!shell_) return com::E_UNEXPECTED;
  TaskPtr task;
  com::HRESULT hr = shell_->Queues().GetPending(0, task);
  if (com::Failed(hr)) return hr;
  hr = shell_->RunTask(task, false);
  return com::Failed(hr) ? hr : com::S_OK;
}

template <class Peek, class Pop>
com::HRESULT History::Move(const com::Variant& ignoreEvent, Peek peek, Pop pop) {
  TaskPtr target;
  com::HRESULT hr = peek(target);
  if (com::Failed(hr)) return hr;
  hr = shell_->NotifyNavigate(target->url(), ignoreEvent);
  if (com::Failed(hr)) return hr;
  if (hr == com::S_FALSE) return com::S_OK;
  hr = pop(target);
  if (com::Failed(hr)) return hr;
  return shell_->RunTask(target, true);
}

com::Status History::GoBack(const com::Variant& ignoreEvent) {
  if (!shell_) return com::E_UNEXPECTED;
  TaskQueueContainer& q = shell_->Queues();
  if (q.IsBackBlocked(0)) return com::S_FALSE;
  return Move(ignoreEvent, [&](TaskPtr& t) { return q.PeekBack(0, t); },
              [&](TaskPtr& t) { return q.PopBack(0, t); });
}

com::Status History::GoForward(const com::Variant& ignoreEvent) {
  if (!shell_) return com::E_UNEXPECTED;
  TaskQueueContainer& q = shell_->Queues();
  if (q.IsForwardEmpty(0)) return com::S_FALSE;
  return Move(ignoreEvent, [&](TaskPtr& t) { return q.PeekForward(0, t); },
              [&](TaskPtr& t) { return q.PopForward(0, t); });
}

com::Status History::GoHome(const com::Variant& ignoreEvent) {
  if (!shell_) return com::E_UNEXPECTED;
  return shell_->Navigate(homeUrl_, ignoreEvent);
}

template <class Step>
com::HRESULT History::Leave(const com::Variant& ignoreEvent, Step step) {
  com::HRESULT hr = shell_->NotifyNavigate(std::string(), ignoreEvent);
  if (com::Failed(hr)) return hr;
  if (hr == com::S_FALSE) return com::S_OK;
  TaskPtr task;
  hr = step(task);
  if (com::Failed(hr)) return hr;
  shell_->Queues().ClearForward(TaskQueueContainer::LevelOf(*task));
  return shell_->RunTask(task, true);
}

com::Status History::Return(const com::Variant& ignoreEvent) {
  if (!shell_) return com::E_UNEXPECTED;
  return Leave(ignoreEvent, [&](TaskPtr& t) { return shell_->Queues().ReturnTask(0, t); });
}

com::Status History::Cancel(const com::Variant& ignoreEvent) {
  if (!shell_) return com::E_UNEXPECTED;
  return Leave(ignoreEvent, [&](TaskPtr& t) { return shell_->Queues().CancelTask(0, t); });
}

com::Status History::Clear() {
  if (!shell_) return com::E_UNEXPECTED;
  shell_->Queues().ClearBack(0);
  shell_->Queues().ClearForward(0);
  return shell_->UpdateNavigationButtons(nullptr);
}

com::WithStatus<com::ComPtr<com::IDispatch>> History::CurrentTask() const {
  if (!shell_) return {com::E_UNEXPECTED, {}};
  TaskPtr task;
  com::HRESULT hr = shell_->Queues().GetPending(0, task);
  if (com::Failed(hr)) return {hr, {}};
  return {com::S_OK, task->CreateWrapper(task)};
}

com::Status History::ClearTo(const std::string& url) {
  if (!shell_) return com::E_UNEXPECTED;
  return shell_->Queues().ClearTo(url, 0);
}

com::WithStatus<com::ComPtr<com::IDispatch>> History::TasksMember() const {
  if (!shell_) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, com::ComPtr<com::IDispatch>(usage_.get())};
}

com::WithStatus<com::Date> History::StartTime() const {
  if (!shell_) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, startTime_};
}

com::WithStatus<com::Variant> History::CanGoBack() const {
  if (!shell_) return {com::E_UNEXPECTED, false};
  return {com::S_OK, !shell_->Queues().IsBackBlocked(0)};
}

}  // namespace quorvane
