// The events records' tests' host: a scriptable application (testing_support::Fake) over a real
// document of the back end this build tests (Jet on SQLite; SQL Server on PostgreSQL in the pg
// build), with the add-in's schema installed from its files, a rights check the test decides,
// the donors module's GetDonor answering for stored donors, and the shell's messages recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "testing/fake.h"

namespace events::testing {

using testing_support::Fake;

// The add-in folder of the sources (holding data/), ending with a separator.
std::string AddinFolder();

class EventsDb : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  bool SqlServer() const { return sqlServer_; }
  // A new database of this build's back end; `install` puts the add-in's schema in.
  void Open(bool install = true);
  // A document of its own on the database Open made (another program's, in a child process).
  com::ComPtr<benivo::DocumentProvider> Connect();
  void Sql(const std::string& statement);
  std::vector<std::vector<std::string>> Rows(const std::string& query);  // NULL as "NULL", flags as 0/1
  std::string Text(const std::string& query);
  std::int32_t InsertDonor(const std::string& display);
  std::string True() const { return sqlServer_ ? "1" : "-1"; }

  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<benivo::DocumentProvider> doc;
  std::vector<std::string> unexpected, userErrors, boxes;  // ErrorUnexpected, ErrorUser, MsgBox
  std::set<std::string> refused;                          // rights the user lacks
  std::filesystem::path dir;
  std::string databaseName;
  std::string jetPath, pgName, pgHost;
  bool installOnSetUp = true;  // SetUp's database gets the add-in's schema
  std::int16_t schemaVersion = 5;  // the version of the schema files it installs
  // The add-in whose schema it installs (another add-in's tests set their own): its folder
  // holding data/, and its version setting.
  std::string addinFolder = AddinFolder();
  std::string settingKey = "events-addin-init";

 private:
  bool sqlServer_ = false;
};

}  // namespace events::testing
