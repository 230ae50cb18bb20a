// The database export into a database file (the Jet provider), against the responder.
#include "ado/catalog.h"
#include "export_cases.h"

namespace tandrel::exporttest {
namespace {

class FileTarget : public ExportTarget {
 public:
  FileTarget() {
    path_ = (dir_.path() / "export.mdb").string();
    auto catalog = com::MakeObject<ado::Catalog>();
    reader_ = catalog->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path_);
    exportdb::CreateExportSchema(*reader_, exportdb::ExportDialect{exportdb::Target::JetFile});
  }
  std::string Path() override { return path_; }
  ado::Connection& Reader() override { return *reader_; }

 private:
  testing_support::TempDir dir_;
  std::string path_;
  com::ComPtr<ado::Connection> reader_;
};

INSTANTIATE_TEST_SUITE_P(File, ExportAgainstThePackage,
                         ::testing::Values(TargetParam{"File", [](const std::string&) {
                           return std::unique_ptr<ExportTarget>(new FileTarget);
                         }}),
                         ParamName);

// No usable caller's connection, and a file that is not there, are raised.
TEST(ExportTargets, ATargetThatCannotBeOpenedIsRaised) {
  ResetLibraryState();
  auto doc = com::MakeObject<xml::Document>();
  ASSERT_TRUE(doc->LoadXml("<QBXML><QBXMLMsgsRs><AccountQueryRs statusCode=\"0\"/></QBXMLMsgsRs></QBXML>"));
  struct Case {
    std::string target;
    std::int32_t number;
    std::string description;
  };
  for (const Case& c : {Case{"ADOCON", exportdb::kErrNoDatabaseConnection, "Unable to open database connection.:   in table account"},
                        Case{"/nonexistent/export.mdb", exportdb::kErrDatabaseFileMissing,
                             "Could not find the database file specified. Make sure you typed the path and filename "
                             "correctly.:   in table account"}}) {
    SCOPED_TRACE(c.target);
    try {
      exportdb::ExportFirstResponse(*doc, c.target, "Account");
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.description(), c.description);
    }
  }
  ResetLibraryState();
}

}  // namespace
}  // namespace tandrel::exporttest
