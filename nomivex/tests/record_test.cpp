// The record's layout and the entry's normalisation of Gender_Confidence.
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

}  // namespace
}  // namespace nomivex
