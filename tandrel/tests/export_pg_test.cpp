// The database export into a PostgreSQL database through the caller's connection ("ADOCON",
// the SQL Server provider), against the responder: the same cases as on a database file.
#include <algorithm>

#include "export_cases.h"
#include "testing/pg_server.h"

namespace tandrel::exporttest {
namespace {

using testing_support::PgServer;

// Runs the cases with SQL Server statements against a PostgreSQL server: the constructor creates a
// database, opens the reader on it and makes the schema, and Path hands the same connection string
// to the session. It overrides none of the optional methods, so the base's bracketed names, NULL
// for unset long texts and sized text columns apply.
class ServerTarget : public ExportTarget {
 public:
  explicit ServerTarget(const std::string& testName) {
    std::string name = "export_" + testName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    auto& server = PgServer::Shared();
    server.CreateDatabase(name);
    // Data Source takes the server's socket directory and port, joined by a comma as in SQL
    // Server's host,port form.
    connectionString_ = "Provider=sqloledb;Data Source=" + server.SocketDir().string() + "," +
                        std::to_string(server.Port()) + ";Initial Catalog=" + name + ";User Id=" + PgServer::kUser +
                        ";Password=;";
    reader_ = com::MakeObject<ado::Connection>();
    reader_->Open(com::Variant(connectionString_), com::Missing(), com::Missing(), com::Missing());
    // The dialect follows the provider, not the server behind it.
    exportdb::CreateExportSchema(*reader_, exportdb::ExportDialect{exportdb::Target::SqlServer});
  }
  std::string Path() override {
    State().session.adoConnStr = connectionString_;
    return "ADOCON";
  }
  ado::Connection& Reader() override { return *reader_; }

 private:
  std::string connectionString_;
  com::ComPtr<ado::Connection> reader_;
};

INSTANTIATE_TEST_SUITE_P(Server, ExportAgainstThePackage,
                         ::testing::Values(TargetParam{"Server", [](const std::string& test) {
                           return std::unique_ptr<ExportTarget>(new ServerTarget(test));
                         }}),
                         ParamName);

}  // namespace
}  // namespace tandrel::exporttest
