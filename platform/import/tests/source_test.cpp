// Import sources read from small files the tests write: delimited text with quotes and line
// breaks inside fields, an .xlsx workbook and an .xls workbook; the catalogue names, the one
// statement form with Top and GROUP BY, the header rule and the providers' errors.
#include <gtest/gtest.h>

#include <fstream>

#include "ado/recordset.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "fixtures.h"
#include "imports/source.h"
#include "testing/temp_dir.h"

namespace imports {
namespace {

using com::Variant;
namespace fx = fixtures;

// Every row of the record set as text ("Null" for Null), fields joined by "|".
std::vector<std::string> Rows(ado::Recordset& rs) {
  // An empty record set has no first row to move to, so the count is checked before MoveFirst and
  // the result is an empty vector.
  std::vector<std::string> out;
  if (rs.RecordCount() == 0) return out;
  rs.MoveFirst();
  while (!rs.EOF_()) {
    std::string line;
    for (std::size_t c = 0; c < rs.FieldCount(); ++c) {
      // Null is tested before the conversion to text. An empty string would come out as nothing
      // between the bars, so the two stay apart in the expected rows; a text that reads "Null"
      // would not.
      const Variant& v = rs.Value(c);
      if (c) line += "|";
      line += v.IsNull() ? "Null" : v.ToString();
    }
    out.push_back(line);
    rs.MoveNext();
  }
  return out;
}

// Names in field order. Item takes a Variant because it accepts a position, as here, or a name, as
// in the type checks below.
std::vector<std::string> Names(ado::Recordset& rs) {
  std::vector<std::string> out;
  auto fields = rs.GetFields();
  for (std::int32_t i = 0; i < fields->Count(); ++i) out.push_back(fields->Item(Variant(i))->Name());
  return out;
}

using Strings = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so each has a folder of its own and tests can
// reuse names such as "book.xlsx" without meeting each other's files.
class Sources : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::string P(const std::string& n) const { return (dir / n).string(); }

  // The workbook that the sheet tests share, built once; the first row of each sheet holds the
  // headings. Its values carry the cases the tests check: "n/a" among the numbers of Amount, an
  // empty cell among the dates of Joined, and "basel" standing before "Basel" in City. A changed
  // cell changes the expected rows of several tests.
  static const std::vector<fx::SheetSpec>& Book() {
    static const std::vector<fx::SheetSpec> book = {
        {"Sheet1",
         {{std::string("Name"), std::string("City"), std::string("Amount"), std::string("Joined")},
          {std::string("Ada"), std::string("Bern"), 10.5, fx::DateSerial{45292}},  // 1 January 2024
          {std::string("Bob"), std::string("basel"), 3.0, fx::DateSerial{45293}},
          {std::string("Cy"), std::string("Bern"), std::string("n/a"), std::monostate{}},
          {std::string("Di"), std::string("Basel"), 7.0, fx::DateSerial{45294}}}},
        {"My Sheet", {{std::string("Code")}, {std::string("X1")}}},
    };
    return book;
  }
  // The last letter of the file name picks the provider: "book.xlsx" ends in "x" and gets ACE,
  // "book.xls" gets Jet. Extended Properties is quoted because its value holds semicolons itself,
  // which would otherwise end it after the first part.
  std::string Excel(const std::string& file, bool headers) const {
    const bool xlsx = file.ends_with("x");
    return std::string("Provider=") + (xlsx ? "Microsoft.ACE.OLEDB.12.0" : "Microsoft.Jet.OLEDB.4.0") +
           ";Data Source=" + P(file) + ";Extended Properties=\"" + (xlsx ? "Excel 12.0 Xml" : "Excel 8.0") +
           ";IMEX=1;HDR=" + (headers ? "Yes" : "No") + "\"";
  }
};

// Covers a comma, doubled quotes and a bare line feed inside quoted fields, an empty unquoted
// field, and a last record that ends in LF where the others end in CR LF.
TEST_F(Sources, DelimitedTextWithQuotesAndLineBreaks) {
  // Binary mode keeps the line ends exactly as written. The stream is a temporary, closed at the
  // end of the statement, so the whole text is on disk before the source is opened.
  std::ofstream(dir / "temp-import.txt", std::ios::binary)
      << "Name,Note,Zip\r\n"
         "\"Smith, Ann\",\"said \"\"hi\"\"\",01234\r\n"
         "Bob,\"two\nlines\",\r\n"
         "\xC3\x89mile,,99\n";
  // For text the data source is the folder, and the table name in the statement picks the file in
  // it. That lets the same source read latin.csv further down.
  auto src = OpenSource("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.path().string() +
                        ";Extended Properties=\"text;;FMT=Delimited;\";");
  auto rs = Query(*src, "Select  * FROM [temp-import.txt]");
  EXPECT_EQ(Names(*rs), (Strings{"Name", "Note", "Zip"}));
  // The doubled quotes in the second field become single ones, giving said "hi". The line feed
  // inside quotes stays in Bob's field instead of starting a record, and an empty field reads as
  // Null.
  EXPECT_EQ(Rows(*rs), (Strings{"Smith, Ann|said \"hi\"|01234", "Bob|two\nlines|Null", "\xC3\x89mile|Null|99"}));
  EXPECT_EQ(rs->GetFields()->Item(Variant("Zip"))->Type(), ado::adVarWChar);  // leading zeros kept
  // Windows-1252 text is read as such; a table name cannot leave the folder.
  std::ofstream(dir / "latin.csv", std::ios::binary) << "A\r\nCaf\xE9\r\n";
  // The lone byte E9 before CR is not valid UTF-8, so it is read as Windows-1252 and comes back as
  // the UTF-8 pair C3 A9. The UTF-8 name in the first file came through unchanged, so the encoding
  // is settled per file and not per source.
  EXPECT_EQ(Rows(*Query(*src, "Select  * FROM [latin.csv]")), (Strings{"Caf\xC3\xA9"}));
  EXPECT_THROW(Query(*src, "Select  * FROM [../etc/passwd]"), com::ComError);
}

// A column's distinct values come in the program's text order, the one the databases and record
// sets sort texts in: letters with marks among the bare ones ("Óscar" after "oscar", before
// "Zoe"), texts that differ in case alone as one group (the first met stands for it), Null first.
TEST_F(Sources, GroupedTextsComeInTheProgramsTextOrder) {
  // Eight rows give seven groups: "oscar" is met before "Oscar" and stands for both, while "Óscar"
  // keeps a group of its own. Plain byte order would put "oscar", "æsa" and "Óscar" after "Zoe".
  std::ofstream(dir / "temp-import.txt", std::ios::binary)
      << "Name,N\r\nZoe,1\r\n\xC3\x93scar,2\r\noscar,3\r\n,4\r\nOlaf,5\r\nOscar,6\r\n\xC3\xA6sa,7\r\nAdam,8\r\n";
  auto src = OpenSource("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.path().string() +
                        ";Extended Properties=\"text;;FMT=Delimited;\";");
  EXPECT_EQ(Rows(*Query(*src, "Select  [Name] FROM [temp-import.txt] GROUP BY [Name]")),
            (Strings{"Null", "Adam", "\xC3\xA6sa", "Olaf", "oscar", "\xC3\x93scar", "Zoe"}));
}

TEST_F(Sources, WorkbooksListTheirSheetsAsTheExcelDriverNamesThem) {
  fx::WriteXlsx(dir / "book.xlsx", Book());
  fx::WriteXls(dir / "book.xls", Book());
  for (const char* file : {"book.xlsx", "book.xls"}) {
    SCOPED_TRACE(file);
    auto src = OpenSource(Excel(file, true));
    auto catalog = src->Catalog();
    // An assertion that ends the test, since the checks below index the first two entries.
    ASSERT_EQ(catalog.size(), 2u);
    EXPECT_EQ(catalog[0].name, "Sheet1$");
    // A name with a blank is listed in single quotes, with the "$" inside them. Statements name
    // the same sheet without the quotes, as [My Sheet$].
    EXPECT_EQ(catalog[1].name, "'My Sheet$'");
    EXPECT_EQ(catalog[0].type, "TABLE");
  }
}

// Both file formats must give the same rows for the same statement, so one table of cases serves
// the two.
TEST_F(Sources, WorkbookStatements) {
  fx::WriteXlsx(dir / "book.xlsx", Book());
  fx::WriteXls(dir / "book.xls", Book());
  struct Case { const char* statement; Strings rows; };
  // The grouped case traced: City holds Bern, basel, Bern, Basel. That makes two groups, the first
  // met spelling "basel" stands for its group, and the result is sorted, so "basel" comes before
  // "Bern" although Bern is met first. Top counts rows after the heading row.
  const Case cases[] = {
      {"Select  * FROM [Sheet1$]",
       {"Ada|Bern|10.5|1/1/2024", "Bob|basel|3|1/2/2024", "Cy|Bern|n/a|Null", "Di|Basel|7|1/3/2024"}},
      {"Select Top 2 * FROM [Sheet1$]", {"Ada|Bern|10.5|1/1/2024", "Bob|basel|3|1/2/2024"}},
      {"Select  [City] FROM [Sheet1$] GROUP BY [City]", {"basel", "Bern"}},  // groups ignore case
      {"Select Top 1 [Name] FROM [Sheet1$]", {"Ada"}},
      {"Select  * FROM [My Sheet$]", {"X1"}},
  };
  for (const char* file : {"book.xlsx", "book.xls"}) {
    auto src = OpenSource(Excel(file, true));
    for (const auto& c : cases) EXPECT_EQ(Rows(*Query(*src, c.statement)), c.rows) << file << ": " << c.statement;
    auto rs = Query(*src, "Select  * FROM [Sheet1$]");
    EXPECT_EQ(Names(*rs), (Strings{"Name", "City", "Amount", "Joined"}));
    EXPECT_EQ(rs->GetFields()->Item(Variant("Amount"))->Type(), ado::adVarWChar) << file;  // mixed: text
    // Cy's empty cell reads as Null and does not stop the column from being a date column, whereas
    // one text among the numbers turned Amount into text.
    EXPECT_EQ(rs->GetFields()->Item(Variant("Joined"))->Type(), ado::adDate) << file;
    EXPECT_EQ(rs->CursorLocation(), ado::adUseClient);
    // The record set must be detached from a connection: the property is either no object or an
    // object reference to nothing. The order of the two tests matters, as the dispatch pointer is
    // asked for only when the value is an object.
    EXPECT_TRUE(com::Get(rs, "ActiveConnection").IsObject() == false || com::Get(rs, "ActiveConnection").RawDispatch() == nullptr);
  }
}

TEST_F(Sources, WithoutHeadersColumnsAreNumbered) {
  fx::WriteXlsx(dir / "book.xlsx", Book());
  // The source is a temporary, gone at the end of this statement, while the record set is read
  // afterwards; its rows must not depend on the source. With HDR=No the heading row is data, so
  // Top 1 returns the headings.
  auto rs = Query(*OpenSource(Excel("book.xlsx", false)), "Select Top 1 * FROM [Sheet1$]");
  EXPECT_EQ(Names(*rs), (Strings{"F1", "F2", "F3", "F4"}));
  EXPECT_EQ(Rows(*rs), (Strings{"Name|City|Amount|Joined"}));
}

TEST_F(Sources, AccessDatabaseTablesAndRows) {
  const std::vector<fx::MdbColumn> cols = {
      {"Id", 4}, {"Name", 10}, {"Amount", 7}, {"Joined", 8}, {"Active", 1}};
  // Dates are given here as plain day numbers. The fraction in 45293.5 is half a day, so it reads
  // as noon on 2 January 2024, while the whole number 45292 shows a date without a time.
  fx::WriteMdb(dir / "donors.mdb", "Donors", cols,
               {{1.0, std::string("Ada"), 10.5, 45292.0, true},
                {2.0, std::string("Bob"), std::monostate{}, 45293.5, false},
                {3.0, std::monostate{}, 7.0, std::monostate{}, true}});
  auto src = OpenSource("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + P("donors.mdb") + ";User Id=admin;Password=");
  // Name and type are joined so that one comparison also checks the order, with the system tables
  // ahead of the user's table.
  std::vector<std::string> catalog;
  for (const auto& e : src->Catalog()) catalog.push_back(e.name + ":" + e.type);
  EXPECT_EQ(catalog, (Strings{"MSysObjects:SYSTEM TABLE", "MSysAccessObjects:ACCESS TABLE", "Donors:TABLE"}));
  auto rs = Query(*src, "Select  * FROM [Donors]");
  EXPECT_EQ(Names(*rs), (Strings{"Id", "Name", "Amount", "Joined", "Active"}));
  EXPECT_EQ(Rows(*rs), (Strings{"1|Ada|10.5|1/1/2024|True", "2|Bob|Null|1/2/2024 12:00:00 PM|False", "3|Null|7|Null|True"}));
  EXPECT_EQ(rs->GetFields()->Item(Variant("Id"))->Type(), ado::adInteger);
  EXPECT_EQ(rs->GetFields()->Item(Variant("Joined"))->Type(), ado::adDate);
  // The table was written as "Donors": table names are matched without regard to case.
  EXPECT_EQ(Rows(*Query(*src, "Select Top 2 [Name] FROM [donors]")), (Strings{"Ada", "Bob"}));
  EXPECT_THROW(Query(*src, "Select  * FROM [Gifts]"), com::ComError);
}

TEST_F(Sources, ProviderErrors) {
  fx::WriteXlsx(dir / "book.xlsx", Book());
  auto src = OpenSource(Excel("book.xlsx", true));
  struct Case { const char* statement; std::uint32_t hr; };
  // The codes tell apart an unknown table, an unknown column and a statement outside the supported
  // form. The last covers both an empty GROUP BY name and a statement that is no Select.
  const Case cases[] = {
      {"Select  * FROM [Sheet9$]", 0x80040E37u},
      {"Select  [Nope] FROM [Sheet1$]", 0x80040E10u},
      {"Select  * FROM [Sheet1$] GROUP BY []", 0x80040E14u},
      {"Delete FROM [Sheet1$]", 0x80040E14u},
  };
  for (const auto& c : cases) {
    // EXPECT_THROW would check only the type, so the exception is caught by hand to compare its
    // code. ADD_FAILURE is reached only when the query raised nothing.
    try {
      Query(*src, c.statement);
      ADD_FAILURE() << c.statement;
    } catch (const com::ComError& e) {
      // Compared as unsigned, because failure codes have the top bit set and are negative as a
      // signed HRESULT.
      EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), c.hr) << c.statement;
    }
  }
  EXPECT_THROW(OpenSource(""), com::ComError);
  EXPECT_THROW(OpenSource("Provider=SQLOLEDB;Data Source=x"), com::ComError);
  EXPECT_THROW(OpenSource(Excel("missing.xlsx", true)), com::ComError);
  // These files exist but their content does not match their extension. The error must come from
  // opening the source, before a query is made.
  std::ofstream(dir / "bad.xlsx") << "not a zip";
  EXPECT_THROW(OpenSource(Excel("bad.xlsx", true)), com::ComError);
  std::ofstream(dir / "bad.xls") << "not a workbook";
  EXPECT_THROW(OpenSource(Excel("bad.xls", true)), com::ComError);
  std::ofstream(dir / "bad.mdb") << "not a database";
  EXPECT_THROW(OpenSource("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + P("bad.mdb") + ";User Id=admin;Password="),
               com::ComError);
}

TEST_F(Sources, AQuotedFileNameCannotAddProperties) {
  // A file whose name carries ";Extended Properties=..." is still the file it names.
  const std::string name = "a;Extended Properties=text;.xlsx";
  fx::WriteXlsx(dir / name, Book());
  // The helper Excel does not quote the path, so the connection string is built by hand here.
  // Without the quotes the semicolons in the name would end the Data Source value early.
  const std::string quoted = "\"" + P(name) + "\"";
  auto src = OpenSource("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + quoted +
                        ";Extended Properties=\"Excel 12.0 Xml;IMEX=1;HDR=Yes\"");
  // Two entries are the two sheets of the workbook, which shows that the file was found under its
  // full name and opened as Excel and not as text.
  EXPECT_EQ(src->Catalog().size(), 2u);
}

}  // namespace
}  // namespace imports
