// A record set's rows taken as a block: read typed, without a Variant per value, in the record
// set's order with its filter applied and deleted rows left out, and still there after the
// record set has closed.
#include "fixture.h"

#include "ado/row_block.h"

namespace ado::testing {
namespace {

class RowBlockTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Jet("CREATE TABLE t (id COUNTER PRIMARY KEY, n LONG, d DATETIME, name TEXT(50), amt CURRENCY)");
    Jet("INSERT INTO t (n, d, name, amt) VALUES (7, #2/28/2024 10:30:00#, 'seven', 1.5)");
    Jet("INSERT INTO t (n, d, name, amt) VALUES (NULL, NULL, NULL, NULL)");
    Jet("INSERT INTO t (n, d, name, amt) VALUES (-3, #3/5/2024#, 'O''Brien', 2)");
  }
  void Jet(const std::string& sql) {
    com::Variant n;
    conn_->Execute(sql, n, com::Missing());
  }
};

TEST_F(RowBlockTest, TypedCellsOutliveTheRecordSet) {
  auto rs = Open("SELECT id, n, d, name, amt FROM t ORDER BY id");
  const RowBlock block = rs->Rows();
  const com::Variant first = rs->Value(3);
  rs->Close();
  ASSERT_EQ(block.rows(), 3u);
  ASSERT_EQ(block.width(), 5u);
  EXPECT_EQ(block.Column("NAME"), std::optional<std::size_t>(3));
  EXPECT_EQ(block.Column("missing"), std::nullopt);

  EXPECT_EQ(block.Kind(0, 1), com::VT_I4);
  EXPECT_EQ(block.Int(0, 1), 7);
  EXPECT_EQ(block.Int(2, 1), -3);
  EXPECT_EQ(block.Kind(0, 2), com::VT_DATE);
  EXPECT_DOUBLE_EQ(block.Real(0, 2), block.Value(0, 2).ToDate().days);
  EXPECT_EQ(block.Kind(0, 3), com::VT_BSTR);
  EXPECT_EQ(block.Text(0, 3), first.ToString());
  EXPECT_EQ(block.Text(2, 3), "O'Brien");
  for (std::size_t c = 1; c < 5; ++c) EXPECT_TRUE(block.IsNull(1, c)) << c;
  // Kinds the typed reads do not cover answer 0 or "", and their Variant as the record set does.
  EXPECT_EQ(block.Kind(0, 4), com::VT_CY);
  EXPECT_EQ(block.Int(0, 4), 0);
  EXPECT_EQ(block.Text(0, 1), "");
  EXPECT_EQ(block.Value(0, 4).ToString(), "1.5");

  // Several values of a row in one call, as the single reads give them.
  const std::size_t columns[] = {3, 1, 2, 4};
  RowBlock::Typed got[4];
  block.Read(2, columns, got);
  EXPECT_EQ(got[0].kind, com::VT_BSTR);
  EXPECT_EQ(got[0].text, "O'Brien");
  EXPECT_EQ(got[1].integer, -3);
  EXPECT_EQ(got[2].kind, com::VT_DATE);
  EXPECT_DOUBLE_EQ(got[2].real, block.Real(2, 2));
  EXPECT_EQ(got[3].kind, com::VT_CY);
  block.Read(1, columns, got);
  for (const auto& v : got) EXPECT_EQ(v.kind, com::VT_NULL);
}

TEST_F(RowBlockTest, TheBlockHasTheRowsTheRecordSetShows) {
  auto rs = Open("SELECT id, n FROM t ORDER BY id");
  rs->SetFilter(com::Variant("n <> 7"));
  rs->SetSort("id DESC");
  RowBlock block = rs->Rows();
  ASSERT_EQ(block.rows(), 1u);
  EXPECT_EQ(block.Int(0, 1), -3);

  rs->SetFilter(com::Variant(0));
  rs->MoveFirst();
  rs->Delete(com::Missing());
  block = rs->Rows();
  ASSERT_EQ(block.rows(), 2u);
  EXPECT_EQ(block.Int(0, 0), 2);
  EXPECT_EQ(block.Int(1, 0), 1);
  rs->Close();
  EXPECT_THROW(rs->Rows(), com::ComError);
}

}  // namespace
}  // namespace ado::testing
