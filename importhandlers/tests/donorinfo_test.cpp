// The donor-information handler: display names, profiles, first- and last-name lines, trace
// names and the donation line as tables over the handler text; salutations and addressees by
// the stored profile; the organisation addressee layouts; the default rule and the failures
// that give Empty without it.
#include <gtest/gtest.h>

#include "handler_fixture.h"
#include "host/Application.h"
#include "importhandlers/DonorInfoHandler.h"
#include "importhandlers/DonorTexts.h"
#include "importhandlers/MembershipHandler.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "tarvex/xField.h"

namespace bvhandler {
namespace {

using com::Variant;

// The elements 3 to 19 of a handler text; names are static texts, "" is "?IGNORE?".
struct Row {
  // The declaration order is also the order in which Text writes the elements: given is element 3,
  // first is 5, org is 9 and amount is 15. The tables use designated initialisers, which must
  // follow this order too.
  const char *given = "", *prefix = "", *first = "", *middle = "", *last = "", *suffix = "", *org = "";
  const char *prefix2 = "", *first2 = "", *middle2 = "", *last2 = "", *suffix2 = "", *amount = "";
};

// Only a zero-length value turns into the ignore mark. A value of blanks, such as "   ", stays a
// static text, which the default-rule test relies on.
std::string Element(const char* value) { return *value ? std::string("|STATIC|") + value : std::string("?IGNORE?"); }

// Builds a complete text of twenty elements: the three fixed ones, thirteen from the row, then key
// (16), format (17), organisation flag (18) and household flag (19). Since format and flags are
// ints here, a test that needs a malformed number has to edit the finished string.
std::string Text(const Row& r, const std::string& key, int format, int orgFlag, int householdFlag) {
  std::string t = "CUSTOM::donor::X";
  for (const char* v : {r.given, r.prefix, r.first, r.middle, r.last, r.suffix, r.org, r.prefix2, r.first2, r.middle2,
                        r.last2, r.suffix2, r.amount})
    t += "::" + Element(v);
  return t + "::" + key + "::" + std::to_string(format) + "::" + std::to_string(orgFlag) + "::" +
         std::to_string(householdFlag);
}

// The core's default values: the organisation addressee layout and attention word.
class DefaultValues : public com::Object {
 public:
  // Tests change these while the handler is in use. The next look-up through ItemByKey sees the
  // new text, because nothing is copied before then.
  std::string layout, attention;
  // Stands in for each object on the way to a value: the collection, its look-up and the item
  // found are all this one object, so a chain of calls ends at Value.
  Variant Self() { return Variant(static_cast<com::IDispatch*>(this)); }
  // Remembers the chosen text in text_ and returns the same object, so a value must be read before
  // the next look-up replaces it. Any key other than "organizationaddressee" answers with the
  // attention word; the first argument is ignored.
  Variant ItemByKey(const std::string&, const std::string& key) {
    text_ = key == "organizationaddressee" ? layout : attention;
    return Self();
  }
  std::string Value() const { return text_; }
  const com::DispatchTable& Table() const override {
    using C = DefaultValues;
    // Built on first use and shared by all instances, which works because the entries are member
    // pointers and hold no object's state.
    static const auto t = com::DispatchTable::Build<C>("DefaultValues")
                              .Get("DefaultValues", &C::Self)
                              .Method("GetDefaultValues", &C::Self)
                              .Get("ItemByKey", &C::ItemByKey)
                              .Get("DefaultValue", &C::Value)
                              .Done();
    return t;
  }

 private:
  std::string text_;
};

class DonorInfoTest : public HandlerTest {
 protected:
  // Mode 2 is the ordinary one for these tests: display names follow the flags in the text. The
  // default-rule test calls Init again with 3 to reach transfer mode, where the stored profile
  // decides.
  void SetUp() override {
    Exec(in, {"CREATE TABLE Donors (ID LONG, Nm TEXT(50), Empty TEXT(5))", "INSERT INTO Donors VALUES (1, 'Ann Lee', '')"});
    app->modules->Register("Provider", defaults);
    // The application is process-wide state, so the handler reaches the settings and session
    // through it and not through an argument. TearDown has to clear it, or the next test would see
    // this fixture's application.
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.get()));
    Variant node;
    handler->Init(node, 2);
  }
  void TearDown() override { benivo::modQuorvane::SetApplication({}); }
  // The value for a row; `profile` (when not Empty) is the stored donor's and the spouse's.
  Variant Of(const std::string& text, const std::string& def = "", const Variant& profile = Variant()) {
    // The source must be made first, since the tables below are added to the source it sets up.
    // Each call starts from a new one, so a profile stored for one value does not reach the next.
    Variant src = SourceOn(1);
    if (!profile.IsEmpty()) {
      // Both tables get the same profile, so a key ending in -SPOUSE can be tested with the same
      // arguments as the plain key.
      for (const char* table : {"donor_donors_persist_profile", "affiliatedonor_spouse_persist_profile"}) {
        auto t = com::MakeObject<tarvex::xTable>();
        auto f = com::MakeObject<tarvex::xField>();
        f->Name = "profile";
        f->Value = profile;
        t->cFields.Add(f, "profile");
        // Marks the table as holding a row; the field's value alone does not say that the record
        // was stored.
        t->HasRecord = true;
        source->DestTables.Add(t, table);
      }
    }
    // The default goes in as a string even when it is blank, so an Empty result comes from the
    // handler's rules or a failure and is not a default handed back.
    return handler->GetValue(Variant(), src, text, 6, 0, "donor", "X", "", 0, Variant(def));
  }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<DefaultValues> defaults = com::MakeObject<DefaultValues>();
  com::ComPtr<cDonorInfoHandler> handler = com::MakeObject<cDonorInfoHandler>();
};

TEST_F(DonorInfoTest, DisplayNamesProfilesAndNameLines) {
  const Row johnSmith{.first = "john", .last = "smith"};
  const Row middle{.first = "john", .middle = "q", .last = "smith"};
  const Row lastOnly{.last = "smith"};
  // A given display name wins over the person's name, whatever the flags and format: format 2 with
  // both flags set still yields "Acme Foundation", with no "Last, First" turn. TRACENAME keeps the
  // letter case as written and adds the person after a comma.
  const Row given{.given = "acme foundation", .first = "x", .last = "y"};
  // With both a person and an organisation present, the organisation flag decides: 0 gives "John"
  // and profile 0, 1 gives "Acme" and profile 1. The row with an organisation alone gives profile
  // 1 without the flag.
  const Row acmeJohn{.first = "john", .org = "acme"};
  const Row acme{.org = "acme"};
  // The second person has no last name and shares the first one's, hence "John and Mary Smith" and
  // a single "Smith" on the last-name line. With household flag 0 the second person is left out
  // and the profile drops from 3 to 0.
  const Row couple{.first = "John", .last = "Smith", .first2 = "Mary"};
  const Row jones{.first = "John", .last = "Smith", .first2 = "Mary", .last2 = "Jones"};
  // A second last name without a second first name makes no couple: even with both flags set the
  // donation line names just "John". The missing amount prints as $0.00, as does one that is no
  // number.
  const Row formB{.first = "John", .org = "Acme", .last2 = "Jones"};
  // Pins a difference in letter case: a household name keeps its small letters, while the single
  // "john smith" comes out as "John Smith".
  const Row lower{.first = "john", .last = "smith", .first2 = "mary"};
  struct Case {
    Row row;
    const char* key;
    int format, orgFlag, householdFlag;
    const char* expected;
  } cases[] = {
      {johnSmith, "DISPLAYNAME", 1, 0, 0, "John Smith"},
      {johnSmith, "displayname", 2, 0, 0, "Smith, John"},
      {middle, "DISPLAYNAME", 2, 0, 0, "Smith, John Q"},
      {lastOnly, "DISPLAYNAME", 2, 0, 0, "Smith"},
      {given, "DISPLAYNAME", 2, 1, 1, "Acme Foundation"},
      {given, "DISPLAYNAMETRACE", 1, 0, 0, "Acme Foundation"},
      {given, "TRACENAME", 1, 0, 0, "acme foundation, x y"},
      {acmeJohn, "DISPLAYNAME", 1, 0, 0, "John"},      {acmeJohn, "PROFILE", 1, 0, 0, "0"},
      {acmeJohn, "DISPLAYNAME", 1, 1, 0, "Acme"},      {acmeJohn, "PROFILE", 1, 1, 0, "1"},
      {acme, "DISPLAYNAME", 1, 0, 0, "Acme"},          {acme, "PROFILE", 1, 0, 0, "1"},
      {couple, "DISPLAYNAME", 1, 0, 1, "John and Mary Smith"},
      {couple, "DISPLAYNAME", 2, 0, 1, "Smith, John and Mary"},
      {couple, "FIRSTNAME", 1, 0, 1, "John & Mary"},   {couple, "LASTNAME", 1, 0, 1, "Smith"},
      {couple, "PROFILE", 1, 0, 1, "3"},
      {couple, "DISPLAYNAME", 1, 0, 0, "John Smith"},  {couple, "FIRSTNAME", 1, 0, 0, "John"},
      {couple, "LASTNAME", 1, 0, 0, "Smith"},          {couple, "PROFILE", 1, 0, 0, "0"},
      {jones, "DISPLAYNAME", 1, 0, 1, "John Smith and Mary Jones"},
      {jones, "DISPLAYNAME", 2, 0, 1, "Smith, John and Jones, Mary"},
      {jones, "LASTNAME", 1, 0, 1, "Smith & Jones"},
      {formB, "DISPLAYNAMETRACE", 1, 1, 0, "Acme"},
      {formB, "DONATIONDISPLAY", 1, 1, 1, "$0.00 - John"},
      {Row{.first = "John", .last = "Smith", .amount = "25"}, "DONATIONDISPLAY", 1, 0, 0, "$25.00 - John Smith"},
      {Row{.first = "John", .last = "Smith", .amount = "n/a"}, "DONATIONDISPLAY", 1, 0, 0, "$0.00 - John Smith"},
      {Row{.first = "John", .last = "Smith", .org = "Acme"}, "TRACENAME", 1, 0, 0, "John Smith, Acme"},
      {acme, "TRACENAME", 1, 0, 0, "acme"},
      {lower, "DISPLAYNAME", 1, 0, 1, "john and mary smith"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Of(Text(c.row, c.key, c.format, c.orgFlag, c.householdFlag)).ToDisplayString(), c.expected)
        << c.key << " " << c.expected;
}

TEST_F(DonorInfoTest, SalutationsAndAddresseesFollowTheStoredProfile) {
  // The suffix appears in the formal addressee alone; the formal salutation takes prefix and last
  // name, the informal one the first name.
  const Row individual{.prefix = "Mr.", .first = "John", .last = "Smith", .suffix = "Jr."};
  const Row noPrefix{.first = "John", .last = "Smith"};
  // Without a first name the middle name shrinks to its initial, "Quincy" to "Q.", and the blank
  // that would follow the first name stays in front. The expected texts keep that leading blank on
  // purpose, so trimming the result would break them.
  const Row middleOnly{.middle = "Quincy", .last = "Smith"};
  const Row household{.prefix = "Mr.", .first = "John", .last = "Smith", .prefix2 = "Mrs.", .first2 = "Mary"};
  // One missing prefix drops the formal style for both people: salutation and addressee alike
  // become "John and Mary Smith", not a mix of titled and untitled names.
  const Row noSpousePrefix{.prefix = "Mr.", .first = "John", .last = "Smith", .first2 = "Mary"};
  const Row jones{.prefix = "Mr.", .first = "John", .last = "Smith", .prefix2 = "Mrs.", .first2 = "Mary", .last2 = "Jones"};
  const Row noSpouseFirst{.prefix = "Mr.", .first = "John", .last = "Smith", .prefix2 = "Mrs."};
  // Profile 1 with no organisation name falls back to the person, so the result is not blank.
  const Row orgNoName{.first = "Ann", .last = "Lee"};
  struct Case {
    Row row;
    std::int16_t profile;
    const char* key;
    const char* expected;
  } cases[] = {
      {individual, 0, "SALUTATIONFORMAL", "Mr. Smith"},        {individual, 0, "SALUTATIONINFORMAL", "John"},
      {individual, 0, "ADDRESSEEFORMAL", "Mr. John Smith Jr."}, {individual, 0, "ADDRESSEEINFORMAL", "John Smith"},
      {noPrefix, 0, "SALUTATIONFORMAL", "John"},               {noPrefix, 0, "ADDRESSEEFORMAL", "John Smith"},
      {middleOnly, 0, "SALUTATIONFORMAL", " Q. Smith"},        {middleOnly, 0, "SALUTATIONINFORMAL", " Q. Smith"},
      {middleOnly, 0, "ADDRESSEEFORMAL", " Q. Smith"},         {middleOnly, 0, "ADDRESSEEINFORMAL", " Q. Smith"},
      {household, 3, "SALUTATIONFORMAL", "Mr. and Mrs. Smith"}, {household, 3, "SALUTATIONINFORMAL", "John and Mary"},
      {household, 3, "ADDRESSEEFORMAL", "Mr. and Mrs. John Smith"},
      {household, 3, "ADDRESSEEINFORMAL", "John and Mary Smith"},
      {noSpousePrefix, 3, "SALUTATIONFORMAL", "John and Mary Smith"},
      {noSpousePrefix, 3, "ADDRESSEEFORMAL", "John and Mary Smith"},
      {jones, 3, "SALUTATIONFORMAL", "Mr. Smith and Mrs. Jones"},
      {jones, 3, "ADDRESSEEFORMAL", "Mr. John Smith and Mrs. Mary Jones"},
      {jones, 3, "ADDRESSEEINFORMAL", "John Smith and Mary Jones"},
      {noSpouseFirst, 3, "SALUTATIONFORMAL", "Mr. Smith"},     // the individual rules
      {orgNoName, 1, "ADDRESSEEFORMAL", "Ann Lee"},            {orgNoName, 1, "ADDRESSEEINFORMAL", "Ann Lee"},
      {orgNoName, 1, "SALUTATIONFORMAL", "Ann"},               {orgNoName, 1, "SALUTATIONINFORMAL", "Ann"},
      {household, 3, "SALUTATIONINFORMAL-SPOUSE", "John and Mary"},
  };
  // Both flags are 0 for all rows, so the household texts here can come only from the stored
  // profile 3.
  for (const auto& c : cases)
    EXPECT_EQ(Of(Text(c.row, c.key, 1, 0, 0), "", Variant(c.profile)).ToDisplayString(), c.expected)
        << c.key << " " << c.expected;
  // A record without a stored profile gives Empty even with a default, and so does a format
  // beyond 16 bits.
  EXPECT_TRUE(Of(Text(individual, "SALUTATIONFORMAL", 1, 0, 0), "Friend").IsEmpty());
  EXPECT_TRUE(Of(Text(individual, "ADDRESSEEFORMAL", 70000, 0, 0), "Friend", Variant(std::int16_t{0})).IsEmpty());
  // 32767 is the largest signed 16-bit number and still passes, which shows that 70000 fails for
  // its width and not because the format is unfamiliar.
  EXPECT_EQ(Of(Text(individual, "ADDRESSEEFORMAL", 32767, 0, 0), "Friend", Variant(std::int16_t{0})).ToDisplayString(),
            "Mr. John Smith Jr.");
  // A stored profile that is no 16-bit whole number fails the value too, the spouse's as well.
  for (const Variant& stored : {Variant(std::int32_t{40000}), Variant("x"), Variant("")})
    for (const char* key : {"SALUTATIONFORMAL", "ADDRESSEEINFORMAL-SPOUSE"})
      EXPECT_TRUE(Of(Text(individual, key, 1, 0, 0), "Friend", stored).IsEmpty()) << key << " " << stored.ToDisplayString();
}

TEST_F(DonorInfoTest, OrganisationAddresseesFollowTheSettings) {
  const Row contact{.prefix = "Ms.", .first = "Ann", .last = "Lee", .org = "Acme"};
  // With no person to address, all five layouts collapse to the organisation's name, with no
  // attention word and no stray line break.
  const Row alone{.org = "Acme"};
  // Layouts 2 and 4 put the person first, 3 and 4 drop the attention word, and 5 drops the person.
  // An unset layout puts the organisation first and keeps the word.
  const std::pair<const char*, const char*> layouts[] = {{"", "Acme\r\nATTN Ms. Ann Lee"},
                                                         {"2", "ATTN Ms. Ann Lee\r\nAcme"},
                                                         {"3", "Acme\r\nMs. Ann Lee"},
                                                         {"4", "Ms. Ann Lee\r\nAcme"},
                                                         {"5", "Acme"}};
  for (const auto& [layout, expected] : layouts) {
    // The same handler serves the whole loop, so the changing results also show that the layout is
    // looked up again for later values and not kept from the first.
    defaults->layout = layout;
    EXPECT_EQ(Of(Text(contact, "ADDRESSEEFORMAL", 1, 0, 0), "", Variant(std::int16_t{1})).ToDisplayString(), expected);
    EXPECT_EQ(Of(Text(alone, "ADDRESSEEINFORMAL", 1, 0, 0), "", Variant(std::int16_t{1})).ToDisplayString(), "Acme");
  }
  defaults->layout = "2";
  // The configured word replaces ATTN as written, colon included, with one blank before the name.
  defaults->attention = "Attention:";
  EXPECT_EQ(Of(Text(contact, "ADDRESSEEFORMAL", 1, 0, 0), "", Variant(std::int16_t{1})).ToDisplayString(),
            "Attention: Ms. Ann Lee\r\nAcme");
  // The settings are read for every addressee, so without the application an addressee fails
  // (Empty, the default unused), an organisation's or a person's alike; a salutation needs no
  // setting.
  benivo::modQuorvane::SetApplication({});
  EXPECT_TRUE(Of(Text(contact, "ADDRESSEEFORMAL", 1, 0, 0), "Friend", Variant(std::int16_t{1})).IsEmpty());
  EXPECT_TRUE(Of(Text(contact, "ADDRESSEEINFORMAL-SPOUSE", 1, 0, 0), "Friend", Variant(std::int16_t{0})).IsEmpty());
  // Profile 1 does not bring the organisation into a salutation: it is prefix and last name, as
  // for an individual.
  EXPECT_EQ(Of(Text(contact, "SALUTATIONFORMAL", 1, 0, 0), "Friend", Variant(std::int16_t{1})).ToDisplayString(),
            "Ms. Lee");
}

TEST_F(DonorInfoTest, TheDefaultRuleAndTheFailuresWithoutIt) {
  // A fixed clock lets COMMAND::NOW be compared exactly; the .5 is noon, so a result cut to the
  // whole day would fail.
  benivo::clock::SetNowForTesting(45000.5);
  // Blanks count as no name, so the trace name takes the default even though the element is a real
  // static text and not the ignore mark.
  const Row blanks{.given = "   "};
  const std::pair<const char*, const char*> rules[] = {{"COMMAND::STATIC::Friend", "Friend"},
                                                          {"COMMAND::AUTO", "<empty>"},
                                                          {"Anonymous", "Anonymous"},
                                                          {"COMMAND", "<empty>"}};
  for (const auto& [def, expected] : rules) {
    const Variant v = Of(Text(blanks, "TRACENAME", 1, 0, 0), def);
    // Empty gets a visible word of its own so that a blank string returned by mistake cannot pass
    // for it.
    EXPECT_EQ(v.IsEmpty() ? "<empty>" : v.ToDisplayString(), expected) << def;
  }
  EXPECT_DOUBLE_EQ(Of(Text(blanks, "TRACENAME", 1, 0, 0), "COMMAND::NOW").ToDate().days, 45000.5);
  // Returns to the real clock here because this fixture's TearDown resets the application but not
  // the clock.
  benivo::clock::SetNowForTesting(std::nullopt);
  // Fewer than twenty elements, or a format that is no number: Empty, the default not used.
  EXPECT_TRUE(handler->GetValue(Variant(), SourceOn(1), "CUSTOM::Donor::X::FirstName", 6, 0, "", "", "", 0, Variant("d")).IsEmpty());
  std::string text = Text(Row{.first = "John"}, "FIRSTNAME", 1, 0, 0);
  // The 12 characters replaced are "FIRSTNAME" (9), "::" (2) and "1" (1), so the number of
  // elements stays twenty and the format is the one thing wrong.
  text.replace(text.find("FIRSTNAME::1"), 12, "FIRSTNAME::abc");
  EXPECT_TRUE(Of(text, "d").IsEmpty());
  // A key not in the table walks the elements as columns: the number elements are none.
  EXPECT_TRUE(Of(Text(Row{.first = "John"}, "NM", 1, 0, 0), "d").IsEmpty());
  // In transfer mode DISPLAYNAME takes the stored profile.
  Variant node;
  handler->Init(node, 3);
  const Row acmeJohn{.first = "john", .org = "acme"};
  // The same row with organisation flag 0 gives "John" in mode 2; here the stored profile 1
  // overrides the flag and gives "Acme".
  EXPECT_EQ(Of(Text(acmeJohn, "DISPLAYNAME", 1, 0, 0), "", Variant(std::int16_t{1})).ToDisplayString(), "Acme");
  // With no stored profile in transfer mode the value fails; it neither falls back to the flags
  // nor takes the default.
  EXPECT_TRUE(Of(Text(acmeJohn, "DISPLAYNAME", 1, 0, 0), "d").IsEmpty());
  // A stored profile whose part is missing names no one, and the default applies: an
  // organisation without its name, a person with only an organisation, a household whose
  // second person has no last name.
  const struct {
    Row row;
    std::int16_t profile;
  } unnamed[] = {{Row{.first = "john", .last = "smith"}, 1},
                 {Row{.org = "acme"}, 0},
                 {Row{.first = "John", .last = " ", .first2 = "Mary"}, 3}};
  for (const auto& u : unnamed)
    EXPECT_EQ(Of(Text(u.row, "DISPLAYNAME", 1, 0, 1), "Friend", Variant(u.profile)).ToDisplayString(), "Friend")
        << u.profile;
  // The counterpart to the rows above: profile 0 with a complete person yields the name, so
  // "Friend" there is due to the missing part and not to the mode.
  EXPECT_EQ(Of(Text(Row{.first = "john", .last = "smith"}, "DISPLAYNAME", 1, 0, 0), "Friend", Variant(std::int16_t{0}))
                .ToDisplayString(),
            "John Smith");
  // The stored profile is a 32-bit number: one too wide for 16 bits is a profile that names no
  // one (the default), one that is no number fails the value.
  const struct {
    Variant profile;
    const char* expected;
  } stored[] = {{Variant(std::int32_t{40000}), "Friend"},
                {Variant(std::int32_t{65537}), "Friend"},
                {Variant(std::int32_t{2}), "Friend"},
                {Variant("x"), "<empty>"},
                {Variant("3"), "John Smith"}};
  // Unlike a salutation, where 40000 makes the value Empty, a display name reads 40000 as a
  // profile without a name and takes the default. The text "3" is accepted as a number, and a
  // household with no second person comes out as "John Smith".
  for (const auto& c : stored) {
    const Variant v = Of(Text(Row{.first = "john", .last = "smith"}, "DISPLAYNAME", 1, 0, 0), "Friend", c.profile);
    EXPECT_EQ(v.IsEmpty() ? "<empty>" : v.ToDisplayString(), c.expected) << c.profile.ToDisplayString();
  }
}

// A key outside the table joins the elements from 3 on as columns, static texts and
// COMMAND::STATIC texts; a COMMAND the text cuts short fails the value.
TEST_F(DonorInfoTest, AKeyOutsideTheTableJoinsItsElements) {
  // The columns named 1 and 0 let the format and flag elements resolve, so the walk gets past
  // them. They need brackets because a bare number is no column name in SQL.
  Exec(in, {"CREATE TABLE Walk (ID LONG, Kind TEXT(9), [1] TEXT(5), [0] TEXT(5))",
            "INSERT INTO Walk VALUES (1, 'k', 'one', 'zero')"});
  std::string text = "CUSTOM::donor::X";
  // Thirteen ignored elements fill places 3 to 15 and add nothing to the joined text, not even a
  // blank.
  for (int i = 3; i <= 15; ++i) text += "::?IGNORE?";
  text += "::Kind::1::0::0";
  auto value = [&](const std::string& t) {
    return handler->GetValue(Variant(), SourceOn(1, "Walk"), t, 6, 0, "donor", "X", "", 0, Variant("d"));
  };
  // Kind, 1, 0 and 0 read as columns give "k one zero zero". The text after COMMAND::STATIC keeps
  // its letter case, while the |STATIC| text comes out in capitals, "x" as "X".
  EXPECT_EQ(value(text + "::COMMAND::STATIC::Hello::|STATIC|x").ToDisplayString(), "k one zero zero Hello X");
  // Without STATIC after it, COMMAND is skipped and the next element is read as a column, so Kind
  // gives "k" a second time.
  EXPECT_EQ(value(text + "::COMMAND::Kind").ToDisplayString(), "k one zero zero k");
  EXPECT_TRUE(value(text + "::COMMAND::STATIC").IsEmpty());
  EXPECT_TRUE(value(text + "::COMMAND").IsEmpty());
}

TEST_F(DonorInfoTest, TheMembershipLineNamesStatusLevelAndDonor) {
  auto levels = com::MakeObject<cMembershipLevelHandler>();
  auto statuses = com::MakeObject<cMembershipHandler>();
  levels->Reset();
  statuses->Reset();
  // The level supplies "Annual/Gold" and the status supplies "Active". The row below names them as
  // "gold" and "current", so the look-ups must also match in another letter case.
  levels->Add(4, "Gold", "2", "Annual", "GOLD");
  statuses->Add(1, "Active", "1", "Current");
  app->session->PutValue("import-membershiplevelhandler", Variant(static_cast<com::IDispatch*>(levels.get())));
  app->session->PutValue("import-membershiphandler", Variant(static_cast<com::IDispatch*>(statuses.get())));
  // For this key the amount element carries two parts, level first and status second, separated by
  // "~|~".
  const Row row{.first = "John", .last = "Smith", .amount = "|STATIC|gold~|~|STATIC|current"};
  std::string text = Text(row, "MEMBERSHIPDISPLAY", 1, 0, 0);
  // Element puts its own |STATIC| before a value that already starts with one; the 16 characters
  // replaced are the doubled 8-character mark.
  text.replace(text.find("|STATIC||STATIC|"), 16, "|STATIC|");  // the element as written
  EXPECT_EQ(Of(text).ToDisplayString(), "Active Annual/Gold - John Smith");
  // With the statuses gone the level still matches, yet the whole line fails: the result is Empty,
  // neither a partial line nor the default.
  statuses->Reset();
  EXPECT_TRUE(Of(text, "d").IsEmpty());
}

}  // namespace
}  // namespace bvhandler
