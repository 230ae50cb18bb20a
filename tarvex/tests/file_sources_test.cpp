// Imports whose input is a file the ADO layer cannot open itself: a workbook, a folder of
// delimited text and an Access file, each read through its served copy with the statements
// the importer builds (a sub-source filtered on the parent's record among them).
#include <gtest/gtest.h>

#include <fstream>

#include "ado/recordset.h"
#include "fixture.h"
#include "fixtures.h"
#include "tarvex/Importer.h"

namespace tarvex {
namespace {

namespace fx = imports::fixtures;
using tarvex_test::LogWatch;

// Runs whole imports from file-based inputs and checks the rows that land in the output database.
// The fixture creates the donor and e-mail tables before each test, Map builds the map document
// that ties an input to them, and Written reads the result back as one line per joined row. A test
// writes its input files, loads the map into a new context, passes that context to the importer
// and then compares Written with the expected lines. Input and output live under the fixture's own
// folder or database, so tests do not share data.
class FileSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(out, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    // The definitions use Jet's type words; OutputDdl rewrites them when the output is the server
    // build's database and returns them unchanged otherwise.
    for (const char* sql : {"CREATE TABLE donor_donors (id COUNTER PRIMARY KEY, fname TEXT(50), lname TEXT(50))",
                            "CREATE TABLE donor_emails (id COUNTER PRIMARY KEY, FKdonorId LONG, [value] TEXT(80))"})
      cn->Execute(tarvex_test::OutputDdl(sql), affected, com::Variant(std::int32_t{-1}));
    // The importer opens the output through its own connection string, so this one is closed once
    // the tables exist.
    cn->Close();
  }
  // Donors from `donors`; each donor's e-mail from the sub-source `emails` (its first row for
  // the donor's ID), or from the donor's own Email column when there is no sub-source.
  std::string Map(const std::string& connection, const std::string& donors, const std::string& emails) {
    std::string sub, email = "field::DONORS::Email";
    if (!emails.empty()) {
      // The condition ties the sub-source to its parent: for the donor with ID 3 it selects the
      // rows whose DonorID is 3.
      sub = "<subsourcedata name='" + emails + "' key='EMAILS' type='TABLE' destination=''><condition>"
            "<updatefield name='DonorID' type='INTEGER' handler='field::DONORS::ID' operator='=' logic='' required='YES'/>"
            "</condition></subsourcedata>";
      email = "field::EMAILS::Address";
    }
    // The donor table stands before the e-mail table because FKdonorId looks up the donor's id,
    // which must be a nonzero number. The address is required as well, so a donor without one gets
    // no e-mail row.
    return "<import><source type='ACCESS' connstr='" + connection + "'/><destination type='" + tarvex_test::kOutputType + "' connstr='" + out +
           "'/><sourcedata name='" + donors + "' key='DONORS' type='TABLE'>" + sub +
           "<table name='donor_donors' key='donor'>"
           "<field name='fname' type='VARCHAR' size='50' handler='field::DONORS::First'/>"
           "<field name='lname' type='VARCHAR' size='50' handler='field::DONORS::Last' required='YES'/>"
           "<field name='id' type='INTEGER' handler='field::THIS::id' action='PERSIST'/></table>"
           "<table name='donor_emails' key='email'>"
           "<field name='FKdonorId' type='INTEGER' handler='lookup::donor::id' required='NONZERONUMBER'/>"
           "<field name='value' type='VARCHAR' handler='" + email + "' required='YES'/></table>"
           "</sourcedata></import>";
  }
  std::vector<std::string> Written() {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(out, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    // The left join keeps donors that have no e-mail row; their Null address is written as "-", as
    // in "Bo O'Brien: -". Ordering by the counter gives the order in which the donors were
    // inserted.
    auto rs = cn->Execute("SELECT d.fname, d.lname, e.[value] FROM donor_donors d "
                          "LEFT JOIN donor_emails e ON e.FKdonorId = d.id ORDER BY d.id",
                          affected, com::Variant(std::int32_t{-1}));
    std::vector<std::string> rows;
    for (; !rs->EOF_(); rs->MoveNext())
      rows.push_back(rs->Value(0).ToString() + " " + rs->Value(1).ToString() + ": " +
                     (rs->Value(2).IsNull() ? std::string("-") : rs->Value(2).ToString()));
    rs->Close();
    cn->Close();
    return rows;
  }

  // The folder is declared before the connection string because members are initialised in
  // declaration order and NewOutput takes the folder.
  testing_support::TempDir dir;
  std::string out = tarvex_test::NewOutput(dir, "out.bds");
};

TEST_F(FileSourcesTest, EachKindOfFileImportsThroughItsCopy) {
  // The first row holds the column names. Bo has no e-mail, and the apostrophe in O'Brien has to
  // survive the statements that write it.
  const fx::Rows donors = {{std::string("ID"), std::string("First"), std::string("Last"), std::string("Email")},
                           {1.0, std::string("Ann"), std::string("Lee"), std::string("lee@example.org")},
                           {2.0, std::string("Bo"), std::string("O'Brien"), std::monostate{}},
                           {3.0, std::string("Cy"), std::string("Diaz"), std::string("diaz@example.org")}};
  const fx::Rows emails = {{std::string("DonorID"), std::string("Address")},
                           {3.0, std::string("cy@example.org")},
                           {1.0, std::string("ann@example.org")},
                           {1.0, std::string("ann@work.example.org")}};
  fx::WriteXlsx(dir / "book.xlsx", {{"Donors", donors}, {"Emails", emails}});
  std::filesystem::create_directory(dir / "text");
  // Binary mode writes the CR LF line ends as given. The line for Bo ends in a comma, which leaves
  // the Email value blank.
  std::ofstream(dir / "text" / "donors.csv", std::ios::binary)
      << "ID,First,Last,Email\r\n1,Ann,Lee,lee@example.org\r\n2,Bo,O'Brien,\r\n3,Cy,Diaz,diaz@example.org\r\n";
  std::ofstream(dir / "text" / "emails.csv", std::ios::binary)
      << "DonorID,Address\r\n3,cy@example.org\r\n1,ann@example.org\r\n1,ann@work.example.org\r\n";
  fx::WriteMdb(dir / "donors.mdb", "Donors", {{"ID", 4}, {"First", 10}, {"Last", 10}, {"Email", 10}},
               {{1.0, std::string("Ann"), std::string("Lee"), std::string("lee@example.org")},
                {2.0, std::string("Bo"), std::string("O'Brien"), std::monostate{}},
                {3.0, std::string("Cy"), std::string("Diaz"), std::string("diaz@example.org")}});
  const std::vector<std::string> fromSubSource = {"Ann Lee: ann@example.org", "Bo O'Brien: -", "Cy Diaz: cy@example.org"};
  const std::vector<std::string> fromOwnColumn = {"Ann Lee: lee@example.org", "Bo O'Brien: -", "Cy Diaz: diaz@example.org"};
  // Table names follow each provider's own form: a sheet is its name with a dollar sign, a text
  // file has # in place of the dot, and an Access table is named plainly. The Access file holds no
  // e-mail table, so its case passes an empty name and Map falls back to the donor's own column.
  struct Case {
    std::string connection, donors, emails;
    std::vector<std::string> written;
  } cases[] = {
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + (dir / "book.xlsx").string() +
           ";Extended Properties=\"Excel 12.0 Xml;HDR=Yes\"",
       "[Donors$]", "[Emails$]", fromSubSource},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (dir / "text").string() + ";Extended Properties=\"text;HDR=Yes\"",
       "[donors#csv]", "[emails#csv]", fromSubSource},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (dir / "donors.mdb").string(), "Donors", "", fromOwnColumn},
  };
  auto importer = com::MakeObject<Importer>();
  for (const auto& c : cases) {
    // A context accepts one map load, so each case needs a new one, while the importer is shared
    // across the cases.
    auto context = importer->CreateImportContext();
    context->ImportMode = importTransferData;
    ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "map.xml", Map(c.connection, c.donors, c.emails))), 0);
    LogWatch watch;
    com::Variant v(static_cast<com::IDispatch*>(context.get()));
    ASSERT_EQ(importer->Import(v), 0) << c.connection << watch.Added();
    // The count covers the three donors, not the rows of the sub-source: the workbook has three
    // e-mail rows too, but the Access case has none and still gives 3.
    EXPECT_EQ(context->SourceCount, 3);
    EXPECT_EQ(Written(), c.written) << c.connection;
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(out, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    // The output is shared by the cases, so both tables are emptied before the next one. The
    // counter need not start again at 1, since Written uses ids just for joining and ordering.
    cn->Execute("DELETE FROM donor_emails", affected, com::Variant(std::int32_t{-1}));
    cn->Execute("DELETE FROM donor_donors", affected, com::Variant(std::int32_t{-1}));
    cn->Close();
  }
}

TEST_F(FileSourcesTest, AWorkbookThatCannotBeReadFailsBehindOpenInCn) {
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the import opens the file.
  std::ofstream(dir / "bad.xlsx") << "not a workbook";
  auto importer = com::MakeObject<Importer>();
  auto context = importer->CreateImportContext();
  context->ImportMode = importTransferData;
  const std::string connection = "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + (dir / "bad.xlsx").string() +
                                 ";Extended Properties=\"Excel 12.0 Xml;HDR=Yes\"";
  // The map itself is well formed and loads with 0; the workbook's content does not matter until
  // the import runs.
  ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "map.xml", Map(connection, "[Donors$]", ""))), 0);
  LogWatch watch;
  com::Variant v(static_cast<com::IDispatch*>(context.get()));
  EXPECT_EQ(importer->Import(v), 1);
  // The failure comes back as code 1 and as a log entry whose context lines run from the outer
  // step to the inner one. Searching for a fragment leaves the file's path, which changes with the
  // temporary folder, out of the comparison.
  EXPECT_NE(watch.Added().find("Executing the import... \r\nOpenInCn... \r\nThe file '"), std::string::npos) << watch.Added();
}

}  // namespace
}  // namespace tarvex
