// ImportManage and the import procedures: connection strings by source type and extension
// (file names quoted), object names with the Excel and Access rules, statements with Top and
// GROUP BY, the text source's working folder, names containing "]" refused, errors as 777,
// the special folders, and the dialogs' filters and flags.
#include <gtest/gtest.h>

#include <fstream>

#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "fixtures.h"
#include "host_fixture.h"
#include "testing/temp_dir.h"
#include "utilities/ImportManage.h"
#include "utilities/modModule.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/system.h"

namespace benivo {
namespace {

using com::Variant;
namespace fx = imports::fixtures;

class ImportTest : public testhost::HostTest {
 protected:
  testing_support::TempDir dir;
  com::ComPtr<ImportManage> import = com::MakeObject<ImportManage>();
  std::string P(const std::string& n) const { return (dir / n).string(); }
  // Writes a workbook with two sheets. The three people on Sheet1 live in only two cities, which
  // the grouping test relies on, and "My Sheet" has a blank in its name to bring out the quoted
  // form.
  void Book(const std::string& file) {
    const std::vector<fx::SheetSpec> book = {
        {"Sheet1",
         {{std::string("Name"), std::string("City")},
          {std::string("Ada"), std::string("Bern")},
          {std::string("Bob"), std::string("Basel")},
          {std::string("Cy"), std::string("Bern")}}},
        {"My Sheet", {{std::string("Code")}, {std::string("X1")}}},
    };
    // The last letter picks the format: "b.xlsx" is written as xlsx, "b.xls" and "B.XLS" as xls.
    // The test is case-sensitive, so a name ending in a capital X would get the older format.
    if (file.ends_with("x")) fx::WriteXlsx(dir / file, book);
    else fx::WriteXls(dir / file, book);
  }
  // Returns 0 when nothing is raised, so comparing with an expected number also fails if the call
  // succeeds. Exceptions other than ComError pass on to the test.
  std::int32_t ErrorNumber(const std::function<void()>& f) {
    try {
      f();
    } catch (const com::ComError& e) {
      return e.number();
    }
    return 0;
  }
};

TEST_F(ImportTest, ConnectionStringsByTypeAndExtension) {
  struct Case { std::int16_t type; const char* file; std::optional<bool> headers; const char* text; };
  // The extension is compared without regard to case while the file name keeps its own. Pairs that
  // do not fit, such as type 4 with xlsx, and the unknown type 9 give empty text. In the last case
  // the name holds a semicolon and a quote; it must be quoted, with the inner quote doubled, or
  // its "Provider=evil" would be read as a second key.
  const Case cases[] = {
      {4, "C:\\in\\a.XLS", std::nullopt,
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\in\\a.XLS;Extended Properties=\"Excel 8.0;IMEX=1;\""},
      {4, "a.xls", true, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.xls;Extended Properties=\"Excel 8.0;IMEX=1;HDR=Yes\""},
      {7, "a.xlsx", false,
       "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=a.xlsx;Extended Properties=\"Excel 12.0 Xml;IMEX=1;HDR=No\""},
      {3, "a.mdb", true, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;User Id=admin;Password="},
      {8, "a.accdb", false, "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=a.accdb;Persist Security Info=False;"},
      {4, "a.xlsx", true, ""},
      {3, "a.accdb", true, ""},
      {6, "orders.dat", true, ""},
      {9, "a.xls", true, ""},
      {4, "x;Provider=evil\".xls", std::nullopt,
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"x;Provider=evil\"\".xls\";Extended Properties=\"Excel 8.0;IMEX=1;\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modModule::ImportConnectionString(c.type, c.file, c.headers), c.text) << c.file;
  // With type 6 the folder becomes the data source, and neither the file name nor the headers
  // setting appears in the result.
  EXPECT_EQ(modModule::ImportConnectionString(6, "orders.csv", true, "/tmp/imp"),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/imp;Extended Properties=\"text;;FMT=Delimited;\";");
}

TEST_F(ImportTest, ObjectNamesOfWorkbooks) {
  Book("b.xlsx");
  Book("B.XLS");
  // Sheets come in workbook order, without their "$" and quotes and with the blank inside the name
  // kept.
  EXPECT_EQ(com::Call(import, "GetObjectNames", 7, P("b.xlsx")).ToString(), "Sheet1::My Sheet::");
  EXPECT_EQ(com::Call(import, "GetObjectNames", 4, P("B.XLS")).ToString(), "Sheet1::My Sheet::");
  // A file that is not what its extension says is a damaged source.
  for (const char* damaged : {"damaged.xlsx", "damaged.xls", "damaged.mdb"}) std::ofstream(dir / damaged) << "not a file of its kind";
  // The pairs cover different causes: an extension that does not fit the type, text files, a file
  // that is absent and files with damaged content. Each must surface as the same error 777 with a
  // description.
  for (auto [type, file] : {std::pair<int, std::string>{4, "b.xlsx"}, {6, "b.csv"}, {3, "B.XLS"}, {7, "missing.xlsx"},
                            {7, "damaged.xlsx"}, {4, "damaged.xls"}, {3, "damaged.mdb"}}) {
    try {
      com::Call(import, "GetObjectNames", type, P(file));
      ADD_FAILURE() << file;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 777) << file;
      EXPECT_EQ(e.source(), "GetObjects");
      EXPECT_FALSE(e.description().empty());
    }
  }
}

TEST_F(ImportTest, AccessDatabasesListTheirUserTablesOnly) {
  const std::vector<fx::MdbColumn> cols = {{"Id", 4}, {"City", 10}};
  const std::vector<std::vector<fx::MdbValue>> rows = {
      {1.0, std::string("Bern")}, {2.0, std::string("Basel")}, {3.0, std::string("bern")}};
  // The capital extension shows that the type check and the listing both ignore case.
  fx::WriteMdb(dir / "Old.MDB", "Donors", cols, rows);
  fx::WriteMdb(dir / "new.accdb", "Donors", cols, rows);
  EXPECT_EQ(com::Call(import, "GetObjectNames", 3, P("Old.MDB")).ToString(), "Donors::");
  EXPECT_EQ(com::Call(import, "GetObjectNames", 8, P("new.accdb")).ToString(), "Donors::");
  // Three rows hold "Bern", "Basel" and "bern". Grouping by City must join the first and last,
  // which gives two.
  Variant rs = com::Call(import, "GetImportRS", 3, P("Old.MDB"), "Donors", false, "City", 0, true);
  EXPECT_EQ(com::Get(rs, "RecordCount").ToInt32(), 2);  // Basel, Bern (without regard to case)
  EXPECT_EQ(com::Get(rs, "Source").ToString(), "Select  [City] FROM [Donors] GROUP BY [City]");
  // The file itself is a good database, but type 8 accepts only accdb. The connection text stays
  // empty and opening it fails.
  EXPECT_EQ(ErrorNumber([&] { com::Call(import, "GetObjectNames", 8, P("Old.MDB")); }), 777);
}

TEST_F(ImportTest, CatalogueEntriesListedByTheSourcesRules) {
  struct Case { const char* name; const char* type; bool access; std::optional<std::string> listed; };
  // The flag selects the Access rules when true and the workbook rules when false. The two differ
  // on purpose: a view is listed for Access but dropped for a workbook, and a system table is
  // dropped for Access but listed without its "$" for a workbook.
  const Case cases[] = {
      {"Donors", "TABLE", true, "Donors"},
      {"MSysObjects", "SYSTEM TABLE", true, std::nullopt},
      {"MSysAccessObjects", "ACCESS TABLE", true, std::nullopt},
      {"Gifts by year", "VIEW", true, "Gifts by year"},
      {"Sheet1$", "TABLE", false, "Sheet1"},
      {"'My Sheet$'", "TABLE", false, "My Sheet"},
      {"Range1", "TABLE", false, "Range1"},
      {"Sys$", "SYSTEM TABLE", false, "Sys"},
      {"Q$", "VIEW", false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(modModule::ListedObjectName(c.name, c.type, c.access), c.listed) << c.name;
}

TEST_F(ImportTest, StatementsAndTheirRecordSets) {
  // A Top of 0 means no limit and leaves its place empty, hence the two blanks after Select. In
  // the next line an empty column name selects everything.
  EXPECT_EQ(ImportManage::ImportStatement("[Sheet1$]", "City", 0, true), "Select  [City] FROM [Sheet1$] GROUP BY [City]");
  EXPECT_EQ(ImportManage::ImportStatement("[t]", "", 25, false), "Select Top 25 * FROM [t]");
  Book("b.xls");
  // The missing Top argument must act like 0. The sheet is asked for as "Sheet1" and the "$" is
  // added on the way, as the Source check shows.
  Variant rs = com::Call(import, "GetImportRS", 4, P("b.xls"), "Sheet1", true, "City", com::Missing(), true);
  EXPECT_EQ(com::Get(rs, "RecordCount").ToInt32(), 2);
  EXPECT_EQ(com::Get(rs, "Source").ToString(), "Select  [City] FROM [Sheet1$] GROUP BY [City]");
  // Basel comes second in the sheet but first here, so the grouped rows are expected in sorted
  // order.
  EXPECT_EQ(com::Get(rs, "Collect", 0).ToString(), "Basel");
  // Limits the result to 2 of the sheet's 4 rows. With headers off the heading row is one of them,
  // and the columns are named F1 and so on.
  Variant preview = com::Call(import, "GetImportRS", 4, P("b.xls"), "Sheet1", false, com::Missing(), 2);
  EXPECT_EQ(com::Get(preview, "RecordCount").ToInt32(), 2);
  EXPECT_EQ(com::Get(preview, "Collect", "F1").ToString(), "Name");  // headers off: the first row is data
  EXPECT_EQ(com::Get(preview, "CursorLocation").ToInt32(), 3);
}

TEST_F(ImportTest, TextSourceIsTheWorkingFolderFile) {
  std::filesystem::create_directories(dir / "Import");
  // The quoted field contains a line break, so a reader that split on line ends would count two
  // records instead of one.
  std::ofstream(dir / "Import" / benivo::ImportManage::TextSourceFileName()) << "A,B\n1,\"x\ny\"\n";
  // Another program's copy in the shared folder is not this program's source.
  std::ofstream(dir / "Import" / "temp-import-1.txt") << "A,B\n1,other\n2,other\n";
  // Sets the folder in which the text source is looked up, and must come before the call.
  app->providerHandler->workingDirectory = (dir / "Import").string();
  // The user's path supplies only the extension, and the object name is not used. One row with "x"
  // and "y" proves which file was read, since the other copy has two rows with "other".
  Variant rs = com::Call(import, "GetImportRS", 6, "C:\\Users\\ann\\orders.csv", "ignored", true);
  EXPECT_EQ(com::Get(rs, "RecordCount").ToInt32(), 1);
  EXPECT_EQ(com::Get(rs, "Collect", "B").ToString(), "x\ny");
  // The extension "dat" is refused for text even though the working file is there. The test asks
  // only for some error, not for a certain number.
  EXPECT_NE(ErrorNumber([&] { com::Call(import, "GetImportRS", 6, "orders.dat", "t", true); }), 0);
}

TEST_F(ImportTest, NamesWithAClosingBracketAreRefusedBeforeOpening) {
  // The workbook is never written, so 1717 shows that the name was refused before an attempt to
  // open the file could fail.
  EXPECT_EQ(ErrorNumber([&] { com::Call(import, "GetImportRS", 4, P("missing.xls"), "a]b", true); }), 1717);
  // The column name is checked as well as the sheet name. Inside brackets, "x] FROM y" would close
  // the name early and turn the rest into part of the statement.
  EXPECT_EQ(ErrorNumber([&] { com::Call(import, "GetImportRS", 4, P("missing.xls"), "Sheet1", true, "x] FROM y"); }),
            1717);
}

TEST_F(ImportTest, SpecialFolders) {
  // The function drops the final separator of the temporary path, so the test adds it back before
  // comparing.
  EXPECT_EQ(modModule::GetSpecialFolderPath(255) + "/", win::GetTempPath());
  // The override is held outside the fixture, so it is set back below before the temporary folder
  // goes away.
  win::SetFolderOverride(win::CSIDL_PERSONAL, dir.path().string());
  EXPECT_EQ(modModule::GetSpecialFolderPath(win::CSIDL_PERSONAL), dir.path().string());
  win::SetFolderOverride(win::CSIDL_PERSONAL, "");
  // An id that names no folder gives empty text and raises nothing.
  EXPECT_EQ(modModule::GetSpecialFolderPath(0x7777), "");
}

class ImportDialogs : public ImportTest {
 protected:
  win::InProcessUi& ui() { return *desktop.InProcess(); }
  win::Desktop desktop;
};

TEST_F(ImportDialogs, FiltersTitlesAndFlags) {
  ui().fileAnswer = [](const win::FileDialogRequest&) { return std::optional<std::string>("/in/x"); };
  struct Case { Variant mustExist; Variant type; const char* filter; const char* ext; std::uint32_t flags; };
  // Numbers serve as truth values here: -1 acts like True and 0 like False. The type ignores case,
  // "CSV" leads to the default extension "txt", and an empty or unknown type falls back to the
  // general filter without a default extension.
  const Case cases[] = {
      {Variant(true), Variant("CSV"), "Text Files", "txt", 5126u},
      {Variant(-1), Variant("xlsx"), "Microsoft Excel", "xlsx", 5126u},
      {Variant(false), Variant(""), "All Import File Types", "", 1030u},
      {Variant(0), Variant("doc"), "All Import File Types", "", 1030u},
  };
  for (const auto& c : cases) {
    Variant where("/in");
    EXPECT_EQ(com::Call(import, "FindImportPath", c.mustExist, c.type, com::Ref(where)).ToString(), "/in/x");
    const auto& r = ui().fileDialogs.back();
    // This is an ASSERT because the next line indexes the list. An EXPECT would go on and read
    // past the end of an empty one.
    ASSERT_FALSE(r.filters.empty());
    EXPECT_EQ(r.filters[0].first, c.filter);
    EXPECT_EQ(r.defaultExtension, c.ext);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.title, "Choose Import File");
    EXPECT_EQ(r.initialDir, "/in");
  }
  // The configuration dialogs share the recorder with the import dialog, so back() must be read
  // after each call and before the next one.
  com::Call(import, "SaveImportConfig", true);
  EXPECT_TRUE(ui().fileDialogs.back().save);
  EXPECT_EQ(ui().fileDialogs.back().title, "Save Import Configuration File");
  EXPECT_EQ(ui().fileDialogs.back().filters[0].second, "*.bic");
  com::Call(import, "FindImportConfigPath", false);
  EXPECT_EQ(ui().fileDialogs.back().title, "Choose Import Configuration File");
  EXPECT_EQ(ui().fileDialogs.back().defaultExtension, "bic");
}

}  // namespace
}  // namespace benivo
