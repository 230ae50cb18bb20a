// The shared schema changes on a Jet file: a column dropped with the indexes holding it, a
// table's indexes and key dropped, the honorarium values made unique beside names that already
// hold a "DUPLICATE-n", the text after a prefix, the last-backup setting converted once, and the
// plain indexes of the donor and gift tables rebuilt.
#include <gtest/gtest.h>

#include <algorithm>

#include "com/error.h"
#include "procedures/text.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using namespace modUpgrade;

class SchemaChangesTest : public UpgradeTest {
 protected:
  std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  void MakeIndexedTable() {
    Exec("CREATE TABLE t_ix (a LONG, b LONG, c LONG, CONSTRAINT MultiConstraint PRIMARY KEY (a, b))");
    Exec("CREATE INDEX i_c ON t_ix (c)");
    Exec("CREATE INDEX i_bc ON t_ix (b, c)");
    Exec("CREATE INDEX i_b ON t_ix (b)");
    Exec("INSERT INTO t_ix (a, b, c) VALUES (1, 2, 3)");
  }
  std::string Setting(const std::string& key) { return ValueText(com::Get(doc, "Setting", key)); }
};

TEST_F(SchemaChangesTest, DropColumnTakesEveryIndexHoldingItButLeavesTheKey) {
  MakeIndexedTable();
  DropColumn("t_ix", "C");  // names compared without regard to case
  EXPECT_EQ(Sorted(IndexNames("t_ix")), (std::vector<std::string>{"MultiConstraint", "i_b"}));
  EXPECT_EQ(Columns("SELECT * FROM t_ix"), "a b");
  EXPECT_EQ(One("SELECT a, b FROM t_ix"), "1|2");
  // A column that is not there: nothing fails and nothing changes.
  EXPECT_NO_THROW(DropColumn("t_ix", "c"));
  EXPECT_EQ(Sorted(IndexNames("t_ix")), (std::vector<std::string>{"MultiConstraint", "i_b"}));
}

TEST_F(SchemaChangesTest, DropTableIndexesAndDropPrimaryKey) {
  MakeIndexedTable();
  DropTableIndexes("t_ix", "b");
  EXPECT_EQ(Sorted(IndexNames("t_ix")), (std::vector<std::string>{"MultiConstraint", "i_c"}));
  DropTableIndexes("t_ix", "");
  EXPECT_EQ(IndexNames("t_ix"), (std::vector<std::string>{"MultiConstraint"}));
  DropPrimaryKey("t_ix");
  EXPECT_TRUE(IndexNames("t_ix").empty());
  Exec("INSERT INTO t_ix (a, b, c) VALUES (1, 2, 4)");  // the key no longer holds
  EXPECT_NO_THROW(DropPrimaryKey("t_ix"));              // a table without a key stays as it is
  EXPECT_THROW(DropTableIndexes("no_such_table", ""), com::ComError);
}

TEST_F(SchemaChangesTest, TheTextAfterAPrefix) {
  const struct {
    const char* prefix;
    const char* text;
    const char* after;
  } cases[] = {
      {"in memory of", " In Memory of Jane Doe", "Jane Doe"},
      {"in honor of", "IN HONOR OF  Mary ", "Mary"},
      {"in honor of", "Honoring Mary", ""},
      {"in honor of", "Gift in honor of Mary", ""},  // the prefix must open the text
      {"in honor of", "in honor of", ""},
      {"in memory of", "in memory of Zoë Ångström", "Zoë Ångström"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetTextAfterPrefix(c.prefix, c.text), c.after) << c.text;
}

// An index statement of the schema file by table, name, columns and condition, brackets taken
// off; any other text is none.
TEST(SchemaFileIndexTest, AnIndexStatementsTableNameAndColumns) {
  const struct {
    const char* statement;
    const char* table;  // nullptr: not an index statement
    const char* name;
    std::vector<std::string> columns;
    const char* condition = "";
  } cases[] = {
      {"CREATE INDEX idx_history_userid ON history (UserId)", "history", "idx_history_userid", {"UserId"}},
      {"CREATE UNIQUE INDEX idx_donor_list_roles_type_value ON donor_list_roles ([type], [value])", "donor_list_roles",
       "idx_donor_list_roles_type_value", {"type", "value"}},
      {"CREATE INDEX [idx_SessionId] ON donor_saved_smartentry (sessionId)", "donor_saved_smartentry", "idx_SessionId",
       {"sessionId"}},
      {"create index i ON [t] (a,b ,  c)", "t", "i", {"a", "b", "c"}},
      {"CREATE INDEX i ON p (id) WHERE receipt <> 0 AND receiptDate IS NULL ", "p", "i", {"id"},
       "receipt <> 0 AND receiptDate IS NULL"},
      {"CREATE INDEX i ON p (id) where (a = 1)", "p", "i", {"id"}, "(a = 1)"},
      {"CREATE TABLE t (a int)", nullptr, nullptr, {}},
      {"CREATE INDEX i ON t", nullptr, nullptr, {}},
      {"CREATE INDEX i ON t (a) WHERE", nullptr, nullptr, {}},
      {"CREATE INDEX i ON t (a) b", nullptr, nullptr, {}},
  };
  for (const auto& c : cases) {
    const auto index = ParseSchemaFileIndex(c.statement);
    ASSERT_EQ(index.has_value(), c.table != nullptr) << c.statement;
    if (!index) continue;
    EXPECT_EQ(index->table, c.table) << c.statement;
    EXPECT_EQ(index->name, c.name) << c.statement;
    EXPECT_EQ(index->columns, c.columns) << c.statement;
    EXPECT_EQ(index->condition, c.condition) << c.statement;
    EXPECT_EQ(index->statement, c.statement);
  }
}

TEST_F(SchemaChangesTest, HonorariumDuplicatesDifferingInCaseBesideAnExistingDuplicateName) {
  Exec("ALTER TABLE donor_list_honorariums ADD visible YESNO DEFAULT 0");
  const std::string longName(80, 'x');
  for (const auto& [value, visible] : std::vector<std::pair<std::string, int>>{{"Smith", 0},
                                                                               {"smith", -1},
                                                                               {"SMITH", -1},
                                                                               {"Smith DUPLICATE-1", -1},
                                                                               {longName, 0},
                                                                               {longName, -1},
                                                                               {"Jones", -1}})
    Exec("INSERT INTO donor_list_honorariums ([value], visible) VALUES ('" + value + "', " + std::to_string(visible) + ")");
  // The duplicates come back as an open record set of their values, which the caller closes.
  Variant records;
  ASSERT_TRUE(GetDuplicateHonorariumValues(records));
  std::vector<std::string> values;
  for (; !com::Get(records, "EOF").ToBool(); com::Call(records, "MoveNext"))
    values.push_back(com::ToLower(ValueText(com::Get(com::Call(records, "Fields", std::string("value")), "Value"))));
  com::Call(records, "Close");
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{"smith", longName})) << "smith in any case, and the long name";
  AddHonorariumValueIndex();
  EXPECT_FALSE(GetDuplicateHonorariumValues(records));
  std::vector<std::string> rows;
  for (auto row : Rows("SELECT id, [value] FROM donor_list_honorariums ORDER BY id")) rows.push_back(com::ToLower(row));
  // The visible row with the lowest id keeps its value; the counter passes the name row 4 holds.
  EXPECT_EQ(rows, (std::vector<std::string>{"1|smith duplicate-3", "2|smith", "3|smith duplicate-2",
                                            "4|smith duplicate-1", "5|" + std::string(75, 'x') + " duplicate-1",
                                            "6|" + longName, "7|jones"}));
  EXPECT_THROW(Exec("INSERT INTO donor_list_honorariums ([value]) VALUES ('Jones')"), com::ComError);
  // One row renamed by its key, the value's quote kept.
  std::int32_t counter = 4;
  MarkHonorariumDuplicate(7, Variant(std::string("O'Neil")), counter);
  EXPECT_EQ(Rows("SELECT [value] FROM donor_list_honorariums WHERE id = 7"), (std::vector<std::string>{"O'Neil DUPLICATE-4"}));
}

TEST_F(SchemaChangesTest, TheLastBackupSettingIsConvertedOnce) {
  const struct {
    const char* stored;
    const char* after;
  } cases[] = {{"", ""}, {"   ", ""}, {"not a date", ""}, {" 2024-03-05 10:30 ", "45356"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Exec("DELETE FROM INTERNAL_settings WHERE settingName LIKE 'last-backup%'");
    com::Put(doc, "Setting", std::string("last-backup"), Variant(std::string(c.stored)));
    FixLastBackupSetting();
    EXPECT_EQ(Setting("last-backup"), c.after);
    EXPECT_FALSE(Setting("last-backup-fixed").empty());
  }
  com::Put(doc, "Setting", std::string("last-backup"), Variant(std::string("2024-03-05")));
  FixLastBackupSetting();
  EXPECT_EQ(Setting("last-backup"), "2024-03-05") << "a second call changes nothing";
}

TEST_F(SchemaChangesTest, TheForeignKeyIndexesAreRebuiltPlain) {
  // The four tables with every column the rebuild indexes, an index of another shape under a
  // rebuilt name, one over two columns and one already as the rebuild makes it.
  const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
      {"donor_donors",
       {"display", "FKMailing", "FKPrimary", "FKAddress2", "FKAddress3", "FKPhone", "FKPhone2", "FKPhone3", "FKEmail",
        "FKEmail2", "FKEmail3", "FKSource", "FKstatus", "assignedTo", "dateEntered", "dateLastAction", "lastActionBy",
        "deleted", "accountingId", "FKcontactType", "FKdonortype", "profile", "entitytype", "soundex_companyname",
        "soundex_fname", "soundex_lname", "receiptGifts", "FKdefaultReceiptGroup"}},
      {"donor_gifts",
       {"pledge", "created", "userId", "donorId", "closed", "FKsource", "FKfund", "FKcampaign", "FKhonorarium",
        "acknowledged", "deleted", "FKMatch", "receiptPayments", "FKdefaultReceiptGroup"}},
      {"donor_gifts_payments",
       {"giftId", "paymentType", "expectedDate", "actualDate", "expectedAmount", "actualAmount", "creditCardType",
        "acknowledged", "FKMatch", "FKFund", "FKReceiptAction", "receiptDate", "receiptNumber", "receipt",
        "FKreceiptGroup"}},
      {"donor_gifts_payments_transactions",
       {"FKPayment", "FKFund", "FKDebitAccount", "FKCreditAccount", "Posted", "PostedDate", "TransactionDate", "active",
        "lastActionBy", "postBatchId", "accountingId", "FKClass"}}};
  for (const auto& [table, columns] : tables) {
    Exec("DROP TABLE " + table);
    std::string create = "CREATE TABLE " + table + " (id COUNTER PRIMARY KEY";
    for (const auto& c : columns) create += ", [" + c + "] LONG";
    Exec(create + ")");
  }
  Exec("CREATE UNIQUE INDEX idx_pledge ON donor_gifts (pledge)");
  Exec("CREATE INDEX idx_old ON donor_gifts (closed, deleted)");
  Exec("CREATE INDEX idx_fkfund ON donor_gifts (FKfund)");
  RebuildForeignKeyIndexes();
  const std::size_t expected[] = {28, 14, 15, 12};
  for (std::size_t i = 0; i < tables.size(); ++i) {
    auto names = IndexNames(tables[i].first);
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("idx_", 0) != 0; }),
                names.end());
    EXPECT_EQ(names.size(), expected[i]) << tables[i].first;
  }
  auto gifts = IndexNames("donor_gifts");
  EXPECT_EQ(std::count(gifts.begin(), gifts.end(), "idx_old"), 0);
  // An index already there under its name (in another case) is made anew as the rebuild names it.
  EXPECT_EQ(std::count(gifts.begin(), gifts.end(), "idx_FKfund"), 1);
  EXPECT_EQ(std::count(gifts.begin(), gifts.end(), "idx_fkfund"), 0);
  Exec("INSERT INTO donor_gifts (pledge) VALUES (1)");
  Exec("INSERT INTO donor_gifts (pledge) VALUES (1)");  // idx_pledge is plain now
  RebuildForeignKeyIndexes();                            // and again: the same indexes
  EXPECT_EQ(IndexNames("donor_gifts").size(), gifts.size());
}

}  // namespace
}  // namespace benivo::testupgrade
