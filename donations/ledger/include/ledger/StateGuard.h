// The state of records a save of several rows touches (id, IsNew, IsDirty), put back when the
// save does not commit, so a rolled-back save leaves its records as they were: still new or
// dirty, ready to be saved again.
#pragma once

#include <cstdint>
#include <vector>

#include "com/object.h"

namespace donations {

// The flags and ids of the records a collection save touches, put back when the save does not
// commit: a rolled-back save leaves its records as they were, still new or dirty.
template <class T>
class StateGuard {
 public:
  StateGuard() = default;
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;
  ~StateGuard() {
    if (committed_) return;
    for (auto& s : saved_) Restore(*s.record, s.id, s.isNew, s.isDirty);
  }
  void Keep(T& record) { saved_.push_back({com::ComPtr<T>(&record), record.id(), record.IsNew(), record.IsDirty()}); }
  void Commit() { committed_ = true; }

 private:
  static void Restore(T& r, std::int32_t id, bool isNew, bool isDirty) {
    r.SetId(id);
    if constexpr (requires { r.SetIsNewInternal(isNew); }) r.SetIsNewInternal(isNew);
    else r.SetIsNew(isNew);
    r.SetIsDirty(isDirty);
  }
  struct Saved {
    com::ComPtr<T> record;
    std::int32_t id;
    bool isNew, isDirty;
  };
  std::vector<Saved> saved_;
  bool committed_ = false;
};

}  // namespace donations
