// One set of records for the gift and donation row sources of schema 31, written the same way
// on a file and on a server, and the rows both engines must give for it: a gift and an open
// pledge of donor 1 (one paid, one undated payment), an anonymous gift of donor 2 that came
// through the online fundraising service with donor 1 as its fundraiser, and a recurring
// profile whose current period holds today with one payment inside it and one before it.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "upgrade/Schema31.h"

namespace benivo::testupgrade {

// `exec` runs one statement in the open document's dialect; `today` is a date literal of today,
// `longAgo` one of a day years back and `yes` the true of a flag, each in that dialect.
inline void SeedGiftRows(const std::function<void(const std::string&)>& exec, const std::string& today,
                         const std::string& longAgo, const std::string& yes) {
  exec("DELETE FROM donor_list_gifts_payment_type WHERE id = 1");
  exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Card')");
  exec("DELETE FROM donor_list_gifts_payment_subtype WHERE id = 1");
  exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Visa', 1)");
  exec("INSERT INTO donor_donors (id, display, friendlyDisplay) VALUES (1, 'Ada Lane', 'Ada')");
  exec("INSERT INTO donor_donors (id, display, friendlyDisplay) VALUES (2, 'Bo Reed', 'Bo')");
  exec("INSERT INTO donor_gifts (id, donorId, pledge, anonymous, deleted, created) VALUES (1, 1, 0, 0, 0, " + today + ")");
  exec("INSERT INTO donor_gifts (id, donorId, pledge, anonymous, deleted, created) VALUES (2, 1, " + yes + ", 0, 0, " + today + ")");
  exec("INSERT INTO donor_gifts (id, donorId, pledge, anonymous, deleted, created) VALUES (3, 2, 0, " + yes + ", 0, " + today + ")");
  exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount) "
       "VALUES (1, 1, 1, " + today + ", " + today + ", 25, 25)");
  exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount) "
       "VALUES (2, 2, 1, " + today + ", " + today + ", 40, 40)");
  exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, expectedAmount, actualAmount) "
       "VALUES (3, 2, 1, " + today + ", 60, 0)");
  exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount) "
       "VALUES (4, 3, 1, " + longAgo + ", " + longAgo + ", 15, 15)");
  for (int p = 1; p <= 4; ++p)
    exec("INSERT INTO donor_gifts_payments_transactions (id, FKPayment, amount, active) VALUES (" + std::to_string(p) +
         ", " + std::to_string(p) + ", " + (p == 3 ? "60" : p == 4 ? "15" : p == 2 ? "40" : "25") + ", " + yes + ")");
  exec("INSERT INTO varedidadid_events ([value], [default], [visible]) VALUES ('Walk', 0, " + yes + ")");
  exec("INSERT INTO varedidadid_teams ([value], [default], [visible]) VALUES ('Runners', 0, " + yes + ")");
  exec("UPDATE donor_gifts_payments SET VaredIdadidSource = 'pages', FundraiserId = 1, VaredIdadidEventId = 1, "
       "VaredIdadidTeamId = 1 WHERE id = 4");
  // The profile's period holds today; payment 1 lies in it, payment 4 before it.
  exec("INSERT INTO donor_recurring_donation_profiles (id, FKDonorId, name, amount, currentPeriodStart, currentPeriodEnd) "
       "VALUES (1, 1, 'Monthly', 30, " + today + ", " + today + ")");
  exec("UPDATE donor_gifts_payments SET FKRecurringProfileId = 1 WHERE id IN (1, 4)");
}

// The names the gift list shows for a gift's keys, added to those records: gift 1's fund,
// campaign, honorarium, receipt group and grant, donor 1's group and mailing-list names, the
// matches (gift 1 matches payment 4 of donor 2's anonymous gift, gift 3 payment 1 of donor 1's
// gift), and the other gifts' receipt group 1, "Receipts", which every database holds (the
// engines' column defaults differ, so it is given); the other keys name nothing.
inline void SeedGiftListNames(const std::function<void(const std::string&)>& exec) {
  exec("INSERT INTO donor_funds (id, [value]) VALUES (901, 'General')");
  exec("INSERT INTO donor_campaigns (id, [value]) VALUES (901, 'Spring')");
  exec("INSERT INTO donor_list_honorariums (id, [value]) VALUES (901, 'In memory')");
  exec("INSERT INTO donor_list_receiptgroups (Id, [Value]) VALUES (901, 'Annual')");
  exec("INSERT INTO donor_grants (Id, [name]) VALUES (901, 'Arts')");
  exec("DELETE FROM donor_ext_aggregates WHERE FKDonorId = 1");
  exec("INSERT INTO donor_ext_aggregates (FKDonorId, GroupNameString, MailingListNameString) VALUES (1, 'Board', 'News')");
  exec("UPDATE donor_gifts SET FKfund = 901, FKcampaign = 901, FKhonorarium = 901, FKdefaultReceiptGroup = 901, "
       "FKGrantId = 901, FKMatch = 4 WHERE id = 1");
  exec("UPDATE donor_gifts SET FKMatch = 1 WHERE id = 3");
  exec("UPDATE donor_gifts SET FKdefaultReceiptGroup = 1 WHERE id <> 1");
}

// The gifts' own figures the step derives for those records and a gift 4 without payments: the
// money received and the first date received (the pledge's undated payment not counted), the
// deducted amount 0; the same on both engines.
inline std::vector<std::string> GiftFiguresAfterTheStep(
    const std::function<void(const std::string&)>& exec,
    const std::function<std::vector<std::string>(const std::string&)>& rows) {
  exec("INSERT INTO donor_gifts (id, donorId, pledge, anonymous, deleted) VALUES (4, 2, 0, 0, 0)");
  modUpgrade::AddOwnColumns();
  auto figures = rows("SELECT g.id, g.Amount, g.deductedAmount, (SELECT COUNT(*) FROM donor_gifts_payments p WHERE "
                      "p.giftId = g.id AND p.actualDate = g.GiftDate) FROM donor_gifts g ORDER BY g.id");
  const auto undated = rows("SELECT id FROM donor_gifts WHERE GiftDate IS NULL");
  figures.insert(figures.end(), undated.begin(), undated.end());
  return figures;
}
inline const std::vector<std::string> kGiftFigures = {"1|25|0|1", "2|40|0|1", "3|15|0|1", "4|<null>|0|0", "4"};

// What the row sources give for those records, the same on both engines.
struct RowsExpected {
  const char* query;
  std::vector<std::string> rows;
};
inline std::vector<RowsExpected> GiftRowsExpected() {
  return {
      {"SELECT VaredIdadidTeam, VaredIdadidEvent, VaredIdadidFundraiser, FKVaredIdadidPaymentId FROM "
       "vw_varedidadid_donation_information",
       {"Runners|Walk|Ada Lane|4"}},
      {"SELECT id, giftType, actualAmount FROM vw_donor_donation_history ORDER BY PaymentID",
       {"1|Gift|25", "2|Pledge Payment|40", "2|Pledge Payment|0", "3|Gift|15"}},
      {"SELECT PaymentID, AnonymousDisplay, VaredIdadidTeamName, VaredIdadidEventName, VaredIdadidFundraiserName FROM "
       "vw_donor_donation_history ORDER BY PaymentID",
       {"1|Ada Lane|||", "2|Ada Lane|||", "3|Ada Lane|||", "4|Anonymous|Runners|Walk|Ada Lane"}},
      // An undated payment counts nothing received.
      {"SELECT PaymentId, expectedAmount, actualAmount, giftType FROM vw_donor_donation_transaction_history ORDER BY "
       "PaymentId",
       {"1|25|25|Gift", "2|40|40|Pledge Payment", "3|60|0|Pledge Payment", "4|15|15|Gift"}},
      {"SELECT id, profileCurrentExpected, profileCurrentReceived, profileCurrentOutstanding, profileTotalReceived FROM "
       "vw_donor_recurring_donation_profiles",
       {"1|30|25|5|40"}},
      {"SELECT PaymentId, AnonymousDisplay, MatchedDonor, recurringProfileName FROM vw_donor_gift_payments_query ORDER BY "
       "PaymentId",
       {"1|Ada Lane||Monthly", "2|Ada Lane||", "3|Ada Lane||", "4|Anonymous||Monthly"}},
      {"SELECT id, primaryType, subType, MatchedAnonymousDisplay FROM vw_donor_gift_payment_query ORDER BY id",
       {"1|Card|Visa|", "2|Card|Visa|", "3|Card|Visa|", "4|Card|Visa|"}},
  };
}

// The gift list's names for those keys, the same on both engines.
inline RowsExpected GiftListNamesExpected() {
  return {
      "SELECT giftId, fund, campaign, honorarium, receiptgroup, grantName, MatchedDonorId, MatchedDonor, "
      "MatchedAnonymousDisplay, GroupNameString, MailingListNameString FROM vw_donor_gift_list_query ORDER BY giftId",
      {"1|General|Spring|In memory|Annual|Arts|2|Bo Reed|Anonymous|Board|News",
       "2|<null>|<null>|<null>|Receipts||<null>|||Board|News",
       "3|<null>|<null>|<null>|Receipts||1|Ada Lane|Ada Lane|<null>|<null>"}};
}

// Gifts as the gift pages write them (every payment with its expected date and amount, an
// unpaid one with no actual date and 0 received, the receipted amount the received one), and the
// gift list's rows for them worked out here from the records alone. Donors 501 and 502 give,
// 503 gives nothing and 504, a company, matches: gift 505 a payment of 501's gift, 506 one of
// 502's anonymous recurring gift. Gift 502 is an open pledge with two unpaid payments, 503 a
// pledge paid in full, 507 deleted (and made when 501 was, so it comes first), 508 has no
// payment, 509 and part of 510 a payment of a type outside the type list, and 511 no donor.
struct GiftListCheck {
  std::string query;                      // the list's columns by gift
  std::vector<std::string> rows;          // what they must be
  std::vector<std::string> newestFirst;   // the gifts in the file's own order
};
inline GiftListCheck SeedGiftsAsThePagesDo(const std::function<void(const std::string&)>& exec,
                                           const std::function<std::vector<std::string>(const std::string&)>& rows,
                                           const std::function<std::string(const std::string&)>& date,
                                           const std::string& yes,
                                           const std::function<std::string(const std::string&)>& day) {
  struct Donor { int id; std::string display; };
  struct Gift { int id, donor; bool pledge, anonymous, deleted; int match; std::string created; };
  struct Payment { int id, gift, subtype; std::string expected, actual; int expectedAmount, actualAmount, profile; };
  const std::vector<Donor> donors = {{501, "Ada Lane"}, {502, "Bo Reed"}, {503, "Cy Moss"}, {504, "Dee Corp"}};
  const std::vector<Gift> gifts = {
      {501, 501, false, false, false, 0, "2024-03-01"},    {502, 501, true, false, false, 0, "2024-02-01"},
      {503, 502, true, false, false, 0, "2024-01-10"},     {504, 502, false, true, false, 0, "2024-06-01"},
      {505, 504, false, false, false, 5011, "2024-03-05"}, {506, 504, false, false, false, 5041, "2024-06-05"},
      {507, 501, false, false, true, 0, "2024-03-01"},     {508, 502, false, false, false, 0, "2024-04-01"},
      {509, 502, false, false, false, 0, "2024-01-01"},    {510, 501, false, false, false, 0, "2024-08-01"},
      {511, 599, false, false, false, 0, "2024-08-01"}};
  const std::vector<Payment> payments = {
      {5011, 501, 1, "2024-03-01", "2024-03-01", 25, 25, 0},  {5021, 502, 1, "2024-02-01", "2024-02-01", 40, 40, 0},
      {5022, 502, 2, "2024-05-01", "", 30, 0, 0},             {5023, 502, 1, "2024-04-01", "", 30, 0, 0},
      {5031, 503, 2, "2024-01-10", "2024-01-10", 50, 50, 0},  {5032, 503, 1, "2024-02-10", "2024-02-12", 50, 50, 0},
      {5041, 504, 1, "2024-06-01", "2024-06-01", 10, 10, 501}, {5042, 504, 1, "2024-07-01", "2024-07-01", 10, 10, 501},
      {5051, 505, 2, "2024-03-05", "2024-03-06", 25, 25, 0},  {5061, 506, 1, "2024-06-05", "2024-06-05", 10, 10, 0},
      {5071, 507, 1, "2024-03-01", "2024-03-01", 5, 5, 0},    {5091, 509, 7, "2024-01-01", "2024-01-01", 500, 500, 0},
      {5101, 510, 1, "2024-08-01", "2024-08-01", 30, 30, 0},  {5102, 510, 7, "2024-08-01", "2024-08-02", 500, 500, 0},
      {5111, 511, 1, "2024-08-01", "2024-08-01", 8, 8, 0}};
  // Subtype 1 "Visa" of type "Card", 2 "Check" of type "Cheque"; 7 names a type the list lacks.
  const std::map<int, std::pair<std::string, std::string>> listed = {{1, {"Card", "Visa"}}, {2, {"Cheque", "Check"}}};
  exec("DELETE FROM donor_list_gifts_payment_type WHERE id IN (1, 2, 77)");
  exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Card')");
  exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (2, 'Cheque')");
  exec("DELETE FROM donor_list_gifts_payment_subtype WHERE id IN (1, 2, 7)");
  exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Visa', 1)");
  exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (2, 'Check', 2)");
  exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (7, 'Barter', 77)");
  for (const auto& d : donors)
    exec("INSERT INTO donor_donors (id, display, friendlyDisplay) VALUES (" + std::to_string(d.id) + ", '" + d.display +
         "', '" + d.display + "')");
  exec("DELETE FROM donor_ext_aggregates WHERE FKDonorId = 501");
  exec("INSERT INTO donor_ext_aggregates (FKDonorId, GroupNameString, MailingListNameString) VALUES (501, 'Board', 'News')");
  exec("INSERT INTO donor_funds (id, [value]) VALUES (951, 'General')");
  exec("INSERT INTO donor_grants (Id, [name]) VALUES (951, 'Arts')");
  exec("INSERT INTO donor_recurring_donation_profiles (id, FKDonorId, name, amount) VALUES (501, 502, 'Monthly', 10)");
  const auto flag = [&](bool b) { return b ? yes : std::string("0"); };
  for (const auto& g : gifts)
    exec("INSERT INTO donor_gifts (id, donorId, pledge, anonymous, deleted, FKMatch, created, FKfund, FKGrantId) VALUES (" +
         std::to_string(g.id) + ", " + std::to_string(g.donor) + ", " + flag(g.pledge) + ", " + flag(g.anonymous) + ", " +
         flag(g.deleted) + ", " + std::to_string(g.match) + ", " + date(g.created) + ", " + (g.id == 501 ? "951" : "0") +
         ", " + (g.id == 501 ? "951" : "0") + ")");
  for (const auto& p : payments)
    exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, "
         "receiptedAmount, FKRecurringProfileId) VALUES (" + std::to_string(p.id) + ", " + std::to_string(p.gift) + ", " +
         std::to_string(p.subtype) + ", " + date(p.expected) + ", " + (p.actual.empty() ? "Null" : date(p.actual)) + ", " +
         std::to_string(p.expectedAmount) + ", " + std::to_string(p.actualAmount) + ", " + std::to_string(p.actualAmount) +
         ", " + std::to_string(p.profile) + ")");

  // How the engine shows each date the records hold, as the list's date columns are read.
  std::map<std::string, std::string> shown;
  for (const auto& p : payments) {
    for (const auto& [text, column] : {std::pair{p.expected, "expectedDate"}, std::pair{p.actual, "actualDate"}})
      if (!text.empty())
        shown[text] = rows("SELECT " + day(column) + " FROM donor_gifts_payments WHERE id = " + std::to_string(p.id)).at(0);
  }
  const auto donorOf = [&](int id) -> const Donor* {
    for (const auto& d : donors)
      if (d.id == id) return &d;
    return nullptr;
  };
  const auto giftOf = [&](int id) -> const Gift* {
    for (const auto& g : gifts)
      if (g.id == id) return &g;
    return nullptr;
  };
  GiftListCheck check;
  check.query = "SELECT giftId, donorName, AnonymousDisplay, MatchedAnonymousDisplay, MatchedDonorId, MatchedDonor, "
                "giftType, openPledge, expectedAmount, actualAmount, receiptedAmount, outstandingAmount, primaryType, "
                "subType, expectedPayments, actualPayments, outstandingPayments, " + day("startDate") + ", " +
                day("endDate") + ", " + day("nextPaymentDue") + ", nextPaymentAmount, fund, grantName, GroupNameString "
                "FROM vw_donor_gift_list_query ORDER BY giftId";
  std::vector<const Gift*> order;
  for (const auto& g : gifts) {
    const Donor* donor = donorOf(g.donor);
    int expected = 0, actual = 0, dated = 0, count = 0;
    std::string type, subtype, first, last;
    const Payment* next = nullptr;
    for (const auto& p : payments) {
      if (p.gift != g.id) continue;
      if (p.actual.empty() && (!next || p.expected < next->expected)) next = &p;
      const auto kind = listed.find(p.subtype);
      if (kind == listed.end()) continue;
      ++count;
      expected += p.expectedAmount;
      actual += p.actualAmount;
      if (type.empty() || kind->second.first < type) type = kind->second.first;
      if (subtype.empty() || kind->second.second < subtype) subtype = kind->second.second;
      if (!p.actual.empty()) {
        ++dated;
        if (first.empty() || p.actual < first) first = p.actual;
        if (last.empty() || p.actual > last) last = p.actual;
      }
    }
    if (!donor || count == 0) continue;
    order.push_back(&g);
    const bool open = expected > actual;
    const Gift* matchedGift = nullptr;
    for (const auto& p : payments)
      if (p.id == g.match) matchedGift = giftOf(p.gift);
    const Donor* matched = matchedGift ? donorOf(matchedGift->donor) : nullptr;
    const std::string matchedName = matched ? matched->display : "";
    const auto orNull = [](const std::string& text) { return text.empty() ? std::string("<null>") : text; };
    check.rows.push_back(
        std::to_string(g.id) + "|" + donor->display + "|" + (g.anonymous ? "Anonymous" : donor->display) + "|" +
        (matchedGift && matchedGift->anonymous ? "Anonymous" : matchedName) + "|" +
        (matched ? std::to_string(matched->id) : "<null>") + "|" + matchedName + "|" +
        (g.pledge ? (open ? "Unfulfilled Pledge" : "Fulfilled Pledge") : "Gift") + "|" + (open ? "1" : "0") + "|" +
        std::to_string(expected) + "|" + std::to_string(actual) + "|" + std::to_string(actual) + "|" +
        std::to_string(expected - actual) + "|" + type + "|" + subtype + "|" + std::to_string(count) + "|" +
        std::to_string(dated) + "|" + std::to_string(count - dated) + "|" + orNull(first.empty() ? "" : shown[first]) +
        "|" + orNull(last.empty() ? "" : shown[last]) + "|" + orNull(next ? shown[next->expected] : "") + "|" +
        (next ? std::to_string(next->expectedAmount) : "<null>") + "|" + (g.id == 501 ? "General" : "<null>") + "|" +
        (g.id == 501 ? "Arts" : "") + "|" + (g.donor == 501 ? "Board" : "<null>"));
  }
  std::stable_sort(order.begin(), order.end(), [](const Gift* a, const Gift* b) {
    return a->created != b->created ? a->created > b->created : a->id > b->id;
  });
  for (const Gift* g : order) check.newestFirst.push_back(std::to_string(g->id));
  return check;
}

}  // namespace benivo::testupgrade
