// The donor pages' list a page at a time, and the list cache the donor pages share through the
// host session.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/safearray.h"
#include "db_fixture.h"
#include "donorsmodule/DonorFinder.h"
#include "donorsmodule/DonorListCache.h"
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

TEST_F(Finder, FindsByEveryPlaceWithOrWithoutAccents) {
  FillFinderFixture([&](const std::string& sql) { Sql(sql); });
  Sql("INSERT INTO donor_list_status ([value]) VALUES ('Active')");
  CheckTheDatabaseFoldsAsTheProgram([&](const std::string& sql) { return Scalar(sql); });
  CheckTheFindBox(*finder);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donors").ToInt32(), 6);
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

// The list cache over a smart-list engine that answers each list id with a list of the given
// content type, and list 99 with no item list.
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
        raw->Value("ContentType", com::Variant("donors"));
        raw->Value("Name", com::Variant("List " + std::to_string(id)));
        if (id == 99) {
          raw->Value("ItemList", com::Variant());
        } else if (id == 98) {
          // A list whose statement fails: the load fails part way.
          com::Call(com::Get(app.get(), "Document"), "GetDataSet", std::string("SELECT nothing FROM no_such_table"));
        } else {
          auto items = com::MakeObject<Fake>("Items");
          items->Value("Recordset", com::Call(com::Get(app.get(), "Document"), "GetDataSet",
                                              std::string("SELECT id AS donorId, display FROM donor_donors")));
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
  int loads = 0;
};

TEST_F(ListCache, BuildsOncePerObjectAndLeavesOthersTheirRecordSet) {
  auto cache = com::MakeObject<DonorListCache>();
  const com::Variant first = cache->Create(com::Variant(std::int32_t{7}));
  EXPECT_EQ(Count(7), 2);
  EXPECT_EQ(cache->Create(com::Variant(std::int32_t{7})).RawDispatch(), first.RawDispatch());
  EXPECT_EQ(loads, 1);
  // Another object rebuilds; the record set the first page holds stays readable.
  auto other = com::MakeObject<DonorListCache>();
  other->Create(com::Variant(std::int32_t{7}));
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(com::Get(first, "RecordCount").ToInt32(), 2);
  EXPECT_FALSE(com::Get(first, "EOF").ToBool());
  cache->Reset(com::Missing());
  cache->Create(com::Variant(std::int32_t{7}));
  EXPECT_EQ(loads, 3);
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
  EXPECT_NE(app->shell->errors.back().message.find("The All Donor list was returned instead."), std::string::npos);
  EXPECT_EQ(cache->ListId().ToInt32(), 1);
  EXPECT_EQ(Count(1), 2);
}

}  // namespace
}  // namespace donors::module::testing
