// TaskQueueContainer: the browser-like history behind Back, Forward, Return and Cancel, kept
// per level (0 general tasks, 1 help tasks): a back queue, a forward queue and the pending
// task of each level, plus the pending task the last CreateTask replaced. The shell owns one,
// the dialog object another.
#pragma once

#include <string_view>
#include <vector>

#include "tasks/TaskRecord.h"

namespace quorvane {

class TaskQueueContainer {
 public:
  static int LevelOf(const TaskRecord& task) { return task.type() == taskHelp ? 1 : 0; }

  com::HRESULT CreateTask(std::string_view url, TaskPtr caller, TaskPtr& out);
  com::HRESULT PushBack(const TaskPtr& task, int level);
  bool IsBackBlocked(int level) const;
  bool IsForwardEmpty(int level) const { return levels_[level].forward.empty(); }
  com::HRESULT PeekBack(int level, TaskPtr& out) const;
  com::HRESULT PopBack(int level, TaskPtr& out);
  com::HRESULT PeekForward(int level, TaskPtr& out) const;
  com::HRESULT PopForward(int level, TaskPtr& out);
  void ClearForward(int level) { levels_[level].forward.clear(); }
  void ClearBack(int level) { levels_[level].back.clear(); }
  com::HRESULT ReturnTask(int level, TaskPtr& out);
  com::HRESULT CancelTask(int level, TaskPtr& out);
  com::HRESULT GetPending(int level, TaskPtr& out) const;
  void SetPending(int level, TaskPtr task) { levels_[level].pending = std::move(task); }
  com::HRESULT RestorePrevious();
  com::HRESULT ClearTo(std::string_view url, int level);

  std::size_t BackSize(int level) const { return levels_[level].back.size(); }
  std::size_t ForwardSize(int level) const { return levels_[level].forward.size(); }

 private:
  struct Level {
    std::vector<TaskPtr> back;     // top at the end
    std::vector<TaskPtr> forward;  // top at the end
    TaskPtr pending;
  };
  bool TopIsPending(const Level& l) const {
    return !l.back.empty() && l.pending && l.back.back()->url() == l.pending->url();
  }
  Level levels_[2];
  TaskPtr previousPending_;
};

}  // namespace quorvane
