// The list views at 31 against hand-written statements over the base tables: for each view its
// first 100 rows in its own order and its count, each beside a statement written for the same
// rows. The rows of both are compared once; then both run in alternate rounds and the median of
// the rounds' ratios (view / hand-written) is reported as "<name> / hand".
//
// The first-rows statements read a projection of each view (its key and the columns of each
// source that costs: the gift and payment figures, the last and top payments), not every column:
// a hand-written statement for the gift list's two hundred columns would be mostly a copy of
// the view.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "database_shape.h"
#include "timed_page.h"

namespace benivo::testupgrade {

// A view's statement and the hand-written ones for its rows: where more than one form is
// written, each round counts the fastest (which one wins differs between engines and sizes).
struct ListTiming {
  ListTiming(std::string n, std::string v, std::vector<std::string> h)
      : name(std::move(n)), view(std::move(v)), hands(std::move(h)) {}
  ListTiming(std::string n, std::string v, std::string h) : ListTiming(std::move(n), std::move(v), std::vector{std::move(h)}) {}
  std::string name, view;
  std::vector<std::string> hands;
};

// The statements of both engines; `server` picks the server's spelling where the two differ.
inline std::vector<ListTiming> ListTimings(bool server, bool paymentQueries) {
  const std::string top = "SELECT TOP 100 ";
  const std::string paid = " FROM donor_gifts AS g INNER JOIN donor_gifts_payments AS p ON g.id = p.giftId WHERE "
                           "g.donorId = d.id AND g.deleted = 0";
  // The donor's latest dated payment, or its largest payment (dated or not), as the
  // last-payment and top-gift queries pick them (ties to the higher payment key).
  const auto last = [&](const std::string& column) {
    return "(SELECT TOP 1 p." + column + paid + " AND p.actualDate IS NOT NULL ORDER BY p.actualDate DESC, p.id DESC)";
  };
  const auto largest = [&](const std::string& column) {
    return "(SELECT TOP 1 p." + column + paid + " ORDER BY p.actualAmount DESC, p.id DESC)";
  };
  std::vector<ListTiming> out;

  if (server) {
    // On a server the donor list reads the stored aggregates.
    const std::string columns = "id, display, TotalDonations, NumberDonations, LastDonationDate, LastDonationAmount, "
                                "GroupNameString";
    out.push_back({"donor list first 100", top + columns + " FROM vw_donor_list_query ORDER BY display, id",
                   top + "d.id, d.display, a.TotalDonations, a.NumberDonations, a.LastDonationDate, "
                         "a.LastDonationAmount, a.GroupNameString FROM donor_donors AS d LEFT JOIN donor_ext_aggregates "
                         "AS a ON d.id = a.FKdonorId ORDER BY d.display, d.id"});
    out.push_back({"donor list count", "SELECT COUNT(*) FROM vw_donor_list_query", "SELECT COUNT(*) FROM donor_donors"});
  } else {
    const std::string columns = "id, display, totalGifts, totalGiftAmount, donorSince, topGiftAmount, topGiftDate, "
                                "lastPaymentAmount, lastPaymentDate, lastPaymentGiftId";
    // A donor's gifts with a received payment: the payments' gifts gathered once, or each gift's
    // own payments looked up (the first is the faster on few records, the second on many).
    const auto gifts = [](bool correlated) {
      return std::string(" FROM donor_gifts AS g WHERE g.donorId = d.id AND g.deleted = 0 AND ") +
             (correlated ? "EXISTS (SELECT 1 FROM donor_gifts_payments AS r WHERE r.giftId = g.id AND r.actualAmount "
                           "IS NOT NULL)"
                         : "g.id IN (SELECT giftId FROM donor_gifts_payments WHERE actualAmount IS NOT NULL)");
    };
    const auto firstDonors = [&](bool correlated) {
      return "SELECT d.id, d.display, (SELECT Count(*)" + gifts(correlated) + ") AS totalGifts, (SELECT "
             "Sum(p.actualAmount)" + paid + ") AS totalGiftAmount, (SELECT Min(p.actualDate)" + paid + ") AS donorSince, " +
             largest("actualAmount") + " AS topGiftAmount, " + largest("actualDate") + " AS topGiftDate, " +
             last("actualAmount") + " AS lastPaymentAmount, " + last("actualDate") + " AS lastPaymentDate, " +
             last("giftId") + " AS lastPaymentGiftId FROM (SELECT TOP 100 id, display FROM donor_donors ORDER BY display, "
             "id) AS d ORDER BY d.display, d.id";
    };
    out.push_back({"donor list first 100", top + columns + " FROM vw_donor_list_query ORDER BY display, id",
                   {firstDonors(false), firstDonors(true)}});
    out.push_back({"donor list count", "SELECT COUNT(*) FROM vw_donor_list_query", "SELECT COUNT(*) FROM donor_donors"});
    // The donors' average gift, which the donor summary takes over the gift list: the sum of
    // the donor's listed payments over the count of its gifts that have one.
    const std::string listedPaid = "((donor_gifts AS g INNER JOIN donor_gifts_payments AS p ON g.id = p.giftId) INNER "
                                   "JOIN donor_list_gifts_payment_subtype AS s ON p.paymentType = s.id) INNER JOIN "
                                   "donor_list_gifts_payment_type AS t ON s.type = t.id WHERE g.donorId = d.id AND "
                                   "g.deleted = 0";
    out.push_back({"donor list average first 100",
                   top + "id, display, averageGiftAmount FROM vw_donor_list_query ORDER BY display, id",
                   "SELECT d.id, d.display, (SELECT Sum(p.actualAmount) FROM " + listedPaid +
                       ") / (SELECT Count(*) FROM donor_gifts AS g WHERE g.donorId = d.id AND g.deleted = 0 AND "
                       "EXISTS (SELECT 1 FROM (donor_gifts_payments AS p INNER JOIN donor_list_gifts_payment_subtype "
                       "AS s ON p.paymentType = s.id) INNER JOIN donor_list_gifts_payment_type AS t ON s.type = t.id "
                       "WHERE p.giftId = g.id)) AS averageGiftAmount FROM (SELECT TOP 100 id, display FROM "
                       "donor_donors ORDER BY display, id) AS d ORDER BY d.display, d.id"});
  }

  // The gift list: a gift with at least one payment of a listed type, its payments' figures.
  const std::string listed = "(donor_gifts_payments AS p0 INNER JOIN donor_list_gifts_payment_subtype AS s0 ON "
                             "p0.paymentType = s0.id) INNER JOIN donor_list_gifts_payment_type AS t0 ON s0.type = t0.id";
  const auto withPayments = [&](bool correlated) {
    return correlated ? " WHERE EXISTS (SELECT 1 FROM " + listed + " WHERE p0.giftId = donor_gifts.id)"
                      : " WHERE donor_gifts.id IN (SELECT p0.giftId FROM " + listed + ")";
  };
  // A file's payment summary gives its first and last dates as day numbers.
  const auto day = [&](const std::string& date) { return server ? date : "CDbl(" + date + ")"; };
  const std::string open = "Sum(p.expectedAmount) - Sum(p.actualAmount) > 0";
  const std::string giftType =
      server ? "CASE WHEN g.pledge = 1 THEN CASE WHEN " + open + " THEN 'Unfulfilled Pledge' ELSE 'Fulfilled Pledge' END "
               "ELSE 'Gift' END"
             : "IIf(g.pledge = True, IIf(" + open + ", 'Unfulfilled Pledge', 'Fulfilled Pledge'), 'Gift')";
  const auto newest = [&](bool correlated) {
    return "SELECT g.id AS giftId, g.donorId, d.display AS donorName, g.created AS createDate, " + giftType +
           " AS giftType, Sum(p.expectedAmount) AS expectedAmount, Sum(p.actualAmount) AS actualAmount, "
           "Count(p.actualDate) AS actualPayments, " + day("Min(p.actualDate)") + " AS startDate, " +
           day("Max(p.actualDate)") + " AS endDate, "
           "f.[value] AS fund FROM (((((SELECT TOP 100 id, donorId, created, pledge, FKfund FROM donor_gifts" +
           withPayments(correlated) +
           " ORDER BY created DESC, id DESC) AS g INNER JOIN donor_donors AS d ON g.donorId = d.id) INNER JOIN "
           "donor_gifts_payments AS p ON g.id = p.giftId) INNER JOIN donor_list_gifts_payment_subtype AS s ON "
           "p.paymentType = s.id) INNER JOIN donor_list_gifts_payment_type AS t ON s.type = t.id) LEFT JOIN donor_funds "
           "AS f ON g.FKfund = f.id GROUP BY g.id, g.donorId, d.display, g.created, g.pledge, f.[value] ORDER BY "
           "g.created DESC, g.id DESC";
  };
  out.push_back({"gift list first 100",
                 top + "giftId, donorId, donorName, createDate, giftType, expectedAmount, actualAmount, actualPayments, "
                       "startDate, endDate, fund FROM vw_donor_gift_list_query ORDER BY createDate DESC, giftId DESC",
                 {newest(true), newest(false)}});
  const std::string giftCount =
      "SELECT COUNT(*) FROM donor_gifts INNER JOIN donor_donors ON donor_gifts.donorId = donor_donors.id";
  // The count the program's own readers take (the unordered twin), and the count of the list
  // its name gives, which a file works out whole in its order first.
  out.push_back({"gift list count", "SELECT COUNT(*) FROM vw_donor_gift_list_rows",
                 {giftCount + withPayments(true), giftCount + withPayments(false)}});
  out.push_back({"gift list count by its name", "SELECT COUNT(*) FROM vw_donor_gift_list_query",
                 {giftCount + withPayments(true), giftCount + withPayments(false)}});
  if (!paymentQueries) return out;

  // The last-payment and top-gift queries: one payment per donor of its gifts not deleted.
  const std::string payments = "p.giftId AS giftid, p.actualAmount AS actualamount, g.donorId, p.actualDate AS endDate, "
                               "g.deleted FROM donor_gifts AS g INNER JOIN donor_gifts_payments AS p ON g.id = p.giftId "
                               "WHERE g.deleted = 0 AND p.actualDate IS NOT NULL AND p.id = ";
  const std::string other = "(SELECT TOP 1 p2.id FROM donor_gifts AS g2 INNER JOIN donor_gifts_payments AS p2 ON g2.id = "
                            "p2.giftId WHERE g2.donorId = g.donorId AND g2.deleted = 0";
  const std::string latest = other + " AND p2.actualDate IS NOT NULL ORDER BY p2.actualDate DESC, p2.id DESC)";
  const std::string topmost = other + " ORDER BY p2.actualAmount DESC, p2.id DESC)";
  // The first 100 donors with a dated payment first, then their one payment each (a donor whose
  // largest payment is undated would fall out of the top-gift rows; every generated payment is dated).
  const std::string firstDonors = "(SELECT TOP 100 x.donorId FROM (SELECT DISTINCT g0.donorId FROM donor_gifts AS g0 "
                                  "INNER JOIN donor_gifts_payments AS p0 ON g0.id = p0.giftId WHERE g0.deleted = 0 AND "
                                  "p0.actualDate IS NOT NULL) AS x ORDER BY x.donorId) AS k";
  const std::string ofFirst = "p.giftId AS giftid, p.actualAmount AS actualamount, g.donorId, p.actualDate AS endDate, "
                              "g.deleted FROM (" + firstDonors + " INNER JOIN donor_gifts AS g ON k.donorId = g.donorId) "
                              "INNER JOIN donor_gifts_payments AS p ON g.id = p.giftId WHERE g.deleted = 0 AND "
                              "p.actualDate IS NOT NULL AND p.id = ";
  out.push_back({"last payment first 100", top + "* FROM vw_donor_gift_lastpayment_query ORDER BY donorId",
                 "SELECT " + ofFirst + latest + " ORDER BY g.donorId"});
  out.push_back({"last payment count", "SELECT COUNT(*) FROM vw_donor_gift_lastpayment_query",
                 "SELECT COUNT(*) FROM (SELECT DISTINCT g.donorId FROM donor_gifts AS g INNER JOIN donor_gifts_payments "
                 "AS p ON g.id = p.giftId WHERE g.deleted = 0 AND p.actualDate IS NOT NULL) AS x"});
  out.push_back({"top gift first 100", top + "* FROM vw_donor_gift_topgift_query ORDER BY donorId",
                 "SELECT " + ofFirst + topmost + " ORDER BY g.donorId"});
  out.push_back({"top gift count", "SELECT COUNT(*) FROM vw_donor_gift_topgift_query",
                 "SELECT COUNT(*) FROM (SELECT " + payments + topmost + ") AS x"});
  return out;
}

// The rounds of each timing: BV_UPGRADE_BENCH_ROUNDS, else five.
inline int BenchRounds() {
  const char* n = std::getenv("BV_UPGRADE_BENCH_ROUNDS");
  return n ? std::max(1, std::atoi(n)) : 5;
}

// Each timing's rows compared once, then its two statements alternated in rounds (which one
// goes first alternates too); a timing whose rows differ is reported and not timed.
inline void TimeListViews(benchmark::State& state, const Query& run, const std::vector<ListTiming>& timings) {
  const int rounds = BenchRounds();
  for (const auto& t : timings) {
    const auto viewRows = RowsOf(run, t.view);
    std::vector<std::string> handRows;
    for (const auto& hand : t.hands)
      if ((handRows = RowsOf(run, hand)) != viewRows) break;
    if (viewRows != handRows || viewRows.empty()) {
      std::cerr << t.name << ": the rows differ (" << viewRows.size() << " / " << handRows.size() << ")\n";
      for (std::size_t i = 0; i < std::max(viewRows.size(), handRows.size()); ++i) {
        const std::string a = i < viewRows.size() ? viewRows[i] : "<none>", b = i < handRows.size() ? handRows[i] : "<none>";
        if (a != b) {
          std::cerr << "  view: " << a << "\n  hand: " << b << "\n";
          break;
        }
      }
      state.counters[t.name + " rows differ"] = 1;
      continue;
    }
    std::vector<double> ratios, viewSeconds;
    for (int r = 0; r < rounds; ++r) {
      const auto timed = [&](const std::string& sql) {
        const auto start = Clock::now();
        RowsOf(run, sql);
        return Seconds(start, Clock::now());
      };
      const auto fastestHand = [&] {
        double best = -1;
        for (const auto& hand : t.hands) {
          const double s = timed(hand);
          best = best < 0 ? s : std::min(best, s);
        }
        return best;
      };
      double seconds[2] = {0, 0};
      if (r % 2 == 0) {
        seconds[0] = timed(t.view);
        seconds[1] = fastestHand();
      } else {
        seconds[1] = fastestHand();
        seconds[0] = timed(t.view);
      }
      ratios.push_back(seconds[0] / seconds[1]);
      viewSeconds.push_back(seconds[0]);
    }
    const auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    state.counters[t.name + " / hand"] = median(ratios);
    state.counters[t.name + " s"] = median(viewSeconds);
  }
}

}  // namespace benivo::testupgrade
