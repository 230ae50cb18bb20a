// The donor pages' list a page at a time, and the list cache the donor pages share through the
// host session.
#include <gtest/gtest.h>

#include <filesystem>

#include "com/error.h"
#include "com/safearray.h"
#include "db_fixture.h"
#include "donorsmodule/DonorFinder.h"
#include "donorsmodule/DonorListCache.h"
#include "donorsmodule/DonorRoutes.h"
#include "finder_cases.h"

namespace donors::module::testing {
namespace {

std::vector<std::string> Names(const com::Variant& rows) {
  std::vector<std::string> names;
  const auto* a = rows.RawArray();
  if (!a) return names;
  for (std::size_t i = 1; i < a->items().size(); i += DonorFinder::kColumns) names.push_back(a->items()[i].ToString());
  return names;
}

class Finder : public DbFixture {
 protected:
  com::ComPtr<DonorFinder> finder = com::MakeObject<DonorFinder>();
};

TEST_F(Finder, PagesThroughTheLiveDonorsByName) {
  for (const char* name : {"Carter", "abbott", "Baker", "Bakerfield", "Able", "Zed"}) Donor(name);
  Sql("UPDATE donor_donors SET deleted = -1 WHERE display = 'Zed'");
  const com::Variant first = finder->FirstPage("", 2);
  EXPECT_EQ(Names(first), (std::vector<std::string>{"abbott", "Able"}));
  const auto& row = first.RawArray()->items();
  const com::Variant next = finder->PageAfter("", row[7].ToString(), row[6].ToInt32(), 10);
  EXPECT_EQ(Names(next), (std::vector<std::string>{"Baker", "Bakerfield", "Carter"}));
  struct Case {
    const char* search;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"bak", {"Baker", "Bakerfield"}}, Case{" BAKERF ", {"Bakerfield"}}, Case{"%", {}},
                        Case{"a'; DROP TABLE donor_donors; --", {}}, Case{"z", {}}})
    EXPECT_EQ(Names(finder->FirstPage(c.search, 10)), c.names) << c.search;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donors").ToInt32(), 6);
}

TEST_F(Finder, TheNewestDonorsComeFirstWhateverTheirNames) {
  for (const char* name : {"Carter", "Zed", "Able", "Moe"}) Donor(name);
  Sql("UPDATE donor_donors SET deleted = -1 WHERE display = 'Moe'");
  EXPECT_EQ(Names(finder->Newest(2)), (std::vector<std::string>{"Able", "Zed"}));
  EXPECT_EQ(Names(finder->Newest(10)), (std::vector<std::string>{"Able", "Zed", "Carter"}));
}

TEST_F(Finder, FindsByEveryPlaceWithOrWithoutAccents) {
  FillFinderFixture([&](const std::string& sql) { Sql(sql); });
  Sql("INSERT INTO donor_list_status ([value]) VALUES ('Active')");
  CheckTheDatabaseFoldsAsTheProgram([&](const std::string& sql) { return Scalar(sql); });
  CheckTheFindBox(*finder);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donors").ToInt32(), 6);
}

TEST_F(Finder, FindsNamesInEitherCaseOfEveryLetterWithTheirAccents) {
  FillCasedFinderFixture([&](const std::string& sql) { Sql(sql); });
  CheckTheFindBoxFoldsEveryCase(*finder);
}

TEST_F(Finder, TheStartOfANameFindsItInEitherCaseOfEveryLetter) {
  CheckTheStartOfANameFindsEveryCase(*finder, [&](const std::string& sql) { Sql(sql); });
}

TEST_F(Finder, TheSearchOfAPlaceFindsANameInEitherCaseOfEveryLetter) {
  CheckTheSearchFindsEveryCase(*finder, [&](const std::string& sql) { Sql(sql); });
}

// The names of a task list's donors in one statement; a list with anything but ids runs nothing.
TEST_F(Finder, NamesTheDonorsOfAListOfIds) {
  const auto carter = Donor("Carter"), zed = Donor("Zed");
  Sql("UPDATE donor_donors SET deleted = -1 WHERE display = 'Zed'");
  const com::Variant names = finder->Names(" " + std::to_string(zed) + "," + std::to_string(carter) + ", 99999," +
                                          std::to_string(carter));
  const auto& rows = names.RawArray()->items();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].ToInt32(), std::min(carter, zed));
  EXPECT_EQ(rows[carter < zed ? 1 : 4].ToString(), "Carter");
  EXPECT_EQ(rows[carter < zed ? 5 : 2].ToBool(), true);
  EXPECT_EQ(rows[carter < zed ? 2 : 5].ToBool(), false);
  EXPECT_EQ(finder->Names("").RawArray()->items().size(), 0u);
  for (const char* bad : {"1,,2", "1; DROP TABLE donor_donors", "-3", "2.5", "12345678901"}) {
    SCOPED_TRACE(bad);
    try {
      finder->Names(bad);
      ADD_FAILURE() << "accepted";
    } catch (const com::ComError& e) {
      EXPECT_NE(std::string(e.description()).find("is not a donor's id."), std::string::npos);
    }
  }
  std::string many;
  for (int i = 1; i <= DonorFinder::kMaxNames + 1; ++i) many += (many.empty() ? "" : ",") + std::to_string(i);
  EXPECT_THROW(finder->Names(many), com::ComError);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donors").ToInt32(), 2);
}

// The list cache over a smart-list engine that answers each list id with a list of the content
// type `content`, and list 99 with no item list.
class ListCache : public DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    Sql("INSERT INTO donor_saved_lists (id, lastCount) VALUES (1, 0)");
    Sql("INSERT INTO donor_saved_lists (id, lastCount) VALUES (7, 0)");
    Donor("Ada");
    Donor("Grace");
    sievra->Child("ListManager")->On("createList", [this](std::span<com::Variant>) {
      auto list = com::MakeObject<Fake>("List");
      list->On("Load", [this, raw = list.get()](std::span<com::Variant> a) {
        const std::int32_t id = a[0].Deref().ToInt32();
        ++loads;
        raw->Value("id", com::Variant(id));
        raw->Value("ContentType", content);
        raw->Value("Name", com::Variant("List " + std::to_string(id)));
        if (id == 99) {
          raw->Value("ItemList", com::Variant());
        } else if (id == 98) {
          // A list whose statement fails: the load fails part way.
          com::Call(com::Get(app.get(), "Document"), "GetDataSet", std::string("SELECT nothing FROM no_such_table"));
        } else {
          auto items = com::MakeObject<Fake>("Items");
          items->Value("Recordset", com::Call(com::Get(app.get(), "Document"), "GetDataSet",
                                              std::string("SELECT id AS donorId, id + 100 AS orgId, display "
                                                          "FROM donor_donors ORDER BY id")));
          raw->Value("ItemList", V(items));
        }
        return com::Variant();
      });
      lists.push_back(list);
      return V(list);
    });
    app->modules->Register("Sievra", com::ComPtr<com::IDispatch>(sievra.get()));
  }
  std::int32_t Count(int id) {
    return Scalar("SELECT lastCount FROM donor_saved_lists WHERE id = " + std::to_string(id)).ToInt32();
  }
  com::ComPtr<Fake> sievra = com::MakeObject<Fake>("Sievra");
  std::vector<com::ComPtr<Fake>> lists;
  com::Variant content{std::int32_t{0}};
  int loads = 0;
};

TEST_F(ListCache, BuildsOncePerObjectAndClosesTheOldRecordSetOnARebuild) {
  auto cache = com::MakeObject<DonorListCache>();
  const com::Variant first = cache->Create(com::Variant(std::int32_t{7}));
  EXPECT_EQ(Count(7), 2);
  EXPECT_EQ(cache->Create(com::Variant(std::int32_t{7})).RawDispatch(), first.RawDispatch());
  EXPECT_EQ(loads, 1);
  // Another object rebuilds although the session holds list 7: the old record set is closed
  // and the row's count is written again.
  Sql("UPDATE donor_saved_lists SET lastCount = 0 WHERE id = 7");
  auto other = com::MakeObject<DonorListCache>();
  const com::Variant second = other->Create(com::Variant(std::int32_t{7}));
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(com::Get(first, "State").ToInt32(), 0);
  EXPECT_NE(second.RawDispatch(), first.RawDispatch());
  EXPECT_EQ(Count(7), 2);
  Sql("INSERT INTO donor_saved_lists (id, lastCount) VALUES (8, 0)");
  other->Create(com::Variant(std::int32_t{8}));
  EXPECT_EQ(loads, 3);
  EXPECT_EQ(other->ListId().ToInt32(), 8);
  EXPECT_EQ(Count(8), 2);
  cache->Reset(com::Missing());
  cache->Create(com::Variant(std::int32_t{7}));
  EXPECT_EQ(loads, 4);
  EXPECT_EQ(cache->ListId().ToInt32(), 7);
  EXPECT_EQ(cache->Name().ToString(), "List 7");
}

TEST_F(ListCache, AFailedBuildIsNotTakenForTheCachedList) {
  auto cache = com::MakeObject<DonorListCache>();
  const com::Variant first = cache->Create(com::Variant(std::int32_t{7}));
  EXPECT_EQ(cache->BuildState(), benivo::modModule::SessionListCache::State::Built);
  // The session still names list 7, but the failed build let its record set go: asking for
  // list 7 again builds it instead of answering what the failed build left.
  EXPECT_THROW(cache->Create(com::Variant(std::int32_t{98})), com::ComError);
  EXPECT_NE(cache->BuildState(), benivo::modModule::SessionListCache::State::Built);
  const com::Variant again = cache->Create(com::Variant(std::int32_t{7}));
  EXPECT_EQ(loads, 3);
  ASSERT_TRUE(again.IsObject() && !again.IsNothing());
  EXPECT_EQ(com::Get(again, "RecordCount").ToInt32(), 2);
  EXPECT_EQ(cache->ListId().ToInt32(), 7);
}

TEST_F(ListCache, FallsBackToAllDonorsAndStopsOnAnEmptyCache) {
  auto cache = com::MakeObject<DonorListCache>();
  EXPECT_TRUE(cache->Name().ToString().empty());
  EXPECT_EQ(app->shell->errors.back().message, "The cached donor list is either not set or invalid.");
  app->shell->errors.clear();
  cache->EditDonor(com::Missing());
  EXPECT_EQ(app->shell->errors.size(), 1u) << "the member stops after the report";
  cache->Create(com::Variant(std::int32_t{99}));
  EXPECT_EQ(app->shell->errors.back().message,
            "The requested list could not be created. The list may have been \r\ndeleted or is incorrect. The All "
            "Donor list was returned instead.");
  EXPECT_EQ(app->shell->errors.back().code, 1717);
  EXPECT_EQ(cache->ListId().ToInt32(), 1);
  EXPECT_EQ(app->session->values["QXDSVC-donor-list-id"].ToInt32(), 1);
  EXPECT_EQ(Count(1), 2);
  // A cached id that is no number is reported like an empty cache, by every accessor.
  app->session->values["QXDSVC-donor-list-id"] = com::Variant("seven");
  app->shell->errors.clear();
  cache->Name();
  cache->ListType();
  cache->ListId();
  ASSERT_EQ(app->shell->errors.size(), 3u);
  for (const auto& e : app->shell->errors) {
    EXPECT_EQ(e.message, "The cached donor list is either not set or invalid.");
    EXPECT_EQ(e.code, 1717);
  }
}

// The donor verbs follow the cached list's content type: individuals open and delete by their
// donorId, organizations by their orgId, and a list of any other type is left alone.
TEST_F(ListCache, DonorVerbsFollowTheListsContentType) {
  const std::int32_t ada = Scalar("SELECT MIN(id) FROM donor_donors").ToInt32();
  struct Case {
    com::Variant type;
    std::string edit;
  };
  const Case cases[] = {
      {com::Variant(std::int32_t{0}), "quorvane://donor/fulledit-individual?id=" + std::to_string(ada)},
      {com::Variant(std::int32_t{1}), "quorvane://donor/fulledit-organization?id=" + std::to_string(ada + 100)},
      {com::Variant("donors"), ""},
      {com::Variant(std::int32_t{2}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    content = c.type;
    app->shell->navigations.clear();
    auto cache = com::MakeObject<DonorListCache>();
    cache->Create(com::Variant(std::int32_t{7}));
    cache->EditDonor(com::Missing());
    cache->BrowseDonor(com::Variant(std::int32_t{5}));
    cache->BrowseDonor(com::Missing());  // an omitted position is passed on as it is
    if (c.edit.empty()) {
      EXPECT_TRUE(app->shell->navigations.empty());
      continue;
    }
    ASSERT_EQ(app->shell->navigations.size(), 3u);
    EXPECT_EQ(app->shell->navigations[2].rfind("quorvane://donor/details-donor?", 0), 0u);
    EXPECT_EQ(app->shell->navigations[0], c.edit);
    // The details page is a route of its own; the edit pages are opened by the route of a
    // page's own name, and the build installs the donor edit page under both names.
    const std::string edit = app->shell->navigations[0];
    const std::string path = edit.substr(std::string("quorvane://donor").size(), edit.find('?') - std::string("quorvane://donor").size());
    EXPECT_EQ(FindDonorRoute(path), nullptr) << edit;
    const std::filesystem::path page = std::filesystem::path(BV_APP_DIR) / "Cache" / "1033" / "donor" / (path.substr(1) + ".htm");
    EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
    EXPECT_NE(FindDonorRoute("/details-donor"), nullptr);
    const std::string& browse = app->shell->navigations[1];
    EXPECT_EQ(browse.rfind("quorvane://donor/details-donor?", 0), 0u) << browse;
    const auto at = [&](const char* key) { return browse.find(key); };
    EXPECT_LT(at("browse="), at("donorlist-id=7"));
    EXPECT_LT(at("donorlist-id=7"), at("donorlist-pos=5"));
    EXPECT_NE(at("donorlist-pos=5"), std::string::npos);
    EXPECT_TRUE(app->shell->errors.empty());
  }
}

// The list verbs and the delete reach the donor module's services by the names pages know:
// DonorLists' Browse, Edit and Report with the cached list's id, and the donor manager's
// DeleteIndividual or DeleteOrganization with the current row's id, 0 and True.
TEST_F(ListCache, ListVerbsAndTheDeleteGoToTheServicesByName) {
  const std::int32_t ada = Scalar("SELECT MIN(id) FROM donor_donors").ToInt32();
  struct Case {
    com::Variant type;
    std::string deleted;  // the donor manager's call, "" for none
  };
  const Case cases[] = {
      {com::Variant(std::int32_t{0}), "DeleteIndividual(" + std::to_string(ada) + ", 0, True)"},
      {com::Variant(std::int32_t{1}), "DeleteOrganization(" + std::to_string(ada + 100) + ", 0, True)"},
      {com::Variant("donors"), ""},
  };
  auto donor = com::MakeObject<Fake>("donor");
  app->modules->Register("donor", com::ComPtr<com::IDispatch>(donor.get()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    content = c.type;
    donor->Child("DonorManage")->calls.clear();
    donor->Child("DonorLists")->calls.clear();
    auto cache = com::MakeObject<DonorListCache>();
    cache->Create(com::Variant(std::int32_t{7}));
    cache->DeleteDonor(com::Variant(std::int32_t{3}));
    cache->Browse();
    cache->Edit();
    cache->Report();
    EXPECT_EQ(donor->Child("DonorManage")->calls,
              c.deleted.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.deleted});
    EXPECT_EQ(donor->Child("DonorLists")->calls, (std::vector<std::string>{"Browse(7)", "Edit(7)", "Report(7)"}));
  }
  EXPECT_TRUE(app->shell->errors.empty());
}

// DonorLists, one object of the services, opens the list's own pages of the smart-list module.
TEST_F(ListCache, TheServicesDonorListsOpenTheListsPages) {
  const com::Variant lists = com::Get(com::Variant(com::ComPtr<com::IDispatch>(services.get())), "DonorLists");
  EXPECT_EQ(lists.RawDispatch(), com::Get(com::Variant(com::ComPtr<com::IDispatch>(services.get())), "DonorLists").RawDispatch());
  for (const char* verb : {"Browse", "Edit", "Report"}) com::Call(lists, verb, std::int32_t{7});
  EXPECT_EQ(app->shell->navigations,
            (std::vector<std::string>{"quorvane://sievra/list-browse?id=7", "quorvane://sievra/list-edit?id=7",
                                      "quorvane://sievra/list-report?id=7"}));
}

}  // namespace
}  // namespace donors::module::testing
