// The Jet statements of the donor aggregates (see AggregateStatements.h). The refresh makes
// every row again from grouped reads, one pass over each table; the update of one donor reads
// only that donor's rows. Values enter as numbers and dates through the SQL literal helper.
//
// A gift's money lives in its payments: before the giving figures are read, each gift that has
// payments gets its amount (the money received) and its date (the first payment received)
// written onto its own row, which the figures and the smart lists read. A deleted gift, and a
// pledge on which nothing was received yet, is not a donation.
#include "AggregateStatements.h"

#include "com/convert.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donors::aggregates {

std::string YearStart(int back) {
  com::DateParts p = com::PartsFromDate(benivo::clock::Today());
  com::DateParts start;
  start.year = p.year - back;
  start.month = 1;
  start.day = 1;
  double days = 0;
  com::DateFromParts(start, days);
  return benivo::modCommon::VToSQL(com::Variant(com::Date{days}), benivo::icDATE);
}

const std::string kGiving = "g.deleted = False AND (g.pledge = False OR g.Amount > 0)";

namespace {

std::string GivingSubquery(const std::string& expression, const std::string& donor, const std::string& extra = "") {
  return "(SELECT " + expression + " FROM donor_gifts AS g WHERE g.DonorId = " + donor + " AND " + kGiving + extra + ")";
}

// Nz sits inside each scalar subquery: an aggregate over no rows still gives one row.
std::string FirstAmount(const std::string& donor, const char* order) {
  return "(SELECT Nz(Max(f.Amount), 0) FROM (SELECT TOP 1 g.Amount FROM donor_gifts AS g WHERE g.DonorId = " + donor +
         " AND " + kGiving + " ORDER BY " + order + ") AS f)";
}

// Writes the received money and its first date onto the gifts that have payments; `where`
// picks the gifts ("" for all).
std::string GiftSummary(const std::string& where) {
  const std::string received =
      " FROM donor_gifts_payments AS p WHERE p.giftId = donor_gifts.Id AND p.actualDate IS NOT NULL)";
  return "UPDATE donor_gifts SET Amount = (SELECT Nz(Sum(p.actualAmount), 0)" + received +
         ", GiftDate = (SELECT Min(p.actualDate)" + received +
         " WHERE Id IN (SELECT p.giftId FROM donor_gifts_payments AS p)" + where;
}

const std::string kGroupIds = "SELECT dg.FKdonorId, group_concat(dg.FKGroupId, ',') AS Ids, group_concat(lg.[value], ', ') AS Names "
                              "FROM donor_donorgroups AS dg INNER JOIN donor_list_group AS lg ON lg.id = dg.FKGroupId";
const std::string kMailing = "SELECT m.FKContentId, group_concat(m.FKListId, ',') AS Ids, group_concat(ll.[value], ', ') AS Names "
                             "FROM donor_mailing_lists AS m INNER JOIN donor_list_mailinglists AS ll ON ll.id = m.FKListId "
                             "WHERE ll.contentType IN (-1, 0)";

}  // namespace

// The refresh computes every donor's row into a work table of the connection — the giving
// figures in one grouped pass over the gifts, the first and last amounts included (the gift
// that sorts first or last by date and id) — and then writes only the rows that differ from
// what is stored: each write of a row runs the money-rounding triggers of the table, so a
// refresh after a few changes writes a few rows.
std::vector<std::string> JetRefresh() {
  const std::string cy = "g.GiftDate >= " + YearStart(0);
  const std::string py = "g.GiftDate >= " + YearStart(1) + " AND g.GiftDate < " + YearStart(0);
  const std::string work = "temp.donor_aggregates_refresh";
  struct Column {
    const char* name;
    const char* value;
    bool nullable;
  };
  // IIf over Is Null rather than Nz: the engine answers it itself, without a call into the
  // program for each of a million values.
  const Column columns[] = {
      {"TotalDonations", "IIf(s.Total Is Null, 0, s.Total)", false},
      {"NumberDonations", "IIf(s.Num Is Null, 0, s.Num)", false},
      {"AverageDonation", "IIf(s.Average Is Null, 0, Round(s.Average, 4))", false},  // as the table's trigger stores it
      {"LargestDonation", "IIf(s.Largest Is Null, 0, s.Largest)", false},
      {"FirstDonationDate", "s.FirstDate", true},
      {"LastDonationDate", "s.LastDate", true},
      {"CYearTotalDonations", "IIf(s.CYTotal Is Null, 0, s.CYTotal)", false},
      {"CYearNumberDonations", "IIf(s.CYNum Is Null, 0, s.CYNum)", false},
      {"PYearTotalDonations", "IIf(s.PYTotal Is Null, 0, s.PYTotal)", false},
      {"PYearNumberDonations", "IIf(s.PYNum Is Null, 0, s.PYNum)", false},
      {"HasUnacknowledgedDonations", "IIf(s.Unack > 0, True, False)", false},
      {"FirstDonationAmount", "IIf(s.FirstAmount Is Null, 0, s.FirstAmount)", false},
      {"LastDonationAmount", "IIf(s.LastAmount Is Null, 0, s.LastAmount)", false},
      {"FKGroupIdString", "IIf(gr.Ids Is Null, '', gr.Ids)", false},
      {"GroupNameString", "IIf(gr.Names Is Null, '', gr.Names)", false},
      {"FKMailingListIdString", "IIf(ml.Ids Is Null, '', ml.Ids)", false},
      {"MailingListNameString", "IIf(ml.Names Is Null, '', ml.Names)", false},
  };
  std::string select = "SELECT d.id AS FKDonorId", list = "FKDonorId", values = "n.FKDonorId", sets, differs;
  for (const auto& c : columns) {
    const std::string name = c.name;
    select += ", " + std::string(c.value) + " AS " + name;
    list += ", " + name;
    values += ", n." + name;
    sets += std::string(sets.empty() ? "" : ", ") + "a." + name + " = n." + name;
    // The work table's column on the left: its texts compare by their bytes, not by the
    // stored column's case-blind collation.
    differs += std::string(differs.empty() ? "" : " OR ") + "n." + name + " <> a." + name;
    if (c.nullable) differs += " OR (n." + name + " Is Null) <> (a." + name + " Is Null)";
  }
  return {
      GiftSummary(""),
      select + " INTO " + work +
          " FROM ((donor_donors AS d LEFT JOIN (SELECT g.DonorId, Sum(g.Amount) AS Total, Count(*) AS Num, "
          "Avg(g.Amount) AS Average, Max(g.Amount) AS Largest, Min(g.GiftDate) AS FirstDate, Max(g.GiftDate) AS LastDate, "
          "Sum(IIf(" + cy + ", g.Amount, 0)) AS CYTotal, Count(IIf(" + cy + ", 1, Null)) AS CYNum, "
          "Sum(IIf(" + py + ", g.Amount, 0)) AS PYTotal, Count(IIf(" + py + ", 1, Null)) AS PYNum, "
          "Count(IIf(g.Acknowledged = False, 1, Null)) AS Unack, bv_first_by(g.Amount, g.GiftDate, g.Id) AS FirstAmount, "
          "bv_last_by(g.Amount, g.GiftDate, g.Id) AS LastAmount FROM donor_gifts AS g WHERE " + kGiving +
          " GROUP BY g.DonorId) AS s "
          "ON s.DonorId = d.id) LEFT JOIN (" + kGroupIds + " GROUP BY dg.FKdonorId) AS gr ON gr.FKdonorId = d.id) "
          "LEFT JOIN (" + kMailing + " GROUP BY m.FKContentId) AS ml ON ml.FKContentId = d.id",
      "DELETE FROM donor_ext_aggregates WHERE FKDonorId NOT IN (SELECT d.id FROM donor_donors AS d)",
      "UPDATE donor_ext_aggregates AS a INNER JOIN " + work + " AS n ON n.FKDonorId = a.FKDonorId SET " + sets +
          " WHERE " + differs,
      "INSERT INTO donor_ext_aggregates (" + list + ") SELECT " + values + " FROM " + work +
          " AS n WHERE NOT EXISTS (SELECT x.FKDonorId FROM donor_ext_aggregates AS x WHERE x.FKDonorId = n.FKDonorId)",
      "DROP TABLE " + work};
}

std::vector<std::string> JetUpdate(std::int32_t donorId, bool group, bool giving, bool mailingLists) {
  const std::string id = std::to_string(donorId);
  std::vector<std::string> out;
  out.push_back("INSERT INTO donor_ext_aggregates (FKDonorId) SELECT d.id FROM donor_donors AS d WHERE d.id = " + id +
                " AND NOT EXISTS (SELECT x.FKDonorId FROM donor_ext_aggregates AS x WHERE x.FKDonorId = d.id)");
  const std::string where = " WHERE FKDonorId = " + id;
  if (giving) {
    const std::string cy = " AND g.GiftDate >= " + YearStart(0);
    const std::string py = " AND g.GiftDate >= " + YearStart(1) + " AND g.GiftDate < " + YearStart(0);
    out.push_back(GiftSummary(" AND DonorId = " + id));
    out.push_back(
        "UPDATE donor_ext_aggregates SET TotalDonations = " + GivingSubquery("Nz(Sum(g.Amount), 0)", id) +
        ", NumberDonations = " + GivingSubquery("Count(*)", id) + ", AverageDonation = " +
        GivingSubquery("Nz(Avg(g.Amount), 0)", id) + ", LargestDonation = " + GivingSubquery("Nz(Max(g.Amount), 0)", id) +
        ", FirstDonationDate = " + GivingSubquery("Min(g.GiftDate)", id) + ", LastDonationDate = " +
        GivingSubquery("Max(g.GiftDate)", id) + ", CYearTotalDonations = " + GivingSubquery("Nz(Sum(g.Amount), 0)", id, cy) +
        ", CYearNumberDonations = " + GivingSubquery("Count(*)", id, cy) + ", PYearTotalDonations = " +
        GivingSubquery("Nz(Sum(g.Amount), 0)", id, py) + ", PYearNumberDonations = " + GivingSubquery("Count(*)", id, py) +
        ", HasUnacknowledgedDonations = " + GivingSubquery("IIf(Count(*) > 0, True, False)", id, " AND g.Acknowledged = False") +
        ", FirstDonationAmount = " + FirstAmount(id, "g.GiftDate, g.Id") +
        ", LastDonationAmount = " + FirstAmount(id, "g.GiftDate DESC, g.Id DESC") + where);
  }
  if (group)
    out.push_back("UPDATE donor_ext_aggregates SET FKGroupIdString = (SELECT Nz(Max(q.Ids), '') FROM (" + kGroupIds +
                  " WHERE dg.FKdonorId = " + id + " GROUP BY dg.FKdonorId) AS q), GroupNameString = (SELECT Nz(Max(q.Names), '') FROM (" +
                  kGroupIds + " WHERE dg.FKdonorId = " + id + " GROUP BY dg.FKdonorId) AS q)" + where);
  if (mailingLists)
    out.push_back("UPDATE donor_ext_aggregates SET FKMailingListIdString = (SELECT Nz(Max(q.Ids), '') FROM (" + kMailing +
                  " AND m.FKContentId = " + id + " GROUP BY m.FKContentId) AS q), MailingListNameString = (SELECT Nz(Max(q.Names), '') FROM (" +
                  kMailing + " AND m.FKContentId = " + id + " GROUP BY m.FKContentId) AS q)" + where);
  return out;
}

}  // namespace donors::aggregates
