// The reports tests' host: a scriptable application (testing_support::Fake) over a real document
// of either back end (Jet on SQLite, SQL Server on PostgreSQL in the pg build), a program folder
// holding the module's definitions and script includes, the file-system library as
// App.Utils.FileSystem, the services object as App.Modules.Reports and the signed-in user 7.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "reports/ReportEngine.h"
#include "reports/Services.h"
#include "testing/fake.h"
#include "testing/member_names.h"
#include "testing/named_members.h"

namespace reports::testing {

using testing_support::MemberNames;

using testing_support::Fake;

// App.Document: the document provider with the host's ForceUpdate.
class TestDocument : public testing_support::NamedMembers {
 public:
  com::ComPtr<com::IDispatch> inner;
  int forceUpdates = 0;
  const com::DispatchTable& Table() const override;

 protected:
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;
};

// A custom-field definition as App.Modules.Provider.CustomFields answers it.
struct CustomField {
  std::int32_t id;
  std::string caption;
  std::int32_t type;  // 1 text, 2 drop list, 7 number, 8 currency, …
};

// The list view as the report page shows it: the rows of the view and filter opened by windows
// and handed over, taken back after the render (the engine keeps what the grid reads).
void ShowList(ReportEngine& e, const std::optional<std::int32_t>& view, const std::optional<std::int32_t>& filter);

class ReportsFixture : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  void Open();
  bool SqlServer() const { return sqlServer_; }
  void Sql(const std::string& statement);
  std::string Text(const std::string& query);
  std::int32_t InsertDonor(const std::string& display, const std::string& city, const std::string& state,
                           const std::string& email = "");
  // Writes a definition into the program's definitions folder; answers its "[module]/" address.
  std::string Definition(const std::string& file, const std::string& xml);
  com::ComPtr<ReportEngine> Engine(const std::string& url, const std::string& key = "test-report");
  void SetUser(std::int32_t id);

  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> context = com::MakeObject<Fake>("Context");
  com::ComPtr<TestDocument> document = com::MakeObject<TestDocument>();
  com::ComPtr<benivo::DocumentProvider> doc;
  com::ComPtr<Services> services = com::MakeObject<Services>();
  std::vector<std::string> errors, boxes;  // ErrorUnexpected and MsgBox texts
  std::vector<std::int32_t> errorCodes;    // each ErrorUnexpected's code, 0 without one
  std::vector<std::string> loaded;         // modules IsModuleLoaded answers True for
  std::vector<CustomField> donorFields, giftFields;
  bool customFieldsFail = false;           // the custom-field service raises
  bool allowed = true;
  std::set<std::string> denied;            // rights refused even while `allowed`
  // Runs on the new Jet file before the document opens it (the benchmark fills it there).
  std::function<void(const std::string&)> beforeLoad;
  std::filesystem::path dir, appDir;

 private:
  bool sqlServer_ = false;
};

}  // namespace reports::testing
