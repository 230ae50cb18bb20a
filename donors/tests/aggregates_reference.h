// The donor aggregates refresh in its plain form — a grouped read of the gifts through the donor
// index and one ordered subquery per donor for each of the first and last amounts — on a Jet
// file, and the PostgreSQL function of the same plain form. The tests check the refresh
// against it on fixtures and the benchmark times the refresh against it.
#pragma once

#include <string>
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
                                    "WHERE ll.contentType IN (-1, 0) AND ll.visible = True AND x.ListGuid = '' "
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

// The columns the plain form writes (the refresh writes the other figures too, which
// `DonorPgTest.EveryFigureOfTheAggregatesIsCurrent` checks).
inline const std::string kPlainColumns =
    "fkdonorid, totaldonations, numberdonations, averagedonation, largestdonation, firstdonationdate, lastdonationdate, "
    "cyeartotaldonations, cyearnumberdonations, pyeartotaldonations, pyearnumberdonations, hasunacknowledgeddonations, "
    "firstdonationamount, lastdonationamount, fkgroupidstring, groupnamestring, fkmailinglistidstring, mailinglistnamestring";

// The PostgreSQL function's statements in the plain form (the first and last amounts from
// arrays aggregated in order), run in one transaction with the search path of the provider.
inline std::vector<std::string> PgRefresh() {
  return {
      R"sql(UPDATE donor_gifts g SET amount = COALESCE((SELECT SUM(p.actualamount) FROM donor_gifts_payments p WHERE p.giftid = g.id AND p.actualdate IS NOT NULL), 0), giftdate = (SELECT MIN(p.actualdate) FROM donor_gifts_payments p WHERE p.giftid = g.id AND p.actualdate IS NOT NULL) WHERE EXISTS (SELECT 1 FROM donor_gifts_payments p WHERE p.giftid = g.id))sql",
      R"sql(DELETE FROM donor_ext_aggregates)sql",
      R"sql(INSERT INTO donor_ext_aggregates (fkdonorid, totaldonations, numberdonations, averagedonation, largestdonation, firstdonationdate, lastdonationdate, cyeartotaldonations, cyearnumberdonations, pyeartotaldonations, pyearnumberdonations, hasunacknowledgeddonations, firstdonationamount, lastdonationamount, fkgroupidstring, groupnamestring, fkmailinglistidstring, mailinglistnamestring) SELECT d.id, COALESCE(s.total, 0), COALESCE(s.num, 0), COALESCE(s.average, 0), COALESCE(s.largest, 0), s.firstdate, s.lastdate, COALESCE(s.cytotal, 0), COALESCE(s.cynum, 0), COALESCE(s.pytotal, 0), COALESCE(s.pynum, 0), COALESCE(s.unack, 0), COALESCE(s.firstamount, 0), COALESCE(s.lastamount, 0), COALESCE(gr.ids, ''), COALESCE(gr.names, ''), COALESCE(ml.ids, ''), COALESCE(ml.names, '') FROM donor_donors d LEFT JOIN (SELECT g.donorid, SUM(g.amount) total, COUNT(*) num, AVG(g.amount) average, MAX(g.amount) largest, MIN(g.giftdate) firstdate, MAX(g.giftdate) lastdate, SUM(CASE WHEN g.giftdate >= date_trunc('year', localtimestamp) THEN g.amount ELSE 0 END) cytotal, SUM(CASE WHEN g.giftdate >= date_trunc('year', localtimestamp) THEN 1 ELSE 0 END) cynum, SUM(CASE WHEN g.giftdate >= date_trunc('year', localtimestamp) - interval '1 year' AND g.giftdate < date_trunc('year', localtimestamp) THEN g.amount ELSE 0 END) pytotal, SUM(CASE WHEN g.giftdate >= date_trunc('year', localtimestamp) - interval '1 year' AND g.giftdate < date_trunc('year', localtimestamp) THEN 1 ELSE 0 END) pynum, MAX(CASE WHEN g.acknowledged = 0 THEN 1 ELSE 0 END) unack, (array_agg(g.amount ORDER BY g.giftdate, g.id))[1] firstamount, (array_agg(g.amount ORDER BY g.giftdate DESC, g.id DESC))[1] lastamount FROM donor_gifts g WHERE g.deleted = 0 AND (g.pledge = 0 OR g.amount > 0) GROUP BY g.donorid) s ON s.donorid = d.id LEFT JOIN (SELECT dg.fkdonorid, string_agg('~' || dg.fkgroupid::text || '~', '' ORDER BY lg."order", lg.id) ids, string_agg(lg.value::text, ', ' ORDER BY lg."order", lg.id) names FROM donor_donorgroups dg JOIN donor_list_group lg ON lg.id = dg.fkgroupid GROUP BY dg.fkdonorid) gr ON gr.fkdonorid = d.id LEFT JOIN (SELECT m.fkcontentid, string_agg('~' || m.fklistid::text || '~', '' ORDER BY ll."order", ll.id) ids, string_agg(ll.value::text, ', ' ORDER BY ll."order", ll.id) names FROM donor_mailing_lists m JOIN donor_list_mailinglists ll ON ll.id = m.fklistid WHERE ll.contenttype IN (-1, 0) AND ll.visible <> 0 AND m.listguid = '' GROUP BY m.fkcontentid) ml ON ml.fkcontentid = d.id)sql",
      R"sql(SELECT 0)sql"};
}

}  // namespace donors::testing::reference
