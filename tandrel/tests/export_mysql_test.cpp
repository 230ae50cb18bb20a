// The database export into a MariaDB database through the caller's connection ("ADOCON", the
// MySQL ODBC provider), against the responder: the same cases as on a database file.
#include <cctype>

#include "export_cases.h"
#include "testing/mariadb_server.h"

namespace tandrel::exporttest {
namespace {

using testing_support::MariaDbServer;

// Each instance creates its own database, connects to it and builds the export tables there before
// the test body runs. The export then reaches the same database through the session's connection
// string, so what it writes can be read back through the reader's connection.
class MySqlTarget : public ExportTarget {
 public:
  explicit MySqlTarget(const std::string& testName) {
    std::string name = "export_" + testName;
    // The cast matters because std::isalnum is undefined for negative char values. A test named
    // Foo-Bar gets export_foo_bar.
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    // MySQL identifiers hold at most 64 characters; the export_ prefix takes 7, leaving 57 for the
    // test's name.
    if (name.size() > 64) name.resize(64);
    MariaDbServer::Shared().CreateDatabase(name);
    connectionString_ = testing_support::MySqlOdbcString(name, "MySQL ODBC 8.0 Unicode Driver");
    reader_ = com::MakeObject<ado::Connection>();
    reader_->Open(com::Variant(connectionString_), com::Missing(), com::Missing(), com::Missing());
    exportdb::CreateExportSchema(*reader_, exportdb::ExportDialect{exportdb::Target::MySql});
  }
  std::string Path() override {
    // This has to be set before the query runs, since "ADOCON" itself names no database.
    State().session.adoConnStr = connectionString_;
    return "ADOCON";
  }
  ado::Connection& Reader() override { return *reader_; }
  std::string CheckTable() const override { return "`check`"; }
  std::string DescColumn() const override { return "Description"; }
  std::string UnsetLongText() const override { return ""; }
  bool SizesTexts() const override { return false; }

 private:
  std::string connectionString_;
  com::ComPtr<ado::Connection> reader_;
};

INSTANTIATE_TEST_SUITE_P(MySql, ExportAgainstThePackage,
                         ::testing::Values(TargetParam{"MySql", [](const std::string& test) {
                           return std::unique_ptr<ExportTarget>(new MySqlTarget(test));
                         }}),
                         ParamName);

}  // namespace
}  // namespace tandrel::exporttest
