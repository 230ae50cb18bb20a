// One set of records for the gift and donation row sources of schema 31, written the same way
// on a file and on a server, and the rows both engines must give for it: a gift and an open
// pledge of donor 1 (one paid, one undated payment), an anonymous gift of donor 2 that came
// through the online fundraising service with donor 1 as its fundraiser, and a recurring
// profile whose current period holds today with one payment inside it and one before it.
#pragma once

#include <functional>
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
// campaign, honorarium, receipt group and grant, donor 1's group and mailing-list names, and the
// matches (gift 1 matches payment 4 of donor 2's anonymous gift, gift 3 payment 1 of donor 1's
// gift); the other keys name nothing.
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
       "2|<null>|<null>|<null>|<null>||<null>|||Board|News", "3|<null>|<null>|<null>|<null>||1|Ada Lane|Ada Lane|<null>|<null>"}};
}

}  // namespace benivo::testupgrade
