// Every criterion the builder offers, checked against a query written by hand: a database
// filled as the program's own saves fill it (codes from the code lists, gifts whose date and
// amount live on their payments, a pledge with instalments still expected, a recurring gift's
// monthly gifts, a deleted gift, dates across a leap day and a year end, accented names), then
// for each criterion and value kind (each operator, a value, several, *ALL* and none) the
// list's records are compared with those of an independent statement over the same rows.
// Shared by the SQLite (engine_test.cpp) and the PostgreSQL (lists_pg_test.cpp) tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <set>

#include "com/convert.h"
#include "com/fold.h"
#include "com/strings.h"

#include "donors/DonorManage.h"
#include "list_cases.h"
#include "testing/case_map_names.h"

namespace sievra::testing {

struct OracleCase {
  std::string contentType;  // "donors", "donations" or "pledges"
  std::string key, data;    // the criterion as the editor writes it (category, then its parts)
  std::string oracle;       // the ids the criterion should find, by hand: a condition on d (the
                            // donor) for donors, on p (the payment) and g (its gift) for donations,
                            // on g (the pledge) for pledges
  std::size_t count;        // how many it finds in this fixture (so that no case passes empty)
  std::string params = "";
  bool expectedToo = false;  // a donations list that holds the payments still expected as well
  std::vector<Criterion> excluded = {};  // one exclude set
  std::vector<Criterion> alsoIncluded = {};  // more criteria in the including set
};

inline std::string DateSql(int y, int m, int d) {
  com::DateParts p;
  p.year = y, p.month = m, p.day = d;
  double days = 0;
  com::DateFromParts(p, days);
  return benivo::modCommon::VToSQL(com::Variant(com::Date{days}), benivo::icDATE);
}
inline std::string DaysAgoSql(double n) {
  return benivo::modCommon::VToSQL(com::Variant(com::Date{std::floor(benivo::clock::Now()) - n}), benivo::icDATE);
}
inline std::string Lit(const std::string& s) { return benivo::modCommon::VToSQL(com::Variant(s), benivo::icSTRING); }

// The database as the pages leave it after a small charity's first weeks: two statuses and two
// groups from the code lists, seven donors (one deleted, one with no status, an organization),
// their gifts with the payments the gift save writes (the gift row's own date and amount
// columns are left as the save leaves them), a pledge of twelve monthly instalments of which
// the first has come in, a recurring profile's two gifts, a soft credit, and the aggregates
// refreshed; then two pledges entered since (one deleted) and the receipt numbers of a few payments.
inline void SeedAsThePagesDo(SievraFixture& f) {
  for (const char* s : {"Active", "Lapsed"})
    f.Sql("INSERT INTO donor_list_status ([value], [order], [default], [visible]) VALUES (" + Lit(s) + ", 1, 0, -1)");
  for (const char* s : {"Board", "Volunteers"})
    f.Sql("INSERT INTO donor_list_group ([value], [order], [default], [visible]) VALUES (" + Lit(s) + ", 1, 0, -1)");
  struct D {
    const char *display, *first, *last, *city, *state, *email;
    int entity, status;  // entity -1: no designation (an import may leave none); status 0: none chosen
    bool deleted;
    int assigned, enteredDaysAgo;
  } donors[] = {
      {"Ciarán Ó Súilleabháin", "Ciarán", "Ó Súilleabháin", "Inverness", "Highland", "ciaran@example.org", 0, 1, false, 1, 400},
      {"Eilidh Fraser", "Eilidh", "Fraser", "Inverness", "Highland", nullptr, 0, 1, false, 2, 300},
      {"Moray Firth Distillers Ltd", "", "Moray Firth Distillers [Elgin] Ltd", "Elgin", "Moray", "", 1, 1, false, 0, 200},
      {"Łukasz Nowak", "Łukasz", "Nowak", "Edinburgh", "", nullptr, 0, 2, false, 0, 100},
      {"Hamish Müller", "Hamish", "Müller", "Aberdeen", "", nullptr, 0, 1, false, 0, 50},
      {"Isla Mackay", "Isla", "Mackay", "Inverness", "Highland", nullptr, 0, 0, false, 0, 20},
      {"Ann Gone", "Ann", "Gone", "Inverness", "Highland", nullptr, 0, 1, true, 0, 10},
      {"Fiona Grant", "Fiona", "Grant", "Glasgow", "", nullptr, -1, 1, false, 0, 5},
  };
  for (const auto& d : donors)
    f.Sql("INSERT INTO donor_donors (entitytype, [display], fName, lName, city, [state], email, FKstatus, [deleted], "
          "assignedTo, dateEntered) VALUES (" +
          (d.entity < 0 ? std::string("NULL") : std::to_string(d.entity)) + ", " + Lit(d.display) + ", " + Lit(d.first) + ", " + Lit(d.last) + ", " + Lit(d.city) + ", " +
          Lit(d.state) + ", " + (d.email ? Lit(d.email) : std::string("NULL")) + ", " +
          (d.status ? std::to_string(d.status) : std::string("NULL")) + ", " + (d.deleted ? "-1" : "0") + ", " +
          std::to_string(d.assigned) + ", " + DaysAgoSql(d.enteredDaysAgo) + ")");
  // Sources from their code list, membership dates and profiles, as the donor page saves them
  // (the deleted donor Ann keeps hers: no list finds her by them).
  for (const char* s : {"Direct Mail", "Gala"})
    f.Sql("INSERT INTO donor_list_source ([value], [order], [default], [visible]) VALUES (" + Lit(s) + ", 1, 0, -1)");
  f.Sql("UPDATE donor_donors SET FKsource = 1 WHERE id IN (1, 2, 7)");
  f.Sql("UPDATE donor_donors SET FKsource = 2 WHERE id = 3");
  f.Sql("UPDATE donor_donors SET memberSince = " + DateSql(2020, 3, 1) + " WHERE id = 1");
  f.Sql("UPDATE donor_donors SET memberSince = " + DateSql(2024, 2, 29) + " WHERE id IN (2, 7)");
  f.Sql("UPDATE donor_donors SET renewalDate = " + DateSql(2024, 12, 31) + " WHERE id IN (1, 7)");
  f.Sql("UPDATE donor_donors SET renewalDate = " + DateSql(2025, 1, 1) + " WHERE id = 4");
  f.Sql("UPDATE donor_donors SET [profile] = 0");
  f.Sql("UPDATE donor_donors SET [profile] = 1 WHERE id = 3");
  f.Sql("UPDATE donor_donors SET [profile] = 3 WHERE id = 8");
  // Countries, phones, contact times and ways, an anonymous donor and the "do not" flags.
  f.Sql("UPDATE donor_donors SET [country] = 'Scotland' WHERE id IN (1, 2, 7)");
  f.Sql("UPDATE donor_donors SET [country] = 'Polska' WHERE id = 4");
  f.Sql("UPDATE donor_donors SET [phone] = '01463 222333' WHERE id IN (1, 7)");
  f.Sql("UPDATE donor_donors SET [phone] = '01224 555000' WHERE id = 5");
  f.Sql("UPDATE donor_donors SET bestTimeToContact = 'Evenings', bestWayToContact = 'Phone' WHERE id = 2");
  f.Sql("UPDATE donor_donors SET bestWayToContact = 'E-mail' WHERE id = 4");
  f.Sql("UPDATE donor_donors SET [anonymous] = 0");
  f.Sql("UPDATE donor_donors SET [anonymous] = -1 WHERE id IN (5, 7)");
  f.Sql("UPDATE donor_donors SET doNotMail = 1 WHERE id = 4");
  f.Sql("UPDATE donor_donors SET doNotMail = 0, doNotCall = 1 WHERE id = 1");
  f.Sql("UPDATE donor_donors SET doNotEmail = 1 WHERE id IN (2, 7)");
  // Two donor mailing lists beside the standard ones (a new database's next list is 1001), and
  // gift 4 on the standard gift list "Donations To Acknowledge" (2), which is not donor 4.
  f.Sql("INSERT INTO donor_list_mailinglists ([value], contentType, [order], emailservicelistid) VALUES ('Newsletter', 0, 1, '')");
  f.Sql("INSERT INTO donor_list_mailinglists ([value], contentType, [order], emailservicelistid) VALUES ('Appeal', -1, 2, '')");
  f.Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (1001, 1, '')");
  f.Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (1001, 5, '')");
  f.Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (1002, 5, '')");
  f.Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (2, 4, '')");
  f.Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (2, 1)");
  f.Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (5, 1)");
  f.Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (1, 2)");
  // A gift as the gift save writes it: the gift's date in `created`, one payment with its
  // expected and received date and amount.
  int gifts = 0;
  auto gift = [&](int donor, bool pledge, const std::string& date, bool deleted = false) {
    f.Sql("INSERT INTO donor_gifts (DonorId, FKcreditId, created, dateEntered, pledge, [deleted], acknowledged, FKfund, "
          "FKcampaign) VALUES (" + std::to_string(donor) + ", " + std::to_string(donor) + ", " + date + ", " + date + ", " +
          (pledge ? "-1" : "0") + ", " + (deleted ? "-1" : "0") + ", 0, 1, 0)");
    return ++gifts;
  };
  auto payment = [&](int g, const std::string& expected, const std::string& actual, const char* expectedAmount,
                     const char* actualAmount) {
    f.Sql("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount) "
          "VALUES (" + std::to_string(g) + ", 1, " + expected + ", " + actual + ", " + expectedAmount + ", " + actualAmount + ")");
  };
  auto oneTime = [&](int donor, const std::string& date, const char* amount, bool deleted = false) {
    payment(gift(donor, false, date, deleted), date, date, amount, amount);
  };
  oneTime(1, DateSql(2024, 2, 29), "50");     // on the leap day
  oneTime(2, DateSql(2024, 2, 29), "250");    // on the leap day
  oneTime(2, DateSql(2023, 12, 31), "20");    // on the last day of a year
  oneTime(3, DateSql(2024, 1, 1), "1250");    // on the first day of the next
  oneTime(5, DateSql(2024, 3, 1), "150");     // the day after February
  oneTime(6, DateSql(2024, 2, 10), "500", true);  // deleted: no gift any more
  oneTime(1, DaysAgoSql(10), "100");          // a recent one, for the presets
  // A soft credit of the leap-day gift of Eilidh (payment 2) to Isla, who gave nothing herself:
  // the credit is not her giving, so no criterion of gifts or totals finds her by it.
  f.Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount, "
        "ExcludeFromDonationDonorOverallGiving, Acknowledged, AcknowledgedMailingList) VALUES (2, 6, 250, 0, 0, 0)");
  // A pledge of 1,200.00 in twelve monthly instalments; the first came in on 2/15/2024.
  const int pledge = gift(4, true, DateSql(2024, 1, 15));
  for (int m = 0; m < 12; ++m) {
    const std::string due = DateSql(2024 + (1 + m) / 12, (1 + m) % 12 + 1, 15);
    payment(pledge, due, m == 0 ? due : "NULL", "100", m == 0 ? "100" : "0");
  }
  // A recurring profile's monthly gifts of 20.00.
  oneTime(8, DateSql(2024, 1, 20), "20");
  oneTime(8, DateSql(2024, 2, 20), "20");
  // The aggregates as the program keeps them.
  auto manage = com::MakeObject<donors::DonorManage>();
  com::Variant show(false);
  EXPECT_TRUE(manage->RefreshDonorAggregates(show, com::Variant(false)).ToBool()) << f.LastReport();
  // Entered since the refresh: Eilidh's pledge of the leap day (gift 11) with its instalment
  // still expected (payment 22), and a pledge of Łukasz's deleted since (gift 12).
  const int leapPledge = gift(2, true, DateSql(2024, 2, 29));
  payment(leapPledge, DateSql(2024, 3, 29), "NULL", "300", "0");
  gift(4, true, DateSql(2024, 3, 1), true);
  // Receipt 1042 covers two of Eilidh's payments and the deleted gift's; receipt 1043 one.
  f.Sql("UPDATE donor_gifts_payments SET receiptNumber = 1042 WHERE id IN (2, 3, 6)");
  f.Sql("UPDATE donor_gifts_payments SET receiptNumber = 1043 WHERE id = 4");
}

// The received payments of gifts that are not deleted, the money given, by hand.
// Every payment of gifts that are not deleted, received or still expected.
inline const char* kGifts = "FROM donor_gifts g INNER JOIN donor_gifts_payments p ON p.giftId = g.Id WHERE g.deleted = 0";
inline const char* kReceived =
    "FROM donor_gifts g INNER JOIN donor_gifts_payments p ON p.giftId = g.Id WHERE g.deleted = 0 AND p.actualDate IS NOT NULL";

inline std::vector<OracleCase> OracleCases(bool sql) {
  const std::string received(kReceived);
  auto gave = [&](const std::string& condition) {
    return "d.id IN (SELECT g.DonorId " + received + " AND " + condition + ")";
  };
  auto gaveGift = [&](const std::string& having) {
    return "d.id IN (SELECT g.DonorId " + received + " GROUP BY g.Id, g.DonorId HAVING " + having + ")";
  };
  auto total = [&](const std::string& op) {
    return "d.id IN (SELECT g.DonorId " + received + " GROUP BY g.DonorId HAVING SUM(p.actualAmount) " + op + ")";
  };
  const std::string leap = DateSql(2024, 2, 29), feb1 = DateSql(2024, 2, 1), mar2 = DateSql(2024, 3, 2),
                    mar1 = DateSql(2024, 3, 1), jan1 = DateSql(2024, 1, 1), feb15 = DateSql(2024, 2, 15),
                    feb16 = DateSql(2024, 2, 16);
  const std::string periodParams =
      "<params><customperiods active=\"true\"><period1 id=\"1\" name=\"Winter\" type=\"2\" startdate=\"" +
      std::to_string(static_cast<int>(45323)) /* 2/1/2024 */ + "\" enddate=\"" + std::to_string(45351) /* 2/29/2024 */ +
      "\" campaigns=\"\" appeals=\"\" funds=\"\"/></customperiods></params>";
  std::vector<OracleCase> cases = {
      // Codes from a code list: one, several, all of them, none ticked (blank).
      {"donors", "donor-status", "1", "d.FKstatus = 1", 5},
      {"donors", "donor-status", "2", "d.FKstatus = 2", 1},
      {"donors", "donor-status", "1:2", "d.FKstatus IN (1, 2)", 6},
      {"donors", "donor-status", "all", "d.FKstatus IS NOT NULL AND d.FKstatus <> 0", 6},
      {"donors", "donor-status", "", "d.FKstatus IS NULL OR d.FKstatus = 0", 1},
      {"donors", "details-assignedto", "1", "d.assignedTo = 1", 1},
      {"donors", "details-assignedto", "", "d.assignedTo IS NULL OR d.assignedTo = 0", 5},
      {"donors", "last-action-by", "", "d.lastActionBy IS NULL OR d.lastActionBy = 0", 7},
      {"donors", "details-source", "1", "d.FKsource = 1", 2},
      {"donors", "details-source", "1:2", "d.FKsource IN (1, 2)", 3},
      {"donors", "details-source", "", "d.FKsource IS NULL OR d.FKsource = 0", 4},
      // The keys an upgraded list holds for the status, the groups and an organization's profile.
      {"donors", "details-status", "2", "d.FKstatus = 2", 1},
      {"donors", "details-group", "1", "d.id IN (SELECT FKdonorId FROM donor_donorgroups WHERE FKGroupId = 1)", 2},
      {"donors", "details-profile", "1", "d.profile = 1", 1},
      {"donors", "details-profile", "0:3", "d.profile IN (0, 3)", 6},
      {"donors", "donor-state", "Highland", "d.state = 'Highland'", 3},
      {"donors", "donor-state", "Highland:Moray", "d.state IN ('Highland', 'Moray')", 4},
      {"donors", "donor-state", "all", "d.state <> ''", 4},
      {"donors", "donor-state", "", "d.state IS NULL OR d.state = ''", 3},
      {"donors", "donor-group", "1", "d.id IN (SELECT FKdonorId FROM donor_donorgroups WHERE FKGroupId = 1)", 2},
      {"donors", "donor-group", "1:2", "d.id IN (SELECT FKdonorId FROM donor_donorgroups)", 3},
      {"donors", "donor-group", "all", "d.id IN (SELECT FKdonorId FROM donor_donorgroups)", 3},
      {"donors", "donor-group", "", "d.id NOT IN (SELECT FKdonorId FROM donor_donorgroups)", 4},
      // Donor mailing lists: one, several, any, none (a gift list's member is no donor's).
      {"donors", "indiv-mailing-list", "1002", "d.id = 5", 1},
      {"donors", "indiv-mailing-list", "1001:1002", "d.id IN (1, 5)", 2},
      {"donors", "indiv-mailing-list", "all", "d.id IN (1, 5)", 2},
      {"donors", "indiv-mailing-list", "", "d.id NOT IN (1, 5)", 5},
      {"donors", "indiv-any-mailing-list", "0", "d.id IN (1, 5)", 2},
      {"donors", "indiv-any-mailing-list", "1", "d.id NOT IN (1, 5)", 5},
      // Text matches, accents kept as typed.
      {"donors", "donor-city", "Inver*", "d.city LIKE 'Inver%'", 3},
      {"donors", "donor-city", "Elgin", "d.city LIKE 'Elgin%'", 1},
      {"donors", "donor-lastname", "Ó S*", "d.lName LIKE 'Ó S%'", 1},
      {"donors", "donor-lastname", "Mü*", "d.lName LIKE 'Mü%'", 1},
      // Letters match in either case.
      {"donors", "donor-city", "ABERDEEN", "d.city = 'Aberdeen'", 1},
      {"donors", "donor-state", "highland", "d.state = 'Highland'", 3},
      {"donors", "donor-display", "Moray*", "d.display LIKE 'Moray%'", 1},
      // Accented letters too, typed in the other case; an accent still tells letters apart.
      {"donors", "donor-lastname", "ó súil*", "d.lName = 'Ó Súilleabháin'", 1},
      {"donors", "donor-display", "ŁUKASZ*", "d.display = 'Łukasz Nowak'", 1},
      {"donors", "donor-lastname", "MÜLLER", "d.lName = 'Müller'", 1},
      {"donors", "donor-city", "ÉLGIN*", "1 = 0", 0},
      {"donors", "donor-lastname", "o súil*", "1 = 0", 0},
      // A bracket is the character itself, never the start of a set of characters.
      {"donors", "donor-lastname", "Moray Firth Distillers [E*", "d.lName = 'Moray Firth Distillers [Elgin] Ltd'", 1},
      {"donors", "donor-lastname", "Moray Firth Distillers [Elgin]*", "d.lName = 'Moray Firth Distillers [Elgin] Ltd'", 1},
      {"donors", "indiv-location-country", "Scotland", "d.country = 'Scotland'", 2},
      {"donors", "indiv-location-country", "Scotland:Polska", "d.country IN ('Scotland', 'Polska')", 3},
      {"donors", "indiv-location-country", "", "d.country IS NULL OR d.country = ''", 4},
      {"donors", "location-donor-phone", "01463*", "d.phone = '01463 222333'", 1},
      {"donors", "location-donor-email", "CIARAN@*", "d.email = 'ciaran@example.org'", 1},
      {"donors", "details-best-contact-time", "even", "d.id = 2", 1},
      {"donors", "details-best-contact-way", "e-*", "d.id = 4", 1},
      // Yes or no: a yes-or-no column, and the "do not" flags read as permissions (no flag: OK).
      {"donors", "details-anonymous", "0", "d.anonymous <> 0", 1},
      {"donors", "details-anonymous", "1", "d.anonymous = 0", 6},
      {"donors", "details-indiv-mailok", "0", "d.id <> 4", 6},
      {"donors", "details-indiv-mailok", "1", "d.id = 4", 1},
      {"donors", "details-indiv-phoneok", "1", "d.id = 1", 1},
      {"donors", "details-indiv-emailok", "0", "d.id <> 2", 6},
      {"donors", "donor-has-email", "0", "d.email IS NOT NULL AND d.email <> ''", 1},
      {"donors", "donor-has-email", "1", "d.email IS NULL OR d.email = ''", 6},
      // Dates: on, before, after, between, and a preset.
      {"donors", "donor-gave", "0:2/29/2024::0:0", gave("p.actualDate >= " + leap + " AND p.actualDate < " + mar1), 2},
      {"donors", "donor-gave", "3:2/1/2024:3/1/2024:0:0", gave("p.actualDate >= " + feb1 + " AND p.actualDate < " + mar2), 5},
      {"donors", "donor-gave", "1:1/1/2024::0:0", gave("p.actualDate < " + jan1), 1},
      // Month and day only: the leap day itself, and a span across the end of February of a
      // year without one.
      {"donors", "donor-gave", "0:2/29/2024::1:0", gave("p.actualDate >= " + leap + " AND p.actualDate < " + mar1), 2},
      {"donors", "donor-gave", "3:2/28/2023:3/1/2023:1:0", gave("p.actualDate >= " + leap + " AND p.actualDate < " + mar2), 3},
      {"donors", "donor-gave", "2:2/15/2024::0:0", gave("p.actualDate >= " + feb16), 4},
      {"donors", "donor-gave", Preset(sql, "Last 12 Months") + ":0:0", gave("p.actualDate >= " + DaysAgoSql(365)), 1},
      // Membership dates: on the leap day, before, after, between (both ends count).
      {"donors", "details-membersince", "0:2/29/2024::0:0", "d.memberSince >= " + leap + " AND d.memberSince < " + mar1, 1},
      {"donors", "details-membersince", "1:1/1/2024::0:0", "d.memberSince < " + jan1, 1},
      {"donors", "details-renewaldate", "2:12/31/2024::0:0", "d.renewalDate >= " + DateSql(2025, 1, 1), 1},
      {"donors", "details-renewaldate", "3:12/31/2024:1/1/2025:0:0",
       "d.renewalDate >= " + DateSql(2024, 12, 31) + " AND d.renewalDate < " + DateSql(2025, 1, 2), 2},
      {"donors", "date-entered", "1:" + [] {
         com::DateParts p = com::PartsFromDate(std::floor(benivo::clock::Now()) - 60);
         return std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
       }() + "::0:0",
       "d.dateEntered < " + DaysAgoSql(60), 4},
      // Amounts: a gift's amount is what its payments brought in; less, more, between, equal.
      {"donors", "donor-gift-amount", "1:100:0", gaveGift("SUM(p.actualAmount) > 100"), 3},
      {"donors", "donor-gift-amount", "0:50:0", gaveGift("SUM(p.actualAmount) < 50"), 2},
      {"donors", "donor-gift-amount", "2:100:150", gaveGift("SUM(p.actualAmount) >= 100 AND SUM(p.actualAmount) <= 150"), 3},
      {"donors", "donor-gift-amount", "6:250:0", gaveGift("SUM(p.actualAmount) = 250"), 1},
      {"donors", "total-given", "1:200:0", total("> 200"), 2},
      {"donors", "total-given", "0:100:0", "NOT " + total(">= 100"), 2},
      {"donors", "total-given", "2:100:150", total(">= 100") + " AND " + total("<= 150"), 3},
      {"donors", "total-given", "6:150:0", total("= 150"), 2},
      {"donors", "number-of-gifts", "1:1:0",
       "d.id IN (SELECT g.DonorId " + received + " GROUP BY g.DonorId HAVING COUNT(*) > 1)", 3},
      {"donors", "number-of-gifts", "0:1:0", "d.id NOT IN (SELECT g.DonorId " + received + ")", 1},
      {"donors", "last-gift-amount", "1:60:0",
       "d.id IN (SELECT g.DonorId " + received + " AND p.actualDate = (SELECT MAX(p2.actualDate) FROM donor_gifts g2 "
       "INNER JOIN donor_gifts_payments p2 ON p2.giftId = g2.Id WHERE g2.deleted = 0 AND p2.actualDate IS NOT NULL AND "
       "g2.DonorId = g.DonorId) AND p.actualAmount > 60)",
       5},
      {"donors", "period-total", "1:30:0",
       "d.id IN (SELECT g.DonorId " + received + " AND p.actualDate >= " + feb1 + " AND p.actualDate <= " + leap +
           " GROUP BY g.DonorId HAVING SUM(p.actualAmount) > 30)",
       3, periodParams},
      // Less than an amount counts the donors who gave nothing in the period as well.
      {"donors", "period-total", "0:30:0",
       "d.id NOT IN (SELECT g.DonorId " + received + " AND p.actualDate >= " + feb1 + " AND p.actualDate <= " + leap +
           " GROUP BY g.DonorId HAVING SUM(p.actualAmount) >= 30)",
       4, periodParams},
      // Donations: one row per payment that came in; a gift's date and amount are its own (a
      // pledge's, its promise), a payment's those of the payment.
      {"donations", "donation-date", "3:2/1/2024:3/1/2024:0:0", "g.created >= " + feb1 + " AND g.created < " + mar2, 4},
      {"donations", "donation-date", "1:1/1/2024::0:0", "g.created < " + jan1, 1},
      {"donations", "donation-amount", "1:100:0",
       "g.Id IN (SELECT giftId FROM donor_gifts_payments GROUP BY giftId HAVING SUM(expectedAmount) > 100)", 4},
      {"donations", "donation-received-date", "0:2/15/2024::0:0", "p.actualDate >= " + feb15 + " AND p.actualDate < " + feb16, 1},
      {"donations", "donation-received-amount", "0:50:0", "p.actualAmount < 50", 3},
      {"donations", "donation-entered", "2:1/1/2024::0:0", "g.dateEntered >= " + DateSql(2024, 1, 2), 7},
      {"donations", "donation-donor-state", "Highland", "g.DonorId IN (SELECT id FROM donor_donors WHERE state = 'Highland')", 4},
      // The gift's donor: assigned to a user (one, several, every one, none ticked), by last
      // name (begins with, in either case; a donor whose only gift is deleted has no donation).
      {"donations", "donation-donor-assignedto", "2", "g.DonorId IN (SELECT id FROM donor_donors WHERE assignedTo = 2)", 2},
      {"donations", "donation-donor-assignedto", "1:2", "g.DonorId IN (SELECT id FROM donor_donors WHERE assignedTo IN (1, 2))", 4},
      {"donations", "donation-donor-assignedto", "all",
       "g.DonorId IN (SELECT id FROM donor_donors WHERE assignedTo IS NOT NULL AND assignedTo <> 0)", 4},
      {"donations", "donation-donor-assignedto", "",
       "g.DonorId IN (SELECT id FROM donor_donors WHERE assignedTo IS NULL OR assignedTo = 0)", 5},
      {"donations", "donation-donor-name-match", "fra*", "g.DonorId IN (SELECT id FROM donor_donors WHERE lName = 'Fraser')", 2},
      {"donations", "donation-donor-name-match", "ó súil", "g.DonorId IN (SELECT id FROM donor_donors WHERE lName = 'Ó Súilleabháin')", 2},
      {"donations", "donation-donor-name-match", "Mack*", "1 = 0", 0},
      // An exclude set takes its records out, whatever else they match.
      {"donors", "donor-status", "1", "d.FKstatus = 1 AND d.id NOT IN (SELECT id FROM donor_donors WHERE state = 'Highland')",
       3, "", false, {{"donor-state", "Highland"}}},
      {"donors", "donor-city", "Inver*",
       "d.city LIKE 'Inver%' AND NOT (" + gave("p.actualDate >= " + leap + " AND p.actualDate < " + mar1) +
           " AND d.FKstatus = 1)",
       1, "", false,
       {{"donor-gave", "0:2/29/2024::0:0"}, {"donor-status", "1"}}},
      // A donor's own list (the donor page's) holds a pledge's instalments still expected too.
      {"donations", "donor-id", "2:4", "g.DonorId IN (2, 4)", 15, "", true},
      // The lists a mailing builds for one record or a donor's records between two dates: one
      // donor (of any designation, never a deleted one), one payment (also one still expected,
      // never one of a deleted gift), one receipt number, a range whose both ends count.
      {"donors", "donor-id", "2", "d.id = 2", 1},
      {"donors", "donor-id", "7", "d.id = 7", 0},
      {"donors", "details-entitytype", "all", "1 = 1", 7},
      {"donors", "details-entitytype", "1", "d.entitytype = 1", 1},
      {"donors", "details-entitytype", "0", "d.entitytype = 0", 5},
      // None ticked: no designation at all ("Donor" is the designation 0, not none).
      {"donors", "details-entitytype", "", "d.entitytype IS NULL", 1},
      {"donations", "donation-id", "2", "p.Id = 2", 1},
      {"donations", "donation-id", "22", "p.Id = 22", 1, "", true},
      {"donations", "donation-id", "6", "p.Id = 6", 0},
      {"donations", "donation-receipt-number", "2:1042:1042", "p.receiptNumber = 1042", 2},
      {"donations", "payment-date", "3:2/29/2024:3/1/2024:0", "p.actualDate >= " + leap + " AND p.actualDate < " + mar2, 3},
      {"donations", "payment-date", "3:12/31/2023:1/1/2024:0",
       "p.actualDate >= " + DateSql(2023, 12, 31) + " AND p.actualDate < " + DateSql(2024, 1, 2), 2},
      // As a mailing builds them: one donor of any designation, a donor's payments or pledges
      // between two dates.
      {"donors", "donor-id", "3", "d.id = 3", 1, "", false, {}, {{"details-entitytype", "all"}}},
      {"donations", "donor-id", "2", "g.DonorId = 2 AND p.actualDate >= " + DateSql(2023, 12, 31) + " AND p.actualDate < " + mar1,
       2, "", true, {}, {{"payment-date", "3:12/31/2023:2/29/2024:0"}}},
      {"pledges", "donor-id", "2", "g.DonorId = 2 AND g.created >= " + leap + " AND g.created < " + mar1, 1, "", false, {},
       {{"pledge-date", "3:2/29/2024:2/29/2024:0"}}},
      {"pledges", "donor-id", "4", "g.DonorId = 4 AND g.created >= " + DateSql(2024, 1, 15) + " AND g.created < " + mar2, 1, "",
       false, {}, {{"pledge-date", "3:1/15/2024:3/1/2024:0"}}},
      // Pledges: one row per pledge that is not deleted, dated by its own date.
      {"pledges", "pledge-id", "8", "g.Id = 8", 1},
      {"pledges", "pledge-id", "1", "g.Id = 1", 0},
      {"pledges", "pledge-id", "12", "g.Id = 12", 0},
      {"pledges", "donor-id", "4", "g.DonorId = 4", 1},
      {"pledges", "pledge-date", "3:1/15/2024:2/29/2024:0", "g.created >= " + DateSql(2024, 1, 15) + " AND g.created < " + mar1, 2},
      {"pledges", "pledge-date", "3:2/29/2024:3/1/2024:0", "g.created >= " + leap + " AND g.created < " + mar2, 1},
      // The pledge's donor: assigned to a user (one, several, none ticked), by last name.
      {"pledges", "pledge-donor-assignedto", "2", "g.DonorId IN (SELECT id FROM donor_donors WHERE assignedTo = 2)", 1},
      {"pledges", "pledge-donor-assignedto", "1:2", "g.DonorId IN (SELECT id FROM donor_donors WHERE assignedTo IN (1, 2))", 1},
      {"pledges", "pledge-donor-assignedto", "",
       "g.DonorId IN (SELECT id FROM donor_donors WHERE assignedTo IS NULL OR assignedTo = 0)", 1},
      {"pledges", "pledge-donor-name-match", "now*", "g.DonorId IN (SELECT id FROM donor_donors WHERE lName = 'Nowak')", 1},
      {"pledges", "pledge-donor-name-match", "Fra", "g.DonorId IN (SELECT id FROM donor_donors WHERE lName = 'Fraser')", 1},
      {"pledges", "pledge-donor-name-match", "Mack*", "1 = 0", 0},
  };
  return cases;
}

// The ids the hand-written condition selects, in order.
inline std::vector<std::string> OracleIds(SievraFixture& f, const OracleCase& c) {
  const std::string q =
      c.contentType == "donors"
          ? "SELECT d.id FROM donor_donors d WHERE d.deleted = 0 AND (" + c.oracle + ") ORDER BY d.id"
      : c.contentType == "pledges"
          ? "SELECT g.Id FROM donor_gifts g WHERE g.deleted = 0 AND g.pledge <> 0 AND (" + c.oracle + ") ORDER BY g.Id"
          : std::string("SELECT p.Id ") + (c.expectedToo ? std::string(kGifts) : std::string(kReceived)) + " AND (" +
                c.oracle + ") ORDER BY p.Id";
  std::vector<std::string> ids;
  for (const auto& r : f.Rows(q, 1)) ids.push_back(r[0]);
  return ids;
}

// The list of one criterion, its ids sorted as numbers.
inline std::vector<std::string> ListIds(SievraFixture& f, const OracleCase& c) {
  const bool donors = c.contentType == "donors", pledges = c.contentType == "pledges";
  std::vector<std::vector<Criterion>> excludes;
  if (!c.excluded.empty()) excludes.push_back(c.excluded);
  std::vector<Criterion> included = {{c.key, c.data}};
  included.insert(included.end(), c.alsoIncluded.begin(), c.alsoIncluded.end());
  ListCase lc{"oracle", c.contentType, {included}, excludes,
              donors    ? std::vector<std::string>{"donor_display"}
              : pledges ? std::vector<std::string>{"donation_queryid"}
                        : std::vector<std::string>{"payment_queryid", "donation_date"},
              c.params, {}};
  auto list = StoreList(f.ServicesVariant(), lc);
  const auto read = [&] {
    auto ids = Ids(com::Get(list->ItemList(), "Recordset"), donors ? "donor_id" : pledges ? "donation_queryid" : "payment_queryid");
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) { return std::stoll(a) < std::stoll(b); });
    return ids;
  };
  // Opened a second time, as a page opened again, the list reads its kept statement.
  const auto made = read();
  EXPECT_EQ(read(), made) << "opened again";
  return made;
}

// The database's bv_lower, which a match criterion compares with, lower-cases every letter as
// the program does (com::FoldCase), whatever the server's locale: every character of the first
// two planes, and on the server the table it falls back on where it has no ICU too.
inline void ExpectTheDatabaseLowersAsTheProgram(SievraFixture& f) {
  std::u16string units;
  for (char32_t c = 0x21; c < 0x20000; ++c) {
    if (c == 0x7F || (c >= 0xD800 && c < 0xE000) || c == 0xFFFE || c == 0xFFFF) continue;
    if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  const std::string all = com::Utf16ToUtf8(units);
  std::vector<std::string> lowerings = {"bv_lower"};
  if (f.SqlServer()) lowerings.push_back("tsql.bv_lower_table");
  for (const std::string& lower : lowerings) {
    const auto rows = f.Rows("SELECT " + lower + "(" + Lit(all) + ")", 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0][0] == com::FoldCase(all)) << lower << " lowers a letter otherwise";
  }
  EXPECT_EQ(com::FoldCase("Ó SÚILLEABHÁIN, ŁUKASZ, ΑΘΉΝΑ, ЖУКОВ, ȘERBAN, ǄURIĆ, İNCE, STRAẞE"),
            "ó súilleabháin, łukasz, αθήνα, жуков, șerban, ǆurić, ince, straße");
  EXPECT_EQ(f.Rows("SELECT bv_lower(NULL)", 1)[0][0], "NULL");
}

// A list "Last name is …" of a whole name typed in another case finds every donor whose last name
// begins with it, each letter in either case (testing_support::case_map's table, its
// expectations written by hand).
inline void ExpectLastNameListsFindEveryCase(SievraFixture& f) {
  namespace names = testing_support::case_map;
  for (const std::string& last : names::kLastNames)
    f.Sql("INSERT INTO donor_donors ([display], lName, fName, [deleted]) VALUES (" + Lit(last + ", Ana") + ", " + Lit(last) +
          ", 'Ana', 0)");
  for (const names::Match& m : names::kWholeNames) {
    ListCase c{"last name", "donors", {{{"donor-lastname", m.typed}}}, {}, {"donor_display"}, {}, {}};
    std::vector<std::string> want, found;
    for (int id : m.ids) want.push_back(names::kLastNames[static_cast<std::size_t>(id - 1)] + ", Ana");
    try {
      found = Ids(com::Get(StoreList(f.ServicesVariant(), c)->ItemList(), "Recordset"), "donor_display");
    } catch (const com::ComError& e) {
      ADD_FAILURE() << m.typed << ": " << e.description();
    }
    std::sort(want.begin(), want.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, want) << "Last name is " << m.typed;
  }
}

// The case's list holds the records its hand-written condition selects, as many as it says.
inline void ExpectListEqualsItsOracle(SievraFixture& f, const OracleCase& c) {
  SCOPED_TRACE(c.contentType + " " + c.key + ":" + c.data + (c.alsoIncluded.empty() ? "" : " and more"));
  const auto want = OracleIds(f, c);
  EXPECT_EQ(want.size(), c.count) << "the fixture no longer holds what this case tests";
  try {
    EXPECT_EQ(ListIds(f, c), want);
  } catch (const com::ComError& e) {
    ADD_FAILURE() << e.description();
  }
}

// `coveredElsewhere`: the criteria ("type/key") whose cases run on a database of their own.
inline void ExpectListsEqualTheirOracles(SievraFixture& f, bool sql, const std::set<std::string>& coveredElsewhere) {
  SeedAsThePagesDo(f);
  std::set<std::string> covered = coveredElsewhere;
  for (const auto& c : OracleCases(sql)) {
    covered.insert(c.contentType + "/" + c.key);
    ExpectListEqualsItsOracle(f, c);
  }
  // Every criterion the builder offers for the three types has its cases.
  com::Variant dom = com::Get(com::Get(f.ServicesVariant(), "Schema"), "Dom");
  for (const char* type : {"donors", "donations", "pledges"}) {
    com::Variant nodes = com::Call(dom, "selectNodes", std::string("/builder/action/type[@id='") + type + "']/category");
    const std::int32_t n = com::Get(nodes, "length").ToInt32();
    EXPECT_GT(n, 0) << type;
    for (std::int32_t i = 0; i < n; ++i) {
      const com::Variant node = com::Call(nodes, "item", i);
      const std::string id = com::Call(node, "getAttribute", "id").ToString();
      EXPECT_TRUE(covered.count(std::string(type) + "/" + id)) << "no case for the criterion " << type << "/" << id;
      // The builder offers a criterion under a group of its own type: one without is never shown.
      const std::string group = com::Call(node, "getAttribute", "group").ToString();
      if (group != "donotshow")
        EXPECT_EQ(com::Get(com::Call(dom, "selectNodes", std::string("/builder/action/type[@id='") + type +
                                                             "']/groups/group[@id='" + group + "']"),
                           "length")
                      .ToInt32(),
                  1)
            << type << "/" << id << " is in no group the builder shows";
    }
  }
}

}  // namespace sievra::testing
