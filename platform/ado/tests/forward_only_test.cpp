// A forward-only walk: the rows come from the engine a block at a time, the same rows in the
// same order as a whole read, with what needs the rows before the block refused.
#include "fixture.h"

namespace ado::testing {
namespace {

class ForwardOnlyTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Jet("CREATE TABLE t (id COUNTER PRIMARY KEY, n LONG, name TEXT(50), amt CURRENCY)");
    conn_->BeginTrans();
    for (int i = 1; i <= 10; ++i)
      Jet("INSERT INTO t (n, name, amt) VALUES (" + (i == 4 ? std::string("NULL") : std::to_string(i * 10)) +
          ", 'r" + std::to_string(i) + "', " + std::to_string(i) + ".25)");
    conn_->CommitTrans();
  }
  void Jet(const std::string& sql) {
    com::Variant n;
    conn_->Execute(sql, n, com::Missing());
  }
  com::ComPtr<Recordset> Walk(const std::string& sql, std::size_t block) {
    auto rs = com::MakeObject<Recordset>();
    rs->OpenForwardOnly(sql, *conn_, block);
    return rs;
  }
  // Every row's values as text, walked to the end.
  static std::vector<std::string> Rows(Recordset& rs) {
    std::vector<std::string> out;
    for (; !rs.EOF_(); rs.MoveNext()) {
      std::string row;
      for (std::size_t c = 0; c < rs.FieldCount(); ++c) {
        const com::Variant v = rs.Value(c);
        row += (c ? "|" : "") + (v.IsNull() ? std::string("Null") : v.ToString());
      }
      out.push_back(row);
    }
    return out;
  }
};

TEST_F(ForwardOnlyTest, TheRowsAreAWholeReadsRowsWhateverTheBlock) {
  const std::string sql = "SELECT id, n, name, amt, n * 2 AS twice FROM t WHERE id > 1 ORDER BY name DESC";
  auto whole = Open(sql);
  const auto expected = Rows(*whole);
  ASSERT_EQ(expected.size(), 9u);
  for (std::size_t block : {1u, 2u, 3u, 9u, 10u, 1024u}) {
    auto rs = Walk(sql, block);
    EXPECT_TRUE(rs->Streamed());
    EXPECT_EQ(rs->RecordCount(), 9) << block;  // counted before the walk
    EXPECT_EQ(rs->AbsolutePosition(), 1) << block;
    EXPECT_EQ(Rows(*rs), expected) << block;
    EXPECT_EQ(rs->RecordCount(), 9) << block;  // and after it
    EXPECT_THROW(rs->MoveNext(), com::ComError) << block;  // no current row past the end
    rs->Close();
  }
}

TEST_F(ForwardOnlyTest, ColumnsKeepTheirDeclaredTypesAndExpressionsTakeTheirFirstValuesType) {
  // The first rows' expression is Null: its type comes from the block that holds a value.
  auto rs = Walk("SELECT id, amt, IIf(id > 5, id, NULL) AS later FROM t ORDER BY id", 2);
  auto fields = rs->GetFields();
  EXPECT_EQ(fields->Item(com::Variant(std::int32_t{1}))->Type(), adCurrency);
  for (int i = 1; i < 7; ++i) rs->MoveNext();
  EXPECT_EQ(rs->Value(2).ToInt32(), 7);
  EXPECT_EQ(fields->Item(com::Variant(std::int32_t{2}))->Type(), Open("SELECT IIf(id > 5, id, NULL) AS later FROM t ORDER BY id")
                                                                     ->GetFields()->Item(com::Variant(std::int32_t{0}))->Type());
}

TEST_F(ForwardOnlyTest, WhatNeedsEarlierRowsIsRefusedAndTheSetStaysReadOnly) {
  auto rs = Walk("SELECT id, name FROM t ORDER BY id", 3);
  rs->MoveFirst();  // still in the first block
  rs->MoveNext();
  const std::function<void()> refused[] = {
      [&] { rs->MovePrevious(); },
      [&] { rs->MoveLast(); },
      [&] { rs->Move(-1, com::Missing()); },
      [&] { rs->SetSort("name"); },
      [&] { rs->SetFilter(com::Variant("id > 2")); },
      [&] { rs->Find("id = 2", std::nullopt, std::nullopt, com::Missing()); },
      [&] { rs->Bookmark(); },
      [&] { rs->SetAbsolutePosition(1); },
      [&] { rs->GetRows(std::nullopt, com::Missing(), com::Missing()); },
      [&] { rs->Clone(com::Missing()); },
      [&] { rs->Requery(com::Missing()); },
      [&] { rs->AddNew(com::Missing(), com::Missing()); },
  };
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    try {
      refused[i]();
      ADD_FAILURE() << i << " was not refused";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), adErrFeatureNotAvailable) << i;
    }
  }
  EXPECT_EQ(rs->Value(0).ToInt32(), 2);  // where it was
  rs->Move(3, com::Missing());           // forward, into the next blocks
  EXPECT_EQ(rs->Value(0).ToInt32(), 5);
  EXPECT_EQ(rs->AbsolutePosition(), 5);
  EXPECT_THROW(rs->MoveFirst(), com::ComError);  // the first rows are gone
  rs->Close();
  // Closed, the object opens again as any record set does.
  rs->Open(com::Variant("SELECT id FROM t ORDER BY id"), com::Variant(static_cast<com::IDispatch*>(conn_.get())),
           adOpenKeyset, adLockOptimistic, std::nullopt);
  EXPECT_FALSE(rs->Streamed());
  rs->MoveLast();
  EXPECT_EQ(rs->Value(0).ToInt32(), 10);
}

TEST_F(ForwardOnlyTest, TextsTheEngineCannotStepAreReadWhole) {
  const struct {
    const char* sql;
    std::int32_t rows;  // -1: the open fails, as Open fails
    bool streamed;
  } cases[] = {
      {"SELECT COUNT(*) AS n FROM t", 1, true},
      {"SELECT id FROM t WHERE 1=0", 0, true},
      {"SELECT id FROM t; SELECT name FROM t", 10, false},                 // more than one statement
      {"PARAMETERS p LONG; SELECT id FROM t WHERE id > p", -1, false},     // a parameter without a value
  };
  for (const auto& c : cases) {
    auto rs = com::MakeObject<Recordset>();
    try {
      rs->OpenForwardOnly(c.sql, *conn_, 2);
    } catch (const com::ComError&) {
      EXPECT_EQ(c.rows, -1) << c.sql;
      continue;
    }
    EXPECT_EQ(rs->RecordCount(), c.rows) << c.sql;
    EXPECT_EQ(rs->Streamed(), c.streamed) << c.sql;
  }
  // A statement that fails fails at the open, with the engine's message, as Open fails.
  auto rs = com::MakeObject<Recordset>();
  EXPECT_THROW(rs->OpenForwardOnly("SELECT nothere FROM t", *conn_, 2), com::ComError);
  EXPECT_EQ(rs->State(), adStateClosed);
}

}  // namespace
}  // namespace ado::testing
