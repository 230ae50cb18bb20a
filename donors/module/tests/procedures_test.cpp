// The module procedures whose exact output other parts rely on: capitalisation of names, the
// e-mail address check, the one-line address, code values and item lists.
#include <gtest/gtest.h>

#include "donorsmodule/modCommon.h"
#include "module_fixture.h"

namespace donors::module::testing {
namespace {

using com::Variant;

// Spaces at both ends go and inner ones stay, so "a  b" gives "A  B". Just a word's first letter
// is raised and the rest is left alone: "mACDONALD" gives "MACDONALD". A lower-case "and" stays
// small between names but is raised when it is the whole text. Accented first letters are raised
// too, while "ß" stays as it is.
TEST(CapitalizeWords, FollowsTheNameRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"  john and mary smith ", "John and Mary Smith"}, {"JOHN AND MARY", "JOHN AND MARY"},
      {"o'neil", "O'neil"},   {"mACDONALD", "MACDONALD"}, {"o'brien", "O'brien"}, {"", ""}, {"   ", ""},
      {"a  b", "A  B"},       {"and", "And"},
      {"élodie", "Élodie"},   {"ørsted and ådne", "Ørsted and Ådne"}, {"ßtraße", "ßtraße"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(modCommon::CapitalizeWords(in), out) << in;
}

TEST(IsValidEmailAddress, AcceptsAddressesAndListsOfThem) {
  struct Case {
    const char* address;
    const char* separator;
    bool valid;
  };
  const Case cases[] = {
      {"ada@example.org", ";", true},        {"Ada.Lovelace@Mail.Example.ORG", ";", true},
      {"ada@localhost", ";", false},         {"ada@[192.168.0.1]", ";", true},
      {"\"ada l\"@example.org", ";", true},  {"ada@example.c", ";", false},
      {"a@b.org;c@d.org", ";", true},        {"a@b.org; c@d.org", ";", false},
      {"a@b.org;", ";", true},               {";;", ";", true},
      {"ada lovelace@example.org", ";", false}, {"", ";", false},
      // Quoted, any character but a line feed.
      {"\"ada\rl\"@example.org", ";", true}, {"\"ada\nl\"@example.org", ";", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modCommon::IsValidEmailAddress(Variant(c.address), Variant(c.separator)), c.valid) << c.address;
}

// Filled parts are joined with ", ", except that the fifth follows the fourth after a single
// space, as in "IL 62701". With the fourth empty, the fifth stands as a part of its own: "62701,
// USA".
TEST(FormatAddressLine, JoinsTheFilledPartsOnce) {
  struct Case {
    std::array<const char*, 6> parts;
    const char* line;
  };
  const Case cases[] = {
      {{"12 Elm St", "", "Springfield", "IL", "62701", ""}, "12 Elm St, Springfield, IL 62701"},
      {{"", "", "", "", "62701", "USA"}, "62701, USA"},
      {{"", "", "", "", "", ""}, ""},
      {{"1 Main", "Suite 2", "Boston", "MA", "", "USA"}, "1 Main, Suite 2, Boston, MA, USA"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modCommon::FormatAddressLine(Variant(c.parts[0]), Variant(c.parts[1]), Variant(c.parts[2]),
                                           Variant(c.parts[3]), Variant(c.parts[4]), Variant(c.parts[5]))
                  .ToString(),
              c.line);
  // Null is a different Variant from the empty strings above, and is left out of the line in the
  // same way.
  EXPECT_EQ(modCommon::FormatAddressLine(Variant("1 Main"), Variant::Null(), Variant("Boston"), Variant::Null(),
                                         Variant::Null(), Variant::Null())
                .ToString(),
            "1 Main, Boston");
  // A first line that is Null counts as empty too, rather than stopping a mailing's merge.
  EXPECT_EQ(modCommon::FormatAddressLine(Variant::Null(), Variant("Suite 2"), Variant("Boston"), Variant("MA"),
                                         Variant("02101"), Variant::Null())
                .ToString(),
            "Suite 2, Boston, MA 02101");
}

}  // namespace
}  // namespace donors::module::testing

namespace donors::module::testing {
namespace {

using com::Variant;

class ModuleProcedures : public ModuleFixture {};

// "il" stands before "IL" in the list, so a lookup that ignored letter case would answer "lower"
// for "IL" and fail here.
TEST_F(ModuleProcedures, FindCodeValuesByExactIdAndConfigureItemLists) {
  auto codes = com::MakeObject<Fake>("Codes");
  std::vector<std::pair<std::string, std::string>> entries = {{"il", "lower"}, {"IL", "Illinois"}, {"IN", "Indiana"}};
  codes->Value("Count", com::Variant(static_cast<std::int32_t>(entries.size())));
  std::vector<com::ComPtr<Fake>> made;
  for (const auto& [id, value] : entries) {
    made.push_back(com::MakeObject<Fake>("Code"));
    made.back()->Value("id", com::Variant(id));
    made.back()->Value("Value", com::Variant(value));
  }
  // Item counts from 1 as COM collections do, hence the - 1. An index outside 1 to Count makes
  // at() throw instead of handing back a wrong code.
  codes->On("Item", [&](std::span<com::Variant> a) { return V(made.at(a[0].Deref().ToInt32() - 1)); });
  app->Child("Modules")->Child("Provider")->On("Codes", [&](std::span<com::Variant> a) {
    EXPECT_EQ(a[0].Deref().ToString(), "state");
    return V(codes);
  });
  EXPECT_EQ(modModule::GetCodeValue(Variant("state"), Variant("IL")).ToString(), "Illinois");
  EXPECT_EQ(modModule::GetCodeValue(Variant("state"), Variant("il")).ToString(), "lower");
  // An unknown id gives an Empty Variant, not an error or an empty string.
  EXPECT_TRUE(modModule::GetCodeValue(Variant("state"), Variant("XX")).IsEmpty());

  auto list = com::MakeObject<Fake>("List");
  app->Child("Utils")->On("NewItemList", [&](std::span<com::Variant>) { return V(list); });
  modModule::NewItemList();
  EXPECT_TRUE(list->Stored("baseFilter").IsEmpty());
  EXPECT_EQ(list->Stored("BaseSort").ToString(), "");
  // The filter is stored in parentheses and the sort just as given.
  modModule::NewItemList("deleted = 0", "display");
  EXPECT_EQ(list->Stored("baseFilter").ToString(), "(deleted = 0)");
  EXPECT_EQ(list->Stored("BaseSort").ToString(), "display");
}

}  // namespace
}  // namespace donors::module::testing
