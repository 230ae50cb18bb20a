// A new database on the test run's PostgreSQL server for a donations test labelled pg, made
// from the installed schema and open in a new document, for any fixture with an application
// double (OnServer in server_fixture.h uses it for the ledger's fixture).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datastore/DocumentProvider.h"
#include "testing/server_document.h"

namespace donations::testing {

// A new database on the test run's server, named after the running test, made from the
// installed schema (copied under `dir`), open in a new document; `app` (an application double
// with appDir and a provider handler) is set to the SQL Server document type.
template <class App>
com::ComPtr<benivo::DocumentProvider> OpenServerDocument(App& app, const std::filesystem::path& dir) {
  app.appDir = testing_support::PrepareServerProgramFolder(dir).string();
  app.handler->documentType = 1;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  auto doc = testing_support::NewServerDocument(testing_support::TestDatabaseName(test->test_suite_name()));
  doc->OpenDataStore();
  return doc;
}

}  // namespace donations::testing
