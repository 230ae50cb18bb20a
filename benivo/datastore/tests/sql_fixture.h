// A fixture for the SQL Server store's tests: the host double as the application (a signed-in
// administrator, the SQL Server dialect), the installed schema files in a temporary program
// folder, the test run's own PostgreSQL server standing in for the database server (the
// provider opens its maintenance database for "master"), and a new database per test made by
// the store's own creation.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "datastore/DatastoreSQL.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "testing/pg_server.h"
#include "testing/test_folder.h"

namespace benivo::testds {

class SqlStoreTest : public ::testing::Test {
 protected:
  // The server the test's database is made on: the run's shared one unless a test brings its own.
  virtual const testing_support::PgServer& Server() { return testing_support::PgServer::Shared(); }

  void SetUp() override {
    const auto& server = Server();
    host = server.SocketDir().string() + "," + std::to_string(server.Port());
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = testing_support::TestFolder("bv-dssql");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "app" / "Data");
    for (const char* file : {"data-schema-sql.xml", "datastore-data.inc"})
      std::filesystem::copy_file(std::filesystem::path(BV_DATASTORE_DATA) / file, dir / "app" / "Data" / file);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);

    app = com::MakeObject<hostdouble::Application>();
    app->appDir = (dir / "app").string();
    app->providerHandler->documentType = 1;
    app->security->signedIn = true;
    app->security->hasSession = true;
    app->security->allowAll = true;
    app->security->currentUser = com::MakeObject<hostdouble::User>();
    app->security->currentUser->userId = 1;
    app->security->currentUser->name = "Ada";
    app->security->currentUser->role = 4;
    app->security->users->users.push_back(app->security->currentUser);
    modQuorvane::SetApplication(app);

    displayName = "Org " + test;
    database = ConnectionManagerSQL::GetFixedName(displayName);
    auto maker = com::MakeObject<DatastoreSQL>();
    maker->CreateDatabase(displayName, host, "Ada", kLogin, kPassword, false, false, com::Missing());
  }

  void TearDown() override {
    modQuorvane::SetApplication(nullptr);
    std::filesystem::remove_all(dir);
  }

  // A store attached to this test's database.
  com::ComPtr<DatastoreSQL> OpenStore() {
    auto store = com::MakeObject<DatastoreSQL>();
    store->Attach(host, database, kLogin, kPassword);
    return store;
  }

  static constexpr const char* kLogin = "postgres";
  static constexpr const char* kPassword = "s3cret;pw";  // the server trusts the socket; the text still travels

  com::ComPtr<hostdouble::Application> app;
  std::filesystem::path dir;
  std::string host, displayName, database;
};

}  // namespace benivo::testds
