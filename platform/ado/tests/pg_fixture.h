// The SQL Server provider's tests on the test run's PostgreSQL server: a connection string for a
// database of that server, a connection opened on it, a query's first value, and the HRESULT a
// call fails with (server_calls.h). Header-only.
#pragma once

#include <string>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "server_calls.h"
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

using servertest::HResultOf;
using servertest::RowsOn;
using servertest::ScalarOn;

}  // namespace ado::pgtest
