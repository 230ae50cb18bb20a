// The full-name parser: by the first comma, or by the first two spaces.
#include <gtest/gtest.h>

#include "com/late.h"
#include "tarvex/xFullName.h"

namespace tarvex {
namespace {

TEST(FullNameParser, SplitsByTheFirstCommaOrTheFirstTwoSpaces) {
  struct Case {
    const char *text, *first, *middle, *last;
  } cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"Cher", "Cher", "", ""},
      {"Ann Lee Marie Jo", "Ann", "Marie Jo", "Lee"},
      {"Ann Lee", "Ann", "", "Lee"},  // right after a longer name: no middle name left over
      {"Lee, Ann Marie", "Ann", "Marie", "Lee"},
      {"Lee,", "", "", "Lee"},
      {",Ann", "Ann", "", ""},
      {"Lee, Ann, Marie", "Ann,", "Marie", "Lee"},
      {"Ann   Lee   Jo", "Ann", "Jo", "Lee"},
      {"Ann\tLee", "Ann\tLee", "", ""},
  };
  auto name = com::MakeObject<xFullName>();
  ASSERT_FALSE(name->Parse("Someone With Many Names"));  // parts of an earlier parse never linger
  for (const auto& c : cases) {
    EXPECT_FALSE(name->Parse(c.text));
    EXPECT_EQ(name->FirstName, c.first) << c.text;
    EXPECT_EQ(name->MiddleName, c.middle) << c.text;
    EXPECT_EQ(name->LastName, c.last) << c.text;
  }
  name->Parse("  Ann Lee ");
  EXPECT_EQ(name->FullName, "Ann Lee");
}

TEST(FullNameParser, PartsByKeyInAnyLetterCase) {
  auto name = com::MakeObject<xFullName>();
  com::Call(name, "Parse", std::string("Lee, Ann Marie"));
  EXPECT_EQ(com::Call(name, "GetValue", std::string("firstname")).ToString(), "Ann");
  EXPECT_EQ(com::Call(name, "GetValue", std::string("MiddleName")).ToString(), "Marie");
  EXPECT_EQ(com::Call(name, "GetValue", std::string("LASTNAME")).ToString(), "Lee");
  EXPECT_EQ(com::Call(name, "GetValue", std::string("TITLE")).ToString(), "");
}

}  // namespace
}  // namespace tarvex
