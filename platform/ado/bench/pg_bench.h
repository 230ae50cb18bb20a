// The SQL Server provider benchmarks' connection string to their own PostgreSQL server.
#pragma once

#include <string>

#include "testing/pg_server.h"

namespace ado_bench {

inline std::string PgConnectionString(const std::string& database) {
  const testing_support::PgServer& s = testing_support::PgServer::Shared();
  return "Provider=sqloledb;Data Source=" + s.SocketDir().string() + "," + std::to_string(s.Port()) +
         ";Initial Catalog=" + database + ";User Id=" + testing_support::PgServer::kUser + ";Workstation ID=BENCH;";
}

}  // namespace ado_bench
