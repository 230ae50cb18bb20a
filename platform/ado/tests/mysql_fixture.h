// The MySQL ODBC provider's tests on the test run's MariaDB server: a connection opened on a
// database of that server, and a database of the running test's own.
// Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "ado/connection.h"
#include "com/variant.h"
#include "testing/mariadb_server.h"

namespace ado::mysqltest {

using com::Variant;
using testing_support::MariaDbServer;

// A connection to `database` through the driver's Unicode edition unless `driver` names another.
inline com::ComPtr<Connection> OpenMySql(const std::string& database,
                                         const std::string& driver = "MySQL ODBC 8.0 Unicode Driver",
                                         const MariaDbServer& server = MariaDbServer::Shared()) {
  auto c = com::MakeObject<Connection>();
  c->Open(Variant(testing_support::MySqlOdbcString(database, driver, server)), com::Missing(), com::Missing(),
          com::Missing());
  return c;
}

// "t_<suite>_<test>" in lower case, made new for the running test.
inline std::string NewTestDatabase(MariaDbServer& server = MariaDbServer::Shared()) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "t_" + std::string(test->test_suite_name()) + "_" + test->name();
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  if (name.size() > 64) name.resize(64);
  server.CreateDatabase(name);
  return name;
}

}  // namespace ado::mysqltest
