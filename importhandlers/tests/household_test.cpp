// The twelve household texts of a parsed name pair, as tables of cases.
#include <gtest/gtest.h>

#include "com/late.h"
#include "importhandlers/FieldHandler.h"
#include "importhandlers/HouseholdInfo.h"

namespace bvhandler {
namespace {

// Ten texts in positional order: five parts of the first person, then the same five of the second.
// Rows fill it by position, so reordering the fields would silently shift every row. A missing
// part is "", not a null pointer, because Info assigns each one to a string.
struct Pair {
  const char *prefix, *first, *middle, *last, *suffix, *prefix2, *first2, *middle2, *last2, *suffix2;
};

// Copies all ten parts into a fresh cParseName and calls GetHouseholdInfo directly, without the
// late-bound route the second test takes, so no part carries over from one case to the next.
std::string Info(const Pair& p, std::int16_t info) {
  cParseName n;
  n.Prefix = p.prefix, n.First = p.first, n.Middle = p.middle, n.Last = p.last, n.Suffix = p.suffix;
  n.Prefix2 = p.prefix2, n.First2 = p.first2, n.Middle2 = p.middle2, n.Last2 = p.last2, n.Suffix2 = p.suffix2;
  return GetHouseholdInfo(n, info);
}

// Texts 1 to 4 join both people, 5 to 8 use only the first person and 9 to 12 only the second.
// Several rows pin text 3: equal last names are matched in any case and written once in the second
// person's spelling, so Smith and smith end as "John Q and Mary smith". Prefixes merge for "Mr."
// or "DR" followed by "Mrs", with or without the period, but not for "Mrs." before "Mr." or for "
// Mr." with a leading blank.
TEST(HouseholdInfo, TheTextsOfAPair) {
  struct Case {
    Pair pair;
    // Valid numbers are 1 to 12; the rows with 0 and 13 show that a number just outside gives an
    // empty text, not an error, even for a full pair.
    std::int16_t info;
    const char* expected;
  } cases[] = {
      {{"Mr.", "", "", "Smith", "", "Mrs.", "", "", "SMITH", ""}, 1, "Mr. and Mrs. SMITH"},
      {{"Mr.", "John", "", "Smith", "", "Mrs.", "Mary", "", "", ""}, 1, "John and Mary"},
      {{"Mr.", "", "", "", "", "", "Mary", "", "", ""}, 1, "Mr. and Mary"},
      {{"Mr.", "John", "", "Smith", "", "Mrs.", "Mary", "", "Jones", ""}, 2, "John and Mary"},
      {{"", "John", "", "Smith", "", "", "", "", "Smith", ""}, 2, "John and Smith"},
      {{"", "John", "", "Smith", "", "Mrs.", "", "", "Smith", ""}, 2, "John and Mrs. Smith"},
      {{"Mr.", "John", "Q", "Smith", "", "Mrs", "Mary", "", "smith", ""}, 3, "Mr. and Mrs John Q and Mary smith"},
      {{"Mr.", "John", "", "Smith", "", "Mrs.", "Mary", "", "Jones", ""}, 3, "Mr. and Mrs. John Smith and Mary Jones"},
      {{"Mrs.", "Mary", "", "Smith", "", "Mr.", "John", "", "Smith", ""}, 3, "Mrs. Mary Smith and Mr. John Smith"},
      {{"DR", "Ann", "", "Lee", "", "MRS.", "Mary", "", "Lee", ""}, 3, "DR and MRS. Ann and Mary Lee"},
      {{" Mr.", "John", "", "Lee", "", "Mrs.", "Mary", "", "Lee", ""}, 3, " Mr. John Lee and Mrs. Mary Lee"},
      {{"", "John", "", "Smith", "", "Mrs.", "Mary", "", "Smith", ""}, 3, "John and Mrs. Mary Smith"},
      {{"", "John", "", "Smith", "", "", "Mary", "", "Jones", ""}, 3, "John Smith and Mary Jones"},
      {{"Mr.", "John", "", "Smith", "", "Mrs.", "", "", "Smith", ""}, 3, "Mr. and Mrs. John Smith"},
      {{"Mr.", "John", "", "Smith", "", "Mrs.", "", "", "Jones", ""}, 3, "Mr. John Smith and Mrs. Jones"},
      {{"Dr.", "", "", "Smith", "", "Mrs.", "Mary", "", "Smith", ""}, 3, "Dr. and Mrs. Smith"},
      {{"Dr.", "", "", "Smith", "", "Mrs.", "Mary", "", "Jones", ""}, 3, "Dr. Smith and Mrs. Mary Jones"},
      {{"Ms.", "Ann", "", "Lee", "", "Mr.", "", "", "Lee", ""}, 3, "Ms. Ann Lee and Mr. Lee"},  // neither rule
      {{"Ms.", "", "", "Lee", "", "Mr.", "Bo", "", "Ng", ""}, 3, "Ms. Lee and Mr. Bo Ng"},
      {{"Mr.", "", "", "Smith", "", "Mrs.", "", "", "Smith", ""}, 3, "Mr. and Mrs. Smith"},
      {{"", "John", "", "", "", "", "", "", "Smith", ""}, 3, "John and Smith"},
      {{"", "John", "", "Smith", "", "", "Mary", "", "smith", ""}, 4, "John and Mary smith"},
      {{"Mr.", "", "", "Smith", "", "Mrs.", "", "", "Jones", ""}, 4, "Mr. Smith and Mrs. Jones"},
      {{"Mr.", "John", "", "Smith", "", "Mrs.", "", "", "Jones", ""}, 4, "Mr. and Mrs. Smith"},
      {{"Mr.", "John", "", "", "", "Mrs.", "Mary", "", "Smith", ""}, 4, "Mr. and Mrs. Smith"},
      {{"Mr.", "", "", "", "", "", "", "", "", ""}, 5, ""},
      {{"", "", "", "Smith", "", "", "", "", "", ""}, 5, "Smith"},
      {{"Mr.", "John", "", "Smith", "", "", "", "", "", ""}, 5, "Mr. Smith"},
      {{"Mr.", "", "", "Smith", "", "", "", "", "", ""}, 6, "Mr. Smith"},
      {{"Mr.", "", "", "", "", "", "", "", "", ""}, 6, ""},
      {{"Mr.", "John", "Q", "Smith", "Jr.", "", "", "", "", ""}, 7, "Mr. John Q Smith Jr."},
      {{"Mr.", "John", "Q", "Smith", "Jr.", "", "", "", "", ""}, 8, "John Smith Jr."},
      {{"", "", "", "", "", "Mrs.", "Mary", "", "Jones", "II"}, 9, "Mrs. Jones"},
      {{"", "", "", "", "", "Mrs.", "Mary", "", "Jones", "II"}, 10, "Mary"},
      {{"", "", "", "", "", "Mrs.", "Mary", "A", "Jones", "II"}, 11, "Mrs. Mary A Jones II"},
      {{"", "", "", "", "", "Mrs.", "Mary", "A", "Jones", "II"}, 12, "Mary Jones II"},
      {{"Mr.", "John", "", "Smith", "", "Mrs.", "Mary", "", "Smith", ""}, 0, ""},
      {{"Mr.", "John", "", "Smith", "", "Mrs.", "Mary", "", "Smith", ""}, 13, ""},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed number and text tell
  // which row failed.
  for (const auto& c : cases) EXPECT_EQ(Info(c.pair, c.info), c.expected) << "info " << c.info << ": " << c.expected;
  const Pair none{"", "", "", "", "", "", "", "", "", ""};
  // With no parts at all, no text may leave a stray "and" or blank behind. The loop includes 0 and
  // 13, one step outside the range at each end.
  for (std::int16_t info = 0; info <= 13; ++info) EXPECT_EQ(Info(none, info), "") << info;
}

// Late-bound, the field handler's GetHouseholdInfo reads the parts of any object that has them,
// not only of its own parsed-name record; Nothing is an error.
TEST(HouseholdInfo, TheFieldHandlerReadsThePartsByName) {
  // Shares no type with cParseName except through the dispatch base; only the property names in
  // its table match.
  class Names : public com::FieldObject<Names> {
   public:
    // Middle and Suffix stay empty, so the expected text also shows that an absent part adds no
    // extra blank.
    std::string Prefix = "Mr.", First = "John", Middle, Last = "Smith", Suffix;
    std::string Prefix2 = "Mrs.", First2 = "Mary", Middle2, Last2 = "Smith", Suffix2;
    const com::DispatchTable& Table() const override {
      // Built once, on the first call, and shared by all instances. Being static, it outlives the
      // call, which the returned reference requires.
      static const auto table = [] {
        auto b = com::DispatchTable::Build<Names>("Names");
        COM_FIELD(b, Names, "Prefix", Prefix);
        COM_FIELD(b, Names, "First", First);
        COM_FIELD(b, Names, "Middle", Middle);
        COM_FIELD(b, Names, "Last", Last);
        COM_FIELD(b, Names, "Suffix", Suffix);
        COM_FIELD(b, Names, "Prefix2", Prefix2);
        COM_FIELD(b, Names, "First2", First2);
        COM_FIELD(b, Names, "Middle2", Middle2);
        COM_FIELD(b, Names, "Last2", Last2);
        COM_FIELD(b, Names, "Suffix2", Suffix2);
        return b.Done();
      }();
      return table;
    }
  };
  auto handler = com::MakeObject<cFieldHandler>();
  const com::Variant h(static_cast<com::IDispatch*>(handler.get()));
  auto names = com::MakeObject<Names>();
  const com::Variant foreign(static_cast<com::IDispatch*>(names.get()));
  // Text 3 merges the prefixes, joins the first names and writes the shared Smith once.
  EXPECT_EQ(com::Call(h, "GetHouseholdInfo", foreign, std::int16_t{3}).ToString(), "Mr. and Mrs. John and Mary Smith");
  auto own = com::MakeObject<cParseName>();
  // Only the two first names are set. Text 2 prefers first names, so the result needs neither
  // prefix nor last name.
  own->First = "Ann", own->First2 = "Bo";
  EXPECT_EQ(com::Call(h, "GetHouseholdInfo", com::Variant(static_cast<com::IDispatch*>(own.get())), std::int16_t{2})
                .ToString(),
            "Ann and Bo");
  // Text number 1 is valid, so the error comes from the missing object. A record with empty parts
  // would give "" instead.
  EXPECT_THROW(com::Call(h, "GetHouseholdInfo", com::Variant::Nothing(), std::int16_t{1}), com::ComError);
}

}  // namespace
}  // namespace bvhandler
