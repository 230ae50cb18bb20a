// A SQL Server document on the test run's PostgreSQL server, for the tests labelled pg that run
// the program's data store on it: the program folder given the data store's schema files (the
// provider creates a SQL Server database from them) with the user's settings under the test's
// folder, then a new database of the test's own made from that schema and loaded into a new
// document. The caller points its application double at the folder and the SQL Server document
// type in between, since the database's creation reads both; it opens the document when its own
// set-up is ready. Header-only; the including target defines BV_DATASTORE_DATA (the data store's
// schema folder) and links the data store and bv_testing_pg.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <cstdio>
#include <string>

#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "testing/pg_server.h"

namespace testing_support {

// "<prefix> <suite> <test>": one database a test, dropped and made again when the test runs
// again. Suites of several programs share one server, so the suite is part of the name; a name
// over the server's 63 bytes keeps its head and a hash of the whole, so two never meet.
inline std::string TestDatabaseName(const std::string& prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix + " " + (test ? std::string(test->test_suite_name()) + " " + test->name() : "Run");
  constexpr std::size_t kMax = 60;
  if (name.size() > kMax) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    char tail[10];
    std::snprintf(tail, sizeof tail, " %08x", hash);
    name = name.substr(0, kMax - 9) + tail;
  }
  return name;
}

// The program folder `dir`/app with the schema files, and the user's settings in `dir`/config;
// answers the program folder.
inline std::filesystem::path PrepareServerProgramFolder(const std::filesystem::path& dir) {
  const std::filesystem::path app = dir / "app";
  CopySqlSchema(BV_DATASTORE_DATA, app);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  return app;
}

// A new database `name` on the shared server, made from the program folder's schema, and a
// document of the SQL Server type loaded on it (not opened yet).
inline com::ComPtr<benivo::DocumentProvider> NewServerDocument(const std::string& name) {
  const std::string host = SharedServerAddress();
  com::MakeObject<benivo::DatastoreSQL>()->CreateDatabase(name, host, "Ada", "postgres", "pw", false, false,
                                                          com::Missing());
  auto doc = com::MakeObject<benivo::DocumentProvider>();
  doc->SetDocumentType(1, true);
  doc->Load(benivo::ConnectionManagerSQL::GetFixedName(name), "Ada", com::Variant(host), com::Variant("postgres"),
            com::Variant("pw"));
  return doc;
}

}  // namespace testing_support
