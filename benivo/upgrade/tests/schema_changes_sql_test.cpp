// The shared schema changes on a database server (the test run's PostgreSQL server): a column
// dropped with its indexes, a table's indexes and key dropped, keys rebuilt under their names
// with their traces, a procedure installed from the schema file with and without a marker, and
// the honorarium values made unique, the first row by the stored flag (a hidden one) keeping its value.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/DocumentProvider.h"
#include "procedures/accessors.h"
#include "procedures/text.h"
#include "sql_fixture.h"
#include "upgrade/SchemaChanges.h"

namespace benivo::testupgrade {
namespace {

using com::Variant;
using namespace modUpgrade;

class SchemaChangesSqlTest : public testds::SqlStoreTest {
 protected:
  void SetUp() override {
    SqlStoreTest::SetUp();
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", Variant(host), Variant(kLogin), Variant(kPassword));
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
  }
  void TearDown() override {
    modProvider::SetDocumentProvider(nullptr);
    doc = nullptr;
    SqlStoreTest::TearDown();
  }
  Variant Exec(const std::string& sql) { return com::Call(doc, "Execute", sql); }
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    for (Variant rs = Exec(sql); !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
      std::string row;
      const std::int32_t count = com::Get(com::Get(rs, "Fields"), "Count").ToInt32();
      for (std::int32_t i = 0; i < count; ++i)
        row += (i ? "|" : "") + ValueText(com::Get(com::Call(rs, "Fields", i), "Value"));
      values.push_back(row);
    }
    return values;
  }
  // The table's indexes other than its key, sorted, as the upgrade reads them.
  std::vector<std::string> Indexes(const std::string& table) {
    auto names = Column("SELECT idx.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON idx.object_id = "
                        "tbl.object_id INNER JOIN sys.index_columns ic ON ic.object_id = idx.object_id AND ic.index_id "
                        "= idx.index_id INNER JOIN sys.columns col ON col.object_id = ic.object_id AND col.column_id = "
                        "ic.column_id WHERE idx.is_primary_key = 0 AND tbl.name = '" + table + "' GROUP BY idx.name");
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Key(const std::string& table) {
    return Column("SELECT idx.name FROM sys.indexes idx INNER JOIN sys.tables tbl ON idx.object_id = tbl.object_id "
                  "WHERE idx.is_primary_key = 1 AND tbl.name = '" + table + "'");
  }
  bool Fails(const std::string& sql) {
    try {
      Exec(sql);
      return false;
    } catch (const com::ComError&) {
      return true;
    }
  }
  std::vector<std::string> Traces() {
    std::vector<std::string> lines;
    for (const auto& t : app->shell->traces) lines.push_back(t.filter + "|" + t.message);
    return lines;
  }

  com::ComPtr<DocumentProvider> doc;
};

TEST_F(SchemaChangesSqlTest, DropColumnAndTheKey) {
  Exec("CREATE TABLE [dbo].[t_ix] ([id] [int] NOT NULL, [c] [int] NULL DEFAULT 0, [d] [int] NULL, "
       "CONSTRAINT [aaaaat_ix_PK] PRIMARY KEY CLUSTERED ([id] ASC))");
  Exec("CREATE NONCLUSTERED INDEX [i_c] ON [dbo].[t_ix] ([c] ASC)");
  Exec("CREATE NONCLUSTERED INDEX [i_cd] ON [dbo].[t_ix] ([c] ASC, [d] ASC)");
  Exec("CREATE NONCLUSTERED INDEX [i_d] ON [dbo].[t_ix] ([d] ASC)");
  Exec("INSERT INTO t_ix (id, d) VALUES (1, 2)");
  DropColumn("t_ix", "c");
  EXPECT_EQ(Indexes("t_ix"), (std::vector<std::string>{"i_d"}));
  EXPECT_TRUE(Fails("SELECT c FROM t_ix"));
  EXPECT_EQ(Column("SELECT id, d FROM t_ix"), (std::vector<std::string>{"1|2"}));
  EXPECT_NO_THROW(DropColumn("t_ix", "c"));  // not there: nothing fails
  EXPECT_EQ(Key("t_ix"), (std::vector<std::string>{"aaaaat_ix_pk"}));
  EXPECT_NO_THROW(DropDefaultConstraint("t_ix", "d"));  // no default: nothing to drop

  DropTableIndexes("t_ix", "");
  EXPECT_TRUE(Indexes("t_ix").empty());
  EXPECT_EQ(Key("t_ix").size(), 1u);
  DropPrimaryKey("t_ix");
  EXPECT_TRUE(Key("t_ix").empty());
  Exec("INSERT INTO t_ix (id, d) VALUES (1, 3)");  // the key no longer holds
  EXPECT_NO_THROW(DropPrimaryKey("t_ix"));
}

TEST_F(SchemaChangesSqlTest, KeysRebuiltInOrder) {
  Exec("CREATE TABLE pair_t (A int NOT NULL, B int NOT NULL, C int, CONSTRAINT [pair_pk] PRIMARY KEY (B, A))");
  Exec("CREATE TABLE temp_pair (A int NOT NULL, CONSTRAINT [temp_pk] PRIMARY KEY (A))");
  Exec("CREATE TABLE unkeyed_t (A int)");
  RebuildAllPrimaryKeys();
  const auto traces = Traces();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back(), "UPGRADER|Done");
  auto has = [&](const std::string& line) { return std::count(traces.begin(), traces.end(), line) == 1; };
  EXPECT_TRUE(has("UPGRADER|Updating Keys for pair_t"));
  EXPECT_TRUE(has("UPGRADER|Processing Keys for pair_t"));
  EXPECT_TRUE(has("UPGRADER|Dropping Key [pair_pk] for [pair_t]"));
  EXPECT_TRUE(has("UPGRADER|Adding Key: ALTER TABLE [pair_t] ADD CONSTRAINT [pair_pk] PRIMARY KEY CLUSTERED([b],[a])"));
  EXPECT_TRUE(has("UPGRADER|Updating Keys for unkeyed_t"));
  EXPECT_FALSE(has("UPGRADER|Processing Keys for unkeyed_t"));
  for (const auto& line : traces) EXPECT_EQ(line.find("temp_pair"), std::string::npos) << line;
  EXPECT_EQ(Key("pair_t"), (std::vector<std::string>{"pair_pk"}));
  Exec("INSERT INTO pair_t (A, B) VALUES (1, 2)");
  EXPECT_TRUE(Fails("INSERT INTO pair_t (A, B) VALUES (1, 2)"));
}

TEST_F(SchemaChangesSqlTest, AProcedureFromTheSchemaFile) {
  const std::string id = "sp_donor_contactInfo_update";
  const std::string drop = "DROP PROCEDURE [dbo].[" + id + "]";
  // Without a marker: made again on every call, no setting written.
  Exec(drop);
  InstallSqlProcedure(id, "");
  InstallSqlProcedure(id, "");
  EXPECT_FALSE(Fails(drop)) << "it was there";
  EXPECT_EQ(ValueText(com::Get(doc, "Setting", id + "-")), "");
  // With a marker: once per database.
  InstallSqlProcedure(id, "v31");
  EXPECT_FALSE(ValueText(com::Get(doc, "Setting", id + "-v31")).empty());
  Exec(drop);
  InstallSqlProcedure(id, "v31");
  EXPECT_TRUE(Fails(drop)) << "the marked install does not run twice";
  // A procedure the file does not hold, or an id with quotes, fails as a missing node does, once
  // the procedure of that name is dropped.
  for (const std::string missing : {"sp_no_such_procedure", "it's \"odd\""}) {
    try {
      InstallSqlProcedure(missing, "");
      ADD_FAILURE() << missing;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 91) << missing;
      EXPECT_EQ(e.description(), "Object variable or With block variable not set") << missing;
    }
  }
  Exec("CREATE FUNCTION sp_no_such_procedure(integer) RETURNS integer LANGUAGE sql AS 'SELECT 1'");
  EXPECT_THROW(InstallSqlProcedure("sp_no_such_procedure", ""), com::ComError);
  EXPECT_TRUE(Fails("DROP PROCEDURE [dbo].[sp_no_such_procedure]")) << "dropped before the node was missed";
}

// A server stores True as 1: ordered by the flag, a hidden row comes before the visible ones and
// keeps the value.
TEST_F(SchemaChangesSqlTest, OnAServerTheFirstHiddenHonorariumKeepsItsValue) {
  Exec("DROP TABLE donor_list_honorariums");  // the new database's list, made again with only what is read
  Exec("CREATE TABLE [dbo].[donor_list_honorariums] ([id] [int] IDENTITY(1,1) NOT NULL, [value] [nvarchar](100) NULL, "
       "[visible] [bit] NOT NULL, CONSTRAINT [aaaaadonor_list_honorariums_PK] PRIMARY KEY CLUSTERED ([id] ASC))");
  for (const char* row : {"'Smith', 0", "'smith', 1", "'SMITH', 1", "'Smith DUPLICATE-1', 0"})
    Exec(std::string("INSERT INTO donor_list_honorariums ([value], visible) VALUES (") + row + ")");
  AddHonorariumValueIndex();
  std::vector<std::string> rows;
  for (const auto& row : Column("SELECT id, [value] FROM donor_list_honorariums ORDER BY id"))
    rows.push_back(com::ToLower(row));
  EXPECT_EQ(rows, (std::vector<std::string>{"1|smith", "2|smith duplicate-2", "3|smith duplicate-3",
                                            "4|smith duplicate-1"}));
  EXPECT_TRUE(Fails("INSERT INTO donor_list_honorariums ([value], visible) VALUES ('Smith', 1)"));
}

}  // namespace
}  // namespace benivo::testupgrade
