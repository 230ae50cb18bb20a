// The donor aggregates refresh in its plain form — a grouped read of the gifts through the donor
// index and one ordered subquery per donor for each of the first and last amounts — on a Jet
// file, and the PostgreSQL function of the same plain form. The tests check the refresh
// against it on fixtures and the benchmark times the refresh against it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../src/AggregateStatements.h"
#include "com/convert.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donors::testing::reference {

using donors::aggregates::kGiving;
using donors::aggregates::YearStart;

// Nz sits inside each scalar subquery: an aggregate over no rows still gives one row.
inline std::string FirstAmount(const std::string& donor, const char* order) {
  return "(SELECT Nz(Max(f.Amount), 0) FROM (SELECT TOP 1 g.Amount FROM donor_gifts AS g WHERE g.DonorId = " + donor +
         " AND " + kGiving + " ORDER BY " + order + ") AS f)";
}

// Writes the received money and its first date onto the gifts that have payments; `where`
// picks the gifts ("" for all).
inline std::string GiftSummary(const std::string& where) {
  const std::string received =
      " FROM donor_gifts_payments AS p WHERE p.giftId = donor_gifts.Id AND p.actualDate IS NOT NULL)";
  return "UPDATE donor_gifts SET Amount = (SELECT Nz(Sum(p.actualAmount), 0)" + received +
         ", GiftDate = (SELECT Min(p.actualDate)" + received +
         " WHERE EXISTS (SELECT p.Id FROM donor_gifts_payments AS p WHERE p.giftId = donor_gifts.Id)" + where;
}

inline const std::string kGroupIds = "SELECT dg.FKdonorId, group_concat('~' & dg.FKGroupId & '~', '') AS Ids, "
                                     "group_concat(dg.[value], ', ') AS Names FROM (SELECT x.FKdonorId, x.FKGroupId, lg.[value] "
                                     "FROM donor_donorgroups AS x INNER JOIN donor_list_group AS lg ON lg.id = x.FKGroupId "
                                     "ORDER BY x.FKdonorId, lg.[order], lg.id) AS dg";
inline const std::string kMailing = "SELECT m.FKContentId, group_concat('~' & m.FKListId & '~', '') AS Ids, "
                                    "group_concat(m.[value], ', ') AS Names FROM (SELECT x.FKContentId, x.FKListId, ll.[value] "
                                    "FROM donor_mailing_lists AS x INNER JOIN donor_list_mailinglists AS ll ON ll.id = x.FKListId "
                                    "WHERE ll.contentType = -1 AND ll.visible = True AND x.ListGuid = '' "
                                    "ORDER BY x.FKContentId, ll.[order], ll.id) AS m";

inline std::vector<std::string> JetRefresh() {
  const std::string cy = "g.GiftDate >= " + YearStart(0);
  const std::string py = "g.GiftDate >= " + YearStart(1) + " AND g.GiftDate < " + YearStart(0);
  return {
      GiftSummary(""),
      "DELETE FROM donor_ext_aggregates",
      "INSERT INTO donor_ext_aggregates (FKDonorId, TotalDonations, NumberDonations, AverageDonation, LargestDonation, "
      "FirstDonationDate, LastDonationDate, CYearTotalDonations, CYearNumberDonations, PYearTotalDonations, "
      "PYearNumberDonations, HasUnacknowledgedDonations, FirstDonationAmount, LastDonationAmount, FKGroupIdString, "
      "GroupNameString, FKMailingListIdString, MailingListNameString) "
      "SELECT d.id, Nz(s.Total, 0), Nz(s.Num, 0), Nz(s.Average, 0), Nz(s.Largest, 0), s.FirstDate, s.LastDate, "
      "Nz(s.CYTotal, 0), Nz(s.CYNum, 0), Nz(s.PYTotal, 0), Nz(s.PYNum, 0), IIf(Nz(s.Unack, 0) > 0, True, False), " +
          FirstAmount("d.id", "g.GiftDate, g.Id") + ", " + FirstAmount("d.id", "g.GiftDate DESC, g.Id DESC") +
          ", Nz(gr.Ids, ''), Nz(gr.Names, ''), Nz(ml.Ids, ''), Nz(ml.Names, '') "
          "FROM ((donor_donors AS d LEFT JOIN (SELECT g.DonorId, Sum(g.Amount) AS Total, Count(*) AS Num, "
          "Avg(g.Amount) AS Average, Max(g.Amount) AS Largest, Min(g.GiftDate) AS FirstDate, Max(g.GiftDate) AS LastDate, "
          "Sum(IIf(" + cy + ", g.Amount, 0)) AS CYTotal, Sum(IIf(" + cy + ", 1, 0)) AS CYNum, "
          "Sum(IIf(" + py + ", g.Amount, 0)) AS PYTotal, Sum(IIf(" + py + ", 1, 0)) AS PYNum, "
          "Sum(IIf(g.Acknowledged = False, 1, 0)) AS Unack FROM donor_gifts AS g WHERE " + kGiving +
          " GROUP BY g.DonorId) AS s "
          "ON s.DonorId = d.id) LEFT JOIN (" + kGroupIds + " GROUP BY dg.FKdonorId) AS gr ON gr.FKdonorId = d.id) "
          "LEFT JOIN (" + kMailing + " GROUP BY m.FKContentId) AS ml ON ml.FKContentId = d.id"};
}

// Every column of the table, in the order the tests compare them.
inline const std::string kPlainColumns =
    "fkdonorid, totaldonations, numberdonations, averagedonation, largestdonation, firstdonationdate, lastdonationdate, "
    "cyeartotaldonations, cyearnumberdonations, pyeartotaldonations, pyearnumberdonations, hasunacknowledgeddonations, "
    "firstdonationamount, lastdonationamount, fkgroupidstring, groupnamestring, fkmailinglistidstring, mailinglistnamestring, "
    "cyearaveragedonation, cyearlargestdonation, cfyeartotaldonations, cfyearnumberdonations, cfyearaveragedonation, "
    "cfyearlargestdonation, pyearaveragedonation, pyearlargestdonation, pfyeartotaldonations, pfyearnumberdonations, "
    "pfyearaveragedonation, pfyearlargestdonation, hasunreceipteddonations, hasgivenmatcheddonations, hasmatchedotherdonations, "
    "firstpaymentid, lastpaymentid, hasoutstandingpayments, hasoverduepayments, overdueamount, overduenumberpayments, "
    "hasunacknowledgedpledges, totalsoftcredits, numbersoftcredits, averagesoftcredit, largestsoftcredit, cyeartotalsoftcredits, "
    "cyearnumbersoftcredits, cyearaveragesoftcredit, cyearlargestsoftcredit, cfyeartotalsoftcredits, cfyearnumbersoftcredits, "
    "cfyearaveragesoftcredit, cfyearlargestsoftcredit, pyeartotalsoftcredits, pyearnumbersoftcredits, pyearaveragesoftcredit, "
    "pyearlargestsoftcredit, pfyeartotalsoftcredits, pfyearnumbersoftcredits, pfyearaveragesoftcredit, pfyearlargestsoftcredit, "
    "firstsoftcreditdate, firstsoftcreditamount, firstsoftcreditpaymentid, lastsoftcreditdate, lastsoftcreditamount, "
    "lastsoftcreditpaymentid, totaloveralldonations, numberoveralldonations, averageoveralldonation, largestoveralldonation, "
    "cyeartotaloveralldonations, cyearnumberoveralldonations, cyearaverageoveralldonation, cyearlargestoveralldonation, "
    "cfyeartotaloveralldonations, cfyearnumberoveralldonations, cfyearaverageoveralldonation, cfyearlargestoveralldonation, "
    "pyeartotaloveralldonations, pyearnumberoveralldonations, pyearaverageoveralldonation, pyearlargestoveralldonation, "
    "pfyeartotaloveralldonations, pfyearnumberoveralldonations, pfyearaverageoveralldonation, pfyearlargestoveralldonation, "
    "firstoveralldate, firstoverallamount, firstoverallpaymentid, lastoveralldate, lastoverallamount, lastoverallpaymentid, "
    "largestpledge, averagepledge, numberpledges, totaloutstandingpledge, totalreceivedpledge, totalpledged, cylargestpledge, "
    "cyaveragepledge, cynumberpledges, cytotaloutstandingpledge, cytotalreceivedpledge, cytotalpledged, pylargestpledge, "
    "pyaveragepledge, pynumberpledges, pytotaloutstandingpledge, pytotalreceivedpledge, pytotalpledged, cfylargestpledge, "
    "cfyaveragepledge, cfynumberpledges, cfytotaloutstandingpledge, cfytotalreceivedpledge, cfytotalpledged, pfylargestpledge, "
    "pfyaveragepledge, pfynumberpledges, pfytotaloutstandingpledge, pfytotalreceivedpledge, pfytotalpledged";

// The PostgreSQL function's statements in the plain form, run in one transaction with the
// search path of the provider: the thirteen giving figures and the texts in one insert (the
// first and last amounts from arrays aggregated in order), then one update per group of the
// other figures from the rows they count, grouped per donor; a donor without such rows keeps
// the columns' defaults (0, no date). The periods: this and last calendar year, and the fiscal
// year holding today and the one before, which start on the default values "fiscalmonth" and
// "fiscalday" (January 1 where either is missing, not a number, or no day of a year of 365 days).
// The periods of the server's figures, as filters of a date ({} stands for it) over the years
// row y.
inline const std::vector<std::pair<std::string, std::string>> kPeriodFilters = {
    {"cy", "{} >= y.cy"}, {"cfy", "{} >= y.cfy AND {} < y.nfy"}, {"py", "{} >= y.py AND {} < y.cy"},
    {"pfy", "{} >= y.pfy AND {} < y.cfy"}};
inline std::string InPeriod(std::string filter, const std::string& date) {
  for (auto at = filter.find("{}"); at != std::string::npos; at = filter.find("{}")) filter.replace(at, 2, date);
  return filter;
}
// A period's prefix of the giving columns.
inline std::string PeriodPrefix(const std::string& period) {
  return period == "cy" ? "cyear" : period == "py" ? "pyear" : period == "cfy" ? "cfyear" : "pfyear";
}
// On the server: the soft credits a donor received on the received payments of gifts that are
// not deleted (donorid, actualdate, pid, cid, amount).
inline const std::string kCreditedRows =
    "SELECT c.creditdonorid donorid, p.actualdate, p.id pid, c.id cid, COALESCE(c.creditamount, 0) amount FROM "
    "donor_gifts_payments_credits c JOIN donor_gifts_payments p ON p.id = c.fkpayment JOIN donor_gifts g ON g.id = "
    "p.giftid WHERE g.deleted = 0 AND p.actualdate IS NOT NULL";
// A donor's overall giving: the own received payments less their credits excluded from it (a
// payment whose excluded credits reach its amount left out), and the soft credits received.
inline const std::string kOverallRows =
    "SELECT g.donorid, p.actualdate, p.id pid, 0 cid, COALESCE(p.actualamount, 0) - COALESCE(x.excluded, 0) amount FROM "
    "donor_gifts g JOIN donor_gifts_payments p ON p.giftid = g.id LEFT JOIN (SELECT c.fkpayment, "
    "SUM(COALESCE(c.creditamount, 0)) excluded FROM donor_gifts_payments_credits c WHERE "
    "c.excludefromdonationdonoroverallgiving <> 0 GROUP BY c.fkpayment) x ON x.fkpayment = p.id WHERE g.deleted = 0 AND "
    "p.actualdate IS NOT NULL AND (x.excluded IS NULL OR COALESCE(p.actualamount, 0) > x.excluded) UNION ALL " +
    kCreditedRows;

inline std::vector<std::string> PgRefresh() {
  // Writes each listed column from the value of the grouped row `s`, 0 where the donor has none.
  const auto set = [](const std::vector<std::pair<std::string, std::string>>& columns, const std::string& from) {
    std::string names, values;
    for (const auto& [column, value] : columns) {
      names += (names.empty() ? "" : ", ") + column;
      values += (values.empty() ? "" : ", ") + value;
    }
    return "UPDATE donor_ext_aggregates a SET (" + names + ") = (" + values + ") FROM (" + from +
           ") s WHERE s.donorid = a.fkdonorid";
  };
  const auto& periods = kPeriodFilters;
  const auto in = InPeriod;
  const auto name = PeriodPrefix;
  // Total, number, average and largest of `amount` per period of `date` (columns "<prefix>total<what>s" …).
  const auto figures = [&](const std::string& amount, const std::string& date, const std::string& what, std::string& select,
                           std::vector<std::pair<std::string, std::string>>& columns) {
    for (const auto& [period, filter] : periods) {
      const std::string f = " FILTER (WHERE " + in(filter, date) + ")", c = name(period), k = period + what;
      select += ", SUM(" + amount + ")" + f + " " + k + "total, COUNT(*)" + f + " " + k + "num, AVG(" + amount + ")" + f + " " +
                k + "avg, MAX(" + amount + ")" + f + " " + k + "max";
      columns.push_back({c + "total" + what + "s", "COALESCE(s." + k + "total, 0)"});
      columns.push_back({c + "number" + what + "s", "s." + k + "num"});
      columns.push_back({c + "average" + what, "COALESCE(s." + k + "avg, 0)"});
      columns.push_back({c + "largest" + what, "COALESCE(s." + k + "max, 0)"});
    }
  };
  const std::string years =
      "CREATE TEMP TABLE bv_plain_years ON COMMIT DROP AS SELECT t.cy, t.cy - interval '1 year' py, t.fy cfy, "
      "t.fy - interval '1 year' pfy, t.fy + interval '1 year' nfy FROM (SELECT date_trunc('year', localtimestamp) cy, "
      "(CASE WHEN make_date(u.y, u.m, u.d) > current_date THEN make_date(u.y - 1, u.m, u.d) ELSE make_date(u.y, u.m, u.d) "
      "END)::timestamp fy FROM (SELECT extract(year FROM current_date)::int y, CASE WHEN v.ok THEN v.mm::int ELSE 1 END m, "
      "CASE WHEN v.ok THEN v.dd::int ELSE 1 END d FROM (SELECT r.mm, r.dd, r.mm ~ '^[0-9]{1,2}$' AND r.dd ~ '^[0-9]{1,2}$' "
      "AND r.mm::int BETWEEN 1 AND 12 AND r.dd::int BETWEEN 1 AND extract(day FROM make_date(2001, r.mm::int, 1) + "
      "interval '1 month' - interval '1 day') ok FROM (SELECT (SELECT btrim(x.defaultvalue::text) FROM "
      "donor_list_defaultvalues x WHERE x.contenttype = -2 AND x.value = 'fiscalmonth' ORDER BY x.id LIMIT 1) mm, "
      "(SELECT btrim(x.defaultvalue::text) FROM donor_list_defaultvalues x WHERE x.contenttype = -2 AND x.value = "
      "'fiscalday' ORDER BY x.id LIMIT 1) dd) r) v) u) t";

  // The gifts per period (the calendar year's total and number are in the insert).
  std::string gifts = "SELECT g.donorid";
  std::vector<std::pair<std::string, std::string>> giftColumns;
  figures("g.amount", "g.giftdate", "donation", gifts, giftColumns);
  std::erase_if(giftColumns, [](const auto& c) { return c.first == "cyeartotaldonations" || c.first == "cyearnumberdonations" ||
                                                        c.first == "pyeartotaldonations" || c.first == "pyearnumberdonations"; });
  gifts += " FROM donor_gifts g, bv_plain_years y WHERE g.deleted = 0 AND (g.pledge = 0 OR g.amount > 0) GROUP BY g.donorid";

  // The own payments of the gifts that are not deleted.
  const std::string payments =
      "SELECT g.donorid, MAX(CASE WHEN p.actualdate IS NOT NULL AND COALESCE(p.receiptnumber, 0) = 0 THEN 1 ELSE 0 END) "
      "unreceipted, MAX(CASE WHEN COALESCE(p.fkmatch, 0) > 0 THEN 1 ELSE 0 END) givenmatched, MAX(CASE WHEN "
      "COALESCE(g.fkmatch, 0) > 0 THEN 1 ELSE 0 END) matchedother, (array_agg(p.id ORDER BY p.actualdate, p.id) FILTER "
      "(WHERE p.actualdate IS NOT NULL))[1] firstid, (array_agg(p.id ORDER BY p.actualdate DESC, p.id DESC) FILTER (WHERE "
      "p.actualdate IS NOT NULL))[1] lastid, MAX(CASE WHEN g.pledge <> 0 AND p.id IS NOT NULL AND p.actualdate IS NULL "
      "THEN 1 ELSE 0 END) outstanding, COUNT(p.id) FILTER (WHERE p.actualdate IS NULL AND p.expecteddate < current_date) "
      "overduenum, SUM(COALESCE(p.expectedamount, 0)) FILTER (WHERE p.actualdate IS NULL AND p.expecteddate < "
      "current_date) overdueamount, MAX(CASE WHEN g.pledge <> 0 AND g.acknowledged = 0 THEN 1 ELSE 0 END) unackpledges "
      "FROM donor_gifts g LEFT JOIN donor_gifts_payments p ON p.giftid = g.id WHERE g.deleted = 0 GROUP BY g.donorid";
  const std::vector<std::pair<std::string, std::string>> paymentColumns = {
      {"hasunreceipteddonations", "s.unreceipted"}, {"hasgivenmatcheddonations", "s.givenmatched"},
      {"hasmatchedotherdonations", "s.matchedother"}, {"firstpaymentid", "COALESCE(s.firstid, 0)"},
      {"lastpaymentid", "COALESCE(s.lastid, 0)"}, {"hasoutstandingpayments", "s.outstanding"},
      {"hasoverduepayments", "CASE WHEN s.overduenum > 0 THEN 1 ELSE 0 END"}, {"overdueamount", "COALESCE(s.overdueamount, 0)"},
      {"overduenumberpayments", "s.overduenum"}, {"hasunacknowledgedpledges", "s.unackpledges"}};

  const std::string credited = kCreditedRows, overall = kOverallRows;
  // Totals of the rows `rows` per donor, all time and per period, and the first and last row in
  // the order of date, payment, credit and amount.
  const auto giving = [&](const std::string& rows, const std::string& what, const std::string& firstLast) {
    std::string select = "SELECT z.donorid, SUM(z.amount) alltotal, COUNT(*) allnum, AVG(z.amount) allavg, MAX(z.amount) allmax, "
                         "MIN(z.actualdate) firstdate, MAX(z.actualdate) lastdate, (array_agg(z.amount ORDER BY z.actualdate, "
                         "z.pid, z.cid, z.amount))[1] firstamount, (array_agg(z.pid ORDER BY z.actualdate, z.pid, z.cid, "
                         "z.amount))[1] firstpid, (array_agg(z.amount ORDER BY z.actualdate DESC, z.pid DESC, z.cid DESC, "
                         "z.amount DESC))[1] lastamount, (array_agg(z.pid ORDER BY z.actualdate DESC, z.pid DESC, z.cid DESC, "
                         "z.amount DESC))[1] lastpid";
    const std::string plural = what + "s";
    std::vector<std::pair<std::string, std::string>> columns = {
        {"total" + plural, "s.alltotal"}, {"number" + plural, "s.allnum"}, {"average" + what, "s.allavg"},
        {"largest" + what, "s.allmax"}, {"first" + firstLast + "date", "s.firstdate"}, {"first" + firstLast + "amount", "s.firstamount"},
        {"first" + firstLast + "paymentid", "s.firstpid"}, {"last" + firstLast + "date", "s.lastdate"},
        {"last" + firstLast + "amount", "s.lastamount"}, {"last" + firstLast + "paymentid", "s.lastpid"}};
    figures("z.amount", "z.actualdate", what, select, columns);
    return set(columns, select + " FROM (" + rows + ") z, bv_plain_years y GROUP BY z.donorid");
  };

  // The pledges: each pledge's expected, received and outstanding money, its date that of its
  // first expected payment, then per donor all time and per period of that date.
  std::string pledges = "SELECT q.donorid";
  std::vector<std::pair<std::string, std::string>> pledgeColumns;
  const auto pledgeFigures = [&](const std::string& prefix, const std::string& filter) {
    const std::string f = " FILTER (WHERE " + filter + ")", k = prefix.empty() ? "all" : prefix;
    pledges += ", MAX(q.pledged)" + f + " " + k + "max, AVG(q.pledged)" + f + " " + k + "avg, COUNT(*)" + f + " " + k +
               "num, SUM(q.outstanding)" + f + " " + k + "outstanding, SUM(q.received)" + f + " " + k + "received, SUM(q.pledged)" +
               f + " " + k + "pledged";
    pledgeColumns.push_back({prefix + "largestpledge", "COALESCE(s." + k + "max, 0)"});
    pledgeColumns.push_back({prefix + "averagepledge", "COALESCE(s." + k + "avg, 0)"});
    pledgeColumns.push_back({prefix + "numberpledges", "s." + k + "num"});
    pledgeColumns.push_back({prefix + "totaloutstandingpledge", "COALESCE(s." + k + "outstanding, 0)"});
    pledgeColumns.push_back({prefix + "totalreceivedpledge", "COALESCE(s." + k + "received, 0)"});
    pledgeColumns.push_back({prefix + "totalpledged", "COALESCE(s." + k + "pledged, 0)"});
  };
  pledgeFigures("", "true");
  for (const auto& [period, filter] : periods) pledgeFigures(period, in(filter, "q.pledgedate"));
  pledges += " FROM (SELECT g.donorid, g.id, COALESCE(SUM(COALESCE(p.expectedamount, 0)), 0) pledged, "
             "COALESCE(SUM(COALESCE(p.actualamount, 0)) FILTER (WHERE p.actualdate IS NOT NULL), 0) received, "
             "COALESCE(SUM(COALESCE(p.expectedamount, 0)) FILTER (WHERE p.id IS NOT NULL AND p.actualdate IS NULL), 0) "
             "outstanding, MIN(p.expecteddate) pledgedate FROM donor_gifts g LEFT JOIN donor_gifts_payments p ON p.giftid = "
             "g.id WHERE g.deleted = 0 AND g.pledge <> 0 GROUP BY g.donorid, g.id) q, bv_plain_years y GROUP BY q.donorid";

  return {
      R"sql(UPDATE donor_gifts g SET amount = COALESCE((SELECT SUM(p.actualamount) FROM donor_gifts_payments p WHERE p.giftid = g.id AND p.actualdate IS NOT NULL), 0), giftdate = (SELECT MIN(p.actualdate) FROM donor_gifts_payments p WHERE p.giftid = g.id AND p.actualdate IS NOT NULL) WHERE EXISTS (SELECT 1 FROM donor_gifts_payments p WHERE p.giftid = g.id))sql",
      R"sql(DELETE FROM donor_ext_aggregates)sql",
      R"sql(INSERT INTO donor_ext_aggregates (fkdonorid, totaldonations, numberdonations, averagedonation, largestdonation, firstdonationdate, lastdonationdate, cyeartotaldonations, cyearnumberdonations, pyeartotaldonations, pyearnumberdonations, hasunacknowledgeddonations, firstdonationamount, lastdonationamount, fkgroupidstring, groupnamestring, fkmailinglistidstring, mailinglistnamestring) SELECT d.id, COALESCE(s.total, 0), COALESCE(s.num, 0), COALESCE(s.average, 0), COALESCE(s.largest, 0), s.firstdate, s.lastdate, COALESCE(s.cytotal, 0), COALESCE(s.cynum, 0), COALESCE(s.pytotal, 0), COALESCE(s.pynum, 0), COALESCE(s.unack, 0), COALESCE(s.firstamount, 0), COALESCE(s.lastamount, 0), COALESCE(gr.ids, ''), COALESCE(gr.names, ''), COALESCE(ml.ids, ''), COALESCE(ml.names, '') FROM donor_donors d LEFT JOIN (SELECT g.donorid, SUM(g.amount) total, COUNT(*) num, AVG(g.amount) average, MAX(g.amount) largest, MIN(g.giftdate) firstdate, MAX(g.giftdate) lastdate, SUM(CASE WHEN g.giftdate >= date_trunc('year', localtimestamp) THEN g.amount ELSE 0 END) cytotal, SUM(CASE WHEN g.giftdate >= date_trunc('year', localtimestamp) THEN 1 ELSE 0 END) cynum, SUM(CASE WHEN g.giftdate >= date_trunc('year', localtimestamp) - interval '1 year' AND g.giftdate < date_trunc('year', localtimestamp) THEN g.amount ELSE 0 END) pytotal, SUM(CASE WHEN g.giftdate >= date_trunc('year', localtimestamp) - interval '1 year' AND g.giftdate < date_trunc('year', localtimestamp) THEN 1 ELSE 0 END) pynum, MAX(CASE WHEN g.acknowledged = 0 THEN 1 ELSE 0 END) unack, (array_agg(g.amount ORDER BY g.giftdate, g.id))[1] firstamount, (array_agg(g.amount ORDER BY g.giftdate DESC, g.id DESC))[1] lastamount FROM donor_gifts g WHERE g.deleted = 0 AND (g.pledge = 0 OR g.amount > 0) GROUP BY g.donorid) s ON s.donorid = d.id LEFT JOIN (SELECT dg.fkdonorid, string_agg('~' || dg.fkgroupid::text || '~', '' ORDER BY lg."order", lg.id) ids, string_agg(lg.value::text, ', ' ORDER BY lg."order", lg.id) names FROM donor_donorgroups dg JOIN donor_list_group lg ON lg.id = dg.fkgroupid GROUP BY dg.fkdonorid) gr ON gr.fkdonorid = d.id LEFT JOIN (SELECT m.fkcontentid, string_agg('~' || m.fklistid::text || '~', '' ORDER BY ll."order", ll.id) ids, string_agg(ll.value::text, ', ' ORDER BY ll."order", ll.id) names FROM donor_mailing_lists m JOIN donor_list_mailinglists ll ON ll.id = m.fklistid WHERE ll.contenttype = -1 AND ll.visible <> 0 AND m.listguid = '' GROUP BY m.fkcontentid) ml ON ml.fkcontentid = d.id)sql",
      years,
      set(giftColumns, gifts),
      set(paymentColumns, payments),
      giving(credited, "softcredit", "softcredit"),
      giving(overall, "overalldonation", "overall"),
      set(pledgeColumns, pledges),
      R"sql(SELECT 0)sql"};
}

}  // namespace donors::testing::reference
