// Shared pieces of AccountingManage's source files: the SQL literal kinds, the catch-and-report
// wrapper of the members that report their own failures, and small readers.
#pragma once

#include <string>
#include <vector>
#include <string_view>

#include "com/error.h"
#include "com/object.h"
#include "ledger/Host.h"
#include "procedures/common.h"

namespace donations::manage {

inline constexpr std::int32_t kDate = benivo::icDATE, kNumber = benivo::icNUMBER, kText = benivo::icSTRING,
                              kBool = benivo::icBOOLEAN;

inline std::string Lit(const com::Variant& v, std::int32_t kind) { return host::Sql(v, kind); }
inline std::string Id(const com::Variant& v) { return host::Sql(v, kNumber); }
using host::Num;

// Runs `body`; a failure is reported as "AccountingManage:<member>:<description>" (1717) and
// the member answers what `result` held at that moment.
template <class R, class F>
R Reported(std::string_view member, R result, F&& body) {
  try {
    body(result);
  } catch (const com::ComError& e) {
    host::ReportCaught("AccountingManage", member, e);
  }
  return result;
}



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

}  // namespace donations::manage
