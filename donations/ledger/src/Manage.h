// Shared pieces of AccountingManage's source files: the SQL literal kinds, the catch-and-report
// wrapper of the members that report their own failures, and small readers.
#pragma once

#include <string>
#include <vector>
#include <string_view>

#include "com/error.h"
#include "com/object.h"
#include "ledger/Host.h"
#include "ledger/StateGuard.h"
#include "procedures/common.h"

namespace donations::manage {

using donations::StateGuard;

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



}  // namespace donations::manage
