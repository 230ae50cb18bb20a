// The donor aggregates on a Jet file: the refresh after gifts are added and removed, the update
// of one donor by its flags, the lock refused and the dialog's answer, the progress dialog, the
// setting written, and failures reported under each member's own name.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "../src/JetParallelRefresh.h"
#include "aggregates_reference.h"
#include "fixture.h"
#include "procedures/clock.h"

namespace donors::testing {
namespace {

using com::Variant;

class DonorAggregatesTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    OpenJet();
    ann = InsertDonor({{"[display]", "'Ann'"}});
    bob = InsertDonor({{"[display]", "'Bob'"}});
    Sql("INSERT INTO donor_list_group ([value]) VALUES ('Board')");
    Sql("INSERT INTO donor_list_group ([value]) VALUES ('Friends')");
    Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + std::to_string(ann) + ", 1)");
    Sql("INSERT INTO donor_list_mailinglists ([value], contentType) VALUES ('News', 0)");
    // The new database's built-in lists hold the low ids: the member row names the list made here.
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId) SELECT Max(id), " + std::to_string(bob) +
        " FROM donor_list_mailinglists WHERE [value] = 'News'");
  }
  void Gift(std::int32_t donor, const char* amount, const char* date, bool acknowledged = true) {
    Sql("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, Acknowledged) VALUES (" + std::to_string(donor) + ", " +
        amount + ", " + date + ", " + (acknowledged ? "True" : "False") + ")");
  }
  // A gift as the gift records store it: the row without amount or date, the money in its
  // payments (`received` empty for an expected payment).
  void StoredGift(std::int32_t donor, bool pledge, bool deleted,
                  std::initializer_list<std::pair<const char*, const char*>> payments) {
    Sql("INSERT INTO donor_gifts (DonorId, Acknowledged, pledge, deleted) VALUES (" + std::to_string(donor) + ", True, " +
        (pledge ? "True" : "False") + ", " + (deleted ? "True" : "False") + ")");
    for (const auto& [amount, received] : payments) {
      Sql(std::string("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, actualDate) SELECT Max(Id), ") +
          amount + ", " + (*received ? amount : "0") + ", " + (*received ? received : "Null") + " FROM donor_gifts");
    }
  }
  Variant Value(std::int32_t donor, const char* column) {
    return Scalar(std::string("SELECT ") + column + " FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(donor));
  }
  bool Refresh() {
    Variant show(false);
    return manage->RefreshDonorAggregates(show, Variant(false)).ToBool();
  }
  // Every stored value of the table, exactly (the engine's own rendering keeps whole numbers,
  // doubles and texts apart), in donor order.
  std::string Snapshot() {
    const char* columns[] = {"TotalDonations", "NumberDonations", "AverageDonation", "LargestDonation", "FirstDonationDate",
                             "LastDonationDate", "CYearTotalDonations", "CYearNumberDonations", "PYearTotalDonations",
                             "PYearNumberDonations", "HasUnacknowledgedDonations", "FirstDonationAmount", "LastDonationAmount",
                             "FKGroupIdString", "GroupNameString", "FKMailingListIdString", "MailingListNameString"};
    std::string out = Scalar("SELECT group_concat(FKDonorId, ',') FROM (SELECT FKDonorId FROM donor_ext_aggregates ORDER BY FKDonorId)")
                          .ToDisplayString();
    for (const char* c : columns)
      out += std::string("\n") + c + ": " +
             Scalar(std::string("SELECT group_concat(q, ' | ') FROM (SELECT quote(") + c +
                    ") AS q FROM donor_ext_aggregates ORDER BY FKDonorId)")
                 .ToDisplayString();
    return out;
  }
  com::Variant document() { return com::Variant(static_cast<com::IDispatch*>(doc.get())); }
  std::string MixedFixture();
  void MakeStale();
  std::int32_t ann = 0, bob = 0, cyd = 0;
};

TEST_F(DonorAggregatesTest, TheRefreshFollowsGiftsAddedAndRemoved) {
  Gift(ann, "100", "#1/5/2020#");
  Gift(ann, "50", "#3/1/2021#", false);
  Gift(ann, "25", "Now()");
  ASSERT_TRUE(Refresh()) << LastError();
  struct Case {
    const char* column;
    const char* ann;
    const char* bob;
  };
  const Case cases[] = {
      {"TotalDonations", "175", "0"},       {"NumberDonations", "3", "0"},   {"LargestDonation", "100", "0"},
      {"FirstDonationAmount", "100", "0"},  {"LastDonationAmount", "25", "0"}, {"CYearTotalDonations", "25", "0"},
      {"CYearNumberDonations", "1", "0"},   {"HasUnacknowledgedDonations", "True", "False"},
      {"GroupNameString", "Board", ""},     {"FKGroupIdString", "~1~", ""},    {"MailingListNameString", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Value(ann, c.column).ToDisplayString(), c.ann) << c.column;
    EXPECT_EQ(Value(bob, c.column).ToDisplayString(), c.bob) << c.column;
  }
  Sql("DELETE FROM donor_gifts WHERE Amount = 100");
  ASSERT_TRUE(Refresh());
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "75");
  EXPECT_EQ(Value(ann, "FirstDonationAmount").ToDisplayString(), "50");
  EXPECT_EQ(Scalar("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'RefreshAggregatesLastUpdate'")
                .ToString()
                .size(),
            10u);
}

TEST_F(DonorAggregatesTest, TheUpdateOfOneDonorFollowsItsFlags) {
  manage->UpdateDonorAggregates(0, com::Missing(), com::Missing(), com::Missing());  // no donor: nothing runs
  EXPECT_EQ(Scalar("SELECT Count(*) FROM donor_ext_aggregates").ToInt32(), 0);
  Gift(ann, "40", "#2/2/2022#");
  manage->UpdateDonorAggregates(ann, Variant(false), com::Missing(), com::Missing());
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "40");
  EXPECT_EQ(Value(ann, "GroupNameString").ToDisplayString(), "");  // the group flag was off
  Gift(ann, "10", "#2/3/2022#");
  manage->UpdateDonorAggregates(ann, Variant(true), Variant(false), Variant(false));
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "40");  // giving flag off
  EXPECT_EQ(Value(ann, "GroupNameString").ToDisplayString(), "Board");
  EXPECT_EQ(Scalar("SELECT Count(*) FROM donor_ext_aggregates").ToInt32(), 1);
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// The figures count the money received on gifts that are not deleted, pledges included once
// something was received on them; both the update and the refresh read it from the payments.
TEST_F(DonorAggregatesTest, TheFiguresCountTheMoneyReceivedInTheGiftsPayments) {
  StoredGift(ann, false, false, {{"30", "#2/2/2022#"}, {"20", "#3/1/2022#"}});
  StoredGift(ann, false, true, {{"999", "#2/5/2022#"}});             // deleted
  StoredGift(ann, true, false, {{"100", ""}});                       // a pledge, nothing received
  StoredGift(ann, true, false, {{"15", "#4/1/2022#"}, {"15", ""}});  // a pledge, one payment received
  struct Case {
    const char* column;
    const char* expected;
  };
  const Case cases[] = {{"TotalDonations", "65"},     {"NumberDonations", "2"},      {"LargestDonation", "50"},
                        {"FirstDonationAmount", "50"}, {"LastDonationAmount", "15"}, {"FirstDonationDate", "2/2/2022"},
                        {"LastDonationDate", "4/1/2022"}};
  manage->UpdateDonorAggregates(ann, Variant(false), com::Missing(), com::Missing());
  ASSERT_TRUE(app->shell->errors.empty()) << LastError();
  for (const auto& c : cases) EXPECT_EQ(Value(ann, c.column).ToDisplayString(), c.expected) << "update: " << c.column;
  EXPECT_EQ(Scalar("SELECT Amount FROM donor_gifts WHERE Id = 1").ToDisplayString(), "50");
  Sql("UPDATE donor_gifts_payments SET actualAmount = 40 WHERE actualAmount = 30");
  ASSERT_TRUE(Refresh()) << LastError();
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "75");
  EXPECT_EQ(Value(ann, "NumberDonations").ToDisplayString(), "2");
  EXPECT_EQ(Value(bob, "TotalDonations").ToDisplayString(), "0");
}

// A fixture of every case the figures have, and what the plain form of the refresh (a grouped
// read and an ordered subquery per donor for each of the first and last amounts) writes for it:
// gifts on one date (the lower id is first), gifts without a date (they sort first), without an
// amount, deleted, pledges with and without money received, gifts with payments, this and last
// year, unacknowledged, fractional averages, two groups, a mailing list, a donor without gifts,
// gifts and an old row of a donor who no longer exists. The table is left empty.
std::string DonorAggregatesTest::MixedFixture() {
  cyd = InsertDonor({{"[display]", "'Cy'"}});
  const std::int32_t dee = InsertDonor({{"[display]", "'Dee'"}});
  InsertDonor({{"[display]", "'Eve'"}});  // no gifts at all
  Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + std::to_string(cyd) + ", 2)");
  Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + std::to_string(cyd) + ", 1)");
  Gift(ann, "10", "#1/5/2020#");
  Gift(ann, "20", "#1/5/2020#");  // the same date: the lower id is the first, the higher the last
  Gift(ann, "11", "#6/1/2019#", false);
  Gift(bob, "7", "Null");  // no date: sorts first
  Gift(bob, "8", "#3/3/2021#");
  Gift(bob, "Null", "#3/4/2021#");  // no amount, and the last gift
  Gift(cyd, "5", "Now()");
  Gift(cyd, "6", "DateAdd('yyyy', -1, Now())", false);
  Gift(cyd, "100.5", "#1/1/2000#");
  Sql("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, Acknowledged, deleted) VALUES (" + std::to_string(cyd) +
      ", 999, #1/1/1990#, True, True)");  // deleted: no donation
  Sql("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, Acknowledged, pledge) VALUES (" + std::to_string(dee) +
      ", 0, #1/1/1991#, True, True)");  // a pledge with nothing received
  StoredGift(dee, false, false, {{"30", "#2/2/2022#"}, {"20", "#3/1/2022#"}});
  StoredGift(dee, true, false, {{"15", "#4/1/2022#"}, {"15", ""}});
  StoredGift(dee, false, true, {{"50", "#1/1/2023#"}});
  Gift(ann + 1000, "40", "#2/2/2022#");  // a gift of a donor who no longer exists

  for (const auto& statement : reference::JetRefresh()) Sql(statement);
  const std::string expected = Snapshot();
  EXPECT_NE(expected.find("13.6667"), std::string::npos) << expected;  // the fixture has a fractional average
  Sql("DELETE FROM donor_ext_aggregates");
  return expected;
}

// Stale rows: a row changed, a text in other case, a row missing, a row of a donor who is gone.
void DonorAggregatesTest::MakeStale() {
  Sql("UPDATE donor_ext_aggregates SET TotalDonations = 1, LastDonationDate = Null, GroupNameString = 'FRIENDS, BOARD' "
      "WHERE FKDonorId = " + std::to_string(cyd));
  Sql("UPDATE donor_ext_aggregates SET FirstDonationDate = #1/1/1999# WHERE FKDonorId = " + std::to_string(bob));
  Sql("DELETE FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(ann));
  Sql("INSERT INTO donor_ext_aggregates (FKDonorId, TotalDonations) VALUES (" + std::to_string(ann + 2000) + ", 3)");
}

// The refresh writes exactly what the plain form writes, into an empty table and over a stale one.
TEST_F(DonorAggregatesTest, TheRefreshWritesWhatThePlainFormWrites) {
  const std::string expected = MixedFixture();
  const std::int32_t cache = Scalar("PRAGMA cache_size").ToInt32(), tempCache = Scalar("PRAGMA temp.cache_size").ToInt32();
  ASSERT_TRUE(Refresh()) << LastError();
  EXPECT_EQ(Snapshot(), expected) << "into an empty table";
  EXPECT_EQ(Scalar("PRAGMA cache_size").ToInt32(), cache);  // the larger caches are the refresh's alone
  EXPECT_EQ(Scalar("PRAGMA temp.cache_size").ToInt32(), tempCache);

  MakeStale();
  ASSERT_TRUE(Refresh()) << LastError();
  EXPECT_EQ(Snapshot(), expected) << "over a stale table";
  ASSERT_TRUE(Refresh()) << LastError();
  EXPECT_EQ(Snapshot(), expected) << "again with nothing changed";
}

// The rows made on several connections, a range of donors each (one donor a range, and
// ranges of several), are the rows the plain form writes; the scratch files go afterwards.
TEST_F(DonorAggregatesTest, TheParallelRefreshWritesWhatThePlainFormWrites) {
  const std::string expected = MixedFixture();
  Sql("UPDATE donor_gifts_payments SET actualAmount = actualAmount");  // the gifts' money was summed already
  const auto scratch = [] {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
      n += e.path().filename().string().rfind("bv-refresh-", 0) == 0;
    return n;
  };
  const std::size_t before = scratch();
  for (const int connections : {2, 5}) {
    SCOPED_TRACE(connections);
    Sql("DELETE FROM donor_ext_aggregates");
    const aggregates::ParallelRefreshOptions options{connections, 0};
    ASSERT_TRUE(aggregates::RefreshInParallel(document(), options));
    EXPECT_EQ(Snapshot(), expected) << "into an empty table";
    MakeStale();
    ASSERT_TRUE(aggregates::RefreshInParallel(document(), options));
    EXPECT_EQ(Snapshot(), expected) << "over a stale table";
    ASSERT_TRUE(aggregates::RefreshInParallel(document(), options));
    EXPECT_EQ(Snapshot(), expected) << "again with nothing changed";
  }
  EXPECT_EQ(scratch(), before);
  EXPECT_EQ(Scalar("SELECT Count(*) FROM pragma_database_list WHERE name LIKE 'bv_rows%'").ToInt32(), 0);  // detached
}

// Where the other connections would not see what the refresh must read — a caller's open
// transaction, gifts whose money is still to be summed from their payments — the parallel path
// writes nothing and leaves the refresh to the one connection, which gives the plain form's rows.
TEST_F(DonorAggregatesTest, TheParallelRefreshStandsAsideWhereOtherConnectionsSeeStaleData) {
  const std::string expected = MixedFixture();
  const aggregates::ParallelRefreshOptions options{3, 0};
  Sql("UPDATE donor_gifts SET Amount = 1 WHERE Id IN (SELECT giftId FROM donor_gifts_payments)");
  EXPECT_FALSE(aggregates::RefreshInParallel(document(), options));
  EXPECT_EQ(Scalar("SELECT Count(*) FROM donor_ext_aggregates").ToInt32(), 0);
  ASSERT_TRUE(Refresh()) << LastError();
  EXPECT_EQ(Snapshot(), expected);

  Sql("DELETE FROM donor_ext_aggregates");
  doc->BeginTrans();
  Gift(bob, "9", "#5/5/2021#");  // seen by this connection only
  EXPECT_FALSE(aggregates::RefreshInParallel(document(), options));
  EXPECT_EQ(Scalar("SELECT Count(*) FROM donor_ext_aggregates").ToInt32(), 0);
  ASSERT_TRUE(Refresh()) << LastError();
  EXPECT_EQ(Value(bob, "TotalDonations").ToDisplayString(), "24");
  doc->RollbackTrans();
  EXPECT_EQ(Scalar("SELECT Count(*) FROM donor_ext_aggregates").ToInt32(), 0);
}

// The refresh and the update of one donor write a donor's groups and lists as the group and
// list managers do, "~<id>~" in the code list's order, which the smart lists' criteria read; a
// mailing run's rows and hidden lists are no memberships.
TEST_F(DonorAggregatesTest, TheIdTextsAreTheManagersForm) {
  Sql("UPDATE donor_list_group SET [order] = 2 WHERE [value] = 'Board'");
  Sql("UPDATE donor_list_group SET [order] = 1 WHERE [value] = 'Friends'");
  Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + std::to_string(ann) + ", 2)");
  const auto list = [&](const char* name, int order, bool visible) {
    Sql(std::string("INSERT INTO donor_list_mailinglists ([value], contentType, [order], visible) VALUES ('") + name +
        "', -1, " + std::to_string(order) + ", " + (visible ? "True" : "False") + ")");
    return Scalar(std::string("SELECT Max(id) FROM donor_list_mailinglists WHERE [value] = '") + name + "'").ToInt32();
  };
  const std::int32_t gala = list("Gala", 2, true), spring = list("Spring", 1, true), hidden = list("Hidden", 0, false);
  const auto member = [&](std::int32_t listId, const char* guid) {
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(listId) + ", " +
        std::to_string(ann) + ", '" + guid + "')");
  };
  member(gala, "");
  member(spring, "");
  member(hidden, "");
  member(gala, "{A-RUN}");
  const std::string lists = "~" + std::to_string(spring) + "~~" + std::to_string(gala) + "~";
  struct Case {
    const char* column;
    std::string expected;
  };
  const Case cases[] = {{"FKGroupIdString", "~2~~1~"},
                        {"GroupNameString", "Friends, Board"},
                        {"FKMailingListIdString", lists},
                        {"MailingListNameString", "Spring, Gala"}};
  ASSERT_TRUE(Refresh()) << LastError();
  for (const auto& c : cases) EXPECT_EQ(Value(ann, c.column).ToDisplayString(), c.expected) << "refresh: " << c.column;
  Sql("UPDATE donor_ext_aggregates SET FKGroupIdString = '', GroupNameString = '', FKMailingListIdString = '', "
      "MailingListNameString = ''");
  manage->UpdateDonorAggregates(ann, Variant(true), Variant(false), Variant(true));
  for (const auto& c : cases) EXPECT_EQ(Value(ann, c.column).ToDisplayString(), c.expected) << "update: " << c.column;
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// The list names fit the 255 characters of their column, as the list manager writes them: a
// name that does not fit is left out and a later, shorter one still goes in, while every id is
// kept; the refresh and the update of one donor give the same texts, and names within the
// width are joined whole.
TEST_F(DonorAggregatesTest, TheListNamesKeepToTheirColumnsWidth) {
  const auto list = [&](const std::string& name, int order) {
    Sql("INSERT INTO donor_list_mailinglists ([value], contentType, [order], visible) VALUES ('" + name + "', -1, " +
        std::to_string(order) + ", True)");
    const std::int32_t id = Scalar("SELECT Max(id) FROM donor_list_mailinglists").ToInt32();
    return id;
  };
  const auto member = [&](std::int32_t donor, std::int32_t listId) {
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(listId) + ", " +
        std::to_string(donor) + ", '')");
  };
  const std::string l200(200, 'L'), m100(100, 'M'), n250(250, 'N');
  const std::int32_t a = list(l200, 1), b = list(m100, 2), c = list("Short", 3), d = list("Board", 4), e = list(n250, 5);
  for (std::int32_t l : {a, b, c}) member(ann, l);
  for (std::int32_t l : {d, e}) member(bob, l);
  const std::string annIds = "~" + std::to_string(a) + "~~" + std::to_string(b) + "~~" + std::to_string(c) + "~";
  const std::string bobIds = "~" + std::to_string(d) + "~~" + std::to_string(e) + "~";
  const struct {
    std::int32_t donor;
    std::string ids, names;
  } cases[] = {{ann, annIds, l200 + ", Short"}, {bob, bobIds, "Board"}};
  ASSERT_TRUE(Refresh()) << LastError();
  for (const auto& k : cases) {
    EXPECT_EQ(Value(k.donor, "FKMailingListIdString").ToDisplayString(), k.ids) << "refresh";
    EXPECT_EQ(Value(k.donor, "MailingListNameString").ToDisplayString(), k.names) << "refresh";
  }
  ASSERT_TRUE(Refresh()) << LastError();  // a second refresh finds nothing to change
  EXPECT_EQ(Value(ann, "MailingListNameString").ToDisplayString(), l200 + ", Short");
  Sql("UPDATE donor_ext_aggregates SET FKMailingListIdString = '', MailingListNameString = ''");
  for (const auto& k : cases) {
    manage->UpdateDonorAggregates(k.donor, Variant(false), Variant(false), Variant(true));
    EXPECT_EQ(Value(k.donor, "FKMailingListIdString").ToDisplayString(), k.ids) << "update";
    EXPECT_EQ(Value(k.donor, "MailingListNameString").ToDisplayString(), k.names) << "update";
  }
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

TEST_F(DonorAggregatesTest, LongGroupNamesAreKeptWholeAndListNamesKeepToTheirWidth) { ExpectLongNameTextsKeptWhole(); }

// A server database's document as the aggregates see it: the statements sent and the settings
// written.
class ServerDocument : public com::Object {
 public:
  std::vector<std::string> statements;
  std::map<std::string, std::string> settings;
  void Execute(const std::string& sql) { statements.push_back(sql); }
  Variant Setting(const std::string& key) { return Variant(settings[key]); }
  void SetSetting(const std::string& key, const Variant& value) { settings[key] = value.ToString(); }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ServerDocument>("ServerDocument")
                                  .Method("Execute", &ServerDocument::Execute)
                                  .Property("Setting", &ServerDocument::Setting, &ServerDocument::SetSetting)
                                  .Done();
    return table;
  }
};

TEST_F(DonorAggregatesTest, AServerRunsItsProceduresWithTheFlagsAsLetters) {
  auto server = com::MakeObject<ServerDocument>();
  app->document = server;
  handler->documentType = 1;
  struct Case {
    std::int32_t donor;
    Variant group, giving, lists;
    const char* statement;  // nullptr: none is sent
  };
  const Variant missing = com::Missing();
  const Case cases[] = {
      {57, missing, missing, missing, "exec sp_update_donor_aggregates 57,Y,Y,Y"},
      {12, Variant(false), missing, missing, "exec sp_update_donor_aggregates 12,N,Y,Y"},
      {12, Variant(true), Variant(false), Variant(false), "exec sp_update_donor_aggregates 12,Y,N,N"},
      {0, missing, missing, missing, nullptr},
  };
  for (const auto& c : cases) {
    server->statements.clear();
    manage->UpdateDonorAggregates(c.donor, c.group, c.giving, c.lists);
    EXPECT_EQ(server->statements, c.statement ? std::vector<std::string>{c.statement} : std::vector<std::string>{})
        << c.donor;
  }
  server->statements.clear();
  benivo::clock::SetNowForTesting(39879.5);  // 7 March 2009, noon
  Variant show(false);
  const bool refreshed = manage->RefreshDonorAggregates(show, Variant(false)).ToBool();
  benivo::clock::SetNowForTesting(std::nullopt);
  EXPECT_TRUE(refreshed) << LastError();
  EXPECT_EQ(server->statements, std::vector<std::string>{"exec sp_refresh_donor_aggregates"});
  EXPECT_EQ(server->settings["RefreshAggregatesLastUpdate"], "2009-03-07");
  EXPECT_TRUE(app->services->dialogs->made.empty());
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

TEST_F(DonorAggregatesTest, TheProgressDialogOpensAndClosesOnEveryWayOut) {
  Variant show(true);
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool());
  ASSERT_EQ(app->services->dialogs->made.size(), 1u);
  auto progress = app->services->dialogs->made[0];
  EXPECT_EQ(progress->title, "Donor Aggregate Update");
  EXPECT_EQ(progress->heading, "Donor Aggregate Update");
  EXPECT_EQ(progress->creates, 1);
  EXPECT_EQ(app->shell->dialog->closes, 1);
  Sql("DROP TABLE donor_ext_aggregates");  // the refresh now fails after the dialog opened
  EXPECT_FALSE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool());
  EXPECT_EQ(app->shell->dialog->closes, 2);
  EXPECT_EQ(LastError().rfind("DonorManage:UpdateAllDonorAggregates:", 0), 0u) << LastError();
  app->shell->errors.clear();
  manage->UpdateDonorAggregates(ann, com::Missing(), com::Missing(), com::Missing());
  EXPECT_EQ(LastError().rfind("DonorManage:UpdateAllDonorAggregates:", 0), 0u) << LastError();
}

}  // namespace
}  // namespace donors::testing
