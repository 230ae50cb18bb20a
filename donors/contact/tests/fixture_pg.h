// The contact tests' host on a SQL Server database: for the tests built with the test run's
// PostgreSQL server (label pg), a database of the running test's own, made from the data
// store's schema and open, with the host's program folder and document type pointing at it.
// Header-only; the including target links bv_testing_pg and defines BV_DATASTORE_DATA.
#pragma once

#include <filesystem>
#include <string>

#include "fixture.h"
#include "testing/server_document.h"

namespace donors::contact::testing {

// The open document of a new database named "<prefix> <test>", for ContactFixture::UseDocument.
inline com::ComPtr<benivo::DocumentProvider> OpenServerDocument(App& app, const std::filesystem::path& dir,
                                                                const std::string& prefix) {
  app.appDir = testing_support::PrepareServerProgramFolder(dir).string();
  app.provider->documentType = 1;
  auto doc = testing_support::NewServerDocument(testing_support::TestDatabaseName(prefix));
  doc->OpenDataStore();
  return doc;
}

}  // namespace donors::contact::testing
