// A fresh database on the test server prepared as the SQL Server provider prepares one: the
// support schema installed, the search path and the US date order set for the session.
#pragma once

#include <memory>
#include <string>

#include "sql/translator.h"
#include "testing/pg_server.h"

namespace sql::testing {

// Connected to the new database `name`; `error` is empty unless preparing it failed.
inline std::unique_ptr<testing_support::PgClient> TsqlDatabase(const std::string& name, std::string& error) {
  testing_support::PgServer::Shared().CreateDatabase(name);
  auto db = std::make_unique<testing_support::PgClient>(name);
  error = db->Exec(PostgresSupportSchema());
  if (error.empty()) error = db->Exec(PostgresSupportSchema());  // a second run changes nothing
  if (error.empty()) error = db->Exec("SET search_path = dbo, public, tsql; SET DateStyle = 'ISO, MDY'");
  return db;
}

}  // namespace sql::testing
