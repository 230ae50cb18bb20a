// The donor manager's lists and searches: the small donor, deleted donors, all donors, the
// search criteria through the item list, the duplicate search rules, the accounting-id names
// and the new donor with the organisation's defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "com/collection.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "donors/DonorCriteria.h"
#include "donors/Donors.h"
#include "fixture.h"
#include "procedures/common.h"

namespace donors::testing {
namespace {

using com::Variant;

// Runs the donor manager's list, search, duplicate, accounting-name and new-donor calls against a
// Jet database whose rows the tests write themselves. Rows go in as SQL literals through Person,
// results come back as late-bound Variants, and Displays reduces a list to its display names so
// that content and order are compared in one step. Failures show up in app->shell->errors and
// LastError(); that list grows through a test, so loops that judge it case by case clear it first.
// SetUp must open the database before it inserts the status row that Person refers to by default.
class DonorListsTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    OpenJet();
    Sql("INSERT INTO donor_list_status ([value], [visible]) VALUES ('Active', True)");  // id 1
  }
  // Values in more are SQL literals, not plain text: a string brings its own quotes ("'Oslo'") and
  // "NULL" stores a Null. The defaults below apply only when the key is absent, and the key must
  // be spelled the same way: "profile" without brackets would not replace "[profile]". The three
  // name arguments overwrite equal keys in more. The result is the new row's id.
  std::int32_t Person(const std::string& first, const std::string& last, const std::string& display,
                      std::map<std::string, std::string> more = {}) {
    // Only the three name arguments pass through VToSQL, so a caller can write O'Brien as it is
    // there, while a quote inside a value of more has to be doubled by hand.
    auto quoted = [](const std::string& t) { return benivo::modCommon::VToSQL(Variant(t), benivo::icOTHER + 1); };
    more["fName"] = quoted(first);
    more["lName"] = quoted(last);
    more["[display]"] = quoted(display);
    if (!more.count("[profile]")) more["[profile]"] = "0";
    if (!more.count("[entitytype]")) more["[entitytype]"] = "0";  // the save writes both
    // Status 1 is the row SetUp inserted, so a donor has an existing status unless a test
    // overrides it.
    if (!more.count("FKstatus")) more["FKstatus"] = "1";
    if (!more.count("[deleted]")) more["[deleted]"] = "False";
    return InsertDonor(more);
  }
  // Keeps the order of the list, so comparing the result checks the sorting too. An empty
  // collection gives an empty vector.
  static std::vector<std::string> Displays(const Variant& list) {
    std::vector<std::string> out;
    com::ForEach(list, [&](const Variant& d) { out.push_back(com::Get(d, "Display").ToString()); });
    return out;
  }
  static com::ComPtr<DonorCriteria> Criteria() { return com::MakeObject<DonorCriteria>(); }
  // Hands the criteria over as a bare IDispatch. Leaving fill out stands for an omitted optional
  // argument, which the manager treats as a request for full records.
  Variant Search(const com::ComPtr<DonorCriteria>& c, Variant fill = com::Missing()) {
    return manage->GetDonorsBySearch(Variant(static_cast<com::IDispatch*>(c.get())), fill);
  }
};

TEST_F(DonorListsTest, TheSmallDonorIsLightCleanAndPartial) {
  const std::int32_t id = Person("Ann", "Lee", "Lee, Ann", {{"jobTitle", "'Chair'"}, {"FKMailing", "4"}, {"city", "'Oslo'"}});
  auto donor = AsDonor(manage->GetSmallDonor(id));
  ASSERT_TRUE(donor) << LastError();
  EXPECT_EQ(com::Get(donor, "JobTitle").ToString(), "Chair");
  EXPECT_EQ(com::Get(donor, "FKmailing").ToInt32(), 4);
  EXPECT_EQ(com::Get(donor, "City").ToString(), "");  // not among its columns
  EXPECT_FALSE(donor->IsDirty());
  EXPECT_TRUE(donor->IsPartial());
  // The table holds one donor, so id + 100 matches no row. That gives Nothing and, as the next
  // check shows, no report.
  EXPECT_TRUE(manage->GetSmallDonor(id + 100).IsNothing());
  EXPECT_TRUE(app->shell->errors.empty());
}

TEST_F(DonorListsTest, TheSmallDonorAlwaysTakesTheProfile) {
  // A stored profile comes over whatever it is; a row without one is not passed off as an
  // individual: the load fails and says so.
  const struct {
    const char* profile;
    bool loads;
    std::int32_t expected;
  } cases[] = {{"0", true, 0}, {"1", true, 1}, {"3", true, 3}, {"NULL", false, 0}};
  for (const auto& c : cases) {
    // Without this, a case that expects an empty error list could see the report of an earlier
    // one.
    app->shell->errors.clear();
    const std::int32_t id = Person("Ann", "Lee", "Lee, Ann", {{"[profile]", c.profile}});
    const Variant result = manage->GetSmallDonor(id);
    if (c.loads) {
      auto donor = AsDonor(result);
      ASSERT_TRUE(donor) << c.profile << ": " << LastError();
      EXPECT_EQ(com::Get(donor, "Profile").ToInt32(), c.expected) << c.profile;
      EXPECT_TRUE(app->shell->errors.empty()) << c.profile;
    } else {
      EXPECT_FALSE(result.IsObject()) << c.profile;
      // rfind with position 0 can match only at the start, so this is a prefix test; the text
      // after the prefix is left open.
      EXPECT_EQ(LastError().rfind("DonorManage:GetSmallDonor:", 0), 0u) << LastError();
    }
  }
}

TEST_F(DonorListsTest, DeletedDonorsComeByDisplayThenIdWithinTheLimit) {
  EXPECT_TRUE(manage->GetDeletedDonors(com::Missing()).IsNothing());  // none: no collection at all
  // Inserted out of alphabetical order, so the expected order can't come from insertion. Dee keeps
  // the default "False" and must not appear.
  for (const char* name : {"Cy", "Ann", "Bob", "Ann"}) Person(name, "X", name, {{"[deleted]", "True"}});
  Person("Dee", "X", "Dee");
  EXPECT_EQ(Displays(manage->GetDeletedDonors(com::Missing())), (std::vector<std::string>{"Ann", "Ann", "Bob", "Cy"}));
  // The limit cuts after the sort: the two rows are both Anns, although Cy was inserted first.
  Variant two = manage->GetDeletedDonors(Variant(2));
  EXPECT_EQ(Displays(two), (std::vector<std::string>{"Ann", "Ann"}));
  // The setters' changed mark stays; the record is still only part of the donor.
  auto first = AsDonor(com::Get(two, "Item", 1));
  EXPECT_TRUE(first->IsDirty());
  EXPECT_FALSE(first->IsNew());
  EXPECT_TRUE(first->IsPartial());
}

TEST_F(DonorListsTest, GetDonorsLeavesDeletedOutUnlessAskedAndReportsNothing) {
  Person("Ann", "Lee", "Ann");
  Person("Bob", "Ray", "Bob", {{"[deleted]", "True"}});
  Variant missing = com::Missing(), yes(true);
  // Ann alone is counted when the flag is omitted; with true the deleted Bob comes in as well.
  EXPECT_EQ(com::Get(manage->GetDonors(missing), "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(manage->GetDonors(yes), "Count").ToInt32(), 2);
  EXPECT_TRUE(app->shell->errors.empty());
}

TEST_F(DonorListsTest, SearchCriteriaFilterTheList) {
  // The company is a raw SQL literal, so the doubled quote stores O'Brien Trust with a single one.
  Person("Ann", "Lee", "Lee Smith Ann", {{"CompanyName", "'O''Brien Trust'"}});
  Person("Bob", "Ray", "Ray Bob", {{"CompanyName", "'Acme'"}});
  Person("Cy", "Sun", "Sun Cy");
  struct Case {
    const char* search;
    const char* company;
    const char* where;
    const char* order;
    Variant max;
    std::vector<std::string> expected;
  };
  // An empty string leaves its criterion out and a maximum of 0 sets no limit, which is why the
  // first case returns all three donors. With "display" and 2, the ascending list Lee, Ray, Sun is
  // cut after Ray. The company is compared without regard to case ("acme" finds Acme), and a % in
  // it works as a wildcard. Cases without an order expect at most one donor, so no order is
  // assumed.
  const Case cases[] = {
      {"", "", "", "display DESC", 0, {"Sun Cy", "Ray Bob", "Lee Smith Ann"}},
      {"lee  ann", "", "", "", 0, {"Lee Smith Ann"}},  // two blanks: two wildcards in the middle
      {"", "O'Brien%", "", "", 0, {"Lee Smith Ann"}},   // a quote is matched as written
      {"", "acme", "", "", 0, {"Ray Bob"}},
      {"", "", "fName = 'Cy'", "", 0, {"Sun Cy"}},
      {"", "", "", "display", 2, {"Lee Smith Ann", "Ray Bob"}},
      {"", "", "", "display", -1, {"Lee Smith Ann", "Ray Bob", "Sun Cy"}},  // no limit
      {"", "", "", "display", Variant::Null(), {"Lee Smith Ann", "Ray Bob", "Sun Cy"}},  // no limit either
      {"zzz", "", "", "", 0, {}},
  };
  for (const auto& c : cases) {
    // A new criteria object for each case keeps one case's settings from leaking into the next.
    auto criteria = Criteria();
    criteria->SearchString = Variant(c.search);
    criteria->CompanyName = c.company;
    criteria->CustomWhere = Variant(c.where);
    criteria->CustomOrderBy = Variant(c.order);
    criteria->MaxResults = c.max;
    EXPECT_EQ(Displays(Search(criteria)), c.expected) << c.search << c.company << c.where;
  }
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// The donor search of the Find a Donor dialog and the duplicate search find a name in either case
// of every letter (Latin-1's, and those beyond Latin Extended-A), its accents counted.
TEST_F(DonorListsTest, SearchesFindANameInEitherCaseOfEveryLetterWithItsAccents) {
  // The names are UTF-8 bytes written as hex escapes. Such an escape swallows every hex digit that
  // follows, so these literals hold only because t and m are not hex digits; before a letter from
  // a to f the literal would have to be split.
  Person("\xC8\x98tefan", "Popa", "\xC8\x98tefan Popa");        // Ștefan Popa
  Person("\xC8\x99tefan", "Ionescu", "\xC8\x99tefan Ionescu");  // ștefan Ionescu
  Person("Stefan", "Klein", "Stefan Klein");
  Person("\xC3\x89mile", "Zola", "\xC3\x89mile Zola");          // Émile Zola
  Person("Emile", "Roux", "Emile Roux");
  const std::vector<std::string> stefans = {"\xC8\x98tefan Popa", "\xC8\x99tefan Ionescu"};
  const struct {
    const char* typed;
    std::vector<std::string> expected;
  } cases[] = {
      {"\xC8\x98TEFAN", stefans},  // ȘTEFAN
      {"\xC8\x99tefan", stefans},
      {"stefan", {"Stefan Klein"}},
      {"\xC3\xA9MILE", {"\xC3\x89mile Zola"}},  // éMILE
      {"emile", {"Emile Roux"}},
  };
  // Order is not under test here, and the two searches need not agree on it: duplicates come by
  // last name, which puts Ionescu before Popa, while the expected list names Popa first. Both
  // sides are therefore sorted before they are compared.
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  for (const auto& c : cases) {
    auto criteria = Criteria();
    criteria->SearchString = Variant(c.typed);
    EXPECT_EQ(sorted(Displays(Search(criteria, Variant(false)))), sorted(c.expected)) << c.typed;
    // The typed text is the first name here. The empty last name matches any, and the third
    // argument is a name nobody has, so a hit can come only from the first name. An empty third
    // argument would match every donor with a display name.
    EXPECT_EQ(sorted(Displays(manage->GetDonorDupes(0, c.typed, Variant(""), Variant("no such name"), com::Missing()))),
              sorted(c.expected))
        << c.typed;
  }
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

TEST_F(DonorListsTest, TheSearchFillsFullOrLightRecords) {
  const std::int32_t id = Person("Ann", "Lee", "Ann", {{"city", "'Oslo'"}});
  auto criteria = Criteria();
  // The omitted argument asks for full records, false for light ones. Both lists come from the
  // same criteria and row, so the differences below are due to the fill alone.
  Variant full = Search(criteria), light = Search(criteria, Variant(false));
  // ItemByKey finds a donor by its id, not by its position.
  EXPECT_EQ(com::Get(com::Get(full, "ItemByKey", id), "City").ToString(), "Oslo");
  auto lightDonor = AsDonor(com::Get(light, "ItemByKey", id));
  EXPECT_EQ(com::Get(lightDonor, "City").ToString(), "");
  EXPECT_EQ(com::Get(lightDonor, "Display").ToString(), "Ann");
  EXPECT_TRUE(lightDonor->IsPartial());
  EXPECT_TRUE(lightDonor->IsDirty());  // its two setters marked it; nothing clears the mark
  EXPECT_FALSE(lightDonor->IsNew());
  EXPECT_FALSE(AsDonor(com::Get(full, "ItemByKey", id))->IsDirty());
}

TEST_F(DonorListsTest, AWholeDonorThatFailsToLoadIsReportedAndLeftOutOfTheList) {
  Person("Ann", "Lee", "Ann");
  Person("Bob", "Ray", "Bob");
  // With this extension registered, the change event that ends a full load fails, so no donor can
  // be loaded whole.
  app->sdk->donors->Register("Stats", "DonorTest.Failing");
  struct Case {
    const char* name;
    std::function<Variant()> list;
  };
  Variant missing = com::Missing();
  // The calls are wrapped in functions so that they run inside the loop, after the errors are
  // cleared, and not while the table is built.
  const Case cases[] = {{"all donors", [&] { return manage->GetDonors(missing); }},
                        {"a full search", [&] { return Search(Criteria()); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell->errors.clear();
    Variant list = c.list();
    ASSERT_TRUE(list.IsObject()) << LastError();
    // Both donors fail, yet the caller still gets a collection, only an empty one.
    // GetDeletedDonors differs: it gives Nothing when there are no rows.
    EXPECT_EQ(com::Get(list, "Count").ToInt32(), 0);
    ASSERT_EQ(app->shell->errors.size(), 2u);  // one report for each donor, as its own load gives
    for (const auto& e : app->shell->errors)
      EXPECT_EQ(e.message.rfind("DonorManage:GetDonor:Failed calling 'OnChange()'", 0), 0u) << e.message;
  }
}

TEST_F(DonorListsTest, EveryDonorOfAListCarriesTheRegisteredExtensions) {
  // The registrations are read once for a list; each donor still gets its own extensions.
  for (const char* name : {"Ann", "Bob", "Cy"}) Person(name, "Lee", name, {{"[deleted]", "True"}});
  app->sdk->donors->Register("DonationStats", "DonorTest.Stats");
  // The counter is static, so the test works with the difference and does not depend on its
  // starting value.
  const int before = donormodules::CountingExtension::news;
  for (const Variant& list : {Search(Criteria(), Variant(false)), Search(Criteria(), Variant(true)),
                              manage->GetDeletedDonors(com::Missing())}) {
    // Collects the address of each donor's extension. Three different addresses for three donors
    // mean that none is shared; the list keeps the objects alive meanwhile, so an address can't be
    // reused.
    std::set<com::IDispatch*> seen;
    com::ForEach(list, [&](const Variant& d) {
      Variant stats = com::Get(com::Get(d, "Extended"), "DonationStats");
      // Inside a lambda ASSERT_TRUE leaves only the lambda: the loop goes on with the next donor,
      // and the size check below still runs.
      ASSERT_TRUE(stats.IsObject());
      // The extension's parent must be the donor it was reached from, not another donor of the
      // same list.
      EXPECT_EQ(com::Get(com::Get(stats, "Parent"), "Display").ToString(), com::Get(d, "Display").ToString());
      seen.insert(stats.RawDispatch());
    });
    EXPECT_EQ(seen.size(), 3u);
  }
  // Three lists of three donors with one registration make 9 new extensions. A tenth would mean
  // one was made and dropped.
  EXPECT_EQ(donormodules::CountingExtension::news - before, 9);
}

// A registration list of a class of its own, which a search reads through its enumerator.
class RegistrationList : public com::Collection {};

TEST_F(DonorListsTest, EachSearchFollowsTheRegistrationsOfTheMoment) {
  for (const char* name : {"Ann", "Bob"}) Person(name, "Lee", name);
  auto& sdk = *app->sdk->donors;
  auto made = [&] {  // the extensions made for one light search of both donors
    const int before = donormodules::CountingExtension::news;
    EXPECT_EQ(com::Get(Search(Criteria(), Variant(false)), "Count").ToInt32(), 2);
    return donormodules::CountingExtension::news - before;
  };
  for (const bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "the host's plain collection" : "a collection class of its own");
    // Replaces the whole registration list, so each pass starts with no registrations. The
    // explicit ComPtr conversion gives both arms of the conditional the same type.
    sdk.extensions = plain ? com::MakeObject<com::Collection>() : com::ComPtr<com::Collection>(com::MakeObject<RegistrationList>());
    EXPECT_EQ(made(), 0);
    sdk.Register("DonationStats", "DonorTest.Stats");
    // Two donors times one registration. The second registration below names the same class under
    // another name and still counts separately, which makes 2 x 2 = 4.
    EXPECT_EQ(made(), 2);
    sdk.Register("MoreStats", "DonorTest.Stats");
    EXPECT_EQ(made(), 4);
    // A registration renamed after it was added: the donors carry it under its new name.
    static_cast<donormodules::ClassExtension*>(sdk.extensions->Item(2).RawDispatch())->className = "OtherStats";
    Variant first = com::Get(Search(Criteria(), Variant(false)), "Item", 1);
    EXPECT_TRUE(com::Get(com::Get(first, "Extended"), "OtherStats").IsObject());
    // Drops "DonationStats" and leaves the renamed registration, so a search of two donors makes 2
    // extensions again.
    sdk.extensions->Remove(1);
    EXPECT_EQ(made(), 2);
    sdk.extensions->Clear();
    EXPECT_EQ(made(), 0);
  }
}

TEST_F(DonorListsTest, ASearchWithoutCriteriaOrWithBadOnesIsReported) {
  // Nothing as criteria has its own message and code and gives Nothing back. The other failures in
  // this test give Empty, so a caller can tell the two apart.
  EXPECT_TRUE(manage->GetDonorsBySearch(Variant::Nothing(), com::Missing()).IsNothing());
  EXPECT_EQ(LastError(), "The GetDonorsBySearch method requires a valid search class");
  EXPECT_EQ(app->shell->errors.back().code, -1);
  // Anything else that is no search description fails the search.
  for (const Variant& other : {Variant(), Variant("criteria"), manage->GetNewDonor()}) {
    EXPECT_TRUE(manage->GetDonorsBySearch(other, com::Missing()).IsEmpty());
    EXPECT_EQ(LastError(), std::string("GetDonorsBySearch could not be executed err=") +
                               (other.IsObject() ? "Type mismatch" : "Object required") + ")");
    EXPECT_EQ(app->shell->errors.back().code, 1717);
  }
  auto criteria = Criteria();
  // The custom condition goes into the statement, so an unknown column fails only when the query
  // runs. The middle of the message is the database's own text, so just the start and the closing
  // bracket are checked.
  criteria->CustomWhere = Variant("no_such_column = 1");
  EXPECT_TRUE(Search(criteria).IsEmpty());
  EXPECT_EQ(LastError().rfind("GetDonorsBySearch could not be executed err=", 0), 0u);
  EXPECT_EQ(LastError().back(), ')');
}

TEST_F(DonorListsTest, DuplicateRulesMatchEveryCriterionAsAPattern) {
  Person("John", "Smith", "Smith, John", {{"nickname", "'Jack'"}});
  Person("Jack", "Smithers", "Smithers, Jack");
  Person("Mary", "O'Brien", "O'Brien, Mary");
  Person("Ann", "Smith", "Ann Smith", {{"FKstatus", "9"}});  // no such status: still found
  Person("Eve", "Smith", "Eve Smith", {{"FKstatus", "0"}});  // none chosen: still found
  Person("Łukasz", "Müller", "Müller, Łukasz");
  Person("Zed", "Zulu", "Zed Zulu", {{"CompanyName", "'Zulu Works'"}, {"[profile]", "1"}});
  // For a person's search c1, c2 and c3 are the first name, last name and display name, passed on
  // in this order.
  struct Case {
    std::int16_t profile;
    const char* c1;
    const char* c2;
    const char* c3;
    std::vector<std::string> expected;
  };
  // Switches a criterion off by matching nobody. An empty string can't do that, because it matches
  // any value.
  const char* none = "no such name";
  // A donor is found when first and last name both match, or when the display name does. For
  // "jack" and "smith", John Smith matches by nickname and Jack Smithers because "smith" may be
  // part of a longer name; Ann and Eve Smith share only the last name and stay out. Mary O'Brien
  // is found by display name alone, with both other criteria switched off.
  const Case cases[] = {
      {0, "jack", "smith", none, {"Smith, John", "Smithers, Jack"}},  // nickname and first name; by last name
      {0, " John ", "Smith", none, {"Smith, John"}},                   // outer blanks do not matter
      {0, "Jo hn", "Smith", none, {}},                                 // inner ones do
      {0, none, none, "O'Brien", {"O'Brien, Mary"}},                   // a quote is matched as written
      {0, "", "smithers", none, {"Smithers, Jack"}},                   // an empty first name matches any
      {0, "John", "Smith", "Smith, John", {"Smith, John"}},            // found twice, listed once
      {0, "Ann", none, "Ann", {"Ann Smith"}},
      {0, "Eve", "smith", none, {"Eve Smith"}},
      {0, "JACK", "SMITHERS", none, {"Smithers, Jack"}},               // without regard to letter case
      {0, "Łukasz", "Müller", none, {"Müller, Łukasz"}},
      {0, "Lukasz", "Muller", none, {}},                               // accents are letters of their own
      {1, "zulu", "", "", {"Zed Zulu"}},
  };
  for (const auto& c : cases) {
    Variant list = manage->GetDonorDupes(c.profile, c.c1, Variant(c.c2), Variant(c.c3), com::Missing());
    // A search that finds no one must still return a collection, as the "Jo hn" case does; a value
    // that is no object would mean the search failed.
    ASSERT_TRUE(list.IsObject()) << LastError();
    EXPECT_EQ(Displays(list), c.expected) << c.c1 << "|" << c.c2 << "|" << c.c3;
  }
  // The count must agree with the list: 2 is the John Smith and Jack Smithers pair from the first
  // case above, 7 is every donor inserted here. The 7 includes Zed Zulu, stored with profile 1, so
  // for profiles 0 and 3 the argument does not filter on the stored profile.
  struct Count {
    std::int16_t profile;
    const char* c3;
    std::int32_t count;
  };
  // An empty display name is the pattern "%%": every donor with a display name is found.
  for (const Count& c : {Count{0, none, 2}, Count{3, none, 2}, Count{2, none, 0}, Count{0, "", 7}, Count{3, "", 7}})
    EXPECT_EQ(manage->GetDonorDupesCount(c.profile, "jack", Variant("smith"), Variant(c.c3), com::Missing()), c.count)
        << c.profile << "|" << c.c3;
  Variant light = manage->GetDonorDupes(0, "John", Variant("Smith"), com::Missing(), com::Missing());
  auto first = AsDonor(com::Get(light, "Item", 1));
  // Unlike the light records of GetDonorsBySearch, which stay marked as changed, those of the
  // duplicate search come without the mark.
  EXPECT_FALSE(first->IsDirty());
  EXPECT_TRUE(first->IsPartial());
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// The found donors are light records of what the search reads: the number, the city beside the
// names, and nothing of the address or e-mail (a person's and an organisation's search alike).
TEST_F(DonorListsTest, DuplicatesCarryOnlyWhatTheSearchReads) {
  const std::int32_t high = Person("Pat", "Kelly", "Kelly, Pat", {{"address", "'12 High Street'"}, {"email", "'pat@kelly.example'"},
                                                                   {"citystate", "'Cork'"}});
  const std::int32_t mill = Person("Pat", "Kelly", "Kelly, Pat", {{"address", "'3 Mill Lane'"}, {"citystate", "'Cobh'"}});
  Person("Kelly Print", "", "Kelly Print", {{"CompanyName", "'Kelly Print'"}, {"[profile]", "1"}, {"address", "'1 Quay'"},
                                            {"email", "'print@kelly.example'"}, {"citystate", "'Cork'"}});
  struct Row {
    std::int32_t id;
    std::string city, address, email;
    // Lets EXPECT_EQ compare whole vectors of rows, field by field.
    bool operator==(const Row&) const = default;
  };
  auto rows = [](const Variant& list) {
    std::vector<Row> out;
    com::ForEach(list, [&](const Variant& d) {
      out.push_back({com::Get(d, "id").ToInt32(), com::Get(d, "CityState").ToString(), com::Get(d, "Address").ToString(),
                     com::Get(d, "Email").ToString()});
    });
    // The two Kellys share last name and display name, so their order in the list is not relied
    // on. Sorted by id, the row inserted first comes first.
    std::sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    return out;
  };
  EXPECT_EQ(rows(manage->GetDonorDupes(0, "Pat", Variant("Kelly"), Variant("no such name"), com::Missing())),
            (std::vector<Row>{{high, "Cork", "", ""}, {mill, "Cobh", "", ""}}))
      << LastError();
  const std::vector<Row> organisations = rows(manage->GetDonorDupes(1, "kelly print", Variant(""), Variant(""), com::Missing()));
  // Must stop the test here, as the next lines index the first element.
  ASSERT_EQ(organisations.size(), 1u) << LastError();
  EXPECT_EQ(organisations[0].city, "Cork");
  // The joined text is empty only if both fields are, although the row stores an address and an
  // e-mail.
  EXPECT_EQ(organisations[0].address + organisations[0].email, "");
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

TEST_F(DonorListsTest, ADuplicateWithoutProfileOrEntityTypeFailsTheSearch) {
  struct Case {
    const char* column;
    std::int16_t profile;
    const char* name;
  };
  for (const Case& c : {Case{"[profile]", 0, "Nul"}, Case{"[entitytype]", 0, "Nem"}, Case{"[profile]", 1, "Nul"}}) {
    SCOPED_TRACE(c.column);
    // Leaves the row inserted next as the only possible match, so the failure can come only from
    // the Null in this case's column.
    Sql("DELETE FROM donor_donors");
    // The column key is spelled as in Person, so "NULL" takes the place of its default "0". The
    // company gets the same name, so the search with profile 1 can find the row too.
    Person(c.name, "Smith", c.name, {{c.column, "NULL"}, {"CompanyName", std::string("'") + c.name + "'"}});
    app->shell->errors.clear();
    EXPECT_TRUE(manage->GetDonorDupes(c.profile, c.name, Variant("Smith"), Variant(c.name), com::Missing()).IsEmpty());
    EXPECT_EQ(LastError(), "DonorManage:GetDonorDupes:Invalid use of Null");
    // The list search reports the Null and returns Empty; the count lets the same failure through
    // to its caller.
    EXPECT_THROW(manage->GetDonorDupesCount(c.profile, c.name, Variant("Smith"), Variant(c.name), com::Missing()),
                 com::ComError);
  }
}

TEST_F(DonorListsTest, AccountingIdsGiveBothNameForms) {
  // The blanks around the name are stored, and the expected "John Smith" shows that they are
  // trimmed when the name is put together.
  Person(" John ", "Smith", "Smith, John", {{"AccountingId", "'QB-1'"}});
  Person("", "Smith", "Mr Smith", {{"AccountingId", "'QB-2'"}});
  Person("", "", "Nobody", {{"AccountingId", "'QB-3'"}});
  Person("", "", "Acme Inc", {{"AccountingId", "'QB-4'"}, {"[profile]", "1"}, {"CompanyName", "'Acme'"}});
  Person("", "", "Blank Co", {{"AccountingId", "'QB-5'"}, {"[profile]", "1"}, {"CompanyName", "'  '"}});
  Person("Al", "Ames", "The Ames", {{"AccountingId", "'QB-6'"}, {"[profile]", "3"}});
  // An id two donors share: the row the database returns first names the donor.
  Person("Eve", "Ash", "Ash, Eve", {{"AccountingId", "'QB-7'"}});
  Person("Ian", "Oak", "Oak, Ian", {{"AccountingId", "'QB-7'"}});
  struct Case {
    const char* id;
    const char* format;
    bool found;
    const char* display;
    const char* friendly;
  };
  // A person's display form is built from the names and not read from the stored one: QB-2 gives
  // "Smith", not "Mr Smith". With neither name the stored display name is used (QB-3). An
  // organisation gives its company name, or the stored display name if the company is only blanks
  // (QB-5). Profile 3 uses the stored display name even though first and last name exist (QB-6).
  // The format "DisplayName" makes the friendly form equal to the display form.
  const Case cases[] = {
      {"QB-1", "", true, "Smith, John", "John Smith"}, {"QB-1", "DisplayName", true, "Smith, John", "Smith, John"},
      {"QB-2", "", true, "Smith", "Smith"},            {"QB-3", "", true, "Nobody", "Nobody"},
      {"QB-4", "", true, "Acme", "Acme"},              {"QB-5", "", true, "Blank Co", "Blank Co"},
      {"QB-6", "", true, "The Ames", "The Ames"},      {"QB-9", "", false, "kept", "kept"},
      {"QB-7", "", true, "Ash, Eve", "Eve Ash"},
  };
  for (const auto& c : cases) {
    // Both are output arguments. Filling them beforehand shows that an unknown id such as QB-9
    // returns false and leaves them untouched.
    Variant display("kept"), friendly("kept");
    EXPECT_EQ(manage->GetDonorNameForAccountingID(Variant(c.id), Variant(c.format), display, friendly).ToBool(), c.found);
    EXPECT_EQ(display.ToString(), c.display) << c.id;
    EXPECT_EQ(friendly.ToString(), c.friendly) << c.id;
  }
}

TEST_F(DonorListsTest, ANewDonorTakesTheDefaults) {
  auto& defaults = app->services->defaultValues;
  // Set once, ahead of the loop, and checked on the donor created after it.
  app->services->customFields->defaults = {{"Custom3", Variant("preset")}, {"FKCustom101", Variant(5)}};
  // stored holds the default values by name; active holds the entries a list shows, as "list:id".
  // A stored code counts only if its entry is active.
  struct Case {
    std::map<std::string, std::string> stored;
    std::set<std::string> active;
    std::int32_t status, assigned, receiptGroup;
    bool receipt;
    std::vector<std::string> groupCalls;
    bool emptyLists = false;  // no list shows an entry 1, as in a new database
  };
  // With status 4 stored and "donor_list_status:4" active the donor gets 4; without that entry it
  // falls back to 1, and to 0 if entry 1 is not shown either. The receipt flag takes "True" and
  // "-1" as true, "0" as false. The groups text is split at the bars and blank parts are skipped,
  // so "3| |7" asks for groups 3 and 7 only, after one GetGroups call.
  const Case cases[] = {
      {{}, {}, 1, 1, 1, false, {}},  // no default: the lists' first entries
      {{}, {}, 0, 0, 0, false, {}, true},  // no default and no first entry: none
      {{{"status", "4"}, {"assigned-to", "2"}, {"receiptgroup", "3"}, {"receiptdonations", "True"}},
       {"donor_list_status:4", "donor_list_assignedto:2", "donor_list_receiptgroups:3"}, 4, 2, 3, true, {}},
      {{{"status", "4"}, {"receiptdonations", "0"}}, {}, 1, 1, 1, false, {}},  // a hidden code falls back to 1
      {{{"receiptdonations", "-1"}}, {}, 1, 1, 1, true, {}},
      {{{"groups", "3| |7"}}, {}, 1, 1, 1, false, {"GetGroups(0)", "GetGroup(3)", "GetGroup(7)"}},
      {{{"groups", "3|"}}, {}, 1, 1, 1, false, {"GetGroups(0)", "GetGroup(3)"}},
  };
  for (const auto& c : cases) {
    defaults->defaults = c.stored;
    defaults->active = c.active;
    // Has to follow the assignment of c.active, which would wipe these entries.
    if (!c.emptyLists)
      for (const char* list : {"donor_list_status", "donor_list_assignedto", "donor_list_receiptgroups",
                               "donor_list_source", "donor_list_donortypes", "donor_list_contacttypes"})
        defaults->active.insert(std::string(list) + ":1");
    // Clears the recorded calls, so the comparison below sees only those of this case's donor.
    donormodules::Managers() = {};
    auto donor = AsDonor(manage->GetNewDonor());
    ASSERT_TRUE(donor);
    EXPECT_EQ(com::Get(donor, "FKstatus").ToInt32(), c.status);
    EXPECT_EQ(com::Get(donor, "AssignedTo").ToInt32(), c.assigned);
    EXPECT_EQ(com::Get(donor, "FKdefaultReceiptGroup").ToInt32(), c.receiptGroup);
    EXPECT_EQ(com::Get(donor, "ReceiptGifts").ToBool(), c.receipt);
    // The category, source and contact type have no default value: the first entry, when shown.
    for (const char* member : {"FKdonortype", "FKsource", "FKcontactType"})
      EXPECT_EQ(com::Get(donor, member).ToInt32(), c.emptyLists ? 0 : 1) << member;
    EXPECT_EQ(donormodules::Managers().calls, c.groupCalls);
    EXPECT_TRUE(donor->IsNew());
    // The defaults do not count as changes: a donor just created is new but unmodified.
    EXPECT_FALSE(donor->IsDirty());
  }
  auto donor = AsDonor(manage->GetNewDonor());
  EXPECT_EQ(com::Get(donor, "BestWayToContact").ToString(), "No Preference");
  EXPECT_EQ(com::Get(donor, "Gender").ToString(), "Unknown");
  EXPECT_EQ(com::Get(donor, "LastAction").ToString(), "Created");
  EXPECT_EQ(com::Get(donor, "CreatedBy").ToInt32(), 7);
  EXPECT_EQ(com::Get(donor, "FKGrantRating").ToInt32(), 1);
  // Dates count days from 30 December 1899, so 40000 falls in 2009. A member left at the zero date
  // would fail here.
  EXPECT_GT(com::Get(donor, "EmailServiceDateLastUpdate").RawDate().days, 40000.0);
  EXPECT_EQ(com::Get(donor, "Custom3").ToString(), "preset");
  EXPECT_EQ(com::Get(donor, "FKCustom101").ToInt32(), 5);
  EXPECT_EQ(app->services->customFields->types.back(), -1);
  // The first donor is still held, so its address can't be reused; a different pointer proves that
  // a second object was made.
  EXPECT_NE(AsDonor(manage->GetNewDonor()).get(), donor.get());
}

}  // namespace
}  // namespace donors::testing
