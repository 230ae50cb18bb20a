// The SQL Server provider's tests on the test run's PostgreSQL server: a connection string for a
// database of that server, a connection opened on it, a query's first value, and the HRESULT a
// call fails with. Header-only.
#pragma once

#include <functional>
#include <string>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/variant.h"
#include "testing/pg_server.h"

namespace ado::pgtest {

using com::Variant;
using testing_support::PgServer;

inline std::string SqlServerString(const std::string& database, const std::string& workstation = "OFFICE-PC",
                                   const std::string& user = PgServer::kUser, const PgServer& s = PgServer::Shared()) {
  return "Provider=sqloledb;Data Source=" + s.SocketDir().string() + "," + std::to_string(s.Port()) +
         ";Initial Catalog=" + database + ";Language=us_english;User Id=" + user + ";Password=;Workstation ID=" +
         workstation + ";";
}

inline com::ComPtr<Connection> Open(const std::string& database, const std::string& workstation = "OFFICE-PC",
                                    const std::string& user = PgServer::kUser, const PgServer& server = PgServer::Shared()) {
  auto c = com::MakeObject<Connection>();
  c->Open(Variant(SqlServerString(database, workstation, user, server)), com::Missing(), com::Missing(),
          com::Missing());
  return c;
}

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

}  // namespace ado::pgtest
