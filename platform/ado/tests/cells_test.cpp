// The compact cells a record set keeps its rows in: every kind a result holds comes back as it
// went in, edits over text of any length keep their neighbours intact, and rarer kinds held on
// their own are released with the cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells.h"
#include "com/convert.h"
#include "com/safearray.h"

namespace {

using ado::detail::Cells;
using com::Variant;

std::vector<Variant> EveryKind() {
  return {Variant(),
          Variant::Null(),
          Variant(std::int32_t{-7}),
          Variant(static_cast<long long>(1) << 40),
          Variant(std::int16_t{-3}),
          Variant(std::uint8_t{200}),
          Variant(2.5),
          Variant(1.25f),
          Variant::FromDate(45351.75),
          Variant::FromCurrencyScaled(123456789),
          Variant(true),
          Variant(false),
          Variant(""),
          Variant("short"),
          Variant("Some notes about donor 12345 with Ünïcode"),
          Variant(std::string(10000, 'x')),
          Variant(com::Decimal{12345, 0, 2, true}),
          Variant(com::SafeArray::FromBytes(std::vector<std::uint8_t>{1, 2, 3})),
          Variant::Error(com::DISP_E_PARAMNOTFOUND)};
}

void ExpectSame(const Variant& got, const Variant& want, std::size_t i) {
  ASSERT_EQ(got.vt(), want.vt()) << "cell " << i;
  if (want.IsArray()) {
    EXPECT_EQ(got.RawArray()->bytes(), want.RawArray()->bytes()) << "cell " << i;
  } else if (!want.IsEmpty() && !want.IsNull() && !want.IsError()) {
    EXPECT_EQ(com::VarCompare(got, want, false), com::VARCMP_EQ) << "cell " << i;
  }
}

TEST(CellsTest, EveryKindReadsBackAsWritten) {
  Cells cells;
  std::vector<Variant> kinds = EveryKind();
  for (int round = 0; round < 500; ++round)  // over several blocks and text chunks
    for (const auto& v : kinds) cells.push_back(v);
  ASSERT_EQ(cells.size(), kinds.size() * 500);
  for (std::size_t i = 0; i < cells.size(); ++i) ExpectSame(cells[i], kinds[i % kinds.size()], i);
  EXPECT_TRUE(cells.IsNull(1));
  EXPECT_EQ(cells.Kind(16), com::VT_DECIMAL);
  Cells moved(std::move(cells));
  EXPECT_EQ(cells.size(), 0u);
  ExpectSame(moved[14], kinds[14], 14);
}

TEST(CellsTest, WholeNumbersReadBackAsLongWhereTheyFit) {
  // As a result's whole numbers are read: a Long while it holds them, a 64-bit integer beyond.
  const std::int64_t limit = std::int64_t{1} << 31;
  const struct {
    std::int64_t value;
    com::VARTYPE vt;
  } cases[] = {{0, com::VT_I4}, {-7, com::VT_I4}, {limit - 1, com::VT_I4}, {-limit, com::VT_I4},
               {limit, com::VT_I8}, {-limit - 1, com::VT_I8}, {std::int64_t{1} << 40, com::VT_I8}};
  Cells cells;
  cells.push_text("kept");
  for (int i = 0; i < 3; ++i) cells.push_text("a text the numbers are written over");
  cells.truncate(1);
  for (const auto& c : cases) cells.push_integer(c.value);
  EXPECT_EQ(cells[0].ToString(), "kept");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cells[i + 1].vt(), cases[i].vt) << cases[i].value;
    EXPECT_EQ(cells[i + 1].RawInt(), cases[i].value);
    EXPECT_EQ(cells.IntAt(i + 1), cases[i].value);
  }
}

TEST(CellsTest, ANewResultReadsOnlyWhatItWasGiven) {
  // The blocks of a result gone before are taken again by the next: what they held stays unseen.
  {
    Cells gone;
    for (int i = 0; i < 5000; ++i) gone.push_text("a text of the result before");
  }
  Cells cells;
  for (int i = 0; i < 5000; ++i) i % 2 ? cells.push_null() : cells.push_integer(i);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    ASSERT_EQ(cells.Kind(i), i % 2 ? com::VT_NULL : com::VT_I4) << i;
    EXPECT_EQ(cells.TextAt(i), "") << i;
    EXPECT_EQ(cells.IntAt(i), i % 2 ? 0 : static_cast<std::int64_t>(i)) << i;
  }
}

TEST(CellsTest, EditsKeepNeighboursAndTakeAnyKind) {
  Cells cells;
  for (const char* s : {"alpha", "bravo", "charlie"}) cells.push_text(s);
  const Variant values[] = {Variant("b"),                              // shorter text, in place
                            Variant("a much longer text than bravo"),  // longer text, new room
                            Variant::Null(),
                            Variant(com::SafeArray::FromBytes(std::vector<std::uint8_t>{9})),
                            Variant(std::int32_t{5}),
                            Variant("bravo again")};
  for (const auto& value : values) {
    cells.Set(1, value);
    ExpectSame(cells[1], value, 1);
    EXPECT_EQ(cells[0].ToString(), "alpha");
    EXPECT_EQ(cells[2].ToString(), "charlie");
  }
  cells.Store(0, {Variant(std::int32_t{1}), Variant("x")});
  cells.Append({Variant("delta")});
  EXPECT_EQ(cells.Slice(0, 4)[0].ToInt32(), 1);
  EXPECT_EQ(cells.Slice(0, 4)[1].ToString(), "x");
  EXPECT_EQ(cells.Slice(0, 4)[3].ToString(), "delta");
  cells.truncate(2);
  EXPECT_EQ(cells.size(), 2u);
  cells.push_null();
  EXPECT_TRUE(cells.IsNull(2));
}

// The first block and the text chunks start small and grow: cells cut back into the first
// block, or cleared, and written again read back whole, as do the texts written before.
TEST(CellsTest, GrowsAgainAfterTruncation) {
  Cells cells;
  auto text = [](std::size_t i) { return "row " + std::to_string(i) + std::string(i % 700, 'y'); };
  auto fill = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (i % 3 == 0) cells.push_text(text(i));
      else if (i % 3 == 1) cells.push_back(Variant(static_cast<std::int32_t>(i)));
      else cells.push_back(Variant(com::Decimal{i, 0, 1, false}));
    }
  };
  auto check = [&](std::size_t to) {
    ASSERT_EQ(cells.size(), to);
    for (std::size_t i = 0; i < to; ++i) {
      if (i % 3 == 0) ASSERT_EQ(cells[i].ToString(), text(i)) << "cell " << i;
      else if (i % 3 == 1) ASSERT_EQ(cells[i].ToInt32(), static_cast<std::int32_t>(i)) << "cell " << i;
      else ASSERT_EQ(com::VarCompare(cells[i], Variant(com::Decimal{i, 0, 1, false}), false), com::VARCMP_EQ) << "cell " << i;
    }
  };
  const std::size_t cuts[][2] = {{1, 1}, {17, 5}, {5000, 40}, {9000, 4096}, {4097, 0}, {33, 33}};
  std::size_t have = 0;
  for (const auto& [to, back] : cuts) {
    fill(have, to);
    check(to);
    cells.truncate(back);
    have = back;
    check(have);
  }
}

}  // namespace
