// The current period of a recurring gift profile: the stretch of its schedule that holds
// today, counted from the start date in whole steps (days, months or years; a month or year
// step lands on the last day of a shorter month), and the expected pledge payments a donor
// still owes. Profiles are the recurring-profiles layer's objects, used by member name.
#include "records/RecurringPeriod.h"

#include <chrono>
#include <cmath>

#include "Host.h"
#include "Sql.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "records/DonationManage.h"

namespace donations {

namespace {

using namespace std::chrono;

// OLE day numbers count from 30 December 1899.
constexpr int kOleEpochOffset = 25569;  // days from 1899-12-30 to 1970-01-01

year_month_day Ymd(std::int64_t oleDay) { return year_month_day{sys_days{days{oleDay - kOleEpochOffset}}}; }
std::int64_t OleDay(year_month_day d) { return sys_days{d}.time_since_epoch().count() + kOleEpochOffset; }

std::int64_t AddMonths(std::int64_t oleDay, int monthsToAdd) {
  year_month_day d = Ymd(oleDay);
  year_month ym = year_month{d.year(), d.month()} + months{monthsToAdd};
  const auto last = year_month_day_last{ym.year(), month_day_last{ym.month()}}.day();
  return OleDay(year_month_day{ym.year(), ym.month(), std::min(d.day(), last)});
}

}  // namespace

Period CurrentPeriod(std::int32_t status, double startDate, double endDate, std::int32_t frequency, double today) {
  const std::int64_t now = static_cast<std::int64_t>(std::floor(today));
  const std::int64_t start = static_cast<std::int64_t>(std::floor(startDate));
  const std::int64_t end = static_cast<std::int64_t>(std::floor(endDate));
  Period p{};
  if (status != 1 || start > now || (end != 0 && end < now)) return p;
  auto step = [&](std::int64_t k) -> std::int64_t {  // StartDate plus k steps
    switch (frequency) {
      case 1: return start + 7 * k;
      case 2: return start + 14 * k;
      case 5: return AddMonths(start, static_cast<int>(3 * k));
      case 6: return AddMonths(start, static_cast<int>(12 * k));
      default: return AddMonths(start, static_cast<int>(k));
    }
  };
  std::int64_t from = 0, to = 0;
  if (frequency == 4) {
    // Two periods a month: 15 days, then the rest of the month. Jump to the month that holds today.
    std::int64_t n = 1;
    while (AddMonths(start, static_cast<int>(n)) - 1 < now) ++n;  // at most one pass per month
    from = AddMonths(start, static_cast<int>(n - 1));
    to = from + 15 - 1;
    if (to < now) {
      from = from + 15;
      to = AddMonths(start, static_cast<int>(n)) - 1;
    }
  } else {
    // A first guess from the elapsed days keeps the search short; it never skips the period.
    std::int64_t k = 0;
    const std::int64_t stepDays = frequency == 1 ? 7 : frequency == 2 ? 14 : frequency == 5 ? 92 : frequency == 6 ? 366 : 31;
    k = std::max<std::int64_t>(0, (now - start) / stepDays - 1);
    while (step(k + 1) - 1 < now) ++k;
    from = step(k);
    to = step(k + 1) - 1;
  }
  p.start = static_cast<double>(from);
  // An end date inside the period ends it as it stands, time of day and all.
  p.end = end != 0 && end < to ? endDate : static_cast<double>(to);
  return p;
}

}  // namespace donations

namespace donations {

Period PeriodOf(const com::Variant& profile) {
  auto date = [&](const char* member) {
    com::Variant v = com::Get(profile, member);
    return v.IsEmpty() || v.IsNull() ? 0.0 : v.ToDate().days;
  };
  return CurrentPeriod(com::Get(profile, "Status").ToInt32(), date("StartDate"), date("EndDate"),
                       com::Get(profile, "Frequency").ToInt32(), benivo::clock::Today());
}

bool DonationManage::GetRecurringProfileCurrentPeriod(com::Variant& profile, com::Variant& start, com::Variant& end) {
  start = com::Variant(com::Date{0});
  end = com::Variant(com::Date{0});
  try {
    Period p = PeriodOf(profile);
    start = com::Variant(com::Date{p.start});
    end = com::Variant(com::Date{p.end});
    return true;
  } catch (const com::ComError& e) {
    host::ReportManageError("GetRecurringProfileCurrentPeriod", e);
    return false;
  }
}

com::Variant DonationManage::GetExpectedPledgePaymentsForDonor(com::Variant& donorId, com::Variant& expectedAmount,
                                                               com::Variant& eventId) {
  try {
    const bool noEvent = eventId.IsMissing() || eventId.IsEmpty() || eventId.ToString() == "0";
    const std::int32_t event = noEvent ? 0 : eventId.ToInt32();
    const std::string donor = sql::Lit(donorId, benivo::icNUMBER);
    std::string s =
        "SELECT donor_gifts.id AS GiftId, donor_gifts.Created AS PledgeDate, donor_gifts_payments.id AS PaymentId, "
        "donor_gifts_payments.ExpectedAmount, donor_gifts_payments.ExpectedDate, donor_gifts.FKEventId "
        "FROM donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.giftid = donor_gifts.id "
        "WHERE donor_gifts.deleted = 0 AND NOT donor_gifts.pledge = 0 AND donor_gifts.closed = 0 AND donor_gifts.donorId = " +
        donor + " AND donor_gifts_payments.actualdate IS NULL";
    if (!expectedAmount.IsMissing() && !expectedAmount.IsEmpty() && expectedAmount.ToDouble() != 0)
      s += " AND donor_gifts_payments.expectedamount = " + sql::Lit(expectedAmount, benivo::icNUMBER);
    if (event != 0)
      s += " AND NOT donor_gifts.id IN (SELECT P2.giftid FROM donor_gifts_payments P2 INNER JOIN donor_gifts G2 ON P2.giftid = "
           "G2.id WHERE G2.donorId = " + donor + " AND NOT P2.VaredIdadidEventId = 0 AND NOT P2.VaredIdadidEventId = " +
           std::to_string(event) + ")";
    s += " ORDER BY donor_gifts_payments.ExpectedDate, donor_gifts.dateentered, donor_gifts.id, donor_gifts_payments.id";
    return sql::Query(s);
  } catch (const com::ComError& e) {
    host::ReportManageError("GetExpectedPledgePaymentsForDonor", e);
    return com::Variant::Nothing();
  }
}

}  // namespace donations
