// The queue moves. URLs compare as exact text, so letter case makes two tasks different.
#include "tasks/TaskQueueContainer.h"

namespace quorvane {

com::HRESULT TaskQueueContainer::CreateTask(std::string_view url, TaskPtr caller, TaskPtr& out) {
  if (!caller && !levels_[0].back.empty()) caller = levels_[0].back.back();
  TaskPtr task = TaskRecord::Create();
  com::HRESULT hr = task->Parse(url, caller);
  if (hr != com::S_OK) return hr;
  Level& level = levels_[LevelOf(*task)];
  if (level.pending) previousPending_ = level.pending;
  level.pending = task;
  out = std::move(task);
  return com::S_OK;
}

com::HRESULT TaskQueueContainer::PushBack(const TaskPtr& task, int level) {
  auto& back = levels_[level].back;
  if (!back.empty() && back.back()->url() == task->url()) return com::S_FALSE;
  back.push_back(task);
  return com::S_OK;
}

bool TaskQueueContainer::IsBackBlocked(int level) const {
  const Level& l = levels_[level];
  if (!l.pending || l.back.empty()) return true;
  if (l.back.size() == 1 && l.back.back()->url() == l.pending->url()) return true;
  if (l.back.back()->url() != l.pending->url()) return false;
  return l.back.back()->caller() == nullptr;
}

com::HRESULT TaskQueueContainer::PeekBack(int level, TaskPtr& out) const {
  if (IsBackBlocked(level)) return com::E_UNEXPECTED;
  const Level& l = levels_[level];
  out = TopIsPending(l) ? l.back.back()->caller() : l.back.back();
  return out ? com::S_OK : com::E_UNEXPECTED;
}

com::HRESULT TaskQueueContainer::PopBack(int level, TaskPtr& out) {
  if (IsBackBlocked(level)) return com::E_UNEXPECTED;
  Level& l = levels_[level];
  if (TopIsPending(l)) {
    l.forward.push_back(l.back.back());
    l.back.pop_back();
  }
  if (l.back.empty()) return com::E_UNEXPECTED;
  l.pending = l.back.back();
  l.back.pop_back();
  out = l.pending;
  return com::S_OK;
}

com::HRESULT TaskQueueContainer::PeekForward(int level, TaskPtr& out) const {
  const Level& l = levels_[level];
  if (l.forward.empty()) return com::E_UNEXPECTED;
  out = l.forward.back();
  return com::S_OK;
}

com::HRESULT TaskQueueContainer::PopForward(int level, TaskPtr& out) {
  Level& l = levels_[level];
  if (l.forward.empty() || !l.pending) return com::E_UNEXPECTED;
  if (!l.back.empty() && l.back.back() != l.pending) l.back.push_back(l.pending);
  l.pending = l.forward.back();
  l.forward.pop_back();
  out = l.pending;
  return com::S_OK;
}

com::HRESULT TaskQueueContainer::ReturnTask(int level, TaskPtr& out) {
  Level& l = levels_[level];
  if (IsBackBlocked(level) || !l.pending) return com::E_UNEXPECTED;
  if (l.pending->notKept()) return CancelTask(level, out);
  TaskPtr answer = TaskRecord::Create();
  const TaskPtr& caller = l.pending->caller();
  if (caller && caller->notKept()) {
    if (!TopIsPending(l)) {
      answer->CopyFrom(*l.back.back());
    } else {
      TaskPtr taken = l.back.back();
      l.back.pop_back();
      if (l.back.empty()) {
        l.back.push_back(taken);
        return com::E_UNEXPECTED;
      }
      answer->CopyFrom(*l.back.back());
      l.back.push_back(taken);
    }
  } else if (caller) {
    answer->CopyFrom(*caller);
  } else {
    // Nothing opened this task: going back to the task below it is what the user expects.
    TaskPtr below;
    com::HRESULT hr = PeekBack(level, below);
    if (hr != com::S_OK) return hr;
    answer->CopyFrom(*below);
  }
  l.pending = answer;
  out = std::move(answer);
  return com::S_OK;
}

com::HRESULT TaskQueueContainer::CancelTask(int level, TaskPtr& out) {
  if (IsBackBlocked(level)) return com::E_UNEXPECTED;
  Level& l = levels_[level];
  if (TopIsPending(l)) l.back.pop_back();
  if (l.back.empty()) return com::E_UNEXPECTED;
  l.pending = l.back.back();
  l.back.pop_back();
  out = l.pending;
  return com::S_OK;
}

com::HRESULT TaskQueueContainer::GetPending(int level, TaskPtr& out) const {
  if (!levels_[level].pending) return com::E_FAIL;
  out = levels_[level].pending;
  return com::S_OK;
}

com::HRESULT TaskQueueContainer::RestorePrevious() {
  if (!levels_[0].pending) return com::E_UNEXPECTED;
  levels_[0].pending = std::move(previousPending_);
  previousPending_.reset();
  return com::S_OK;
}

com::HRESULT TaskQueueContainer::ClearTo(std::string_view url, int level) {
  Level& l = levels_[level];
  for (;;) {
    if (IsBackBlocked(level)) return com::E_UNEXPECTED;
    if (l.back.back()->url() == url) return com::S_OK;
    l.back.pop_back();
  }
}

}  // namespace quorvane
