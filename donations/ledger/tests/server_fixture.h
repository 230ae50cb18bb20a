// A donations fixture on a SQL Server database: a new database on the test run's PostgreSQL
// server, made from the installed schema, behind the fixture's document. For the tests labelled
// pg; `Base` is the ledger's fixture or one derived from it.
#pragma once

#include <filesystem>
#include <string>

#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "testing/pg_server.h"

namespace donations::testing {

template <class Base>
class OnServer : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    const auto& server = testing_support::PgServer::Shared();
    const std::string host = server.SocketDir().string() + "," + std::to_string(server.Port());
    std::filesystem::create_directories(this->dir / "app" / "Data");
    for (const char* file : {"data-schema-sql.xml", "datastore-data.inc"})
      std::filesystem::copy_file(std::filesystem::path(BV_DATASTORE_DATA) / file, this->dir / "app" / "Data" / file);
    ::setenv("XDG_CONFIG_HOME", (this->dir / "config").c_str(), 1);
    this->app->appDir = (this->dir / "app").string();
    this->app->handler->documentType = 1;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + " " + test->name();
    com::MakeObject<benivo::DatastoreSQL>()->CreateDatabase(name, host, "Ada", "postgres", "pw", false, false,
                                                            com::Missing());
    this->doc = com::MakeObject<benivo::DocumentProvider>();
    this->doc->SetDocumentType(1, true);
    this->doc->Load(benivo::ConnectionManagerSQL::GetFixedName(name), "Ada", com::Variant(host),
                    com::Variant("postgres"), com::Variant("pw"));
    this->doc->OpenDataStore();
    this->hostDocument = com::MakeObject<HostDocument>(this->doc);
    this->app->document = this->hostDocument;
  }
};

}  // namespace donations::testing
