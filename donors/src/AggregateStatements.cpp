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

// A donor's groups and saved donor lists as the group and list managers write them: the ids as
// "~1~~2~" (the smart lists' criteria look for "~<id>~"), in the order of the code list, the
// names joined by ", " (a list's names within the width of their column, see CapListNames). The lists are the visible donor lists the donor is a member of (a
// mailing run's rows are not memberships). The rows are ordered before they are joined; `where`
// ("" for all) picks the member rows, by their donor column `x.<donor>`.
std::string GroupIds(const std::string& where = "") {
  return "SELECT dg.FKdonorId, group_concat('~' & dg.FKGroupId & '~', '') AS Ids, "
         "group_concat(dg.[value], ', ') AS Names FROM (SELECT x.FKdonorId, x.FKGroupId, lg.[value] "
         "FROM donor_donorgroups AS x INNER JOIN donor_list_group AS lg ON lg.id = x.FKGroupId" +
         (where.empty() ? "" : " WHERE " + where) + " ORDER BY x.FKdonorId, lg.[order], lg.id) AS dg";
}
// The member rows `x` of the visible donor lists `l`.
std::string ListMember(const std::string& l, const std::string& x) {
  return l + ".contentType = -1 AND " + l + ".visible = True AND " + x + ".ListGuid = ''";
}
std::string Mailing(const std::string& where = "") {
  return "SELECT m.FKContentId, group_concat('~' & m.FKListId & '~', '') AS Ids, "
         "group_concat(m.[value], ', ') AS Names FROM (SELECT x.FKContentId, x.FKListId, ll.[value] "
         "FROM donor_mailing_lists AS x INNER JOIN donor_list_mailinglists AS ll ON ll.id = x.FKListId "
         "WHERE " + ListMember("ll", "x") + (where.empty() ? "" : " AND " + where) + " ORDER BY x.FKContentId, ll.[order], ll.id) AS m";
}

// The list names of the rows of `table` whose joined names run past the 255 characters of the
// names text, made again as the list manager makes them: in list order, a name that does not
// fit is left out and a later, shorter one may still go in (the first list's name never has a
// separator before it). Each such donor's lists are numbered and folded one by one; the rows
// within the width keep the joined names. `where` adds a condition on the rows `t`.
std::string CapListNames(const std::string& table, const std::string& where = "") {
  const std::string lists = " FROM donor_mailing_lists AS x INNER JOIN donor_list_mailinglists AS ll ON ll.id = x.FKListId WHERE " +
                            ListMember("ll", "x");
  const std::string place = "(SELECT Count(*) FROM donor_mailing_lists AS y INNER JOIN donor_list_mailinglists AS k ON "
                            "k.id = y.FKListId WHERE y.FKContentId = x.FKContentId AND " + ListMember("k", "y") +
                            " AND (k.[order] < ll.[order] OR (k.[order] = ll.[order] AND k.id <= ll.id)))";
  const std::string piece = "IIf(o.n = 1, o.v, ', ' & o.v)";
  return "UPDATE " + table + " AS t SET MailingListNameString = (WITH RECURSIVE o(v, n) AS (SELECT ll.[value], " + place +
         lists + " AND x.FKContentId = t.FKDonorId), c(n, names) AS (SELECT 0, '' UNION ALL SELECT o.n, IIf(Len(c.names) + Len(" +
         piece + ") <= 255, c.names & " + piece + ", c.names) FROM c INNER JOIN o ON o.n = c.n + 1) "
         "SELECT names FROM c WHERE n = (SELECT Max(n) FROM c)) WHERE Len(t.MailingListNameString) > 255" + where;
}

// The condition that `column` lies in [from, to) or among the selected donors, or "" for every
// donor.
std::string InRange(const std::string& column, const DonorRange& range) {
  if (!range.among.empty()) return column + " IN (" + range.among + ")";
  if (range.whole) return "";
  return column + " >= " + std::to_string(range.from) + " AND " + column + " < " + std::to_string(range.to);
}

// The columns of the table as the refresh makes them. The giving figures come as one packed
// value per donor (see bv_dated_totals: one call per gift does the work of thirteen
// aggregates), read with bv_item, which gives the column's default for a donor without gifts.
// The packed value is made per donor from the donor's own gifts in the covering gift index (no
// grouping of the whole table, no join with it).
struct Column {
  const char* name;
  const char* value;
  bool nullable;
};
const Column kColumns[] = {
    {"TotalDonations", "bv_item(n.Giving, 0, 0)", false},
    {"NumberDonations", "bv_item(n.Giving, 1, 0)", false},
    {"AverageDonation", "bv_item(n.Giving, 2, 0)", false},  // rounded to four places, as the table's trigger stores it
    {"LargestDonation", "bv_item(n.Giving, 3, 0)", false},
    {"FirstDonationDate", "bv_item(n.Giving, 4)", true},
    {"LastDonationDate", "bv_item(n.Giving, 5)", true},
    {"CYearTotalDonations", "bv_item(n.Giving, 6, 0)", false},
    {"CYearNumberDonations", "bv_item(n.Giving, 7, 0)", false},
    {"PYearTotalDonations", "bv_item(n.Giving, 8, 0)", false},
    {"PYearNumberDonations", "bv_item(n.Giving, 9, 0)", false},
    {"HasUnacknowledgedDonations", "IIf(bv_item(n.Giving, 10, 0) > 0, True, False)", false},
    {"FirstDonationAmount", "bv_item(n.Giving, 11, 0)", false},
    {"LastDonationAmount", "bv_item(n.Giving, 12, 0)", false},
    {"FKGroupIdString", "IIf(gr.Ids Is Null, '', gr.Ids)", false},
    {"GroupNameString", "IIf(gr.Names Is Null, '', gr.Names)", false},
    {"FKMailingListIdString", "IIf(ml.Ids Is Null, '', ml.Ids)", false},
    {"MailingListNameString", "IIf(ml.Names Is Null, '', ml.Names)", false},
};

// The pieces of text the refresh's statements share, from the table of columns: the rows keep
// the packed value and the texts (their values the select's); each figure is read from the
// packed value where a row is compared or written.
struct RowTexts {
  std::string texts, list = "FKDonorId", values = "n.FKDonorId", sets, differs;
};
const RowTexts& Texts() {
  static const RowTexts t = [] {
    RowTexts r;
    for (const auto& c : kColumns) {
      const std::string name = c.name;
      const bool text = std::string(c.value).find("n.Giving") == std::string::npos;
      if (text) r.texts += ", " + std::string(c.value) + " AS " + name;
      const std::string value = text ? "n." + name : c.value;
      r.list += ", " + name;
      r.values += ", " + value;
      r.sets += std::string(r.sets.empty() ? "" : ", ") + "a." + name + " = " + value;
      // The rows' value on the left: their texts compare by their bytes, not by the stored
      // column's case-blind collation.
      r.differs += std::string(r.differs.empty() ? "" : " OR ") + value + " <> a." + name;
      if (c.nullable) r.differs += " OR (" + value + " Is Null) <> (a." + name + " Is Null)";
    }
    return r;
  }();
  return t;
}

// Every donor's row of `range`: its id, the packed giving figures and the texts.
std::string RowsSelect(const DonorRange& range) {
  const std::string donors = InRange("d.id", range);
  return "SELECT d.id AS FKDonorId, (SELECT bv_dated_totals(g.Amount, g.GiftDate, g.Id, g.Acknowledged, " + YearStart(0) +
         ", " + YearStart(1) + ") FROM donor_gifts AS g WHERE g.DonorId = d.id AND " + kGiving + ") AS Giving" +
         Texts().texts + " FROM (donor_donors AS d LEFT JOIN (" + GroupIds(InRange("x.FKdonorId", range)) +
         " GROUP BY dg.FKdonorId) AS gr ON gr.FKdonorId = d.id) LEFT JOIN (" + Mailing(InRange("x.FKContentId", range)) +
         " GROUP BY m.FKContentId) AS ml ON ml.FKContentId = d.id" + (donors.empty() ? "" : " WHERE " + donors);
}

}  // namespace

// The refresh computes every donor's row into a work table of the connection — the giving
// figures from each donor's own gifts packed into one value, the first and last amounts
// included (the gift that sorts first or last by date and id), and the group and list texts
// — and then writes only the rows that differ from what is stored (one work table, not a
// second one unpacking the figures: a million rows fewer written, read and dropped): each
// write of a row runs the money-rounding triggers of the table, so a refresh after a few
// changes writes a few rows.
std::vector<std::string> JetRefresh() {
  const std::string work = "temp.donor_aggregates_refresh";
  std::string select = RowsSelect({});
  select.insert(select.find(" FROM (donor_donors"), " INTO " + work);
  std::vector<std::string> out = {GiftSummary(""), select, CapListNames(work), kJetDeleteGone};
  out.push_back(JetUpdateRows(work, true));
  out.push_back(JetInsertRows(work, true));
  out.push_back("DROP TABLE " + work);
  return out;
}

std::vector<std::string> JetRefreshDonors(const std::string& donors) {
  const std::string work = "temp.donor_aggregates_some";
  DonorRange range;
  range.among = donors;
  std::string select = RowsSelect(range);
  select.insert(select.find(" FROM (donor_donors"), " INTO " + work);
  return {GiftSummary(" AND DonorId IN (" + donors + ")"), select, CapListNames(work), JetUpdateRows(work, true),
          JetInsertRows(work, true), "DROP TABLE " + work};
}

const std::string kJetDeleteGone =
    "DELETE FROM donor_ext_aggregates WHERE FKDonorId NOT IN (SELECT d.id FROM donor_donors AS d)";

std::vector<std::string> JetDifferingRows(const DonorRange& range, const std::string& made, const std::string& changed,
                                          const std::string& added) {
  std::string select = RowsSelect(range);
  select.insert(select.find(" FROM (donor_donors"), " INTO " + made);
  return {select, CapListNames(made),
          "SELECT n.* INTO " + changed + " FROM " + made +
              " AS n INNER JOIN donor_ext_aggregates AS a ON a.FKDonorId = n.FKDonorId WHERE " + Texts().differs,
          "SELECT n.* INTO " + added + " FROM " + made +
              " AS n WHERE NOT EXISTS (SELECT x.FKDonorId FROM donor_ext_aggregates AS x WHERE x.FKDonorId = n.FKDonorId)",
          "DROP TABLE " + made};
}

std::string JetUpdateRows(const std::string& rows, bool compare) {
  return "UPDATE donor_ext_aggregates AS a INNER JOIN " + rows + " AS n ON n.FKDonorId = a.FKDonorId SET " + Texts().sets +
         (compare ? " WHERE " + Texts().differs : "");
}

std::string JetInsertRows(const std::string& rows, bool missing) {
  return "INSERT INTO donor_ext_aggregates (" + Texts().list + ") SELECT " + Texts().values + " FROM " + rows + " AS n" +
         (missing ? " WHERE NOT EXISTS (SELECT x.FKDonorId FROM donor_ext_aggregates AS x WHERE x.FKDonorId = n.FKDonorId)"
                  : "");
}

// A gift whose stored amount or date is not what its payments give (what GiftSummary writes).
std::string JetGiftsToSummarise() {
  const std::string received = " FROM donor_gifts_payments AS p WHERE p.giftId = g.Id AND p.actualDate IS NOT NULL)";
  const std::string amount = "(SELECT Nz(Sum(p.actualAmount), 0)" + received, date = "(SELECT Min(p.actualDate)" + received;
  return "SELECT Count(*) FROM donor_gifts AS g WHERE g.Id IN (SELECT p.giftId FROM donor_gifts_payments AS p) AND "
         "(g.Amount Is Null OR g.Amount <> " + amount + " OR (g.GiftDate Is Null) <> (" + date + " Is Null) OR g.GiftDate <> " +
         date + ")";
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
    out.push_back("UPDATE donor_ext_aggregates SET FKGroupIdString = (SELECT Nz(Max(q.Ids), '') FROM (" + GroupIds() +
                  " WHERE dg.FKdonorId = " + id + " GROUP BY dg.FKdonorId) AS q), GroupNameString = (SELECT Nz(Max(q.Names), '') FROM (" +
                  GroupIds() + " WHERE dg.FKdonorId = " + id + " GROUP BY dg.FKdonorId) AS q)" + where);
  if (mailingLists) {
    out.push_back("UPDATE donor_ext_aggregates SET FKMailingListIdString = (SELECT Nz(Max(q.Ids), '') FROM (" + Mailing() +
                  " WHERE m.FKContentId = " + id + " GROUP BY m.FKContentId) AS q), MailingListNameString = (SELECT Nz(Max(q.Names), '') FROM (" +
                  Mailing() + " WHERE m.FKContentId = " + id + " GROUP BY m.FKContentId) AS q)" + where);
    out.push_back(CapListNames("donor_ext_aggregates", " AND t.FKDonorId = " + id));
  }
  return out;
}

}  // namespace donors::aggregates
