// The donor criteria whose keys only lists upgraded from an earlier schema held (names, the
// street, relationships, giving by fund, campaign and the like, pledges and their payments,
// mailing dates, follow-ups), each against a query written by hand; and the date ranges the
// upgrade writes as Jet expressions, read on either engine. A small database of its own, filled
// as the pages fill it: the code lists' entries, gifts whose date and amount live on their
// payments, pledges with instalments received, due and overdue, tasks assigned to donors and to
// a user, recorded mailings, relationships written in pairs, and the aggregates refreshed.
// Shared by the SQLite (engine_test.cpp) and the PostgreSQL (lists_pg_test.cpp) tests.
#pragma once

#include <tuple>

#include "criteria_oracle.h"
#include "upgrade/SmartListRepairs.h"

namespace sievra::testing {

// A day counted from today as the criterion editor writes it (US month/day/year).
inline std::string UsDaysAgo(double n) {
  const com::DateParts p = com::PartsFromDate(std::floor(benivo::clock::Now()) - n);
  return std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
}
inline int ThisYear() { return com::PartsFromDate(std::floor(benivo::clock::Now())).year; }

// The code list entries the fixture's gifts use, by their ids in this database.
struct UpgradedCodes {
  std::string general, building, spring, gala, web, event, memorial;
};

inline std::string CodeId(SievraFixture& f, const std::string& table, const std::string& value) {
  const auto rows = f.Rows("SELECT Id FROM " + table + " WHERE [value] = " + Lit(value), 1);
  return rows.empty() ? std::string() : rows[0][0];
}

// Six donors: Ailsa (works for the Harbour Trust, married to Bruce), the Harbour Trust, Bruce,
// Catriona, a deleted donor related to Catriona, and Duncan, who has nothing of any kind.
inline UpgradedCodes SeedUpgradedDonors(SievraFixture& f) {
  const int y = ThisYear();
  struct D {
    const char *display, *first, *last, *company, *address;
    int enteredDaysAgo;
    bool deleted;
  } donors[] = {
      {"Ailsa Reid", "Ailsa", "Reid", "Harbour Trust", "12 Harbour Road", 400, false},
      {"Harbour Trust", "", "Harbour Trust", "Harbour Trust", "1 Quay Street", 100, false},
      {"Bruce Reid", "Bruce", "Reid", "", "12 Harbour Road", 20, false},
      {"Catriona Bain", "Catriona", "Bain", "", "3 Glen View", 5, false},
      {"Gone Donor", "Gone", "Donor", "", "", 3, true},
      {"Duncan Low", "Duncan", "Low", "", "", 1, false},
  };
  for (const auto& d : donors)
    f.Sql("INSERT INTO donor_donors (entitytype, [profile], [display], fName, lName, CompanyName, [address], [deleted], "
          "dateEntered) VALUES (0, 0, " + Lit(d.display) + ", " + Lit(d.first) + ", " + Lit(d.last) + ", " + Lit(d.company) +
          ", " + Lit(d.address) + ", " + (d.deleted ? "-1" : "0") + ", " + DaysAgoSql(d.enteredDaysAgo) + ")");
  f.Sql("UPDATE donor_donors SET [profile] = 1 WHERE id = 2");
  f.Sql("UPDATE donor_donors SET mailinglistdatelastupdate = " + DaysAgoSql(2) + " WHERE id = 1");
  f.Sql("UPDATE donor_donors SET mailinglistdatelastupdate = " + DaysAgoSql(100) + " WHERE id = 4");
  // Relationships in pairs, as the relationship page saves them (roles from the code list).
  auto related = [&](int a, int b, int roleA, int roleB) {
    for (auto [x, y2, rx, ry] : {std::tuple{a, b, roleA, roleB}, std::tuple{b, a, roleB, roleA}})
      f.Sql("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId, Notes) "
            "VALUES (" + std::to_string(x) + ", " + std::to_string(y2) + ", " + std::to_string(rx) + ", " +
            std::to_string(ry) + ", '')");
  };
  related(1, 3, 1, 1);
  related(1, 2, 2, 3);
  related(4, 5, 1, 1);
  // The code lists' entries, as their pages add them.
  for (const char* v : {"General", "Building"})
    f.Sql("INSERT INTO donor_funds ([value], [order], [default], [visible]) VALUES (" + Lit(v) + ", 1, 0, -1)");
  for (const char* v : {"Spring", "Gala"})
    f.Sql("INSERT INTO donor_campaigns ([value], [order], [default], [visible]) VALUES (" + Lit(v) + ", 1, 0, -1)");
  for (const char* v : {"Web", "Event"})
    f.Sql("INSERT INTO donor_list_gifts_sources ([value], [order], [default], [visible]) VALUES (" + Lit(v) + ", 1, 0, -1)");
  f.Sql("INSERT INTO donor_list_honorariums ([value], title, [order], [visible]) VALUES ('In memory of J. Reid', '', 1, -1)");
  const UpgradedCodes c{CodeId(f, "donor_funds", "General"), CodeId(f, "donor_funds", "Building"),
                        CodeId(f, "donor_campaigns", "Spring"), CodeId(f, "donor_campaigns", "Gala"),
                        CodeId(f, "donor_list_gifts_sources", "Web"), CodeId(f, "donor_list_gifts_sources", "Event"),
                        CodeId(f, "donor_list_honorariums", "In memory of J. Reid")};
  // A gift as the gift save writes it: its date in `created`, its fund, campaign, source,
  // honorarium and solicitor, acknowledged or not; then its payments.
  int gifts = 0;
  struct G {
    int donor;
    bool pledge;
    std::string date, fund, campaign, source, honorarium, solicitor;
    bool acknowledged, deleted = false, closed = false;
  };
  auto gift = [&](const G& g) {
    f.Sql("INSERT INTO donor_gifts (DonorId, FKcreditId, created, dateEntered, pledge, [deleted], closed, acknowledged, FKfund, "
          "FKcampaign, FKsource, FKhonorarium, solicitor) VALUES (" + std::to_string(g.donor) + ", " + std::to_string(g.donor) +
          ", " + g.date + ", " + g.date + ", " + (g.pledge ? "-1" : "0") + ", " + (g.deleted ? "-1" : "0") + ", " +
          (g.closed ? "-1" : "0") + ", " + (g.acknowledged ? "-1" : "0") + ", " + g.fund + ", " + g.campaign + ", " +
          g.source + ", " + g.honorarium + ", " + Lit(g.solicitor) + ")");
    return ++gifts;
  };
  auto payment = [&](int g, int type, const std::string& expected, const std::string& actual, const char* amount,
                     int receipt) {
    f.Sql("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, "
          "receiptNumber) VALUES (" + std::to_string(g) + ", " + std::to_string(type) + ", " + expected + ", " + actual +
          ", " + amount + ", " + (actual == "NULL" ? "0" : amount) + ", " + std::to_string(receipt) + ")");
  };
  const std::string today = DaysAgoSql(0), lastYear = DateSql(y - 1, 6, 15), twoYearsAgo = DateSql(y - 2, 7, 1);
  // Gifts: Ailsa's today (receipted, acknowledged), Bruce's last year and Catriona's two years
  // ago (neither receipted nor acknowledged, through a solicitor), and a deleted gift of Ailsa's.
  payment(gift({1, false, today, c.general, c.spring, c.web, "0", "", true}), 1, today, today, "100", 7);
  payment(gift({3, false, lastYear, c.building, "0", c.event, c.memorial, "Morag Ross", false}), 2, lastYear, lastYear, "40", 0);
  payment(gift({4, false, twoYearsAgo, c.general, c.gala, "0", "0", "Morag Ross", false}), 2, twoYearsAgo, twoYearsAgo, "25", 0);
  payment(gift({1, false, today, c.building, c.gala, "0", "0", "", false, true}), 2, today, today, "999", 0);
  // Pledges: Bruce's of three instalments (received, overdue, due), Catriona's one instalment
  // due, the Trust's closed with one overdue (no longer expected), and a deleted one of Ailsa's.
  const int bruce = gift({3, true, twoYearsAgo, c.building, c.gala, c.web, c.memorial, "Iain Grey", true});
  payment(bruce, 1, twoYearsAgo, twoYearsAgo, "100", 8);
  payment(bruce, 1, DaysAgoSql(30), "NULL", "100", 0);
  payment(bruce, 1, DaysAgoSql(-30), "NULL", "100", 0);
  payment(gift({4, true, DateSql(y - 1, 3, 1), c.general, "0", "0", "0", "", false}), 1, DaysAgoSql(-60), "NULL", "500", 0);
  payment(gift({2, true, DateSql(y - 1, 9, 1), c.general, "0", "0", "0", "", false, false, true}), 1, DaysAgoSql(15), "NULL",
          "200", 0);
  payment(gift({1, true, DateSql(y - 1, 2, 1), c.general, "0", "0", "0", "", false, true}), 1, DaysAgoSql(90), "NULL", "1000", 0);
  // Tasks as the actions module saves them (due time first), assigned to donors or to user 1
  // only (whose id is Ailsa's too); one completed, one deleted. Mailings are notes of the group
  // "Mailing", dated by their second time, assigned to their recipients.
  int actions = 0;
  auto action = [&](int type, int state, const std::string& primary, const std::string& secondary, const char* group,
                    const std::vector<std::pair<int, int>>& donorsAndStates, bool user) {
    f.Sql("INSERT INTO actions_actions (actionType, actionState, actionDateTimePrimary, actionDateTimeSecondary, actionTitle, "
          "actionGroup) VALUES (" + std::to_string(type) + ", " + std::to_string(state) + ", " + primary + ", " + secondary +
          ", 'Follow up', " + Lit(group) + ")");
    ++actions;
    for (auto [donor, assignState] : donorsAndStates)
      f.Sql("INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState) VALUES (" +
            std::to_string(actions) + ", " + std::to_string(donor) + ", 0, " + std::to_string(assignState) + ")");
    if (user)
      f.Sql("INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState) VALUES (" +
            std::to_string(actions) + ", 1, -1, 1)");
  };
  action(2, 1, DaysAgoSql(-7), DaysAgoSql(8), "Call", {{1, 1}}, true);
  action(2, 1, DaysAgoSql(5), DaysAgoSql(6), "Visit", {{3, 1}}, false);
  action(2, 4, DaysAgoSql(20), DaysAgoSql(21), "Call", {{4, 8}}, false);
  action(2, 1, DaysAgoSql(3), DaysAgoSql(4), "Visit", {}, true);
  action(2, 16, DaysAgoSql(9), DaysAgoSql(9), "Meeting", {{4, 1}}, false);
  action(4, 1, DaysAgoSql(40), DaysAgoSql(40), "Mailing", {{1, 1}, {3, 1}}, true);
  action(4, 1, DaysAgoSql(10), DaysAgoSql(10), "Mailing", {{1, 1}}, true);
  auto manage = com::MakeObject<donors::DonorManage>();
  com::Variant show(false);
  EXPECT_TRUE(manage->RefreshDonorAggregates(show, com::Variant(false)).ToBool()) << f.LastReport();
  return c;
}

inline std::vector<OracleCase> UpgradedCriteriaCases(const UpgradedCodes& c) {
  const int y = ThisYear();
  const std::string jan1 = DateSql(y, 1, 1), jan1Last = DateSql(y - 1, 1, 1);
  const std::string thisYear = std::to_string(y), lastYear = std::to_string(y - 1);
  auto received = [](const std::string& condition) {
    return "d.id IN (SELECT g.DonorId " + std::string(kReceived) + " AND " + condition + ")";
  };
  auto pledged = [](const std::string& condition) {
    return "d.id IN (SELECT g.DonorId FROM donor_gifts g WHERE g.deleted = 0 AND g.pledge <> 0 AND " + condition + ")";
  };
  const std::string tasks =
      "SELECT s.assignFKEntityId FROM actions_assignments s INNER JOIN actions_actions a ON a.actionId = s.assignFKActionId "
      "WHERE s.assignIsUser = 0 AND a.actionType = 2 AND a.actionState <> 16";
  const std::string open = tasks + " AND s.assignState IN (1, 2)";
  // What the upgrade writes into a criterion's date range (the schema-23 repairs and the later
  // widenings), as stored.
  std::string last30 = "5:DateAdd(\"d\",-30,Date()):DateAdd(\"n\",-1,DateAdd(\"d\",1,Date()))";
  benivo::modUpgrade::FixDateRangeCriteria(last30);
  return {
      // Names: any of the donor's name fields begins with; the last name alone.
      {"donors", "name", "harb*", "d.id IN (1, 2)", 2},
      {"donors", "name", "Ail", "d.id = 1", 1},
      {"donors", "name", "REID", "d.lName = 'Reid'", 2},
      {"donors", "name-match", "rei*", "d.lName = 'Reid'", 2},
      {"donors", "location-donor-totalstreet", "12 harb*", "d.address = '12 Harbour Road'", 2},
      // Relationships: to a donor by name (never a deleted one), by the donor's own role.
      {"donors", "details-related-to", "bruce*", "d.id IN (SELECT FKDonorId FROM donor_donor_relationships WHERE FKRelatedToId = 3)", 1},
      {"donors", "details-related-to", "ailsa", "d.id IN (SELECT FKDonorId FROM donor_donor_relationships WHERE FKRelatedToId = 1)", 2},
      {"donors", "details-related-to", "gone*", "1 = 0", 0},
      {"donors", "details-related-by", "1", "d.id IN (SELECT FKDonorId FROM donor_donor_relationships WHERE DonorRoleId = 1)", 3},
      {"donors", "details-related-by", "2:3", "d.id IN (SELECT FKDonorId FROM donor_donor_relationships WHERE DonorRoleId IN (2, 3))", 2},
      {"donors", "details-related-by", "all", "d.id IN (SELECT FKDonorId FROM donor_donor_relationships)", 4},
      {"donors", "details-related-by", "", "d.id NOT IN (SELECT FKDonorId FROM donor_donor_relationships)", 1},
      // Giving figures (the aggregates): the first gift, this year's total and counts.
      {"donors", "first-payment-date", "1:1/1/" + thisYear + "::0:0",
       "d.id IN (SELECT g.DonorId " + std::string(kReceived) + " GROUP BY g.DonorId HAVING MIN(p.actualDate) < " + jan1 + ")", 2},
      {"donors", "first-payment-date", "3:1/1/" + thisYear + ":" + UsDaysAgo(0) + ":0:0",
       "d.id IN (SELECT g.DonorId " + std::string(kReceived) + " GROUP BY g.DonorId HAVING MIN(p.actualDate) >= " + jan1 + ")", 1},
      {"donors", "giving-total-giving-current-year", "1:50:0",
       received("p.actualDate >= " + jan1 + " GROUP BY g.DonorId HAVING SUM(p.actualAmount) > 50"), 1},
      {"donors", "giving-total-giving-current-year", "0:1:0",
       "NOT " + received("p.actualDate >= " + jan1 + " GROUP BY g.DonorId HAVING SUM(p.actualAmount) >= 1"), 4},
      {"donors", "giving-number-gifts-current-year", "6:1:0", received("p.actualDate >= " + jan1), 1},
      // As the schema-29 step writes the criterion of "Donors Who Gave Last Year".
      {"donors", "giving-number-gifts-previous-year", "1:0:",
       received("p.actualDate >= " + jan1Last + " AND p.actualDate < " + jan1), 1},
      // Payments received: by payment type, receipt, acknowledgement, fund and the like.
      {"donors", "giving-payment-type", "2", received("p.paymentType = 2"), 2},
      {"donors", "giving-payment-type", "1:2", received("p.paymentType IN (1, 2)"), 3},
      {"donors", "giving-payment-type", "all", received("p.paymentType <> 0"), 3},
      {"donors", "giving-payment-type", "", "NOT " + received("p.paymentType <> 0"), 2},
      {"donors", "giving-unacknowledged-donations", "0", received("g.acknowledged = 0"), 2},
      {"donors", "giving-unacknowledged-donations", "1", "NOT " + received("g.acknowledged = 0"), 3},
      {"donors", "indiv-giving-unreceipted-donations", "0", received("p.receiptNumber = 0"), 2},
      {"donors", "indiv-giving-unreceipted-donations", "1", "NOT " + received("p.receiptNumber = 0"), 3},
      {"donors", "indiv-giving-payment-fund", c.building, received("g.FKfund = " + c.building), 1},
      {"donors", "indiv-giving-payment-fund", c.general, received("g.FKfund = " + c.general), 2},
      {"donors", "indiv-giving-payment-fund", "", "NOT " + received("g.FKfund <> 0"), 2},
      {"donors", "indiv-giving-payment-campaign", c.gala, received("g.FKcampaign = " + c.gala), 2},
      {"donors", "indiv-giving-payment-source", c.web, received("g.FKsource = " + c.web), 2},
      {"donors", "indiv-giving-payment-honorarium", "all", received("g.FKhonorarium <> 0"), 1},
      {"donors", "indiv-giving-payment-solicitor", "Morag Ross", received("g.solicitor = 'Morag Ross'"), 2},
      {"donors", "indiv-giving-payment-solicitor", "all", received("g.solicitor <> ''"), 2},
      // Pledges: the largest promise, the pledge's date, its fund and the like, its instalments
      // still expected and overdue (a closed pledge expects nothing).
      {"donors", "biggest-pledge-amount", "1:250:0", "d.id IN (3, 4)", 2},
      {"donors", "biggest-pledge-amount", "0:250:0", "d.id = 2", 1},
      {"donors", "biggest-pledge-amount", "6:300:0", "d.id = 3", 1},
      {"donors", "giving-pledge-date", "3:1/1/" + lastYear + ":12/31/" + lastYear + ":0:0",
       pledged("g.created >= " + jan1Last + " AND g.created < " + jan1), 2},
      {"donors", "giving-pledge-date", "1:1/1/" + lastYear + "::0:0", pledged("g.created < " + jan1Last), 1},
      {"donors", "indiv-giving-pledge-payment-fund", c.general, pledged("g.FKfund = " + c.general), 2},
      {"donors", "indiv-giving-pledge-payment-campaign", c.gala, pledged("g.FKcampaign = " + c.gala), 1},
      {"donors", "indiv-giving-pledge-payment-source", c.web, pledged("g.FKsource = " + c.web), 1},
      {"donors", "indiv-giving-pledge-payment-honorarium", c.memorial, pledged("g.FKhonorarium = " + c.memorial), 1},
      {"donors", "indiv-giving-pledge-payment-solicitor", "Iain Grey", pledged("g.solicitor = 'Iain Grey'"), 1},
      {"donors", "giving-outstanding-payments", "0", "d.id IN (3, 4)", 2},
      {"donors", "giving-outstanding-payments", "1", "d.id NOT IN (3, 4)", 3},
      {"donors", "giving-overdue-payments", "0", "d.id = 3", 1},
      {"donors", "giving-overdue-payments", "1", "d.id <> 3", 4},
      {"donors", "indiv-overdueamount", "1:50:0", "d.id = 3", 1},
      {"donors", "indiv-overdueamount", "0:50:0", "d.id <> 3", 4},
      {"donors", "indiv-overduecount", "6:1:0", "d.id = 3", 1},
      // Mailing dates: the donor's lists last changed, the last mailing recorded for the donor.
      {"donors", "indiv-mailing-list-date", "2:" + UsDaysAgo(30) + "::0:0", "d.mailinglistdatelastupdate >= " + DaysAgoSql(29), 1},
      {"donors", "indiv-mostrecent-mailing-date", "3:" + UsDaysAgo(20) + ":" + UsDaysAgo(0) + ":0:0", "d.id = 1", 1},
      {"donors", "indiv-mostrecent-mailing-date", "1:" + UsDaysAgo(20) + "::0:0", "d.id = 3", 1},
      // Follow-ups: tasks assigned to the donor (a user's own never count), open ones, past due.
      {"donors", "indiv-followup-date", "3:" + UsDaysAgo(10) + ":" + UsDaysAgo(-10) + ":0:0",
       "d.id IN (" + tasks + " AND a.actionDateTimePrimary >= " + DaysAgoSql(10) + " AND a.actionDateTimePrimary < " +
           DaysAgoSql(-11) + ")",
       2},
      {"donors", "indiv-open-followups", "0", "d.id IN (" + open + ")", 2},
      {"donors", "indiv-open-followups", "1", "d.id NOT IN (" + open + ")", 3},
      {"donors", "indiv-pastdue-followups", "0", "d.id IN (" + open + " AND a.actionDateTimePrimary < " + DaysAgoSql(0) + ")", 1},
      {"donors", "indiv-followup-category", "Call", "d.id IN (" + tasks + " AND a.actionGroup = 'Call')", 2},
      {"donors", "indiv-followup-category", "all", "d.id IN (" + tasks + ")", 3},
      // The ranges the upgrade writes, on either engine: its corrected "last 30 days", "all
      // dates" of 30 and 999 years (before the later steps reach back 250), and the all-dates
      // payment-date criterion it gives the standard donation lists.
      {"donors", "date-entered", last30, "d.dateEntered >= " + DaysAgoSql(30), 3},
      {"donors", "date-entered", benivo::modUpgrade::YearsRange(30, true), "1 = 1", 5},
      {"donors", "date-entered", benivo::modUpgrade::YearsRange(999, false), "1 = 1", 5},
      {"donations", "payment-date", benivo::modUpgrade::YearsRange(30, true), "1 = 1", 4},
  };
}

inline void ExpectUpgradedCriteriaEqualTheirOracles(SievraFixture& f) {
  const UpgradedCodes codes = SeedUpgradedDonors(f);
  for (const auto& c : UpgradedCriteriaCases(codes)) ExpectListEqualsItsOracle(f, c);
}

// The criteria these cases check, for the check that every criterion of the builder has cases.
inline std::set<std::string> UpgradedCriteriaKeys() {
  std::set<std::string> keys;
  for (const auto& c : UpgradedCriteriaCases({})) keys.insert(c.contentType + "/" + c.key);
  return keys;
}

// A stored range bound that is neither a preset nor a Jet date expression of today stops the
// generation; nothing of it reaches a statement.
inline void ExpectForeignDateBoundsRefused(SievraFixture& f) {
  for (const char* bound : {"DateAdd(\"d\",1,Date()) OR 1=1", "Date()) OR (1=1", "DateAdd(\"d\",1,Now())",
                            "DateAdd(\"x\",1,Date())", "5", "DateAdd(\"d\",1,Date())--", "Day(Date()"}) {
    SCOPED_TRACE(bound);
    try {
      auto list = StoreList(f.ServicesVariant(), {"bound", "donors", {{{"date-entered", std::string("5:") + bound + ":Date()"}}},
                                                  {}, {"donor_display"}, "", {}});
      list->ItemList();
      ADD_FAILURE() << "the bound was taken";
    } catch (const com::ComError& e) {
      EXPECT_NE(e.description().find("is not a date"), std::string::npos) << e.description();
    }
  }
}

// A range the upgrade left in the Jet dialect reads as the dialect's own preset: on either
// engine the list of each preset's Jet text has the statement of the preset as the editor of
// that dialect writes it (the same dates worked out), the weekday, month and year forms among them.
inline void ExpectJetRangesReadAsTheDialectsPresets(SievraFixture& f, bool sql) {
  const auto& jet = DatePresets(false);
  const auto& mine = DatePresets(sql);
  ASSERT_EQ(jet.size(), mine.size());
  auto statement = [&](const std::string& data) {
    auto list = StoreList(f.ServicesVariant(), {"range", "donors", {{{"date-entered", data}}}, {}, {"donor_display"}, "", {}});
    return com::Get(list->ItemList(), "sqltext").ToString();
  };
  for (std::size_t i = 0; i < jet.size(); ++i) {
    if (jet[i].from.empty() || jet[i].itemData.find('{') != std::string::npos) continue;  // typed dates, macros
    SCOPED_TRACE(jet[i].caption);
    try {
      EXPECT_EQ(statement(jet[i].itemData), statement(mine[i].itemData));
    } catch (const com::ComError& e) {
      ADD_FAILURE() << e.description();
    }
  }
}

}  // namespace sievra::testing
