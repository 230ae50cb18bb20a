// The module's database tests: the donor tests' application double over a new Jet file made
// from the schema description, with the gift tables the module reads as the donations module
// will create them, and the donors module's services object filed as App.Modules.donor.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ado/register.h"
#include "com/convert.h"
#include "com/late.h"
#include "com/registry.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "donormodules/DonorHost.h"
#include "donors/Register.h"
#include "donorsmodule/DonorServices.h"
#include "donorsmodule/Register.h"
#include "fakes.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "testing/test_folder.h"

namespace donors::module::testing {

// The OLE day number of a date.
inline double Day(int y, int m, int d) {
  double days = 0;
  com::DateFromParts({y, m, d}, days);
  return days;
}

class DbFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      donormodules::RegisterDoubles();
      ado::RegisterAdoClasses(com::ClassRegistry::Instance());
      donors::RegisterDonorClasses(com::ClassRegistry::Instance());
      RegisterModuleClasses(com::ClassRegistry::Instance());
      return true;
    }();
    (void)registered;
    app = donormodules::InstallApp();
    app->modules->Register("donor", com::ComPtr<com::IDispatch>(services.get()));
    app->modules->Register("Provider", com::ComPtr<com::IDispatch>(provider.get()));
    dir = testing_support::TestFolder("bv-donors-module");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    OpenDatabase();
  }
  // A Jet file from the schema description with the gift tables, open as the document.
  virtual void OpenDatabase() {
    const std::string path = (dir / "donors.bds").string();
    benivo::JetTemplate::Write(path);
    doc = com::MakeObject<benivo::DocumentProvider>();
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    doc->OpenDataStore();
    app->document = doc;
    app->handler->documentType = 0;
  }
  void TearDown() override {
    doc = nullptr;
    benivo::modQuorvane::SetApplication(nullptr);
    benivo::modQuorvane::SetModuleContext(nullptr);
    std::filesystem::remove_all(dir);
  }

  void Sql(const std::string& statement) { doc->Execute(statement); }
  // Literals in the dialect of the open database.
  static std::string DateSql(double day) { return benivo::modCommon::VToSQL(com::Variant(com::Date{day}), benivo::icDATE); }
  static std::string BoolSql(bool v) { return benivo::modCommon::VToSQL(com::Variant(v), benivo::icBOOLEAN); }
  com::Variant Scalar(const std::string& query) {
    com::Variant rs = doc->Execute(query);
    com::Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value");
    com::Call(rs, "Close");
    return v;
  }
  std::int32_t Donor(const std::string& display, const std::string& more = "", const std::string& values = "") {
    Sql("INSERT INTO donor_donors (display, deleted" + more + ") VALUES ('" + display + "', 0" + values + ")");
    return Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
  }


  com::ComPtr<donormodules::App> app;
  com::ComPtr<benivo::DocumentProvider> doc;
  com::ComPtr<DonorServices> services = com::MakeObject<DonorServices>();
  com::ComPtr<Fake> provider = com::MakeObject<Fake>("Provider");
  std::filesystem::path dir;
};

}  // namespace donors::module::testing
