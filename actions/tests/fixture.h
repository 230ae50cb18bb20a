// The actions tests' host: a scriptable application (testing_support::Fake) over a real
// document of either back end (Jet on SQLite, SQL Server on PostgreSQL in the pg build), the
// services object as App.Modules.Actions, the signed-in user 7, notifications that record what
// they show, and a driven clock. Rows are inserted and read back with plain statements.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actions/Service.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "testing/fake.h"
#include "testing/faulty_document.h"

namespace actions::testing {

using testing_support::Fake;

// App.Document: the document provider with the host's ForceUpdate, and a statement that can be
// made to fail (the `failAt`-th Execute).
class TestDocument : public testing_support::FaultyDocument {
 public:
  TestDocument() : FaultyDocument("TestDocument") {}
};

class ActionsFixture : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // A new database of the back end this build tests (PostgreSQL in the pg build).
  void Open();
  bool SqlServer() const { return sqlServer_; }

  void Sql(const std::string& statement);
  std::string Text(const std::string& query);  // the first column of the first row ("" for none, "NULL")
  std::vector<std::vector<std::string>> Rows(const std::string& query);

  // Stored rows, by plain statements: an action and its assignments.
  std::int32_t InsertAction(std::int32_t type, const std::string& group, const std::string& title, double primary,
                            std::int32_t owner = 7, std::int32_t state = 1, std::int32_t sensitivity = 1,
                            std::int32_t grantId = 0);
  std::int32_t InsertAssignment(std::int32_t action, std::int32_t entity, bool isUser, std::int32_t state = 1,
                                const std::string& reminder = "NULL", bool notified = false);
  std::int32_t InsertDonor(const std::string& display, bool deleted = false);
  std::string DateLiteral(double day) const;  // a date literal of this back end

  com::Variant Services() const { return com::Variant(static_cast<com::IDispatch*>(services.get())); }
  void SetNow(double day);
  void SetUser(std::int32_t id);

  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> context = com::MakeObject<Fake>("Context");
  com::ComPtr<TestDocument> document = com::MakeObject<TestDocument>();
  com::ComPtr<benivo::DocumentProvider> doc;
  com::ComPtr<Service> services = com::MakeObject<Service>();
  std::vector<com::ComPtr<Fake>> notifications;  // every notification added
  std::vector<std::string> errors;                // ErrorUnexpected messages
  bool notificationsEnabled = true, grantsLoaded = false;
  std::int32_t userId = 7;
  std::filesystem::path dir;
  std::string databaseName;  // the PostgreSQL database's display name (else from the test's name)

 private:
  bool sqlServer_ = false;
};

// 2027-01-06 (a Wednesday) at noon, the tests' fixed "now".
inline constexpr double kToday = 46393.0;

}  // namespace actions::testing
