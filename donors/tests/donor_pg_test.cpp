// The donor classes on a SQL Server database (the PostgreSQL server of the test run behind the
// provider): the load round trip, searches and duplicates without regard to case, the donor
// aggregates through the database's own procedures, and the database lock refused while
// another session has the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/RecordLock.h"
#include "donors/DonorCriteria.h"
#include "aggregates_reference.h"
#include "fixture.h"
#include "testing/pg_server.h"
#include "testing/stored_figures.h"

namespace donors::testing {
namespace {

using com::Variant;

class DonorPgTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    host = testing_support::SharedServerAddress();
    testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    app->appDir = (dir / "app").string();
    handler->documentType = 1;
    OpenPg();
  }
  // A new database of the schema description, open as the document.
  void OpenPg() {
    auto creator = com::MakeObject<benivo::DatastoreSQL>();
    creator->CreateDatabase(DisplayName(), host, "Ada", kLogin, kPassword, false, false, com::Missing());
    doc = OpenDocument();
    app->document = doc;
  }
  com::ComPtr<benivo::DocumentProvider> OpenDocument() {
    auto d = com::MakeObject<benivo::DocumentProvider>();
    d->SetDocumentType(1, true);
    d->Load(benivo::ConnectionManagerSQL::GetFixedName(DisplayName()), "Ada", Variant(host), Variant(kLogin),
            Variant(kPassword));
    d->OpenDataStore();
    return d;
  }
  static std::string DisplayName() {
    return std::string("Donors ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  static std::vector<std::string> Displays(const Variant& list) {
    std::vector<std::string> out;
    com::ForEach(list, [&](const Variant& d) { out.push_back(com::Get(d, "Display").ToString()); });
    return out;
  }
  Variant Value(std::int32_t donor, const char* column) {
    return Scalar(std::string("SELECT ") + column + " FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(donor));
  }

  static constexpr const char* kLogin = "postgres";
  static constexpr const char* kPassword = "pw";
  std::string host;
};

TEST_F(DonorPgTest, EveryColumnReachesItsMemberAndGoesBackUnchanged) { ExpectRoundTrip(); }

TEST_F(DonorPgTest, LongGroupNamesAreKeptWholeAndListNamesKeepToTheirWidth) { ExpectLongNameTextsKeptWhole(); }

TEST_F(DonorPgTest, SearchesAndDuplicatesIgnoreLetterCase) {
  Sql("INSERT INTO donor_list_status ([value]) VALUES ('Active')");
  InsertDonor({{"fName", "'John'"}, {"lName", "'O''Brien'"}, {"display", "'O''Brien, John'"}, {"FKstatus", "1"},
               {"deleted", "0"}, {"CompanyName", "'Acme'"}, {"profile", "0"}, {"entitytype", "0"}});
  InsertDonor({{"fName", "'Ann'"}, {"lName", "'Lee'"}, {"display", "'Lee, Ann'"}, {"FKstatus", "1"}, {"deleted", "1"}});
  EXPECT_EQ(Displays(manage->GetDonorDupes(0, "john", Variant("o'brien"), Variant("no such name"), com::Missing())),
            std::vector<std::string>{"O'Brien, John"});
  auto criteria = com::MakeObject<DonorCriteria>();
  criteria->SearchString = Variant("o'b john");
  criteria->MaxResults = Variant(5);
  EXPECT_EQ(Displays(manage->GetDonorsBySearch(Variant(static_cast<com::IDispatch*>(criteria.get())), Variant(false))),
            std::vector<std::string>{"O'Brien, John"});
  EXPECT_EQ(Displays(manage->GetDeletedDonors(Variant(3))), std::vector<std::string>{"Lee, Ann"});
  Variant missing = com::Missing();
  EXPECT_EQ(Displays(manage->GetDonors(missing)), std::vector<std::string>{"O'Brien, John"});
  // A donor with no status chosen, found with its accents in any case of the other letters.
  InsertDonor({{"fName", "'Łukasz'"}, {"lName", "'Müller'"}, {"display", "'Müller, Łukasz'"}, {"deleted", "0"},
               {"profile", "0"}, {"entitytype", "0"}});
  for (const auto& [first, last] : {std::pair{"Łukasz", "Müller"}, std::pair{"ŁUKASZ", "MüLLER"}, std::pair{"Łuk", "mül"}})
    EXPECT_EQ(Displays(manage->GetDonorDupes(0, first, Variant(last), Variant("no such name"), com::Missing())),
              std::vector<std::string>{"Müller, Łukasz"})
        << first << " " << last;
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// On the server too, the found donors carry what the search reads (the number and the city),
// not the address or e-mail.
TEST_F(DonorPgTest, DuplicatesCarryOnlyWhatTheSearchReads) {
  const std::int32_t high = InsertDonor({{"fName", "'Pat'"}, {"lName", "'Kelly'"}, {"display", "'Kelly, Pat'"},
                                         {"address", "'12 High Street'"}, {"email", "'pat@kelly.example'"}, {"citystate", "'Cork'"},
                                         {"deleted", "0"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t mill = InsertDonor({{"fName", "'Pat'"}, {"lName", "'Kelly'"}, {"display", "'Kelly, Pat'"},
                                         {"address", "'3 Mill Lane'"}, {"citystate", "'Cobh'"}, {"deleted", "0"},
                                         {"profile", "0"}, {"entitytype", "0"}});
  std::map<std::int32_t, std::string> found;
  com::ForEach(manage->GetDonorDupes(0, "pat", Variant("kelly"), Variant("no such name"), com::Missing()), [&](const Variant& d) {
    found[com::Get(d, "id").ToInt32()] = com::Get(d, "CityState").ToString() + "|" + com::Get(d, "Address").ToString() +
                                         "|" + com::Get(d, "Email").ToString();
  });
  EXPECT_EQ(found, (std::map<std::int32_t, std::string>{{high, "Cork||"}, {mill, "Cobh||"}}));
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

TEST_F(DonorPgTest, TheDatabasesProceduresKeepTheAggregates) {
  const std::int32_t ann = InsertDonor({{"display", "'Ann'"}}), bob = InsertDonor({{"display", "'Bob'"}});
  Sql("INSERT INTO donor_list_group ([value]) VALUES ('Board')");
  Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + std::to_string(ann) + ", 1)");
  auto gift = [&](std::int32_t donor, const char* amount, const char* date) {
    Sql("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, Acknowledged) VALUES (" + std::to_string(donor) + ", " +
        amount + ", " + date + ", 1)");
  };
  gift(ann, "100", "'2020-01-05'");
  gift(ann, "50", "'2021-03-01'");
  gift(ann, "25", "GETDATE()");
  Variant show(false);
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "175");
  EXPECT_EQ(Value(ann, "NumberDonations").ToDisplayString(), "3");
  EXPECT_EQ(Value(ann, "FirstDonationAmount").ToDisplayString(), "100");
  EXPECT_EQ(Value(ann, "LastDonationAmount").ToDisplayString(), "25");
  EXPECT_EQ(Value(ann, "CYearTotalDonations").ToDisplayString(), "25");
  EXPECT_EQ(Value(ann, "GroupNameString").ToDisplayString(), "Board");
  EXPECT_EQ(Value(ann, "FKGroupIdString").ToDisplayString(), "~1~");  // as the group manager writes it
  EXPECT_EQ(Value(bob, "TotalDonations").ToDisplayString(), "0");
  Sql("DELETE FROM donor_gifts WHERE Amount = 100");
  gift(bob, "10", "'2022-02-02'");
  manage->UpdateDonorAggregates(bob, Variant(false), com::Missing(), com::Missing());
  manage->UpdateDonorAggregates(ann, Variant(false), com::Missing(), com::Missing());
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "75");
  EXPECT_EQ(Value(bob, "TotalDonations").ToDisplayString(), "10");
  // A donor's visible donor lists in their order, as the list manager writes them; a mailing
  // run's row is no membership.
  Sql("INSERT INTO donor_list_mailinglists ([value], contentType, [order]) VALUES ('Gala', -1, 2)");
  Sql("INSERT INTO donor_list_mailinglists ([value], contentType, [order]) VALUES ('Spring', -1, 1)");
  const std::int32_t gala = Scalar("SELECT Max(id) FROM donor_list_mailinglists WHERE [value] = 'Gala'").ToInt32();
  const std::int32_t spring = Scalar("SELECT Max(id) FROM donor_list_mailinglists WHERE [value] = 'Spring'").ToInt32();
  for (const auto& [list, guid] : {std::pair{gala, ""}, std::pair{spring, ""}, std::pair{gala, "{A-RUN}"}})
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(list) + ", " +
        std::to_string(ann) + ", '" + guid + "')");
  const std::string lists = "~" + std::to_string(spring) + "~~" + std::to_string(gala) + "~";
  manage->UpdateDonorAggregates(ann, Variant(true), Variant(false), Variant(true));
  EXPECT_EQ(Value(ann, "FKMailingListIdString").ToDisplayString(), lists);
  EXPECT_EQ(Value(ann, "MailingListNameString").ToDisplayString(), "Spring, Gala");
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  EXPECT_EQ(Value(ann, "FKMailingListIdString").ToDisplayString(), lists);
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// Every figure of the aggregates on one fixture, the fiscal year starting on the first of this
// month (F): Ann's gifts of 100 on F and 40 on F less a year (unreceipted, its payment matched),
// a pledge of three payments of 50 (received F less a year, one overdue, one due next year),
// Bob's payment of 80 the day after F less a year crediting Ann 25, and a credit of 30 to Bob on
// Ann's payment of 100 excluded from her overall giving. Checked after the refresh, then after
// the update of Ann with each flag alone over a stale row (the giving part on a database without
// the triggers that keep those figures).
TEST_F(DonorPgTest, EveryFigureOfTheAggregatesIsCurrent) {
  const std::int32_t ann = InsertDonor({{"display", "'Ann'"}}), bob = InsertDonor({{"display", "'Bob'"}});
  Sql("INSERT INTO donor_list_group ([value]) VALUES ('Board')");
  Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + std::to_string(ann) + ", 1)");
  Sql("INSERT INTO donor_list_mailinglists ([value], contentType, [order]) VALUES ('Gala', -1, 1)");
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) SELECT MAX(id), " + std::to_string(ann) +
      ", '' FROM donor_list_mailinglists");
  testing_support::PgClient client(benivo::ConnectionManagerSQL::GetFixedName(DisplayName()));
  client.Exec("SET search_path = dbo, public, tsql");
  const std::string a = std::to_string(ann), b = std::to_string(bob), f = "date_trunc('month', localtimestamp)";
  for (const std::string& sql : std::vector<std::string>{
           "DELETE FROM donor_list_defaultvalues WHERE contenttype = -2 AND value IN ('fiscalmonth', 'fiscalday')",
           "INSERT INTO donor_list_defaultvalues (contenttype, value, defaultvalue) VALUES (-2, 'fiscalmonth', "
           "extract(month FROM current_date)::text), (-2, 'fiscalday', ' 1 ')",
           "INSERT INTO donor_gifts (donorid, pledge, acknowledged, fkmatch) VALUES (" + a + ", 0, 1, 0), (" + a +
               ", 0, 0, 0), (" + a + ", 1, 0, 0), (" + b + ", 0, 1, 9)",
           "INSERT INTO donor_gifts_payments (giftid, expecteddate, actualdate, expectedamount, actualamount, receiptnumber, "
           "fkmatch) SELECT g.id + v.k, v.e, v.r, v.ea, v.aa, v.n, v.m FROM (SELECT MIN(id) id FROM donor_gifts) g, (VALUES "
           "(0, " + f + ", " + f + ", 100, 100, 5, 0), (1, " + f + " - interval '1 year', " + f + " - interval '1 year', 40, 40, 0, 3), "
           "(2, " + f + " - interval '1 year', " + f + " - interval '1 year', 50, 50, 6, 0), "
           "(2, " + f + " - interval '1 month', NULL, 50, 0, 0, 0), (2, " + f + " + interval '1 year', NULL, 50, 0, 0, 0), "
           "(3, " + f + " - interval '1 year' + interval '1 day', " + f + " - interval '1 year' + interval '1 day', 80, 80, 1, 0)) "
           "v(k, e, r, ea, aa, n, m) ORDER BY v.k, v.e",
           "INSERT INTO donor_gifts_payments_credits (fkpayment, creditdonorid, creditamount, "
           "excludefromdonationdonoroverallgiving) SELECT MAX(p.id), " + a + ", 25, 0 FROM donor_gifts_payments p UNION ALL "
           "SELECT MIN(p.id), " + b + ", 30, 1 FROM donor_gifts_payments p"})
    ASSERT_EQ(client.Exec(sql), "") << sql;
  const std::string firstPay = client.Rows("SELECT MIN(id) FROM donor_gifts_payments")[0][0];
  const std::string secondPay = std::to_string(std::stoi(firstPay) + 1), bobPay = std::to_string(std::stoi(firstPay) + 5);
  const std::string yearAgo = f + " - interval '1 year'", dayAfter = yearAgo + " + interval '1 day'";
  struct Figure {
    bool ofAnn;
    std::string column, expected;  // an SQL value
  };
  // The same periods: this calendar and fiscal year hold F, last ones F less a year.
  std::vector<Figure> figures = {
      {true, "TotalDonations", "190"}, {true, "NumberDonations", "3"}, {true, "AverageDonation", "63.3333"},
      {true, "LargestDonation", "100"}, {true, "FirstDonationDate", yearAgo}, {true, "FirstDonationAmount", "40"},
      {true, "LastDonationDate", f}, {true, "LastDonationAmount", "100"}, {true, "HasUnacknowledgedDonations", "1"},
      {true, "HasUnreceiptedDonations", "1"}, {true, "HasGivenMatchedDonations", "1"}, {true, "HasMatchedOtherDonations", "0"},
      {true, "FirstPaymentId", secondPay}, {true, "LastPaymentId", firstPay}, {true, "HasOutstandingPayments", "1"},
      {true, "HasOverduePayments", "1"}, {true, "OverdueAmount", "50"}, {true, "OverdueNumberPayments", "1"},
      {true, "HasUnacknowledgedPledges", "1"}, {true, "NumberSoftCredits", "1"}, {true, "TotalSoftCredits", "25"},
      {true, "AverageSoftCredit", "25"}, {true, "LargestSoftCredit", "25"}, {true, "FirstSoftCreditDate", dayAfter},
      {true, "FirstSoftCreditAmount", "25"}, {true, "FirstSoftCreditPaymentId", bobPay}, {true, "LastSoftCreditDate", dayAfter},
      {true, "LastSoftCreditPaymentId", bobPay}, {true, "TotalOverallDonations", "185"}, {true, "NumberOverallDonations", "4"},
      {true, "AverageOverallDonation", "46.25"}, {true, "LargestOverallDonation", "70"}, {true, "FirstOverallDate", yearAgo},
      {true, "FirstOverallAmount", "40"}, {true, "FirstOverallPaymentId", secondPay}, {true, "LastOverallDate", f},
      {true, "LastOverallAmount", "70"}, {true, "LastOverallPaymentId", firstPay}, {true, "LargestPledge", "150"},
      {true, "NumberPledges", "1"}, {true, "TotalPledged", "150"}, {true, "TotalReceivedPledge", "50"},
      {true, "TotalOutstandingPledge", "100"}, {true, "AveragePledge", "150"}, {true, "GroupNameString", "'Board'"},
      {true, "MailingListNameString", "'Gala'"},
      {false, "TotalDonations", "80"}, {false, "HasMatchedOtherDonations", "1"}, {false, "TotalSoftCredits", "30"},
      {false, "TotalOverallDonations", "110"}, {false, "NumberOverallDonations", "2"}, {false, "LastOverallAmount", "30"},
      {false, "LastOverallPaymentId", firstPay}, {false, "FirstOverallPaymentId", bobPay}, {false, "HasOverduePayments", "0"}};
  // Per period: total, number, average, largest of the gifts, the soft credits and overall; the pledges.
  const struct {
    const char *current, *previous, *pledge;
  } kPeriods[] = {{"CYear", "PYear", ""}, {"CFYear", "PFYear", "F"}};
  for (const auto& p : kPeriods) {
    const std::string c = p.current, l = p.previous;
    for (const auto& [column, now, before] : std::vector<std::tuple<std::string, const char*, const char*>>{
             {"TotalDonations", "100", "90"}, {"NumberDonations", "1", "2"}, {"AverageDonation", "100", "45"},
             {"LargestDonation", "100", "50"}, {"TotalSoftCredits", "0", "25"}, {"NumberSoftCredits", "0", "1"},
             {"TotalOverallDonations", "70", "115"}, {"NumberOverallDonations", "1", "3"},
             {"AverageOverallDonation", "70", "38.3333"}, {"LargestOverallDonation", "70", "50"}}) {
      figures.push_back({true, c + column, now});
      figures.push_back({true, l + column, before});
    }
    const std::string cy = std::string(p.pledge) == "F" ? "CFY" : "CY", py = std::string(p.pledge) == "F" ? "PFY" : "PY";
    for (const auto& [column, before] : std::vector<std::pair<std::string, const char*>>{
             {"NumberPledges", "1"}, {"TotalPledged", "150"}, {"LargestPledge", "150"}, {"TotalOutstandingPledge", "100"}}) {
      figures.push_back({true, cy + column, "0"});
      figures.push_back({true, py + column, before});
    }
  }
  // `stale`: Ann's columns that keep the stale row's value.
  auto check = [&](const std::string& when, const std::vector<std::string>& stale = {}) {
    for (const auto& figure : figures) {
      const bool kept = figure.ofAnn && std::find(stale.begin(), stale.end(), figure.column) != stale.end();
      const std::string expected = !kept ? figure.expected : figure.column.find("String") != std::string::npos ? "'stale'" : "0";
      const auto rows = client.Rows("SELECT (" + figure.column + " IS NOT DISTINCT FROM " + expected + ")::text || ' ' || "
                                    "COALESCE(" + figure.column + "::text, 'Null') FROM donor_ext_aggregates WHERE fkdonorid = " +
                                    (figure.ofAnn ? a : b));
      ASSERT_EQ(rows.size(), 1u) << when;
      EXPECT_EQ(rows[0][0].substr(0, 4), "true") << when << ": " << (figure.ofAnn ? "Ann's " : "Bob's ") << figure.column
                                                 << " is " << rows[0][0];
    }
  };
  Variant show(false);
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  check("after the refresh");
  // Each flag alone writes its own part of a stale row.
  const std::string staleRow = "UPDATE donor_ext_aggregates SET groupnamestring = 'stale', mailinglistnamestring = 'stale', "
                               "totalsoftcredits = 0, overdueamount = 0, pfytotalpledged = 0 WHERE fkdonorid = " + a;
  ASSERT_EQ(client.Exec(staleRow), "");
  manage->UpdateDonorAggregates(ann, Variant(false), Variant(false), Variant(true));
  check("after the mailing lists' update", {"GroupNameString", "TotalSoftCredits", "OverdueAmount", "PFYTotalPledged"});
  manage->UpdateDonorAggregates(ann, Variant(true), Variant(false), Variant(false));
  check("after the groups' update", {"TotalSoftCredits", "OverdueAmount", "PFYTotalPledged"});
  // Where the triggers keep the giving figures the update leaves them to them; a database
  // without the triggers gets them from the update.
  ASSERT_EQ(client.Exec("DROP TRIGGER bv_gift_figures_update ON donor_gifts"), "");
  ASSERT_EQ(client.Exec(staleRow), "");
  manage->UpdateDonorAggregates(ann, Variant(false), Variant(true), Variant(false));
  check("after the giving update", {"GroupNameString", "MailingListNameString"});
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// The database's refresh writes exactly what its plain form (the first and last amounts from
// arrays aggregated in order) writes, into an empty table and over a stale one: gifts on one
// date, gifts without a date or an amount, deleted, pledges with and without money received,
// gifts with payments, this and last year, unacknowledged, fractional averages, two groups, a
// donor without gifts, gifts and an old row of a donor who no longer exists.
TEST_F(DonorPgTest, TheRefreshWritesWhatThePlainFormWrites) {
  std::int32_t ids[4];
  for (int i = 0; i < 4; ++i) ids[i] = InsertDonor({{"display", "'Donor " + std::to_string(i) + "'"}});
  Sql("INSERT INTO donor_list_group ([value]) VALUES ('Board')");
  Sql("INSERT INTO donor_list_group ([value]) VALUES ('Friends')");
  for (int g : {2, 1}) Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + std::to_string(ids[2]) + ", " + std::to_string(g) + ")");
  auto gift = [&](std::int32_t donor, const char* amount, const char* date, int acknowledged = 1, int pledge = 0,
                  int deleted = 0) {
    Sql("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, Acknowledged, pledge, deleted) VALUES (" +
        std::to_string(donor) + ", " + amount + ", " + date + ", " + std::to_string(acknowledged) + ", " +
        std::to_string(pledge) + ", " + std::to_string(deleted) + ")");
  };
  gift(ids[0], "10", "'2020-01-05'");
  gift(ids[0], "20", "'2020-01-05'");  // the same date
  gift(ids[0], "11", "'2019-06-01'", 0);
  gift(ids[1], "7", "NULL");  // no date
  gift(ids[1], "8", "'2021-03-03'");
  gift(ids[1], "NULL", "'2021-03-04'");  // no amount
  gift(ids[2], "5", "GETDATE()");
  gift(ids[2], "6", "DATEADD(yyyy, -1, GETDATE())", 0);
  gift(ids[2], "100.5", "'2000-01-01'");
  gift(ids[2], "999", "'1990-01-01'", 1, 0, 1);  // deleted
  gift(ids[3], "0", "'1991-01-01'", 1, 1);       // a pledge with nothing received
  Sql("INSERT INTO donor_gifts (DonorId, Acknowledged, pledge) VALUES (" + std::to_string(ids[3]) + ", 1, 1)");
  for (const char* payment : {"15, 15, '2022-04-01'", "15, 0, NULL"})
    Sql(std::string("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, actualDate) SELECT MAX(Id), ") +
        payment + " FROM donor_gifts");
  gift(ids[3] + 1000, "40", "'2022-02-02'");  // a donor who no longer exists
  InsertDonor({{"display", "'No gifts'"}});

  testing_support::PgClient client(benivo::ConnectionManagerSQL::GetFixedName(DisplayName()));
  client.Exec("SET search_path = dbo, public, tsql");
  auto snapshot = [&] {
    std::string out;
    for (const auto& row : client.Rows("SELECT " + reference::kPlainColumns + " FROM donor_ext_aggregates ORDER BY fkdonorid")) {
      for (const auto& v : row) out += v + " | ";
      out += "\n";
    }
    return out;
  };
  auto run = [&](const std::vector<std::string>& statements) {
    ASSERT_EQ(client.Exec("BEGIN"), "");
    for (const auto& statement : statements) ASSERT_EQ(client.Exec(statement), "") << statement;
    ASSERT_EQ(client.Exec("COMMIT"), "");
  };
  run(reference::PgRefresh());
  const std::string expected = snapshot();
  ASSERT_NE(expected.find("13.6667"), std::string::npos) << expected;

  Variant show(false);
  run({"DELETE FROM donor_ext_aggregates"});
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  EXPECT_EQ(snapshot(), expected) << "into an empty table";
  run({"UPDATE donor_ext_aggregates SET totaldonations = 1, lastdonationdate = NULL, groupnamestring = 'FRIENDS, BOARD' "
       "WHERE fkdonorid = " + std::to_string(ids[2]),
       "DELETE FROM donor_ext_aggregates WHERE fkdonorid = " + std::to_string(ids[0]),
       "INSERT INTO donor_ext_aggregates (fkdonorid, totaldonations) VALUES (" + std::to_string(ids[3] + 2000) + ", 3)"});
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  EXPECT_EQ(snapshot(), expected) << "over a stale table";
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  EXPECT_EQ(snapshot(), expected) << "again with nothing changed";
  // With no parallel worker to be had the leader runs every range's call itself (and the padding
  // calls of the empty range), into an empty table and over a stale one.
  ASSERT_EQ(client.Exec("SET max_parallel_workers = 0"), "");
  run({"DELETE FROM donor_ext_aggregates", "SELECT sp_refresh_donor_aggregates()"});
  EXPECT_EQ(snapshot(), expected) << "no worker, into an empty table";
  run({"UPDATE donor_ext_aggregates SET averagedonation = 2 WHERE fkdonorid = " + std::to_string(ids[0]),
       "SELECT sp_refresh_donor_aggregates()"});
  EXPECT_EQ(snapshot(), expected) << "no worker, over a stale table";
}

// The refresh rewrites only the rows whose figures changed: a second refresh writes no row (the
// stored row versions stay; a fractional average and the texts compare as stored), a new gift
// rewrites its donor's row alone, and every figure is what the plain form writes, with donor ids
// spread to the top of the integer range (the refresh splits the ids into ranges).
TEST_F(DonorPgTest, TheRefreshRewritesOnlyTheRowsWhoseFiguresChanged) {
  testing_support::PgClient client(benivo::ConnectionManagerSQL::GetFixedName(DisplayName()));
  client.Exec("SET search_path = dbo, public, tsql");
  std::int32_t ids[3];
  for (int i = 0; i < 3; ++i) ids[i] = InsertDonor({{"display", "'Donor " + std::to_string(i) + "'"}});
  ASSERT_EQ(client.Exec("UPDATE donor_donors SET id = 2147483000 WHERE id = " + std::to_string(ids[2])), "");
  ids[2] = 2147483000;
  Sql("INSERT INTO donor_list_group ([value]) VALUES ('Board')");
  Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + std::to_string(ids[2]) + ", 1)");
  auto gift = [&](std::int32_t donor, const char* amount, const char* date) {
    Sql("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, Acknowledged) VALUES (" + std::to_string(donor) + ", " +
        amount + ", " + date + ", 0)");
  };
  for (const char* amount : {"10", "20", "11"}) gift(ids[0], amount, "'2020-01-05'");  // an average of 13.6667
  gift(ids[2], "5", "GETDATE()");

  auto rows = [&](const std::string& columns) {
    std::vector<std::string> out;
    for (const auto& row : client.Rows("SELECT " + columns + " FROM donor_ext_aggregates ORDER BY fkdonorid")) {
      std::string line;
      for (const auto& v : row) line += v + " | ";
      out.push_back(line);
    }
    return out;
  };
  auto expected = [&] {  // the plain form's rows, rolled back
    EXPECT_EQ(client.Exec("BEGIN"), "");
    for (const auto& statement : reference::PgRefresh()) EXPECT_EQ(client.Exec(statement), "") << statement;
    auto out = rows(reference::kPlainColumns);
    EXPECT_EQ(client.Exec("ROLLBACK"), "");
    return out;
  };
  Variant show(false);
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  ASSERT_EQ(rows(reference::kPlainColumns), expected());
  ASSERT_EQ(rows(reference::kPlainColumns).size(), 3u);
  const auto versions = rows("fkdonorid, xmin");

  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  EXPECT_EQ(rows("fkdonorid, xmin"), versions) << "nothing changed, nothing written";

  gift(ids[1], "7", "'2021-03-03'");
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  const auto after = rows("fkdonorid, xmin");
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], versions[0]);
  EXPECT_NE(after[1], versions[1]) << "the donor with the new gift";
  EXPECT_EQ(after[2], versions[2]);
  EXPECT_EQ(rows(reference::kPlainColumns), expected());
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// Into an empty table the refresh builds the key after the rows are in: the key comes back
// under its name and keeps refusing a second row of a donor, and where a view needs the key
// (grouped by it) the key stays while the rows go in. Every row is the plain form's.
TEST_F(DonorPgTest, TheKeyBuiltAfterTheRowsComesBackAsItWas) {
  testing_support::PgClient client(benivo::ConnectionManagerSQL::GetFixedName(DisplayName()));
  client.Exec("SET search_path = dbo, public, tsql");
  for (int i = 0; i < 3; ++i) {
    const std::int32_t id = InsertDonor({{"display", "'Donor " + std::to_string(i) + "'"}});
    Sql("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, Acknowledged) VALUES (" + std::to_string(id) + ", " +
        std::to_string(10 + i) + ", '2020-01-05', 1)");
  }
  auto rows = [&](const std::string& sql) {
    std::string out;
    for (const auto& row : client.Rows(sql)) {
      for (const auto& v : row) out += v + " | ";
      out += "\n";
    }
    return out;
  };
  const std::string all = "SELECT " + reference::kPlainColumns + " FROM donor_ext_aggregates ORDER BY fkdonorid";
  ASSERT_EQ(client.Exec("BEGIN"), "");
  for (const auto& statement : reference::PgRefresh()) ASSERT_EQ(client.Exec(statement), "") << statement;
  const std::string expected = rows(all);
  ASSERT_EQ(client.Exec("ROLLBACK"), "");
  const std::string key =
      "SELECT c.conname, pg_get_constraintdef(c.oid) FROM pg_constraint c WHERE c.conrelid = 'donor_ext_aggregates'::regclass "
      "AND c.contype = 'p'";
  const std::string keyBefore = rows(key);
  ASSERT_NE(keyBefore.find("PRIMARY KEY (fkdonorid)"), std::string::npos) << keyBefore;

  struct Case {
    const char* name;
    const char* before;  // run before the refresh, "" for nothing
  };
  const Case cases[] = {
      {"the key rebuilt", ""},
      {"a view needs the key", "CREATE VIEW bv_grouped_aggregates AS SELECT a.fkdonorid, a.totaldonations FROM "
                               "donor_ext_aggregates a GROUP BY a.fkdonorid"},
  };
  Variant show(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.before) ASSERT_EQ(client.Exec(c.before), "");
    ASSERT_EQ(client.Exec("DELETE FROM donor_ext_aggregates"), "");
    ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
    EXPECT_EQ(rows(all), expected);
    EXPECT_EQ(rows(key), keyBefore);
    EXPECT_NE(client.Exec("INSERT INTO donor_ext_aggregates (fkdonorid) SELECT min(fkdonorid) FROM donor_ext_aggregates"), "");
  }
}

// As the gift records store them: the money in the payments, a deleted gift and a pledge with
// nothing received left out.
TEST_F(DonorPgTest, TheProceduresCountTheMoneyReceivedInTheGiftsPayments) {
  const std::int32_t ann = InsertDonor({{"display", "'Ann'"}});
  auto gift = [&](bool pledge, bool deleted, std::initializer_list<std::pair<const char*, const char*>> payments) {
    Sql("INSERT INTO donor_gifts (DonorId, Acknowledged, pledge, deleted) VALUES (" + std::to_string(ann) + ", 1, " +
        (pledge ? "1" : "0") + ", " + (deleted ? "1" : "0") + ")");
    for (const auto& [amount, received] : payments)
      Sql(std::string("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, actualDate) SELECT MAX(Id), ") +
          amount + ", " + (*received ? amount : "0") + ", " + (*received ? received : "NULL") + " FROM donor_gifts");
  };
  gift(false, false, {{"30", "'2022-02-02'"}, {"20", "'2022-03-01'"}});
  gift(false, true, {{"999", "'2022-02-05'"}});
  gift(true, false, {{"100", ""}});
  gift(true, false, {{"15", "'2022-04-01'"}, {"15", ""}});
  manage->UpdateDonorAggregates(ann, Variant(false), com::Missing(), com::Missing());
  ASSERT_TRUE(app->shell->errors.empty()) << LastError();
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "65");
  EXPECT_EQ(Value(ann, "NumberDonations").ToDisplayString(), "2");
  EXPECT_EQ(Value(ann, "LastDonationAmount").ToDisplayString(), "15");
  // The import's batch: the donors a work table lists, through the database's procedure.
  Sql("UPDATE donor_gifts_payments SET actualAmount = 35 WHERE actualAmount = 30");
  Sql("CREATE TABLE [tempimportRefresh1abc] ([id] [int] NOT NULL)");
  Sql("INSERT INTO [tempimportRefresh1abc] VALUES (" + std::to_string(ann) + ")");
  Sql("exec sp_refresh_batch_commit '[tempimportRefresh1abc]','Y','Y','Y'");
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "70");
  Sql("UPDATE donor_gifts_payments SET actualAmount = 40 WHERE actualAmount = 35");
  Variant show(false);
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  EXPECT_EQ(Value(ann, "TotalDonations").ToDisplayString(), "75");
  EXPECT_EQ(Value(ann, "FirstDonationAmount").ToDisplayString(), "60");
}

// Each change as the records make it: the database's own triggers leave every stored row as a
// full refresh then writes it, in the change's transaction, and so does the update of the donors
// the change's caller names afterwards (the gift's donor, a credit's old and new donor). Ann's
// payment credits Bob, Bob's credits Cy; Ann also has a pledge of two payments. A credited
// donor's figures follow the payment they come from, named or not.
TEST_F(DonorPgTest, EachChangeAndItsUpdateLeaveWhatTheRefreshWrites) {
  const std::int32_t ann = InsertDonor({{"display", "'Ann'"}}), bob = InsertDonor({{"display", "'Bob'"}}),
                     cy = InsertDonor({{"display", "'Cy'"}});
  testing_support::PgClient client(benivo::ConnectionManagerSQL::GetFixedName(DisplayName()));
  client.Exec("SET search_path = dbo, public, tsql");
  const std::string a = std::to_string(ann), b = std::to_string(bob), c = std::to_string(cy);
  const std::string giftOf = "(SELECT MIN(id) FROM donor_gifts WHERE donorid = ";
  for (const std::string& sql : std::vector<std::string>{
           "INSERT INTO donor_gifts (donorid, pledge, acknowledged, fkmatch) VALUES (" + a + ", 0, 1, 0), (" + b +
               ", 0, 0, 0), (" + a + ", 1, 1, 0)",
           "INSERT INTO donor_gifts_payments (giftid, expecteddate, actualdate, expectedamount, actualamount) VALUES (" +
               giftOf + a + "), '2023-02-01', '2023-02-01', 100, 100), (" + giftOf + b +
               "), localtimestamp, localtimestamp, 60, 60), (" + giftOf + a + ") + 2, '2023-05-01', '2023-05-01', 50, 50), (" +
               giftOf + a + ") + 2, localtimestamp + interval '1 month', NULL, 50, 0)",
           "INSERT INTO donor_gifts_payments_credits (fkpayment, creditdonorid, creditamount, "
           "excludefromdonationdonoroverallgiving) SELECT p.id, " + b + ", 30, 1 FROM donor_gifts_payments p WHERE "
           "p.actualamount = 100 UNION ALL SELECT p.id, " + c + ", 20, 0 FROM donor_gifts_payments p WHERE p.actualamount = 60"})
    ASSERT_EQ(client.Exec(sql), "") << sql;
  auto rows = [&] {
    std::vector<std::string> out;
    for (const auto& row : client.Rows("SELECT * FROM donor_ext_aggregates ORDER BY fkdonorid")) {
      std::string line;
      for (const auto& v : row) line += v + " | ";
      out.push_back(line);
    }
    return out;
  };
  struct Case {
    const char* name;
    std::vector<std::string> change;
    std::vector<std::int32_t> updated;  // the donors the change's caller updates
  };
  const std::string annsPayment = "(SELECT MIN(id) FROM donor_gifts_payments)";  // credits Bob, later Cy
  const std::vector<Case> cases = {
      {"a gift added with its payment",
       {"INSERT INTO donor_gifts (donorid, pledge, acknowledged, fkmatch) VALUES (" + a + ", 0, 0, 0)",
        "INSERT INTO donor_gifts_payments (giftid, expecteddate, actualdate, expectedamount, actualamount) SELECT MAX(id), "
        "localtimestamp, localtimestamp, 15, 15 FROM donor_gifts"},
       {ann}},
      {"a pledge added with two instalments to come",
       {"INSERT INTO donor_gifts (donorid, pledge, acknowledged, fkmatch) VALUES (" + c + ", 1, 0, 0)",
        "INSERT INTO donor_gifts_payments (giftid, expecteddate, actualdate, expectedamount, actualamount) SELECT (SELECT MAX(id) "
        "FROM donor_gifts), localtimestamp + interval '1 month' * k, NULL, 40, 0 FROM generate_series(1, 2) k"},
       {cy}},
      {"a pledge's payment received",
       {"UPDATE donor_gifts_payments SET actualdate = localtimestamp, actualamount = 50 WHERE actualdate IS NULL AND giftid = " +
        giftOf + a + ") + 2"},
       {ann}},
      {"a credited payment's amount and date changed",
       {"UPDATE donor_gifts_payments SET actualamount = 120, expectedamount = 120, actualdate = localtimestamp WHERE id = " +
        annsPayment},
       {ann}},
      {"a credit moved to another donor",
       {"UPDATE donor_gifts_payments_credits SET creditdonorid = " + c + " WHERE creditdonorid = " + b}, {bob, cy}},
      {"a credited gift marked deleted", {"UPDATE donor_gifts SET deleted = 1 WHERE id = " + giftOf + b + ")"}, {bob}},
      {"a credited payment deleted with its credits",
       {"DELETE FROM donor_gifts_payments_credits WHERE fkpayment = " + annsPayment,
        "DELETE FROM donor_gifts_payments WHERE id = " + annsPayment},
       {ann}},
      {"a gift removed with its payments",
       {"DELETE FROM donor_gifts_payments WHERE giftid = " + giftOf + a + ")",
        "DELETE FROM donor_gifts WHERE id = " + giftOf + a + ")"},
       {ann}},
      {"gifts of all three donors, each with a payment, in one statement each",
       {"INSERT INTO donor_gifts (donorid, pledge, acknowledged, fkmatch) VALUES (" + a + ", 0, 1, 0), (" + b + ", 0, 1, 0), (" +
            c + ", 0, 0, 0)",
        "INSERT INTO donor_gifts_payments (giftid, expecteddate, actualdate, expectedamount, actualamount) SELECT g.id, "
        "'2024-03-01', '2024-03-01', 10 + g.donorid, 10 + g.donorid FROM donor_gifts g WHERE NOT EXISTS (SELECT 1 FROM "
        "donor_gifts_payments p WHERE p.giftid = g.id)"},
       {ann, bob, cy}},
      {"Bob's gifts and credits taken over by Cy (a merge's statements)",
       {"UPDATE donor_gifts SET donorid = " + c + " WHERE donorid = " + b,
        "UPDATE donor_gifts_payments_credits SET creditdonorid = " + c + " WHERE creditdonorid = " + b},
       {bob, cy}},
  };
  Variant show(false);
  ASSERT_EQ(rows().size(), 3u);
  const auto followedFirst = rows();
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  EXPECT_EQ(followedFirst, rows()) << "the first gifts, payments and credits";
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(client.Exec("BEGIN"), "");
    for (const auto& sql : k.change) ASSERT_EQ(client.Exec(sql), "") << sql;
    ASSERT_EQ(client.Exec("COMMIT"), "");
    const auto followed = rows();
    ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
    EXPECT_EQ(followed, rows()) << "by the change's own statements";
    ASSERT_EQ(client.Exec("BEGIN"), "");
    for (const std::int32_t donor : k.updated) {
      const auto result = client.Rows("SELECT sp_update_donor_aggregates(" + std::to_string(donor) + ", 'N', 'Y', 'N')");
      ASSERT_EQ(result.size(), 1u);
    }
    ASSERT_EQ(client.Exec("COMMIT"), "");
    const auto updated = rows();
    ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
    EXPECT_EQ(updated, rows());
  }
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// Where the triggers keep the giving figures, the update of a donor writes only its group and
// list texts: the row function is not called (counted by the server's statistics of the
// transaction), and every row is still what the refresh writes. Where they stand aside for the
// transaction, or are missing (a database that reached 31 before them), the update makes the
// giving figures itself.
TEST_F(DonorPgTest, TheUpdateLeavesTheGivingFiguresToTheTriggersWhereTheyKeepThem) {
  const std::int32_t ann = InsertDonor({{"display", "'Ann'"}}), bob = InsertDonor({{"display", "'Bob'"}});
  const std::string a = std::to_string(ann);
  const std::string database = benivo::ConnectionManagerSQL::GetFixedName(DisplayName());
  Sql("INSERT INTO donor_list_group ([value]) VALUES ('Board')");
  Sql("INSERT INTO donor_list_mailinglists ([value], contentType, [order]) VALUES ('Gala', -1, 1)");
  Variant show(false);
  ASSERT_TRUE(manage->RefreshDonorAggregates(show, Variant(false)).ToBool()) << LastError();
  auto gift = [](std::int32_t donor) {
    return "WITH g AS (INSERT INTO donor_gifts (donorid, pledge, acknowledged, fkmatch) VALUES (" + std::to_string(donor) +
           ", 0, 0, 0) RETURNING id) INSERT INTO donor_gifts_payments (giftid, expecteddate, actualdate, expectedamount, "
           "actualamount) SELECT g.id, localtimestamp, localtimestamp, 25, 25 FROM g";
  };
  struct Case {
    const char* name;
    std::vector<std::string> before;  // in a session of its own, before the update's session
    std::vector<std::string> change;  // in the update's transaction, before the update
    std::int32_t donor;
    bool recomputed;
  };
  const std::vector<Case> cases = {
      {"the triggers in place",
       {},
       {gift(ann), "INSERT INTO donor_donorgroups (fkdonorid, fkgroupid) SELECT " + a + ", MAX(id) FROM donor_list_group",
        "INSERT INTO donor_mailing_lists (fklistid, fkcontentid, listguid) SELECT MAX(id), " + a + ", '' FROM "
        "donor_list_mailinglists"},
       ann,
       false},
      {"the triggers standing aside for the transaction", {}, {"SET LOCAL bv.figures_deferred = on", gift(bob)}, bob, true},
      {"a trigger missing",
       {"DROP TRIGGER bv_payment_figures_insert ON donor_gifts_payments"},
       {gift(ann), "DELETE FROM donor_donorgroups WHERE fkdonorid = " + a},
       ann,
       true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    {
      testing_support::PgClient setup(database);
      setup.Exec("SET search_path = dbo, public, tsql");
      for (const auto& sql : k.before) ASSERT_EQ(setup.Exec(sql), "") << sql;
    }
    testing_support::PgClient client(database);
    client.Exec("SET search_path = dbo, public, tsql");
    ASSERT_EQ(client.Exec("SET track_functions = 'all'"), "");
    ASSERT_EQ(client.Exec("BEGIN"), "");
    for (const auto& sql : k.change) ASSERT_EQ(client.Exec(sql), "") << sql;
    const std::string callsBefore = client.Value(
        "SELECT COALESCE(SUM(calls), 0) FROM pg_stat_xact_user_functions WHERE funcname = 'sp_donor_aggregate_rows'");
    client.Rows("SELECT sp_update_donor_aggregates(" + std::to_string(k.donor) + ", 'Y', 'Y', 'Y')");
    const std::string callsAfter = client.Value(
        "SELECT COALESCE(SUM(calls), 0) FROM pg_stat_xact_user_functions WHERE funcname = 'sp_donor_aggregate_rows'");
    EXPECT_EQ(callsAfter != callsBefore, k.recomputed) << callsBefore << " → " << callsAfter;
    ASSERT_EQ(client.Exec("COMMIT"), "");
    const auto figures = testing_support::StoredFiguresAndRefreshed(database);
    EXPECT_EQ(figures.stored, figures.refreshed);
  }
  EXPECT_EQ(Value(ann, "GroupNameString").ToDisplayString(), "");
  EXPECT_EQ(Value(ann, "MailingListNameString").ToDisplayString(), "Gala");
  EXPECT_EQ(Value(ann, "NumberDonations").ToDisplayString(), "2");
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

TEST_F(DonorPgTest, ARefusedLockAsksTheUserAndGivingUpChangesNothing) {
  auto other = OpenDocument();  // another session has the database
  other->Execute("SELECT COUNT(*) FROM donor_donors");
  app->context->answers = {Variant(true), Variant(false)};  // retry once, then give up
  Variant show(false);
  EXPECT_FALSE(manage->RefreshDonorAggregates(show, com::Missing()).ToBool());
  ASSERT_EQ(app->context->dialogs.size(), 2u);
  const auto& shown = app->context->dialogs[0];
  EXPECT_EQ(shown.file, "dialog-update-donor-aggregates-error.htm");
  EXPECT_EQ(shown.title, "Donor Aggregate Update");
  EXPECT_EQ(shown.width, 435);
  EXPECT_EQ(shown.height, 325);
  EXPECT_EQ(shown.message.rfind("All users must exit Benivo in order to update the summary information.", 0), 0u);
  EXPECT_EQ(shown.message.find("<<LOCKDBUSERS>>"), std::string::npos) << shown.message;
  // The other session is a second program of this computer: the message names it.
  EXPECT_NE(shown.message.find("<br><br>" + benivo::RecordLock::OwnComputerName() + "<br>"), std::string::npos)
      << shown.message;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName = 'RefreshAggregatesLastUpdate'").ToInt32(), 0);
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

}  // namespace
}  // namespace donors::testing
