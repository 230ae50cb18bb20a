// The row sources a new database makes, by dialect, and how they are installed on a target.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ado/constants.h"
#include "com/error.h"
#include "schema/GiftRowSources.h"

namespace benivo::schema {
namespace {

std::vector<std::string> Names(const std::vector<RowSource>& sources) {
  std::vector<std::string> names;
  for (const auto& s : sources) names.push_back(s.name);
  return names;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RowSourcesTest, ANewDatabaseMakesTheGiftRowSourcesAfterTheDonorListTheyReadInEitherDialect) {
  const std::vector<std::string> expected = {
      "vw_donor_list_query_simple",          "vw_donor_gift_payment_query",         "vw_donor_donation_history",
      "vw_donor_donation_transaction_history", "vw_donor_gift_payments_query",      "vw_donor_gift_payment_summary_query",
      "vw_donor_gift_list_query",            "vw_donor_gift_list_rows",             "donor_gift_list_updateable_query",
      "vw_donor_summary",                    "vw_donor_grant_summary"};
  struct Case {
    bool server;
    std::string head;       // how every one of the first seven is made
    std::string donorList;  // how the histories name the simple donor list
  };
  for (const Case& c : {Case{false, "CREATE PROCEDURE ", " vw_donor_list_query_simple ON "},
                        Case{true, "CREATE VIEW dbo.", " dbo.vw_donor_list_query_simple ON "}}) {
    const auto sources = NewDatabaseRowSources(c.server);
    EXPECT_EQ(Names(sources), expected) << c.server;
    for (std::size_t i = 0; i < 7; ++i)
      EXPECT_EQ(sources[i].create.rfind(c.head + sources[i].name + " AS SELECT ", 0), 0u) << sources[i].name;
    EXPECT_TRUE(Has(sources[2].create, c.donorList)) << c.server;
    // The payment rows and the gift list take a missing name as the empty text in their
    // engine's idiom (a file's gift list reads its names by key, a sub-select tested `IS NULL`);
    // on both engines the gift list reads each gift's figures from its own payments, not the
    // summary made just before it.
    for (std::size_t i : {1, 2, 3, 4, 6}) {
      EXPECT_EQ(Has(sources[i].create, i == 6 && !c.server ? " IS NULL,''," : "IIf(IsNull("), !c.server) << sources[i].name;
      EXPECT_EQ(Has(sources[i].create, "IsNull(") && !Has(sources[i].create, "IIf("), c.server) << sources[i].name;
    }
    EXPECT_FALSE(Has(sources[6].create, "vw_donor_gift_payment_summary_query")) << c.server;
    EXPECT_TRUE(Has(sources[6].create, std::string(" WHERE lp.giftId = ") + (c.server ? "dbo." : "") + "donor_gifts.id"))
        << c.server;
  }
  // The summaries are one text for both engines; the gift row sources are the step to 31's.
  EXPECT_EQ(SummaryRowSources()[1].create, NewDatabaseRowSources(true)[9].create);
  for (bool server : {false, true}) {
    const auto seven = GiftRowSources(server);
    EXPECT_EQ(Names(seven), (std::vector<std::string>{"vw_varedidadid_donation_information", "vw_donor_gift_payment_query",
                                                      "vw_donor_recurring_donation_profiles", "vw_donor_donation_history",
                                                      "vw_donor_donation_transaction_history",
                                                      "vw_donor_gift_payments_query", "vw_donor_gift_list_query"}));
    // On a server each is a view of the schema dbo, but for the online fundraising names; on a
    // file a stored query.
    for (std::size_t i = 0; i < seven.size(); ++i) {
      const std::string head =
          !server ? "CREATE PROCEDURE " : i == 0 ? "CREATE VIEW " : "CREATE VIEW dbo.";
      EXPECT_EQ(seven[i].create.rfind(head + seven[i].name + " AS SELECT ", 0), 0u) << seven[i].name << " " << server;
    }
    const auto made = NewDatabaseRowSources(server);
    for (auto [step, fresh] : std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 6}})
      EXPECT_EQ(seven[step].create, made[fresh].create) << seven[step].name << " " << server;
  }
}

// The gift list gives the newest gift first on a file (a server's view has no order); its twin
// is the same text under its own name with no order on either engine.
TEST(RowSourcesTest, TheGiftListIsOrderedOnAFileAndItsTwinIsTheSameWithoutTheOrder) {
  struct Case {
    bool server;
    std::string end;  // how the list's text ends
  };
  for (const Case& c : {Case{false, " ORDER BY donor_gifts.created DESC , donor_gifts.id DESC;"}, Case{true, ")"}}) {
    const std::string list = GiftListQuery(c.server).create, twin = GiftListRows(c.server).create;
    ASSERT_GE(list.size(), c.end.size());
    EXPECT_EQ(list.substr(list.size() - c.end.size()), c.end) << c.server;
    EXPECT_EQ(GiftListRows(c.server).name, std::string(kGiftListRows));
    std::string unordered = list.substr(0, c.server ? list.size() : list.size() - c.end.size()) + (c.server ? "" : ";");
    const std::string name = "vw_donor_gift_list_query";
    unordered.replace(unordered.find(name), name.size(), kGiftListRows);
    EXPECT_EQ(twin, unordered) << c.server;
    EXPECT_FALSE(Has(twin.substr(twin.rfind(" WHERE EXISTS ")), "ORDER BY donor_gifts.")) << c.server;
  }
}

// Each is dropped, a failed drop (a missing source or any other failure) passed over, then made;
// a failed creation stops the install.
TEST(RowSourcesTest, InstallingDropsThenMakesEachPassingOverAFailedDrop) {
  const std::vector<RowSource> sources = {{"a", "CREATE VIEW a AS SELECT 1"}, {"b", "CREATE VIEW b AS SELECT 2"}};
  std::vector<std::string> ran;
  // Fails the statements beginning with `failing` for source b.
  auto target = [&](const std::string& failing, com::HRESULT hr) {
    return Target{false, Catalogue::New, [&ran, failing, hr](const std::string& sql) {
                    if (sql.rfind(failing, 0) == 0 && sql.find(" b") != std::string::npos) throw com::ComError(hr, "test", "no");
                    ran.push_back(sql);
                  }};
  };
  for (com::HRESULT hr : {ado::DB_E_NOTABLE, com::MakeHResult(0x80004005)}) {
    ran.clear();
    InstallRowSources(sources, target("DROP ", hr));
    EXPECT_EQ(ran, (std::vector<std::string>{"DROP VIEW a", "CREATE VIEW a AS SELECT 1", "CREATE VIEW b AS SELECT 2"})) << hr;
  }
  ran.clear();
  EXPECT_THROW(InstallRowSources(sources, target("CREATE ", com::MakeHResult(0x80004005))), com::ComError);
  EXPECT_EQ(ran, (std::vector<std::string>{"DROP VIEW a", "CREATE VIEW a AS SELECT 1", "DROP VIEW b"}));
}

}  // namespace
}  // namespace benivo::schema
