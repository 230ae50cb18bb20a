// The donors' stored figures rewritten in full by hand on PostgreSQL, the baseline the refresh is
// timed against: the gifts' received money written only where it differs, the table emptied, and
// every row inserted by one statement that joins each donor to one grouped read per kind of row
// (gifts, own payments, pledges, soft credits, overall giving, groups, mailing lists). The years
// come from the reference's own statement, so both agree on where a fiscal year starts. In
// `parallel` form the rows are made by one CREATE TABLE AS on up to seven workers (PostgreSQL runs
// no INSERT's query in parallel) and then inserted: the best a rewrite by hand does on the server.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "../tests/aggregates_reference.h"

namespace donors::bench {

inline std::vector<std::string> HandRefresh(bool parallel = false) {
  using Columns = std::vector<std::pair<std::string, std::string>>;
  Columns out;  // column of the table, its value in the final select
  std::string joins;
  namespace reference = donors::testing::reference;
  const auto& periods = reference::kPeriodFilters;
  const auto in = reference::InPeriod;
  const auto prefix = reference::PeriodPrefix;
  // Adds `select`'s grouped read as `alias` and its figures as columns, 0 where the donor has none
  // (dates stay empty).
  const auto join = [&](const std::string& alias, const std::string& select, const Columns& columns) {
    joins += " LEFT JOIN (" + select + ") " + alias + " ON " + alias + ".donorid = d.id";
    for (const auto& [column, value] : columns) {
      const bool date = column.find("date") != std::string::npos && column.find("update") == std::string::npos;
      out.push_back({column, date ? alias + "." + value : "COALESCE(" + alias + "." + value + ", 0)"});
    }
  };
  // Total, number, average and largest of `amount` per period of `date`.
  const auto periodFigures = [&](const std::string& amount, const std::string& date, const std::string& what,
                                 std::string& select, Columns& columns) {
    for (const auto& [p, filter] : periods) {
      const std::string f = " FILTER (WHERE " + in(filter, date) + ")", c = prefix(p), k = p + what;
      select += ", SUM(" + amount + ")" + f + " " + k + "t, COUNT(*)" + f + " " + k + "n, AVG(" + amount + ")" + f + " " + k +
                "a, MAX(" + amount + ")" + f + " " + k + "m";
      columns.push_back({c + "total" + what + "s", k + "t"});
      columns.push_back({c + "number" + what + "s", k + "n"});
      columns.push_back({c + "average" + what, k + "a"});
      columns.push_back({c + "largest" + what, k + "m"});
    }
  };

  // The gifts that count as giving.
  std::string gifts =
      "SELECT g.donorid, SUM(g.amount) t, COUNT(*) n, AVG(g.amount) a, MAX(g.amount) m, MIN(g.giftdate) fd, MAX(g.giftdate) "
      "ld, MAX(CASE WHEN g.acknowledged = 0 THEN 1 ELSE 0 END) un, (array_agg(g.amount ORDER BY g.giftdate, g.id))[1] fa, "
      "(array_agg(g.amount ORDER BY g.giftdate DESC, g.id DESC))[1] la";
  Columns giftColumns = {{"totaldonations", "t"},          {"numberdonations", "n"},      {"averagedonation", "a"},
                         {"largestdonation", "m"},         {"firstdonationdate", "fd"},   {"lastdonationdate", "ld"},
                         {"hasunacknowledgeddonations", "un"}, {"firstdonationamount", "fa"}, {"lastdonationamount", "la"}};
  periodFigures("g.amount", "g.giftdate", "donation", gifts, giftColumns);
  join("gs", gifts + " FROM donor_gifts g, bv_plain_years y WHERE g.deleted = 0 AND (g.pledge = 0 OR g.amount > 0) GROUP BY g.donorid",
       giftColumns);

  // The own payments of the gifts that are not deleted.
  join("ps",
       "SELECT g.donorid, MAX(CASE WHEN p.actualdate IS NOT NULL AND COALESCE(p.receiptnumber, 0) = 0 THEN 1 ELSE 0 END) ur, "
       "MAX(CASE WHEN COALESCE(p.fkmatch, 0) > 0 THEN 1 ELSE 0 END) gm, MAX(CASE WHEN COALESCE(g.fkmatch, 0) > 0 THEN 1 ELSE 0 "
       "END) mo, (array_agg(p.id ORDER BY p.actualdate, p.id) FILTER (WHERE p.actualdate IS NOT NULL))[1] fi, (array_agg(p.id "
       "ORDER BY p.actualdate DESC, p.id DESC) FILTER (WHERE p.actualdate IS NOT NULL))[1] li, MAX(CASE WHEN g.pledge <> 0 AND "
       "p.id IS NOT NULL AND p.actualdate IS NULL THEN 1 ELSE 0 END) os, COUNT(p.id) FILTER (WHERE p.actualdate IS NULL AND "
       "p.expecteddate < current_date) odn, SUM(COALESCE(p.expectedamount, 0)) FILTER (WHERE p.actualdate IS NULL AND "
       "p.expecteddate < current_date) oda, MAX(CASE WHEN g.pledge <> 0 AND g.acknowledged = 0 THEN 1 ELSE 0 END) up FROM "
       "donor_gifts g LEFT JOIN donor_gifts_payments p ON p.giftid = g.id WHERE g.deleted = 0 GROUP BY g.donorid",
       {{"hasunreceipteddonations", "ur"}, {"hasgivenmatcheddonations", "gm"}, {"hasmatchedotherdonations", "mo"},
        {"firstpaymentid", "fi"}, {"lastpaymentid", "li"}, {"hasoutstandingpayments", "os"},
        {"hasoverduepayments", "odn"}, {"overdueamount", "oda"}, {"overduenumberpayments", "odn"},
        {"hasunacknowledgedpledges", "up"}});
  for (auto& [column, value] : out)  // a flag, not the number it is told by
    if (column == "hasoverduepayments") value = "CASE WHEN ps.odn > 0 THEN 1 ELSE 0 END";

  // Soft credits received on received payments, and overall giving (own received payments less the
  // credits excluded from it, a payment they cover left out, and the soft credits).
  const std::string& credited = reference::kCreditedRows;
  const std::string& overall = reference::kOverallRows;
  const auto giving = [&](const std::string& alias, const std::string& rows, const std::string& what, const std::string& fl) {
    std::string select =
        "SELECT z.donorid, SUM(z.amount) t, COUNT(*) n, AVG(z.amount) a, MAX(z.amount) m, MIN(z.actualdate) fd, "
        "MAX(z.actualdate) ld, (array_agg(ARRAY[z.amount, z.pid] ORDER BY z.actualdate, z.pid, z.cid, z.amount))[1:1] f, "
        "(array_agg(ARRAY[z.amount, z.pid] ORDER BY z.actualdate DESC, z.pid DESC, z.cid DESC, z.amount DESC))[1:1] l";
    Columns columns = {{"total" + what + "s", "t"},         {"number" + what + "s", "n"},     {"average" + what, "a"},
                       {"largest" + what, "m"},             {"first" + fl + "date", "fd"},    {"first" + fl + "amount", "f[1][1]"},
                       {"first" + fl + "paymentid", "f[1][2]"}, {"last" + fl + "date", "ld"}, {"last" + fl + "amount", "l[1][1]"},
                       {"last" + fl + "paymentid", "l[1][2]"}};
    periodFigures("z.amount", "z.actualdate", what, select, columns);
    join(alias, select + " FROM (" + rows + ") z, bv_plain_years y GROUP BY z.donorid", columns);
  };
  giving("sc", credited, "softcredit", "softcredit");
  giving("ov", overall, "overalldonation", "overall");

  // The pledges: each one's expected, received and outstanding money, dated by its first expected
  // payment, then per donor all time and per period.
  std::string pledges = "SELECT q.donorid";
  Columns pledgeColumns;
  const auto pledgeFigures = [&](const std::string& p, const std::string& filter) {
    const std::string f = " FILTER (WHERE " + filter + ")", k = p.empty() ? "all" : p;
    pledges += ", MAX(q.pledged)" + f + " " + k + "m, AVG(q.pledged)" + f + " " + k + "a, COUNT(*)" + f + " " + k +
               "n, SUM(q.outstanding)" + f + " " + k + "o, SUM(q.received)" + f + " " + k + "r, SUM(q.pledged)" + f + " " + k + "p";
    for (const auto& [column, suffix] : Columns{{"largestpledge", "m"}, {"averagepledge", "a"}, {"numberpledges", "n"},
                                                {"totaloutstandingpledge", "o"}, {"totalreceivedpledge", "r"}, {"totalpledged", "p"}})
      pledgeColumns.push_back({p + column, k + suffix});
  };
  pledgeFigures("", "true");
  for (const auto& [p, filter] : periods) pledgeFigures(p, in(filter, "q.pledgedate"));
  join("pl",
       pledges + " FROM (SELECT g.donorid, g.id, COALESCE(SUM(COALESCE(p.expectedamount, 0)), 0) pledged, "
                 "COALESCE(SUM(COALESCE(p.actualamount, 0)) FILTER (WHERE p.actualdate IS NOT NULL), 0) received, "
                 "COALESCE(SUM(COALESCE(p.expectedamount, 0)) FILTER (WHERE p.id IS NOT NULL AND p.actualdate IS NULL), 0) "
                 "outstanding, MIN(p.expecteddate) pledgedate FROM donor_gifts g LEFT JOIN donor_gifts_payments p ON p.giftid = "
                 "g.id WHERE g.deleted = 0 AND g.pledge <> 0 GROUP BY g.donorid, g.id) q, bv_plain_years y GROUP BY q.donorid",
       pledgeColumns);

  // The group and mailing-list texts.
  joins += " LEFT JOIN (SELECT dg.fkdonorid donorid, string_agg('~' || dg.fkgroupid::text || '~', '' ORDER BY lg.\"order\", "
           "lg.id) ids, string_agg(lg.value::text, ', ' ORDER BY lg.\"order\", lg.id) names FROM donor_donorgroups dg JOIN "
           "donor_list_group lg ON lg.id = dg.fkgroupid GROUP BY dg.fkdonorid) gr ON gr.donorid = d.id LEFT JOIN (SELECT "
           "m.fkcontentid donorid, string_agg('~' || m.fklistid::text || '~', '' ORDER BY ll.\"order\", ll.id) ids, "
           "string_agg(ll.value::text, ', ' ORDER BY ll.\"order\", ll.id) names FROM donor_mailing_lists m JOIN "
           "donor_list_mailinglists ll ON ll.id = m.fklistid WHERE ll.contenttype = -1 AND ll.visible <> 0 AND m.listguid = '' "
           "GROUP BY m.fkcontentid) ml ON ml.donorid = d.id";
  for (const auto& [column, value] : Columns{{"fkgroupidstring", "gr.ids"}, {"groupnamestring", "gr.names"},
                                             {"fkmailinglistidstring", "ml.ids"}, {"mailinglistnamestring", "ml.names"}})
    out.push_back({column, "COALESCE(" + value + ", '')"});

  std::string names = "fkdonorid", values = "d.id";
  for (const auto& [column, value] : out) names += ", " + column, values += ", " + value;
  std::vector<std::string> statements = {
      "UPDATE donor_gifts g SET amount = r.received, giftdate = r.firstreceived FROM (SELECT p.giftid, "
      "COALESCE(SUM(p.actualamount) FILTER (WHERE p.actualdate IS NOT NULL), 0) received, MIN(p.actualdate) "
      "firstreceived FROM donor_gifts_payments p GROUP BY p.giftid) r WHERE g.id = r.giftid AND (g.amount, g.giftdate) "
      "IS DISTINCT FROM (r.received, r.firstreceived)",
      // Enough work memory that the per-donor sorts stay in memory, as the refresh's own calls have.
      // and grouping by sort: the planner takes a grouping over a subquery for 200 groups, and a hash
      // of a few hundred thousand donors' figures spills to disk over and over.
      "SET LOCAL work_mem = '64MB'",
      "SET LOCAL enable_hashagg = off",
      donors::testing::reference::PgRefresh()[3],  // the years
      "ANALYZE bv_plain_years",  // one row: unanalysed, the planner takes it for many and joins badly
  };
  statements.push_back("TRUNCATE donor_ext_aggregates");
  const std::string rows = "SELECT " + values + " FROM donor_donors d" + joins;
  if (!parallel) {
    statements.push_back("INSERT INTO donor_ext_aggregates (" + names + ") " + rows);
    return statements;
  }
  statements.push_back("SET LOCAL max_parallel_workers_per_gather = 7");
  statements.push_back("SET LOCAL parallel_tuple_cost = 0.001");
  statements.push_back("CREATE TEMP TABLE bv_hand_made (" + names + ") AS " + rows);
  statements.push_back("INSERT INTO donor_ext_aggregates (" + names + ") SELECT " + names + " FROM bv_hand_made");
  statements.push_back("DROP TABLE bv_hand_made");
  return statements;
}

}  // namespace donors::bench
