// The widgets' figures: grouped statements in the dialect of the open document, values through
// the SQL literal helper. Jet has no COUNT(DISTINCT …), so the donors of a campaign are counted
// over the distinct (campaign, donor) pairs.
#include "lists/DonationFigures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/safearray.h"
#include "ledger/Host.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donations {

namespace {

void RequireView(const char* member) {
  if (!host::IsAllowed("donations/view"))
    com::Raise(1717, member, "Based on your current security settings, you are not authorized to view donations.");
}

// The payments received on live gifts, a pledge's payments received included, as the donor's
// page counts them; each with its gift and donor (the inner joins leave out a payment whose gift
// or donor is gone). A pledge's payment still expected has no day received.
constexpr const char* kGiftPayments =
    " FROM (donor_gifts_payments AS p INNER JOIN donor_gifts AS g ON g.Id = p.giftId) INNER JOIN donor_donors AS d ON "
    "d.id = g.DonorId WHERE g.deleted = 0 AND p.actualDate IS NOT NULL";

// A gift with no campaign names 0, nothing, or the code table's first row, "(none)", which a new
// gift names when nothing decides its campaign: none of them is a campaign of the figures.
constexpr const char* kUnderCampaign = " AND g.FKcampaign > 1";

std::int32_t Whole(const com::Variant& v) { return host::Present(v) ? v.ChangeType(com::VT_I4).ToInt32() : 0; }
com::Currency Money(const com::Variant& v) { return host::Present(v) ? v.ToCurrency() : com::Currency{0}; }

}  // namespace

com::Variant DonationFigures::YearTotals(std::int32_t years) {
  RequireView("YearTotals");
  if (years < 1 || years > 20) com::Raise(1717, "YearTotals", "The number of years is from 1 to 20.");
  const int y = com::PartsFromDate(benivo::clock::Today()).year;
  double from = 0;
  com::DateParts first;
  first.year = y - years + 1;
  first.month = 1;
  first.day = 1;
  com::DateFromParts(first, from);
  std::map<std::int32_t, std::pair<std::int32_t, com::Currency>> totals;
  {
    ado::RowReader rows(host::Query(
        std::string("SELECT Year(p.actualDate) AS y, COUNT(*) AS n, SUM(p.actualAmount) AS total") + kGiftPayments +
        " AND p.actualDate >= " + benivo::modCommon::VToSQL(com::Variant(com::Date{from}), benivo::icDATE) +
        " GROUP BY Year(p.actualDate)"));
    for (; !rows.AtEnd(); rows.MoveNext())
      totals[Whole(rows.Value(0))] = {Whole(rows.Value(1)), Money(rows.Value(2))};
  }
  std::vector<com::Variant> values;
  for (std::int32_t year = y; year > y - years; --year) {
    const auto it = totals.find(year);
    values.emplace_back(year);
    values.emplace_back(it == totals.end() ? 0 : it->second.first);
    values.emplace_back(it == totals.end() ? com::Currency{0} : it->second.second);
  }
  return com::Variant(com::SafeArray::FromVector(std::move(values)));
}

com::Variant DonationFigures::CampaignTotals() {
  RequireView("CampaignTotals");
  struct Row {
    std::int32_t campaign, gifts, donors;
    com::Currency total;
    com::Variant name;
  };
  std::map<std::int32_t, Row> byCampaign;
  {
    ado::RowReader rows(host::Query(
        std::string("SELECT g.FKcampaign, COUNT(*) AS gifts, SUM(p.actualAmount) AS total") + kGiftPayments +
        kUnderCampaign + " GROUP BY g.FKcampaign"));
    for (; !rows.AtEnd(); rows.MoveNext()) {
      const std::int32_t c = Whole(rows.Value(0));
      Row& r = byCampaign.try_emplace(c, Row{c, 0, 0, com::Currency{0}, com::Variant(std::string())}).first->second;
      r.gifts += Whole(rows.Value(1));
      r.total.scaled += Money(rows.Value(2)).scaled;
    }
  }
  {
    ado::RowReader rows(host::Query(
        std::string("SELECT campaignId, COUNT(*) AS donors FROM (SELECT DISTINCT g.FKcampaign AS campaignId, g.DonorId AS "
                    "donorId") + kGiftPayments + kUnderCampaign + ") pairs GROUP BY campaignId"));
    for (; !rows.AtEnd(); rows.MoveNext())
      if (auto it = byCampaign.find(Whole(rows.Value(0))); it != byCampaign.end()) it->second.donors += Whole(rows.Value(1));
  }
  {
    // The campaigns' names (a gift may name a campaign that is gone: it keeps an empty name).
    ado::RowReader rows(host::Query("SELECT id, [value] FROM donor_campaigns WHERE id > 1"));
    for (; !rows.AtEnd(); rows.MoveNext())
      if (auto it = byCampaign.find(Whole(rows.Value(0))); it != byCampaign.end() && host::Present(rows.Value(1)))
        it->second.name = rows.Value(1);
  }
  std::vector<Row> sorted;
  for (auto& [c, r] : byCampaign) sorted.push_back(r);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) { return a.total.scaled > b.total.scaled; });
  std::vector<com::Variant> values;
  for (const Row& r : sorted) {
    values.emplace_back(r.campaign);
    values.emplace_back(r.name);
    values.emplace_back(r.gifts);
    values.emplace_back(r.donors);
    values.emplace_back(r.total);
  }
  return com::Variant(com::SafeArray::FromVector(std::move(values)));
}

const com::DispatchTable& DonationFigures::Table() const {
  static const auto table = com::DispatchTable::Build<DonationFigures>("DonationFigures")
                                .Method("YearTotals", &DonationFigures::YearTotals)
                                .Method("CampaignTotals", &DonationFigures::CampaignTotals)
                                .Done();
  return table;
}

}  // namespace donations
