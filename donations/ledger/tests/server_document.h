// A new database on the test run's PostgreSQL server for a donations test labelled pg, made
// from the installed schema and open in a new document, for any fixture with an application
// double (OnServer in server_fixture.h uses it for the ledger's fixture).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "testing/pg_server.h"

namespace donations::testing {

// A new database on the test run's server, named after the running test, made from the
// installed schema (copied under `dir`), open in a new document; `app` (an application double
// with appDir and a provider handler) is set to the SQL Server document type.
template <class App>
com::ComPtr<benivo::DocumentProvider> OpenServerDocument(App& app, const std::filesystem::path& dir) {
  const std::string host = testing_support::SharedServerAddress();
  testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  app.appDir = (dir / "app").string();
  app.handler->documentType = 1;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + " " + test->name();
  com::MakeObject<benivo::DatastoreSQL>()->CreateDatabase(name, host, "Ada", "postgres", "pw", false, false,
                                                          com::Missing());
  auto doc = com::MakeObject<benivo::DocumentProvider>();
  doc->SetDocumentType(1, true);
  doc->Load(benivo::ConnectionManagerSQL::GetFixedName(name), "Ada", com::Variant(host), com::Variant("postgres"),
            com::Variant("pw"));
  doc->OpenDataStore();
  return doc;
}

}  // namespace donations::testing
