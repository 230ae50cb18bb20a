// What the server providers' tests ask of a connection: a query's first value, its rows as one
// text, and the HRESULT a call fails with. Header-only.
#pragma once

#include <functional>
#include <string>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/variant.h"

namespace ado::servertest {

using com::Variant;

// The first value of the first row `sql` answers on `c`.
inline Variant ScalarOn(Connection& c, const std::string& sql) {
  Variant n;
  return c.Execute(sql, n, com::Missing())->Collect(Variant(std::int32_t{0}));
}

// Every row of `sql` on `c`, its values joined by "|", each row ended by ";".
inline std::string RowsOn(Connection& c, const std::string& sql) {
  Variant n;
  auto rs = c.Execute(sql, n, com::Missing());
  std::string out;
  for (; !rs->EOF_(); rs->MoveNext()) {
    for (std::size_t i = 0; i < rs->FieldCount(); ++i) out += (i ? "|" : "") + rs->Value(i).ToDisplayString();
    out += ";";
  }
  return out;
}

inline com::HRESULT HResultOf(const std::function<void()>& f, std::string* text = nullptr) {
  try {
    f();
  } catch (const com::ComError& e) {
    if (text) *text = e.description();
    return e.hr();
  }
  return com::S_OK;
}

}  // namespace ado::servertest
