// The record's layout, the entry's normalisation of Gender_Confidence and what a call writes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "fixture.h"

namespace nomivex {
namespace {

using test::Put;
using test::Text;

TEST(ParseRecord, FieldsLieAtTheirOffsets) {
  struct Row {
    std::size_t offset, expected, width;
  };
  const Row rows[] = {
      {offsetof(ParseRecord, Name_In), 0, sizeof ParseRecord::Name_In},
      {offsetof(ParseRecord, Name_Style), 128, sizeof ParseRecord::Name_Style},
      {offsetof(ParseRecord, Output_Case), 143, 1},
      {offsetof(ParseRecord, Reference_File_Path), 144, 255},
      {offsetof(ParseRecord, Gender_File_Path), 399, 255},
      {offsetof(ParseRecord, Company_Check), 737, 1},
      {offsetof(ParseRecord, Nickname_Check), 738, 1},
      {offsetof(ParseRecord, Variable_Default), 739, 3},
      {offsetof(ParseRecord, Variable_Default2), 742, 3},
      {offsetof(ParseRecord, Gender_Confidence), 745, 3},
      {offsetof(ParseRecord, Return_Code), 863, 3},
      {offsetof(ParseRecord, Prefix), 866, 128},
      {offsetof(ParseRecord, Company), 1634, 128},
      {offsetof(ParseRecord, Gender), 1762, 1},
      {offsetof(ParseRecord, Nicknames), 1892, 1024},
      {offsetof(ParseRecord, Prefix2), 2916, 128},
      {offsetof(ParseRecord, Gender2), 3812, 1},
      {offsetof(ParseRecord, Nicknames2), 3942, 1024},
  };
  for (const Row& r : rows) EXPECT_EQ(r.offset, r.expected);
  EXPECT_EQ(sizeof(ParseRecord), 4966u);
  EXPECT_EQ(offsetof(ParseRecord, Nicknames2) + 1024, sizeof(ParseRecord));
}

TEST(Entry, GenderConfidenceIsNormalised) {
  struct Row {
    const char* given;
    const char* normalised;
  };
  const Row rows[] = {{"   ", "070"}, {"5  ", "070"}, {"75 ", "075"}, {"100", "100"}, {"101", "070"},
                      {"7A0", "070"}, {" 75", "070"}, {"051", "051"}, {"050", "070"}, {"0A5", "070"},
                      {"80 ", "080"}};
  for (const Row& row : rows) {
    ParseRecord r = test::NewRecord("John Smith", "FML");
    std::memcpy(r.Gender_Confidence, row.given, 3);
    NOMIVEXCORE(&r);
    EXPECT_EQ(Text(r.Gender_Confidence, 3), row.normalised) << "'" << row.given << "'";
  }
}

// What a call writes: both output blocks (blanked first), never the reserved fields; a name
// that fills its whole field is read to its last character; the style is compared over its
// fifteen characters, and a call that parses leaves the return code as it stood.
TEST(Entry, ACallWritesTheOutputBlocksOnly) {
  const std::string last(123, 'B');
  ParseRecord r = test::NewRecord("Anna " + last, "FML");
  NOMIVEXCORE(&r);  // the tables are loaded for the calls below
  ASSERT_EQ(Text(r.Return_Code, 3), "");
  EXPECT_EQ(Text(r.First, 128), "Anna");
  EXPECT_EQ(Text(r.Last, 128), last);

  const struct {
    const char* style;
    const char* before;  // the return code the caller left in the record
    const char* returned;
    const char* first;
  } rows[] = {{"FML", "S00", "S00", "Anna"}, {"FML X", "", "S00", ""}, {"FM&FML", "", "", "Anna"}};
  for (const auto& row : rows) {
    ParseRecord again = test::NewRecord("Anna Lind", row.style);
    // Reserved fields and stale outputs that the call must leave, or blank.
    for (Byte* reserved : {again.Reserved_1, again.Reserved_2, again.Reserved_3, again.Reserved_4, again.Reserved_5})
      reserved[0] = 'x';
    std::memset(again.Prefix, 'y', sizeof again.Prefix);
    std::memset(again.Nicknames2, 'y', sizeof again.Nicknames2);
    std::memcpy(again.Return_Code, row.before, std::strlen(row.before));
    NOMIVEXCORE(&again);
    SCOPED_TRACE(row.style);
    EXPECT_EQ(Text(again.Return_Code, 3), row.returned);
    EXPECT_EQ(Text(again.First, 128), row.first);
    EXPECT_EQ(Text(again.Prefix, 128), "");
    EXPECT_EQ(Text(again.Nicknames2, 1024), "");
    for (const Byte* reserved : {again.Reserved_1, again.Reserved_2, again.Reserved_3, again.Reserved_4, again.Reserved_5})
      EXPECT_EQ(reserved[0], 'x');
  }
}

}  // namespace
}  // namespace nomivex
