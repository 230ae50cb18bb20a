// The database export against the private responder, on an export database of a target of
// the test's choice (a database file, or a PostgreSQL database reached through the caller's
// connection). The cases are the same on every target: `INSTANTIATE_TEST_SUITE_P` with a
// target factory in each test program.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ado/connection.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/DeletedItems.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/export/DBInterface.h"
#include "tandrel/export/ExportSchema.h"
#include "tandrel/export/modAccess.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "package_fixture.h"
#include "testing/temp_dir.h"

namespace tandrel::exporttest {

// An export database made afresh for one test.
class ExportTarget {
 public:
  virtual ~ExportTarget() = default;
  // The `sMDBPath` a query is given; the session's settings are set for it.
  virtual std::string Path() = 0;
  // A connection of the test's own, for reading what the export wrote.
  virtual ado::Connection& Reader() = 0;
  // The check table as the target's statements name it.
  virtual std::string CheckTable() const { return "[check]"; }
  // The column of an element "Desc" as a query names it (MySQL, where DESC is a keyword, calls
  // it "Description").
  virtual std::string DescColumn() const { return "[Desc]"; }
  // How `Rows` shows a long-text column a record left unset ("" on MySQL, where such a column
  // is written as an empty text).
  virtual std::string UnsetLongText() const { return "NULL"; }
  // Whether a text column of the schema has a size to cut to (MySQL keeps all but the keys and
  // the shortest as long texts).
  virtual bool SizesTexts() const { return true; }
};
using TargetFactory = std::function<std::unique_ptr<ExportTarget>(const std::string& testName)>;

struct TargetParam {
  std::string name;
  TargetFactory make;
};
inline std::string ParamName(const ::testing::TestParamInfo<TargetParam>& info) { return info.param.name; }

class ExportAgainstThePackage : public AgainstThePackage<::testing::TestWithParam<TargetParam>> {
 protected:
  void SetUp() override {
    AgainstThePackage::SetUp();
    customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
    entries = dynamic_cast<JournalEntries*>(company->Collection("JournalEntries").get());
    items = dynamic_cast<Items*>(company->Collection("Items").get());
    ASSERT_TRUE(customers && entries && items);
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    target = GetParam().make(std::string(info->name()).substr(0, std::string(info->name()).find('/')));
    log = com::MakeObject<LogFile>();
    log->SetLogPath((dir.path() / "export.log").string());
    State().dbLog = log;
  }
  void TearDown() override {
    State().session.recordProcessed = nullptr;
    target.reset();
    customers = nullptr;
    entries = nullptr;
    items = nullptr;
    AgainstThePackage::TearDown();
  }

  void AddCustomers(int from, int to) {
    for (int i = from; i <= to; ++i) customers->Add("Donor " + std::to_string(1000 + i));
    ASSERT_EQ(customers->Commit(), 0);
  }
  void Mode(std::int32_t mode) { connection->SetDatabaseMode(mode); }
  // Exports every customer; the number the export raised (0: none).
  std::int32_t ExportCustomers() {
    try {
      customers->GetAll(0, target->Path());
    } catch (const com::ComError& e) {
      return e.number();
    }
    return 0;
  }

  // Every row of `sql`, its values joined by "|", each row ended by ";".
  std::string Rows(const std::string& sql) {
    com::Variant n;
    auto rs = target->Reader().Execute(sql, n, com::Missing());
    std::string out;
    for (; !rs->EOF_(); rs->MoveNext()) {
      auto fields = rs->GetFields();
      for (std::int32_t i = 0; i < fields->Count(); ++i) {
        const com::Variant v = fields->Item(com::Variant(i))->Value();
        out += (i ? "|" : "") + (v.IsNull() ? std::string("NULL") : v.ToString());
      }
      out += ";";
    }
    return out;
  }
  void Exec(const std::string& sql) {
    com::Variant n;
    target->Reader().Execute(sql, n, com::Variant(std::int32_t{ado::adExecuteNoRecords}));
  }
  std::int32_t CountOf(const std::string& table) {
    com::Variant n;
    return target->Reader()
        .Execute("SELECT COUNT(*) FROM " + table, n, com::Missing())
        ->GetFields()
        ->Item(com::Variant(std::int32_t{0}))
        ->Value()
        .ToInt32();
  }

  testing_support::TempDir dir;
  Customers* customers = nullptr;
  JournalEntries* entries = nullptr;
  Items* items = nullptr;
  std::unique_ptr<ExportTarget> target;
  com::ComPtr<LogFile> log;
};

}  // namespace tandrel::exporttest
