// The SQL Server provider's prepared statements on the test run's PostgreSQL server: a text run a
// second time is prepared and gives the same rows, one-off texts never are, a kept plan whose
// columns changed under it runs again unnamed (inside and outside a transaction), a statement
// the server refuses fails as it would unnamed, a rolled-back transaction keeps what it
// prepared, and the session never holds more than its bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "pg_fixture.h"
#include "pg_prepared.h"

namespace ado {
namespace {

using com::Variant;
using pgtest::HResultOf;
using pgtest::Open;
using pgtest::ScalarOn;
using testing_support::PgServer;

class PgPreparedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PgServer::Shared().CreateDatabase("ado_pg_prepared");
    auto c = Open("ado_pg_prepared");
    Variant n;
    c->Execute("CREATE TABLE kept_t (Id int PRIMARY KEY, Name nvarchar(20))", n, com::Missing());
    c->Execute("INSERT INTO kept_t (Id, Name) VALUES (1, 'one'), (2, 'two')", n, com::Missing());
  }
  void SetUp() override { conn_ = Open("ado_pg_prepared"); }

  com::ComPtr<Recordset> Exec(const std::string& sql) {
    Variant n;
    return conn_->Execute(sql, n, com::Missing());
  }
  // The statements this session holds under the provider's names (this count itself left out).
  std::int32_t Held() {
    return ScalarOn(*conn_, "SELECT CAST(count(*) AS int) FROM pg_prepared_statements WHERE name LIKE 'bv_p%' "
                            "AND statement NOT LIKE '%pg_prepared_statements%'")
        .ToInt32();
  }
  // Every row of `sql`, its values joined by "|", the rows by ";".
  std::string Rows(const std::string& sql) { return pgtest::RowsOn(*conn_, sql); }

  com::ComPtr<Connection> conn_;
};

TEST_F(PgPreparedTest, ATextRunAgainIsPreparedAndOneOffTextsAreNot) {
  const std::int32_t before = Held();
  for (int id = 1; id <= 5; ++id) Rows("SELECT Name FROM kept_t WHERE Id = " + std::to_string(id));
  EXPECT_EQ(Held(), before) << "texts that come once stay unnamed";
  const std::string sql = "SELECT Id, Name FROM kept_t ORDER BY Id";
  std::vector<std::string> answers;
  for (int run = 0; run < 4; ++run) answers.push_back(Rows(sql));
  EXPECT_EQ(Held(), before + 1);
  for (const std::string& a : answers) EXPECT_EQ(a, "1|one;2|two;");
  // A command's parameterised insert, row after row: one statement, every row written.
  conn_->BeginTrans();
  auto cmd = com::MakeObject<Command>();
  cmd->SetActiveConnection(Variant(conn_));
  cmd->SetCommandText("INSERT INTO kept_t (Id, Name) VALUES (?, ?)");
  auto params = cmd->GetParameters();
  params->Append(Variant(cmd->CreateParameter(Variant("i"), Variant(std::int32_t{adInteger}), Variant(std::int32_t{adParamInput}),
                                              Variant(std::int32_t{4}), Variant(std::int32_t{0}))));
  params->Append(Variant(cmd->CreateParameter(Variant("n"), Variant(std::int32_t{adVarWChar}), Variant(std::int32_t{adParamInput}),
                                              Variant(std::int32_t{20}), Variant(""))));
  Variant affected;
  for (int id = 10; id < 20; ++id) {
    params->Item(Variant(std::int32_t{0}))->SetValue(Variant(std::int32_t{id}));
    params->Item(Variant(std::int32_t{1}))->SetValue(Variant("row " + std::to_string(id)));
    cmd->Execute(affected, com::Missing(), Variant(std::int32_t{adExecuteNoRecords}));
  }
  conn_->RollbackTrans();
  EXPECT_EQ(ScalarOn(*conn_, "SELECT count(*) FROM kept_t").ToInt32(), 2);
}

// A kept `SELECT *` meets a table that gained a column (another session's change): the server
// refuses the old plan, and the statement runs again unnamed and shows the new column, on its
// own and inside a transaction, which goes on.
TEST_F(PgPreparedTest, APlanWhoseColumnsChangedRunsAgainUnnamed) {
  Exec("CREATE TABLE kept_wide (Id int PRIMARY KEY)");
  Exec("INSERT INTO kept_wide (Id) VALUES (1)");
  auto other = Open("ado_pg_prepared");
  Variant n;
  const std::string sql = "SELECT * FROM kept_wide";
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "on its own");
    for (int run = 0; run < 3; ++run) Rows(sql);
    other->Execute(std::string("ALTER TABLE kept_wide ADD ") + (inTransaction ? "b" : "a") + " int NULL", n, com::Missing());
    if (inTransaction) conn_->BeginTrans();
    auto rs = Exec(sql);
    EXPECT_EQ(rs->FieldCount(), inTransaction ? 3u : 2u);
    if (inTransaction) {
      Exec("INSERT INTO kept_wide (Id) VALUES (2)");
      conn_->CommitTrans();
    }
  }
  EXPECT_EQ(ScalarOn(*conn_, "SELECT count(*) FROM kept_wide").ToInt32(), 2);
}

// A text the server refuses fails alike on every run, prepared or not, and inside a transaction
// it undoes only itself.
TEST_F(PgPreparedTest, ARefusedTextFailsAlikeOnEveryRun) {
  const std::string bad = "SELECT missing_column FROM kept_t";
  std::string first, text;
  EXPECT_EQ(HResultOf([&] { Exec(bad); }, &first), DB_E_ERRORSINCOMMAND);
  conn_->BeginTrans();
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(HResultOf([&] { Exec(bad); }, &text), DB_E_ERRORSINCOMMAND);
    EXPECT_EQ(text, first);
  }
  EXPECT_EQ(Rows("SELECT Name FROM kept_t WHERE Id = 2"), "two;");
  conn_->CommitTrans();
}

// A new session's transactions, their first statement failing or not: each failure undoes only
// itself, what succeeded around it commits, and the statement guard is held prepared once on the
// session however many statements it guarded.
TEST_F(PgPreparedTest, TheGuardIsPreparedOnceAndAFailureStillUndoesOnlyItself) {
  Exec("CREATE TABLE guard_t (Id int PRIMARY KEY, Name nvarchar(20))");
  auto c = Open("ado_pg_prepared");
  struct Step {
    const char* sql;
    bool fails;  // a duplicate key
  };
  using Transaction = std::vector<Step>;
  const std::vector<Transaction> transactions = {
      {{"INSERT INTO guard_t (Id, Name) VALUES (1, 'again')", true},  // the session's first guarded statement
       {"INSERT INTO guard_t (Id, Name) VALUES (2, 'two')", false},
       {"INSERT INTO guard_t (Id, Name) VALUES (2, 'again')", true},
       {"UPDATE guard_t SET Name = 'second' WHERE Id = 2", false}},
      {{"INSERT INTO guard_t (Id, Name) VALUES (2, 'again')", true},
       {"INSERT INTO guard_t (Id, Name) VALUES (3, 'three')", false}},
  };
  Variant n;
  c->Execute("INSERT INTO guard_t (Id, Name) VALUES (1, 'one')", n, com::Missing());  // no transaction: no guard
  for (const Transaction& t : transactions) {
    c->BeginTrans();
    for (const Step& step : t) {
      SCOPED_TRACE(step.sql);
      const com::HRESULT hr = HResultOf([&] { c->Execute(step.sql, n, com::Missing()); });
      EXPECT_EQ(hr, step.fails ? DB_E_INTEGRITYVIOLATION : com::S_OK);
    }
    c->CommitTrans();
  }
  EXPECT_EQ(pgtest::RowsOn(*c, "SELECT Id, Name FROM guard_t ORDER BY Id"), "1|one;2|second;3|three;");
  EXPECT_EQ(ScalarOn(*c, "SELECT CAST(count(*) AS int) FROM pg_prepared_statements WHERE name LIKE 'bv_guard%'").ToInt32(), 3);
}

// A parameterised change run again and again through one command, with other statements and a
// definition between its runs: each run changes what its own values say.
TEST_F(PgPreparedTest, AChangeRunAgainTakesEachRunsValues) {
  Exec("CREATE TABLE again_t (Id int PRIMARY KEY, Name nvarchar(20))");
  auto cmd = com::MakeObject<Command>();
  cmd->SetActiveConnection(Variant(conn_));
  cmd->SetCommandText("INSERT INTO again_t (Id, Name) VALUES (?, ?)");
  auto params = cmd->GetParameters();
  params->Append(Variant(cmd->CreateParameter(Variant("id"), Variant(std::int32_t{adInteger}), com::Missing(), com::Missing(), Variant(0))));
  params->Append(Variant(cmd->CreateParameter(Variant("name"), Variant(std::int32_t{adVarWChar}), com::Missing(), Variant(std::int32_t{20}), Variant(""))));
  struct Run {
    std::int32_t id;
    const char* name;
    const char* between;  // run after this insert; none when null
  };
  const Run runs[] = {{1, "one", nullptr}, {2, "two", "UPDATE again_t SET Name = 'ONE' WHERE Id = 1"}, {3, "three", nullptr},
                      {4, "four", "ALTER TABLE again_t ADD Note nvarchar(10) NULL"}, {5, "five", nullptr}};
  Variant n;
  for (const Run& r : runs) {
    params->Item(Variant(std::int32_t{0}))->SetValue(Variant(r.id));
    params->Item(Variant(std::int32_t{1}))->SetValue(Variant(r.name));
    cmd->Execute(n, com::Missing(), Variant(std::int32_t{adExecuteNoRecords}));
    EXPECT_EQ(n.ToInt32(), 1) << r.id;
    if (r.between) Exec(r.between);
  }
  EXPECT_EQ(Rows("SELECT Id, Name FROM again_t ORDER BY Id"), "1|ONE;2|two;3|three;4|four;5|five;");
}

// Statements prepared inside a transaction that rolls back stay prepared (the server's named
// statements are no part of a transaction) and run right afterwards.
TEST_F(PgPreparedTest, WhatARolledBackTransactionPreparedStillRuns) {
  const std::string sql = "SELECT Name FROM kept_t WHERE Id = 1";
  conn_->BeginTrans();
  for (int run = 0; run < 3; ++run) EXPECT_EQ(Rows(sql), "one;");
  conn_->RollbackTrans();
  const std::int32_t held = Held();
  EXPECT_GE(held, 1);
  EXPECT_EQ(Rows(sql), "one;");
  EXPECT_EQ(Held(), held);
}

// More texts run again than the session keeps: the oldest are let go, and their names are
// deallocated on the server once no transaction is open.
TEST_F(PgPreparedTest, TheSessionHoldsNoMoreThanItsBound) {
  const std::size_t texts = detail::PgPreparedStatements::kKept + 20;
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < texts; ++i) Rows("SELECT Name, " + std::to_string(i) + " AS n FROM kept_t WHERE Id = 1");
  Rows("SELECT 1");  // a statement after the evictions deallocates what was let go, a batch at a time
  EXPECT_LE(Held(), static_cast<std::int32_t>(detail::PgPreparedStatements::kKept + detail::PgPreparedStatements::kDeallocateBatch));
  EXPECT_GE(Held(), static_cast<std::int32_t>(detail::PgPreparedStatements::kKept) - 1);
  EXPECT_EQ(Rows("SELECT Name, 3 AS n FROM kept_t WHERE Id = 1"), "one|3;");
}

// A column a view reads dropped and added again, round after round, outside a transaction and
// inside one: the late-bound drop, the declarations and the views' remaking are sent unnamed (a
// drop lets every kept plan go, so naming them would only add a Parse and a DEALLOCATE to each
// trip), and the view reads the table again each time.
TEST_F(PgPreparedTest, TheLateBoundDropAndTheRemakingOfItsViewsAreNotPrepared) {
  Exec("CREATE TABLE kept_read (Id int PRIMARY KEY, Note nvarchar(20) NULL)");
  Exec("INSERT INTO kept_read (Id) VALUES (1)");
  Exec("CREATE VIEW kept_read_v AS SELECT Id, Note FROM kept_read");
  const std::string held =
      "SELECT statement FROM pg_prepared_statements WHERE statement LIKE '%tsql.drop[_]columns%' "
      "OR statement LIKE '%tsql.create[_]pending[_]views%' OR statement LIKE '%tsql.declared[_]columns (%'";
  int read = 0;  // each read a text of its own
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "on its own");
    if (inTransaction) conn_->BeginTrans();
    for (int round = 0; round < 3; ++round) {
      Exec("ALTER TABLE kept_read DROP COLUMN Note");
      Exec("ALTER TABLE kept_read ADD Note nvarchar(20) NULL");
      const std::string n = std::to_string(++read);
      EXPECT_EQ(Rows("SELECT Id, Note, " + n + " AS n FROM kept_read_v"), "1||" + n + ";");
      EXPECT_EQ(Rows(held), "");
    }
    if (inTransaction) conn_->CommitTrans();
  }
  EXPECT_TRUE(conn_->PendingViews().empty());
}

}  // namespace
}  // namespace ado
