// What both record-set benchmarks share: the open-and-walk of "SELECT * FROM big" through the
// objects, and the plain row the hand-written loops read into.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/variant.h"

namespace ado_bench {

// One open and walk; answers the seconds it took.
inline double WalkRecordset(const com::ComPtr<ado::Connection>& conn) {
  auto start = std::chrono::steady_clock::now();
  {
    auto rs = com::MakeObject<ado::Recordset>();
    rs->Open(com::Variant("SELECT * FROM big"), com::Variant(conn), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    std::size_t width = rs->FieldCount(), touched = 0;
    while (!rs->EOF_()) {
      for (std::size_t c = 0; c < width; ++c) touched += rs->Value(c).vt();
      rs->MoveNext();
    }
    benchmark::DoNotOptimize(touched);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Row {
  long long id, visits;
  std::string name, city, notes, code;
  double amount, born, score;
  bool active;
};

}  // namespace ado_bench
