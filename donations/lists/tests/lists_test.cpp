// The donation lists on a Jet file: the catalogue of lists a user may open and its order, the
// page links with names escaped, the list navigations, the shared count procedure, and the
// list cache: its four session entries, when it rebuilds, the fallback list, a donor's and a
// household's list, and the verbs on the current donation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "com/error.h"
#include "lists/Campaigns.h"
#include "lists/DonationFigures.h"
#include "lists/DonationListCache.h"
#include "lists/DonationLists.h"
#include "lists/Households.h"
#include "lists_fixture.h"
#include "procedures/saved_lists.h"
#include "script/ScriptControl.h"

namespace donations::testing {
namespace {

class Lists : public ListsFixture {
 protected:
  // A saved list row; answers its id.
  std::int32_t SavedList(const std::string& name, std::int32_t user, const char* type, bool published, bool shared,
                         bool isDefault, const std::string& lastAccessed = "#1/1/2024#") {
    const auto b = [&](bool v) { return std::string(v ? (app->handler->documentType == 1 ? "1" : "-1") : "0"); };
    std::string when = lastAccessed;
    if (app->handler->documentType == 1 && when.front() == '#') when = "'" + when.substr(1, when.size() - 2) + "'";
    Sql("INSERT INTO donor_saved_lists (name, userId, [type], published, shared, [default], lastCount, lastAccessed) "
        "VALUES ('" + name + "', " + std::to_string(user) + ", '" + type + "', " + b(published) + ", " + b(shared) + ", " +
        b(isDefault) + ", 0, " + when + ")");
    return Scalar("SELECT MAX(id) FROM donor_saved_lists").ToInt32();
  }
  // The names of the rows the item list's filter and sort select, in order.
  std::vector<std::string> Rows(const com::Variant& items) {
    auto* list = dynamic_cast<giftdoubles::ItemList*>(items.RawDispatch());
    std::vector<std::string> names;
    com::Variant rs(doc->Execute(list->baseQuery + " WHERE " + list->baseFilter + " ORDER BY " + list->baseSort));
    while (!com::Get(rs, "EOF").ToBool()) {
      names.push_back(com::Get(com::Get(com::Get(rs, "Fields"), "Item", std::string("name")), "Value").ToString());
      com::Call(rs, "MoveNext");
    }
    com::Call(rs, "Close");
    return names;
  }
};

TEST_F(Lists, GetListOffersThePublishedDonationListsOfTheUserAndSharedOnesDefaultFirst) {
  SavedList("mine, old", 5, "donations", true, false, false, "#1/1/2023#");
  SavedList("mine, recent", 5, "donations", true, false, false, "#6/1/2024#");
  SavedList("shared by 9", 9, "donations", true, true, false);
  SavedList("default of 2", 2, "donations", true, true, true);
  SavedList("private of 9", 9, "donations", true, false, false);
  SavedList("unpublished", 5, "donations", false, false, false);
  SavedList("donor list", 5, "donors", true, true, false);
  const com::Variant items = com::MakeObject<DonationLists>()->GetList(com::Variant("5"));
  auto* list = dynamic_cast<giftdoubles::ItemList*>(items.RawDispatch());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->baseQuery, "SELECT * FROM donor_saved_lists");
  EXPECT_EQ(list->baseFilter, "((userId = 5 or shared <> 0) And ([type] = 'donations') And (published <> 0))");
  EXPECT_EQ(Rows(items), (std::vector<std::string>{"default of 2", "shared by 9", "mine, recent", "mine, old"}));
}

TEST_F(Lists, LinksEscapeTheNameAndCallTheDonationsModule) {
  struct Case {
    std::int32_t id;
    std::string name, browse;
  };
  const Case cases[] = {
      {12, "Major gifts", "<a href=\"javascript:window.external.Modules.donation.Donations.Lists.Browse(12)\" class=\"action\">Major gifts</a>"},
      {3, "<b>Big</b> & \"bold\" 'ones'",
       "<a href=\"javascript:window.external.Modules.donation.Donations.Lists.Browse(3)\" class=\"action\">&lt;b&gt;Big&lt;/b&gt; "
       "&amp; &quot;bold&quot; &#39;ones&#39;</a>"},
      {4, "\"><script>alert(1)</script>",
       "<a href=\"javascript:window.external.Modules.donation.Donations.Lists.Browse(4)\" class=\"action\">&quot;&gt;&lt;script&gt;"
       "alert(1)&lt;/script&gt;</a>"},
  };
  auto lists = com::MakeObject<DonationLists>();
  for (const Case& c : cases) {
    // A record set's current row, as the list pages hand it in.
    const std::int32_t id = SavedList("x", 5, "donations", true, false, false);
    doc->Execute("UPDATE donor_saved_lists SET name = " + benivo::modCommon::VToSQL(com::Variant(c.name), benivo::icSTRING) +
                 " WHERE id = " + std::to_string(id));
    com::Variant rs(doc->Execute("SELECT " + std::to_string(c.id) + " AS id, name FROM donor_saved_lists WHERE id = " +
                                 std::to_string(id)));
    EXPECT_EQ(lists->CreateLink(rs), c.browse) << c.name;
    std::string edit = c.browse;
    edit.replace(edit.find("Lists.Browse("), 13, "Lists.Edit(");
    EXPECT_EQ(lists->CreateEditLink(rs), edit) << c.name;
    com::Call(rs, "Close");
  }
}

TEST_F(Lists, TheGiftManagerHandsOutOneListsAndOneCacheObject) {
  const com::Variant lists = manage->Lists(), cached = manage->CachedList();
  EXPECT_NE(dynamic_cast<DonationLists*>(lists.RawDispatch()), nullptr);
  EXPECT_NE(dynamic_cast<DonationListCache*>(cached.RawDispatch()), nullptr);
  EXPECT_EQ(manage->Lists().RawDispatch(), lists.RawDispatch());
  EXPECT_EQ(manage->CachedList().RawDispatch(), cached.RawDispatch());
}

// The lists and the cache answer their own members and no others: the donation list page's
// find is an object of its own (Donations.GiftFind).
TEST_F(Lists, TheListsAndTheCacheAnswerTheirOwnMembers) {
  struct Case {
    com::ComPtr<com::IDispatch> object;
    std::vector<const char*> members, others;
  };
  const Case cases[] = {
      {com::MakeObject<DonationLists>(),
       {"OnInitialize", "GetList", "CreateLink", "CreateEditLink", "Browse", "Edit", "Report"},
       {"FindGifts"}},
      {com::MakeObject<DonationListCache>(),
       {"OnInitialize", "Create", "CreateForDonor", "BrowseIndividual", "EditIndividual", "DeleteIndividual", "Reset",
        "Browse", "Edit", "Report", "Name", "ItemList", "ListId", "ListClass"},
       {"FindGifts"}},
  };
  for (const Case& c : cases) {
    com::DISPID id = 0;
    for (const char* m : c.members) EXPECT_EQ(c.object->GetIDsOfNames(m, id), com::S_OK) << m;
    for (const char* m : c.others) EXPECT_EQ(c.object->GetIDsOfNames(m, id), com::DISP_E_UNKNOWNNAME) << m;
  }
  com::DISPID id = 0;
  EXPECT_EQ(com::CreateObject("Donations.GiftFind")->GetIDsOfNames("FindGifts", id), com::S_OK);
}

TEST_F(Lists, NavigationsOpenTheListPages) {
  auto lists = com::MakeObject<DonationLists>();
  lists->Browse(com::Variant(12), com::Missing());
  lists->Edit(com::Variant("12"), com::Variant(true));
  lists->Report(com::Variant(12), com::Missing());
  EXPECT_EQ(shell->navigations, (std::vector<std::string>{
                                    "quorvane://sievra/list-browse-list?id=12",
                                    "quorvane://donation/donation-list-edit?id=12",
                                    "quorvane://reports/report-show?report-name=donation-list&key=12"}));
  EXPECT_THROW(lists->Browse(com::Variant("12; DROP"), com::Missing()), com::ComError);
}

TEST_F(Lists, UpdateDonorListCountWritesTheRowOrRefusesAnUnknownList) {
  const std::int32_t id = SavedList("mine", 5, "donations", true, false, false);
  benivo::modModule::UpdateDonorListCount(-1, 10);
  EXPECT_EQ(Count("donor_saved_lists", "lastCount <> 0"), 0);
  benivo::modModule::UpdateDonorListCount(id, 42);
  EXPECT_EQ(Scalar("SELECT lastCount FROM donor_saved_lists WHERE id = " + std::to_string(id)).ToInt32(), 42);
  EXPECT_EQ(Scalar("SELECT lastAccessed FROM donor_saved_lists WHERE id = " + std::to_string(id)).ToDate().days, 45000.5);
  try {
    benivo::modModule::UpdateDonorListCount(0, 10);
    ADD_FAILURE() << "no error for list 0";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1000);
    EXPECT_EQ(e.source(), "UpdateDonorListCount");
    EXPECT_EQ(e.description(), "Failed with an invalid list id");
  }
}

TEST_F(Lists, FiguresSumTheLiveGiftsByYearAndByCampaign) {
  FigureGifts();
  auto figures = com::MakeObject<DonationFigures>();
  EXPECT_EQ(Flat(figures->YearTotals(3)), (std::vector<std::string>{"2023", "2", "50", "2022", "0", "0", "2021", "1", "60"}));
  EXPECT_EQ(Flat(figures->YearTotals(1)), (std::vector<std::string>{"2023", "2", "50"}));
  EXPECT_EQ(Flat(figures->CampaignTotals()), (std::vector<std::string>{"4", "Spring Appeal", "2", "1", "50"}));
  EXPECT_THROW(figures->YearTotals(0), com::ComError);
  Rights({"donations/edit"});
  EXPECT_THROW(figures->CampaignTotals(), com::ComError);
}

// The start page's Campaigns boxes: a gift counts under the campaign it names; one naming no
// campaign (0, or the code table's "(none)") is under no box; one naming a campaign that is gone
// keeps its own box without a name. Rows: campaign, name, gifts, donors, total, largest first.
TEST_F(Lists, TheCampaignBoxesHoldOnlyTheGiftsGivenToACampaign) {
  const auto a = Gift(20), b = Gift(30), c = Gift(60);
  const std::string yes = benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN);
  Sql("INSERT INTO donor_campaigns (id, [value], [order], visible) VALUES (4, 'Spring Appeal', 1, " + yes + ")");
  Sql("INSERT INTO donor_campaigns (id, [value], [order], visible) VALUES (5, 'Harbour Fund', 2, " + yes + ")");
  struct Case {
    std::int32_t campaigns[3];  // of the gifts of 20, 30 and 60
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {{0, 1, 1}, {}},
      {{1, 1, 1}, {}},
      {{4, 1, 0}, {"4", "Spring Appeal", "1", "1", "20"}},
      {{4, 5, 4}, {"4", "Spring Appeal", "2", "1", "80", "5", "Harbour Fund", "1", "1", "30"}},
      {{9, 1, 5}, {"5", "Harbour Fund", "1", "1", "60", "9", "", "1", "1", "20"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.campaigns[0]) + " " + std::to_string(k.campaigns[1]) + " " + std::to_string(k.campaigns[2]));
    const std::pair<std::int32_t, std::int32_t> gifts[] = {a, b, c};
    for (int i = 0; i < 3; ++i)
      Sql("UPDATE donor_gifts SET FKcampaign = " + std::to_string(k.campaigns[i]) + " WHERE Id = " + std::to_string(gifts[i].first));
    EXPECT_EQ(Flat(com::MakeObject<DonationFigures>()->CampaignTotals()), k.boxes);
  }
}

// The start page's Donations box, Donation History and campaign figures over the gifts the pages
// store (a pledge's payment received among them, no gift under a campaign) against what the
// donors' pages count: the donors' own figures, summed.
TEST_F(Lists, TheStartPagesFiguresAgreeWithTheDonorsPages) {
  app->donor->donors->storeTotals = true;  // the donors' figures as the donors module writes them
  StartPageGifts();
  auto donorsSum = [&](const char* column) {
    return Scalar(std::string("SELECT SUM(") + column + ") FROM donor_ext_aggregates").ToDisplayString();
  };
  struct Case {
    const char* what;
    std::string startPage, donorsPages;
  };
  const auto years = Flat(com::MakeObject<DonationFigures>()->YearTotals(2));
  ASSERT_EQ(years.size(), 6u);
  const Case cases[] = {
      {"this year's gifts", years[1], donorsSum("CYearNumberDonations")},
      {"this year's total", years[2], donorsSum("CYearTotalDonations")},
      {"last year's gifts", years[4], donorsSum("PYearNumberDonations")},
      {"last year's total", years[5], donorsSum("PYearTotalDonations")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.startPage, c.donorsPages) << c.what;
  EXPECT_EQ(years, (std::vector<std::string>{"2023", "4", "215", "2022", "1", "25"}));
  EXPECT_TRUE(Flat(com::MakeObject<DonationFigures>()->CampaignTotals()).empty());  // no gift is under a campaign
  // The Donations box: the payments received, the pledge's among them, latest first.
  com::Variant withDeleted = com::Missing();
  com::Variant box = manage->ItemList(com::Missing(), com::Variant("actualDate IS NOT NULL"),
                                      com::Variant("actualDate DESC, PaymentID DESC"), withDeleted);
  com::Put(box, "BaseQuery", std::string("SELECT * FROM vw_donor_donation_history"));
  EXPECT_EQ(ListRows(box, {"donorName", "actualAmount", "pledge"}),
            (std::vector<std::string>{"Ode, Bo 100 True", "Lee, Ann 20 False", "Lee, Ann 35 False", "Ode, Bo 60 False",
                                      "Lee, Ann 25 False"}));
}

// The pages' gift list (donation.js's giftItems, as the start page's Donations box asks for it):
// no id is handed to the manager, so the list is not narrowed to one gift; the filter and sort
// become its base.
TEST_F(Lists, ThePagesGiftListIsNotNarrowedToAGift) {
  StartPageGifts();
  std::ifstream in(std::string(BV_SOURCE_DIR) + "/donations/ledger/pages/donation.js");
  std::stringstream code;
  code << in.rdbuf();
  auto control = com::MakeObject<script::ScriptControl>();
  control->SetLanguage("JavaScript");
  control->AddObject("manage", manage.get(), false);
  control->AddCode("var window = this; window.external = { Modules: { donation: { Donations: manage } } };");
  control->AddCode(code.str());
  com::Variant box = control->Eval("giftItems('actualDate IS NOT NULL', 'actualDate DESC, PaymentID DESC')");
  auto* list = dynamic_cast<giftdoubles::ItemList*>(box.RawDispatch());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->appended, (std::vector<std::string>{"deleted = 0"}));
  com::Put(box, "BaseQuery", std::string("SELECT * FROM vw_donor_donation_history"));
  EXPECT_EQ(ListRows(box, {"donorName", "actualAmount"}),
            (std::vector<std::string>{"Ode, Bo 100", "Lee, Ann 20", "Lee, Ann 35", "Ode, Bo 60", "Lee, Ann 25"}));
}

// The donation list's find: by a donor's name (any case, blanks between words matching
// anything, the user's wildcards and quotes taken as text) or an amount, of one donor or all,
// the gifts and pledges in the order of their days, latest first.
TEST_F(Lists, TheDonationListFindsByNameOrAmountInTheOrderOfTheDays) {
  StartPageGifts();
  struct Case {
    const char* typed;
    bool ofTheOtherDonor;
    std::vector<std::string> rows;  // donor and amount received
  };
  const Case cases[] = {
      {"", false, {"Ode, Bo 100", "Lee, Ann 20", "Lee, Ann 35", "Ode, Bo 60", "Lee, Ann 25"}},
      {"  ", false, {"Ode, Bo 100", "Lee, Ann 20", "Lee, Ann 35", "Ode, Bo 60", "Lee, Ann 25"}},
      {"ode", false, {"Ode, Bo 100", "Ode, Bo 60"}},
      {"LEE ANN", false, {"Lee, Ann 20", "Lee, Ann 35", "Lee, Ann 25"}},
      {"35", false, {"Lee, Ann 35"}},
      {"$35.00", false, {"Lee, Ann 35"}},
      {"1,250.00", false, {}},
      {"o%e", false, {}},
      {"O'Brien", false, {}},
      {"", true, {"Ode, Bo 100", "Ode, Bo 60"}},
      {"lee", true, {}},
  };
  // The page creates the find by its ProgID.
  const com::Variant find = com::CreateObject("Donations.GiftFind");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const com::Variant donorId = c.ofTheOtherDonor ? com::Variant(other) : com::Missing();
    const com::Variant items = com::Call(find, "FindGifts", com::Variant(c.typed), donorId);
    EXPECT_EQ(ListRows(items, {"donorName", "actualAmount"}), c.rows);
  }
}

// A stored gift may name an appeal that is hidden since: its page still needs the name.
TEST_F(Lists, GiftSourcesAreTheVisibleAppealsInOrderOrEveryOneWhenAsked) {
  Sql("DELETE FROM donor_list_gifts_sources");
  Sql("INSERT INTO donor_list_gifts_sources ([value], [order], visible) VALUES ('Spring', 2, 1), ('Autumn', 1, 1), "
      "('Retired', 0, 0)");
  auto campaigns = com::MakeObject<Campaigns>();
  const auto names = [](const com::Variant& rows) {
    std::vector<std::string> out;
    const auto flat = Flat(rows);
    for (std::size_t i = 1; i < flat.size(); i += 2) out.push_back(flat[i]);
    return out;
  };
  EXPECT_EQ(names(campaigns->GiftSources(std::nullopt)), (std::vector<std::string>{"Autumn", "Spring"}));
  EXPECT_EQ(names(campaigns->GiftSources(false)), (std::vector<std::string>{"Autumn", "Spring"}));
  EXPECT_EQ(names(campaigns->GiftSources(true)), (std::vector<std::string>{"Retired", "Autumn", "Spring"}));
}

// ---- the list cache ----

class Cache : public Lists {
 protected:
  void Open() override {
    Lists::Open();
    stored = SavedList("stored", 7, "donations", true, false, false);
    Sql("INSERT INTO donor_saved_lists (id, name, lastCount) VALUES (3, 'All Donations', 0)");
    const auto first = Gift(100), second = Gift(50, true);
    firstGift = first.first;
    secondGift = second.first;
    secondPayment = second.second;
    // The smart list engine names a list's columns by their field keys.
    sievra->statements[stored] = "SELECT G.Id AS donation_id, G.pledge AS donation_pledge FROM donor_gifts G ORDER BY G.Id";
    sievra->statements[3] =
        "SELECT G.Id AS donation_id, G.pledge AS donation_pledge FROM donor_gifts G WHERE G.Id = " + std::to_string(firstGift);
    sievra->donorSql = "SELECT P.Id AS payment_queryid, G.Id AS donation_id, G.pledge AS donation_pledge, D.display AS "
                       "donor_display FROM (donor_gifts G INNER JOIN "
                       "donor_gifts_payments P ON P.GiftId = G.Id) INNER JOIN donor_donors D ON D.id = G.DonorId "
                       "ORDER BY P.Id DESC";
  }
  std::int32_t LastCount(std::int32_t id) {
    return Scalar("SELECT lastCount FROM donor_saved_lists WHERE id = " + std::to_string(id)).ToInt32();
  }
  com::ComPtr<DonationListCache> cache = com::MakeObject<DonationListCache>();
  std::int32_t stored = 0, firstGift = 0, secondGift = 0, secondPayment = 0;
};

TEST_F(Cache, AStoredListIsBuiltOnceAndKeptInTheSession) {
  const com::Variant rs = cache->Create(com::Variant(stored));
  EXPECT_EQ(sievra->gets, 1);
  EXPECT_EQ(Session(kDonationListIdKey).ToInt32(), stored);
  EXPECT_EQ(Session(kDonationListClassKey).RawDispatch(), sievra->made.back().get());
  EXPECT_EQ(Session(kDonationListRecordsetKey).RawDispatch(), rs.RawDispatch());
  auto* items = dynamic_cast<ListItems*>(Session(kDonationListItemListKey).RawDispatch());
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->cursorType, 3);
  EXPECT_EQ(items->lockType, 1);
  EXPECT_EQ(items->recordset.RawDispatch(), rs.RawDispatch());
  EXPECT_EQ(LastCount(stored), 2);
  EXPECT_EQ(cache->Name().ToString(), "List " + std::to_string(stored));
  EXPECT_EQ(cache->ListId().ToInt32(), stored);
  EXPECT_EQ(cache->ListClass().RawDispatch(), sievra->made.back().get());
  EXPECT_EQ(cache->ItemList().RawDispatch(), items);

  // The same list again reuses the session's record set and records no count.
  Sql("UPDATE donor_saved_lists SET lastCount = 0");
  EXPECT_EQ(cache->Create(com::Variant(std::to_string(stored))).RawDispatch(), rs.RawDispatch());
  EXPECT_EQ(sievra->gets, 1);
  EXPECT_EQ(LastCount(stored), 0);
  // A new object always builds its first list, and closes the record set cached before.
  com::MakeObject<DonationListCache>()->Create(com::Variant(stored));
  EXPECT_EQ(sievra->gets, 2);
  EXPECT_EQ(com::Get(rs, "State").ToInt32(), 0);
}

// Each build closes the record set the session held. A close that fails (a page closed it
// already) does not stop a stored list's build, and stops a donor's list's build.
TEST_F(Cache, ABuildClosesTheRecordSetCachedBefore) {
  const com::Variant stored1 = cache->Create(com::Variant(stored));
  const com::Variant donors = cache->CreateForDonor(com::Variant(donor), com::Missing());
  EXPECT_EQ(com::Get(stored1, "State").ToInt32(), 0);
  EXPECT_EQ(com::Get(donors, "State").ToInt32(), 1);
  com::Call(donors, "Close");
  const com::Variant stored2 = cache->Create(com::Variant(stored));
  EXPECT_EQ(com::Get(stored2, "State").ToInt32(), 1);
  com::Call(stored2, "Close");
  EXPECT_THROW(cache->CreateForDonor(com::Variant(donor), com::Missing()), com::ComError);
}

TEST_F(Cache, ResetForcesTheNextBuildWhateverItIsGiven) {
  for (const com::Variant& restore : {com::Missing(), com::Variant(true), com::Variant(false)}) {
    cache->Create(com::Variant(stored));
    const int before = sievra->gets;
    cache->Reset(restore);
    EXPECT_EQ(cache->BuildState(), DonationListCache::State::Stale);
    cache->Create(com::Variant(stored));
    EXPECT_EQ(sievra->gets, before + 1);
    EXPECT_EQ(cache->BuildState(), DonationListCache::State::Built);
  }
}

TEST_F(Cache, AFailedBuildIsNotTakenForTheCachedList) {
  cache->Create(com::Variant(stored));
  // Another list whose statement fails: the session still names the first list, but its record
  // set was let go, so asking for the first list again builds it.
  sievra->statements[99] = "SELECT nothing FROM no_such_table";
  EXPECT_THROW(cache->Create(com::Variant(99)), com::ComError);
  const com::Variant rs = cache->Create(com::Variant(stored));
  EXPECT_EQ(sievra->gets, 3);
  ASSERT_TRUE(rs.IsObject() && !rs.IsNothing());
  EXPECT_EQ(com::Get(rs, "RecordCount").ToInt32(), 2);
}

TEST_F(Cache, AListWithoutItemsFallsBackToAllDonationsAndCountsThatList) {
  sievra->statements[stored] = "";
  const com::Variant rs = cache->Create(com::Variant(stored));
  ASSERT_FALSE(shell->errors.empty());
  EXPECT_EQ(shell->errors.back().message,
            "The requested list could not be created. The list may have been \r\ndeleted or is incorrect. The All "
            "Donation list was returned instead.");
  EXPECT_EQ(shell->errors.back().code, 1717);
  EXPECT_FALSE(shell->errors.back().stop);
  EXPECT_EQ(cache->ListId().ToInt32(), 3);
  EXPECT_EQ(com::Get(rs, "RecordCount").ToInt32(), 1);
  // The count is that of the list shown, recorded against it, not against the one asked for.
  EXPECT_EQ(LastCount(3), 1);
  EXPECT_EQ(LastCount(stored), 0);
}

TEST_F(Cache, ADonorKeyBuildsTheDonorsListAndAStoredListAfterItRebuilds) {
  const com::Variant rs = cache->Create(com::Variant("donor-" + std::to_string(donor)));
  EXPECT_EQ(Session(kDonationListIdKey).ToString(), "donor-" + std::to_string(donor));
  auto& list = *sievra->made.back();
  EXPECT_EQ(list.contentType, "donations");
  EXPECT_EQ(list.selectXml,
            "<select><field key=\"payment_queryid\" /><field key=\"donation_created\" /><field key=\"donor_display\" /></select>");
  EXPECT_EQ(com::Get(com::Call(list.params, "selectSingleNode", std::string("/params/orderby")), "xml").ToString(),
            "<orderby><field key=\"donation_created\" order=\"1\" direction=\"DESC\"/><field key=\"payment_queryid\" "
            "order=\"2\" direction=\"DESC\"/></orderby>");
  ASSERT_EQ(list.sets.size(), 1u);
  EXPECT_TRUE(list.sets[0]->includes);
  EXPECT_EQ(list.sets[0]->criteria, (std::vector<std::string>{"donor-id:" + std::to_string(donor)}));
  EXPECT_EQ(list.name, "Donations for Lee, Ann");
  EXPECT_EQ(cache->Name().ToString(), "Donations for Lee, Ann");
  EXPECT_EQ(Count("donor_saved_lists", "lastCount <> 0"), 0) << "a donor's list records no count";
  EXPECT_EQ(cache->CreateForDonor(com::Variant(donor), com::Missing()).RawDispatch(), rs.RawDispatch());
  // A cached donor key counts as list 0, so a stored list after it is built.
  const int gets = sievra->gets;
  cache->Create(com::Variant(stored));
  EXPECT_EQ(sievra->gets, gets + 1);
  EXPECT_EQ(cache->ListId().ToInt32(), stored);
}

// A household's list holds the members the donor manager names for it (GetSmallHouseholdMembers).
TEST_F(Cache, AHouseholdsListHoldsTheMembersOfTheHousehold) {
  households->households[7] = {7, 8, 9};
  EXPECT_EQ(HouseholdMembers(7), (std::vector<std::int32_t>{7, 8, 9}));
  EXPECT_TRUE(HouseholdMembers(20).empty());
  struct Join {
    std::vector<std::int32_t> ids;
    const char* text;
  };
  for (const Join& j : {Join{{7, 8, 9}, "7:8:9"}, Join{{7}, "7"}, Join{{}, ""}}) EXPECT_EQ(JoinIds(j.ids), j.text);
  cache->CreateForDonor(com::Variant(7), com::Variant(3));
  EXPECT_EQ(sievra->made.back()->sets[0]->criteria, (std::vector<std::string>{"donor-id:7:8:9"}));
  // Another donor type is the donor alone.
  cache->CreateForDonor(com::Variant(8), com::Variant(0));
  EXPECT_EQ(sievra->made.back()->sets[0]->criteria, (std::vector<std::string>{"donor-id:8"}));
  // A household the manager names no members of filters on empty criteria data.
  cache->CreateForDonor(com::Variant(20), com::Variant(3));
  EXPECT_EQ(sievra->made.back()->sets[0]->criteria, (std::vector<std::string>{"donor-id:"}));
}

TEST_F(Cache, ADonorWithoutDonationsIsNamedFromTheDonorRecord) {
  sievra->donorSql.replace(sievra->donorSql.find("ORDER BY"), 0, "WHERE 1 = 0 ");
  cache->CreateForDonor(com::Variant(other), com::Missing());
  EXPECT_EQ(cache->Name().ToString(), "Donations for Ode, Bo");
}

TEST_F(Cache, VerbsOnTheCurrentDonation) {
  cache->Create(com::Variant(stored));
  const com::Variant rs = Session(kDonationListRecordsetKey);
  cache->BrowseIndividual(com::Variant(1), com::Missing(), com::Missing());
  cache->EditIndividual(com::Missing());
  com::Call(rs, "MoveNext");  // the pledge
  cache->BrowseIndividual(com::Variant(2), com::Variant(99), com::Variant(98));
  const std::string id = std::to_string(stored);
  EXPECT_EQ(shell->navigations,
            (std::vector<std::string>{"quorvane://donation/details-donation?browse=True&donationlist-id=" + id + "&donationlist-pos=1",
                                      "quorvane://donation/fulledit-donation?id=" + std::to_string(firstGift),
                                      "quorvane://donation/details-pledge?browse=True&donationlist-id=" + id + "&donationlist-pos=2"}));
  cache->DeleteIndividual(com::Missing());
  EXPECT_TRUE(Scalar("SELECT deleted FROM donor_gifts WHERE Id = " + std::to_string(secondGift)).ToBool());
  EXPECT_FALSE(Scalar("SELECT deleted FROM donor_gifts WHERE Id = " + std::to_string(firstGift)).ToBool());
  shell->navigations.clear();
  cache->Browse();
  cache->Edit();
  cache->Report();
  EXPECT_EQ(shell->navigations, (std::vector<std::string>{"quorvane://sievra/list-browse-list?id=" + id,
                                                          "quorvane://donation/donation-list-edit?id=" + id,
                                                          "quorvane://reports/report-show?report-name=donation-list&key=" + id}));
}

TEST_F(Cache, NothingCachedOrAnInvalidIdIsReportedAndTheMemberGoesOn) {
  const char* kReport = "The cached donation list is either not set or invalid.";
  for (const com::Variant& cached : {com::Variant(), com::Variant("list seven")}) {
    SCOPED_TRACE(cached.ToDisplayString());
    app->session->values.clear();
    if (!cached.IsEmpty()) app->session->PutValue(kDonationListIdKey, cached);
    shell->errors.clear();
    shell->navigations.clear();
    // Each member reports, then goes on: what needs the record set or the smart list fails
    // there, and the failure reaches the caller.
    EXPECT_THROW(cache->Name(), com::ComError);
    EXPECT_THROW(cache->BrowseIndividual(com::Variant(1), com::Missing(), com::Missing()), com::ComError);
    EXPECT_THROW(cache->EditIndividual(com::Missing()), com::ComError);
    EXPECT_THROW(cache->DeleteIndividual(com::Missing()), com::ComError);
    EXPECT_EQ(cache->ListId().ToDisplayString(), cached.ToDisplayString());
    EXPECT_TRUE(cache->ItemList().IsEmpty());
    EXPECT_TRUE(cache->ListClass().IsEmpty());
    ASSERT_EQ(shell->errors.size(), 7u);
    for (const auto& e : shell->errors) {
      EXPECT_EQ(e.message, kReport);
      EXPECT_EQ(e.code, 1717);
    }
    EXPECT_TRUE(shell->navigations.empty());
  }
  EXPECT_EQ(Count("donor_gifts", "deleted <> 0"), 0);
  // An id that is no whole number reaches the caller of Create, and builds nothing.
  EXPECT_THROW(cache->Create(com::Variant("seven")), com::ComError);
  EXPECT_THROW(cache->Create(com::Variant("donor-7; DROP")), com::ComError);
  EXPECT_TRUE(sievra->made.empty());
  // With a list in the session under an id that names none, the verbs act on its current row
  // after the report.
  cache->Create(com::Variant(stored));
  app->session->PutValue(kDonationListIdKey, com::Variant("list seven"));
  shell->errors.clear();
  shell->navigations.clear();
  cache->EditIndividual(com::Missing());
  EXPECT_EQ(shell->errors.size(), 1u);
  EXPECT_EQ(shell->navigations, (std::vector<std::string>{"quorvane://donation/fulledit-donation?id=" + std::to_string(firstGift)}));
}

// Every page of the donation list by day, found among the candidates, holds the rows of the
// same page of the whole list sorted on the file too.
TEST_F(Lists, TheDonationListByDayPagesAsTheWholeListSorted) { ExpectDayPagesAsTheWholeListSorted(false); }

}  // namespace
}  // namespace donations::testing
