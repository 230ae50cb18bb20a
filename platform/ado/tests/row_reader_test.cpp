// Walking a record set handed over as a Variant: the layer's own record set read typed, any
// other record-set object by member name, with the same answers.
#include <gtest/gtest.h>

#include "ado/row_reader.h"
#include "com/dispatch.h"
#include "com/late.h"
#include "fixture.h"

namespace ado::testing {
namespace {

// A record set of another kind (one an add-in might hand over): it answers EOF, MoveNext,
// Fields and Close by name, passing them on to a record set of the layer.
class ForeignRecordset : public com::Object {
 public:
  explicit ForeignRecordset(com::ComPtr<Recordset> inner) : inner_(std::move(inner)) {}
  bool EndOfRows() const { return inner_->EOF_(); }
  void MoveNext() { inner_->MoveNext(); }
  com::Variant Fields() const { return com::Get(com::Variant(inner_), "Fields"); }
  void Close() { inner_->Close(); }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ForeignRecordset>("Test.ForeignRecordset")
                                  .Get("EOF", &ForeignRecordset::EndOfRows)
                                  .Method("MoveNext", &ForeignRecordset::MoveNext)
                                  .Get("Fields", &ForeignRecordset::Fields)
                                  .Method("Close", &ForeignRecordset::Close)
                                  .Done();
    return table;
  }

 private:
  com::ComPtr<Recordset> inner_;
};

class RowReaderTest : public DatabaseTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Native("CREATE TABLE gifts (id INTEGER PRIMARY KEY, donor TEXT(50), amount CURRENCY)");
    Native("INSERT INTO gifts VALUES (1, 'Ada', 25), (2, 'Grace', 40.5), (3, NULL, 10)");
  }
  // The record set as the reader gets it: the layer's own, or wrapped as another kind.
  com::Variant Handed(const std::string& sql) {
    inner_ = Open(sql, adOpenStatic, adLockReadOnly);
    if (!GetParam()) return com::Variant(inner_);
    return com::Variant(com::MakeObject<ForeignRecordset>(inner_));
  }
  com::ComPtr<Recordset> inner_;
};

TEST_P(RowReaderTest, WalksByNameAndPositionWithoutRegardToCase) {
  RowReader rows(Handed("SELECT id, donor, amount FROM gifts ORDER BY id"));
  const std::size_t donor = rows.Column("DONOR");
  EXPECT_EQ(donor, 1u);
  std::vector<std::string> seen;
  for (; !rows.AtEnd(); rows.MoveNext()) {
    const com::Variant name = rows.Value(donor);
    seen.push_back(std::to_string(rows.Value(0).ToInt32()) + ":" + (name.IsNull() ? "Null" : name.ToString()) + ":" +
                   rows.Value("Amount").ToString());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1:Ada:25", "2:Grace:40.5", "3:Null:10"}));
  EXPECT_EQ(HResultOf([&] { rows.Value(donor); }), adErrNoCurrentRecord) << "no row to read past the end";
}

TEST_P(RowReaderTest, AnUnknownNameOrPositionRaisesItemNotFound) {
  RowReader rows(Handed("SELECT id FROM gifts"));
  EXPECT_EQ(HResultOf([&] { rows.Column("nosuchcolumn"); }), adErrItemNotFound);
  EXPECT_EQ(HResultOf([&] { rows.Value(std::size_t{5}); }), adErrItemNotFound);
  EXPECT_EQ(HResultOf([&] { rows.Value("id"); }), com::S_OK);
}

TEST_P(RowReaderTest, AnOwnedRecordSetIsClosedACallersStaysOpen) {
  {
    RowReader rows(Handed("SELECT id FROM gifts"));
  }
  EXPECT_EQ(inner_->State(), adStateClosed);
  {
    RowReader rows(Handed("SELECT id FROM gifts"), /*owned=*/false);
    rows.Close();
    EXPECT_FALSE(rows.AtEnd());
  }
  EXPECT_EQ(inner_->State(), adStateOpen);
  RowReader rows(Handed("SELECT id FROM gifts"));
  rows.Close();
  EXPECT_TRUE(rows.AtEnd()) << "a closed reader has no rows";
  EXPECT_EQ(inner_->State(), adStateClosed);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RowReaderTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Foreign" : "Layer"; });

TEST(RowReaderNoRecordset, NothingOrEmptyHasNoRows) {
  for (const com::Variant& rs : {com::Variant(), com::Variant::Nothing()}) {
    RowReader rows(rs);
    EXPECT_FALSE(rows.HasRecordset());
    EXPECT_TRUE(rows.AtEnd());
    rows.Close();
    EXPECT_THROW(rows.Column("id"), com::ComError);
  }
}

}  // namespace
}  // namespace ado::testing
