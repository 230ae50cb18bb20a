// What the server providers' tests ask of a connection: a query's first value, its rows as one
// text, the HRESULT a call fails with, and statements' failures checked from a table; the NUL
// check and the key tables' fill both engines share. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/key_table.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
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

// A statement and the HRESULT it fails with.
struct ErrorCase {
  const char* sql;
  com::HRESULT hr;
};

// Each statement fails on `c` with its HRESULT and a text, and is the connection's one recorded
// error (from `source`, when given).
inline void ExpectStatementErrors(Connection& c, std::span<const ErrorCase> cases, const char* source = nullptr) {
  for (const ErrorCase& e : cases) {
    std::string why;
    Variant n;
    EXPECT_EQ(HResultOf([&] { c.Execute(e.sql, n, com::Missing()); }, &why), e.hr) << e.sql << ": " << why;
    EXPECT_FALSE(why.empty()) << e.sql;
    ASSERT_EQ(c.Errors()->Count(), 1u) << e.sql;
    EXPECT_EQ(com::Get(c.Errors()->Item(1), "Number").ToInt32(), e.hr) << e.sql;
    if (source) EXPECT_EQ(com::Get(c.Errors()->Item(1), "Source").ToString(), source) << e.sql;
  }
}

// On a table donors whose row 1 is named "Ann": a NUL in a name is refused whole, also once
// statements of its shape have been run many times, with the one message of both engines, and
// nothing changes.
inline void ExpectNulNameRefused(Connection& c) {
  using namespace std::string_literals;
  Variant n;
  for (const char* name : {"Bea", "Cy", "Dee", "Ann"})
    c.Execute(std::string("UPDATE donors SET Name = '") + name + "' WHERE Id = 1", n, com::Missing());
  std::string why;
  EXPECT_EQ(HResultOf([&] { c.Execute("UPDATE donors SET Name = 'a\0b' WHERE Id = 1"s, n, com::Missing()); }, &why),
            DB_E_ERRORSINCOMMAND);
  EXPECT_EQ(why, "Invalid character in query expression 'UPDATE donors SET Name = 'a\0b' WHERE Id = 1': "
                 "a text holds a NUL character."s);
  EXPECT_EQ(ScalarOn(c, "SELECT Name FROM donors WHERE Id = 1").ToString(), "Ann");
}

// A key table filled by KeyTableFill on `c` (in the connection's dialect) holds exactly the ids
// given, for lists empty, of one, of the extremes and of many; each fill in one transaction.
inline void ExpectKeyTablesHoldTheirIds(Connection& c, bool sqlServer) {
  std::vector<std::int32_t> many;
  for (std::int32_t i = 0; i < 20000; ++i) many.push_back(i % 2 ? i * 7919 : -i);
  const std::vector<std::int32_t> cases[] = {{}, {5}, {0, -1, 2147483647, -2147483647 - 1}, many};
  Variant n;
  for (const auto& ids : cases) {
    c.BeginTrans();
    c.Execute("CREATE TABLE key_ids (Id int)", n, com::Missing());
    c.Execute(KeyTableFill("key_ids", "Id", ids, sqlServer), n, com::Missing());
    std::vector<std::int32_t> held;
    auto rs = c.Execute("SELECT Id FROM key_ids", n, com::Missing());
    for (; !rs->EOF_(); rs->MoveNext()) held.push_back(rs->Value(0).ToInt32());
    c.Execute("DROP TABLE key_ids", n, com::Missing());
    c.CommitTrans();
    std::vector<std::int32_t> want = ids;
    std::sort(want.begin(), want.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, want) << ids.size() << " ids";
  }
}

}  // namespace ado::servertest
