// The sound-alike key against the vectors of its design, as one table, and the older member
// that only says it is not implemented.
#include <gtest/gtest.h>

#include "com/late.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "services/SoundEx.h"

namespace benivo {
namespace {

using com::Variant;

// Calls the sound-alike object late-bound by member name, as a caller without its type would. One
// test runs a table of words, lengths and census modes through a single object and compares keys,
// then probes arguments that are not numbers. The other installs an application double, since the
// older member answers through its message box.
TEST(SoundExTest, KeysOfTheDesignVectors) {
  struct Case {
    const char* word;
    // Variants, so that a row can hold either a number or an omitted argument.
    Variant length, census;
    const char* key;
  };
  const Variant none = com::Missing();
  // Ashcraft shows the modes apart: mode 1 merges s and c across the h (A261), mode 2 codes both
  // (A226). Without a mode the length is held between 4 and 10, so Jackson gives G250 for 3 and
  // ten characters for 12.
  const std::vector<Case> cases = {
      {"Robert", none, none, "R163"},         {"Rupert", none, none, "R163"},
      {"Ashcraft", none, none, "A226"},       {"Ashcraft", none, Variant(1), "A261"},
      {"Ashcraft", none, Variant(2), "A226"}, {"Pfister", none, none, "F236"},
      {"Pfister", none, Variant(1), "P236"},  {"Smith", none, none, "C530"},
      {"Smith", none, Variant(1), "S530"},    {"Schmidt", none, none, "C530"},
      {"Knight", none, none, "C530"},         {"Catherine", Variant(8), none, "C3650000"},
      {"Katherine", Variant(8), none, "C3650000"}, {"Thompson", Variant(8), none, "T5125000"},
      {"Thompson", Variant(8), Variant(1), "T512"}, {"Tymczak", none, Variant(1), "T522"},
      {"Honeyman", none, Variant(1), "H555"}, {"O'Brien", none, none, "A165"},
      {"Lee", none, none, "L000"},            {"Lee", Variant(10), none, "L000000000"},
      {"Jackson", Variant(3), none, "G250"},  {"Jackson", Variant(12), none, "G250000000"},
      {"Van Dyke", Variant(6), none, "V53200"}, {"123", none, none, ""},
      {"", none, none, ""},
  };
  auto soundex = com::MakeObject<SoundEx>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + c.length.ToDisplayString() + " " + c.census.ToDisplayString());
    // The lower-case name here and the mixed-case one below reach the same member.
    EXPECT_EQ(com::Call(soundex, "soundex2", c.word, c.length, c.census).ToString(), c.key);
  }
  // A length that is no number fails in the extended mode only; a mode that is no number fails.
  EXPECT_THROW(com::Call(soundex, "SoundEx2", "Lee", "long"), com::ComError);
  EXPECT_EQ(com::Call(soundex, "SoundEx2", "Smith", "long", 1).ToString(), "S530");
  EXPECT_EQ(com::Call(soundex, "SoundEx2", "Smith", "long", 2).ToString(), "S530");
  // Four characters despite the length of 8, so the length is ignored here too.
  EXPECT_EQ(com::Call(soundex, "SoundEx2", "Ashcraft", 8, 0.5).ToString(), "A226");  // simple mode
  EXPECT_THROW(com::Call(soundex, "SoundEx2", "Lee", 4, "census"), com::ComError);
}

TEST(SoundExTest, TheOlderMemberShowsThatItIsNotImplemented) {
  auto app = com::MakeObject<hostdouble::Application>();
  modQuorvane::SetApplication(app);
  EXPECT_TRUE(com::Call(com::MakeObject<SoundEx>(), "SoundEx", "Robert").IsEmpty());
  // Stops the test on a wrong count, because the next line indexes the first box.
  ASSERT_EQ(app->shell->messageBoxes.size(), 1u);
  EXPECT_EQ(app->shell->messageBoxes[0].message, "NOT IMPLEMENTED - Use Soundex2");
  modQuorvane::SetApplication(nullptr);
}

}  // namespace
}  // namespace benivo
