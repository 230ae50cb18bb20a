// A fixture for the services' database tests: the host double as the application (a signed-in
// user), and a new database of the program's own schema, opened as the document: a Jet file
// written from the schema description, or (built with BV_SERVICES_PG) a SQL Server database
// made by the store's own creation on the test run's PostgreSQL server. The same tests run on
// both; `Sql(jet, tsql)` picks the statement of the engine under test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "com/error.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "testing/test_folder.h"
#ifndef BV_SERVICES_PG
#define BV_SERVICES_PG 0
#endif
#if BV_SERVICES_PG
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "testing/pg_server.h"
#endif

namespace benivo::testsvc {

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = testing_support::TestFolder("bv-svc");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "app" / "Data");
    app = com::MakeObject<hostdouble::Application>();
    app->appDir = (dir / "app").string();
    app->security->signedIn = true;
    app->security->hasSession = true;
    app->security->currentUser = com::MakeObject<hostdouble::User>();
    app->security->currentUser->name = "Ada";
    app->security->currentUser->role = 4;
    modQuorvane::SetApplication(app);
    doc = com::MakeObject<DocumentProvider>();
#if BV_SERVICES_PG
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    for (const char* file : {"data-schema-sql.xml", "datastore-data.inc"})
      std::filesystem::copy_file(std::filesystem::path(BV_DATASTORE_DATA) / file, dir / "app" / "Data" / file);
    const auto& server = testing_support::PgServer::Shared();
    const std::string host = server.SocketDir().string() + "," + std::to_string(server.Port());
    app->providerHandler->documentType = 1;
    app->security->allowAll = true;
    const std::string name = "Svc " + test;
    auto maker = com::MakeObject<DatastoreSQL>();
    maker->CreateDatabase(name, host, "Ada", "postgres", "pw", false, false, com::Missing());
    app->security->allowAll = false;
    doc->SetDocumentType(1, true);
    database = ConnectionManagerSQL::GetFixedName(name);
    doc->Load(database, "Ada", com::Variant(host), com::Variant("postgres"),
              com::Variant("pw"));
#else
    const std::string path = (dir / "Services.bds").string();
    std::filesystem::copy_file(JetTemplateFile(), path);
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
#endif
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
    app->security->currentUser->userId = UserId("Ada");
  }

  void TearDown() override {
    modProvider::SetDocumentProvider(nullptr);
    try {
      if (doc) doc->CloseDataStore();
    } catch (const com::ComError&) {
      // a set-up that failed left no store to close
    }
    doc = nullptr;
    modQuorvane::SetApplication(nullptr);
    std::filesystem::remove_all(dir);
  }

  // One file written from the schema description per test run; each test copies it.
  static std::string JetTemplateFile() {
    // Kept for the whole run (never destroyed), so the removal at exit can still read it.
    static const std::string* const file = [] {
      const auto path = std::filesystem::temp_directory_path() / ("bv-svc-template-" + std::to_string(::getpid()) + ".bds");
      std::filesystem::remove(path);
      JetTemplate::Write(path.string());
      auto* kept = new std::string(path.string());
      std::atexit([] { std::filesystem::remove(JetTemplateFile()); });
      return kept;
    }();
    return *file;
  }

  static constexpr bool kSqlServer = BV_SERVICES_PG == 1;
  static const char* Sql(const char* jet, const char* tsql) { return kSqlServer ? tsql : jet; }

  void Run(const std::string& sql) { com::Call(doc, "Execute", sql); }
  com::Variant Scalar(const std::string& sql) {
    com::Variant rs = com::Call(doc, "GetDataSet", sql);
    com::Variant v = com::Call(rs, "Collect", 0);
    com::Call(rs, "Close");
    return v;
  }
  // The user's id in INTERNAL_users, added when the database has no such user.
  std::int32_t UserId(const std::string& name) {
    const std::string where = " FROM INTERNAL_users WHERE fullName = '" + name + "'";
    if (Scalar("SELECT COUNT(*)" + where).ToInt32() == 0)
      Run("INSERT INTO INTERNAL_users (fullName, roleId) VALUES ('" + name + "', 4)");
    return Scalar("SELECT userId" + where).ToInt32();
  }

  std::filesystem::path dir;
  std::string database;  // the SQL Server database's name (pg build)
  com::ComPtr<hostdouble::Application> app;
  com::ComPtr<DocumentProvider> doc;
};

}  // namespace benivo::testsvc
