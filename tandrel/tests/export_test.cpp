// The export's statement shapes on the three targets, its text cleaning, names and object types.
#include <gtest/gtest.h>

#include <algorithm>

#include "com/error.h"
#include "tandrel/export/ExportDialect.h"
#include "tandrel/export/ExportSchema.h"
#include "tandrel/export/modAccess.h"

namespace tandrel::exportdb {
namespace {

// Each dialect is built from its target alone, so callerConnection keeps its default, under which
// Jet writes DELETE * while the other two write a plain DELETE.
TEST(ExportDialect, StatementShapesOfEachTarget) {
  struct Case {
    Target target;
    const char* oneRow;
    const char* deleteFrom;
    const char* check;
    const char* history;  // the history table as the schema makes it
  };
  for (const Case& c :
       {Case{Target::JetFile, "SELECT TOP 1 * FROM [customer]", "DELETE * FROM [linkedtxndetail]", "[check]",
             "CREATE TABLE [history] ([TableName] TEXT(64), [ModifiedDate] DATETIME, [QBWFile] TEXT(255))"},
        Case{Target::SqlServer, "SELECT TOP 1 * FROM [customer]", "DELETE FROM [linkedtxndetail]", "[check]",
             "CREATE TABLE [history] ([TableName] NVARCHAR(64), [ModifiedDate] DATETIME, [QBWFile] NVARCHAR(255))"},
        Case{Target::MySql, "SELECT * FROM `customer` LIMIT 0,1", "DELETE FROM `linkedtxndetail`", "`check`",
             "CREATE TABLE `history` (`TableName` TEXT CHARACTER SET utf8mb4, `ModifiedDate` DATETIME, "
             "`QBWFile` TEXT CHARACTER SET utf8mb4)"}}) {
    const ExportDialect d{c.target};
    EXPECT_EQ(d.OneRowQuery("customer"), c.oneRow);
    EXPECT_EQ(d.DeleteFrom("linkedtxndetail"), c.deleteFrom);
    EXPECT_EQ(d.CheckTableName(), c.check);
    const auto statements = ExportSchemaStatements(d);
    ASSERT_FALSE(statements.empty());
    // Only the first statement is compared, so the history table has to stay first in the schema.
    // The assertion before it matters because front() on an empty vector is undefined.
    EXPECT_EQ(statements.front(), c.history);
  }
}

// A database file gets "DELETE * FROM"; the caller's connection a single blank, Jet or not.
TEST(ExportDialect, TheDeleteWordFollowsWhereTheExportGoes) {
  struct Case {
    Target target;
    bool callerConnection;
    const char* deleteFrom;
  };
  // The extra parentheses around the dialect expression keep the macro from splitting it at the
  // comma, as braces do not group macro arguments.
  for (const Case& c : {Case{Target::JetFile, false, "DELETE * FROM [invoice]"},
                        Case{Target::JetFile, true, "DELETE FROM [invoice]"},
                        Case{Target::SqlServer, true, "DELETE FROM [invoice]"},
                        Case{Target::MySql, true, "DELETE FROM `invoice`"}})
    EXPECT_EQ((ExportDialect{c.target, c.callerConnection}.DeleteFrom("invoice")), c.deleteFrom);
}

TEST(ExportDialect, TheConnectionStringChoosesTheTarget) {
  struct Case {
    const char* cs;
    Target target;
  };
  // The driver name is in lower case here, so matching must not depend on its usual capitals.
  for (const Case& c : {Case{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", Target::JetFile},
                        Case{"Provider=sqloledb;Data Source=srv;Initial Catalog=acc", Target::SqlServer},
                        Case{"DRIVER={mysql odbc 8.0 Unicode Driver};SERVER=db", Target::MySql}})
    EXPECT_EQ(ExportDialect::ForConnectionString(c.cs).target, c.target) << c.cs;
}

// Every table is indexed on its key: detail tables on IDKey, kinds on ListID or TxnID.
TEST(ExportSchema, EveryTableIsKeyedAndIndexed) {
  for (const auto& t : ExportTables()) {
    // These two tables may go without an indexed column; another table without one fails the test.
    if (t.name == "history" || t.name == "dataextdef") continue;
    EXPECT_FALSE(t.indexed.empty()) << t.name;
  }
  const auto statements = ExportSchemaStatements(ExportDialect{Target::JetFile});
  // The index name is ix_, the table, an underscore and the column.
  EXPECT_NE(std::find(statements.begin(), statements.end(),
                      "CREATE INDEX [ix_txnitemlinedetail_IDKey] ON [txnitemlinedetail] ([IDKey])"),
            statements.end());
}

TEST(ExportDialect, NamesOutsideLettersDigitsAndUnderscoreAreRefused) {
  const ExportDialect d{Target::SqlServer};
  // Quote throws instead of escaping, so a closing bracket or backtick cannot end the quoted name
  // early. The empty name is refused as well.
  for (const char* bad : {"", "a b", "x]; DROP TABLE history; --", "name`", "tab\x01le"})
    EXPECT_THROW(d.Quote(bad), com::ComError) << bad;
  EXPECT_EQ(d.Quote("CustomField_10"), "[CustomField_10]");
}

// The argument gets only the apostrophes; the stored copy also has a blank for "?" and for
// every character Windows-1252 lacks.
TEST(ExportText, CleaningMakesApostrophesThenBlanksWhatTheCodePageLacks) {
  // "stored" is the returned copy, "argument" what the caller's string holds afterwards. For
  // Bob's? with a curly quote, both get the plain apostrophe, but only the stored copy turns the
  // question mark into a blank.
  struct Case {
    std::string in, stored, argument;
  };
  const std::string stefanescu = "\xC8\x98tef\xC4\x83nescu";  // Ș and ă are not in the code page
  // Literals are split where a hex digit follows an escape, since \x90 directly before b would be
  // read as one longer escape. Blanks replace characters, not bytes: each two-byte letter the code
  // page lacks becomes one blank.
  for (const Case& c : {
           Case{"Plain text 42", "Plain text 42", "Plain text 42"},
           Case{"What?", "What ", "What?"},
           Case{"a\xC2\x90" "b", "a'b", "a'b"},
           Case{"It\xE2\x80\x98s", "It's", "It's"},
           Case{"acute\xC2\xB4", "acute'", "acute'"},
           Case{"Bob\xE2\x80\x98s?", "Bob's ", "Bob's?"},
           Case{stefanescu, " tef nescu", stefanescu},
           Case{"\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC", " \xC3\xB3" "d  \xE2\x82\xAC", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC"},
           Case{"caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D", "caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D",
                "caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D"},
           Case{"tab\there\r\n", "tab\there\r\n", "tab\there\r\n"},
       }) {
    // The call changes its argument in place, so it works on a copy and the const case stays
    // intact for the messages.
    std::string arg = c.in;
    EXPECT_EQ(CleanExportText(arg), c.stored) << c.in;
    EXPECT_EQ(arg, c.argument) << c.in;
  }
}

TEST(ExportTables, ObjectTypesOfTheTables) {
  struct Case {
    const char* table;
    std::int32_t type;
  };
  // Letter case and the quotes of either kind are ignored, so the check table gives 27 in brackets
  // or backticks; a name with no object type, such as items, gives -1.
  for (const Case& c : {Case{"Customer", 14}, Case{"[check]", 27}, Case{"`Check`", 27}, Case{"BillPaymentCreditCard", 42},
                        Case{"receivepaymenttodeposit", 43}, Case{"PriceLevel", 64}, Case{"items", -1}})
    EXPECT_EQ(TableObjectType(c.table), c.type) << c.table;
}

}  // namespace
}  // namespace tandrel::exportdb
