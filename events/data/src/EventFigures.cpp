// An event's figures (see data/Event.h): its totals from one row of vw_events_events plus the
// count of the activities booked at it, and the summary of its gifts from one pass over their
// payment rows (whose record set it keeps for the event's pages).
//
// Neither loader catches: a failed query or a value that does not convert reaches the reader of
// the figure, and the figures keep what was filled before (the load is not tried again until
// AggregatesLoaded is assigned false; the summary never).
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "data/Event.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "kit/GiftRows.h"
#include "procedures/common.h"

namespace events {

using com::Variant;

namespace {

enum class Kind { Money, Count };

// The totals in the order they are filled: a column of the view, or (column null) the sum of
// two of them (`second` times `sign`), or (neither) the count of booked activities.
struct AggregateDef {
  const char* name;
  Kind kind;
  const char* column;
  const char* first = nullptr;
  const char* second = nullptr;
  int sign = 1;
};

constexpr AggregateDef kAggregates[] = {
    {"PotentialRevenue", Kind::Money, "PotentialRevenue"},
    {"ExpectedRevenue", Kind::Money, "ExpectedRevenue"},
    {"PledgesExpected", Kind::Money, "PledgesExpectedTotal"},
    {"PledgesReceived", Kind::Money, "PledgesReceivedTotal"},
    {"PledgesOutstanding", Kind::Money, nullptr, "PledgesExpectedTotal", "PledgesReceivedTotal", -1},
    {"TotalExpected", Kind::Money, nullptr, "ExpectedRevenue", "PledgesExpectedTotal"},
    {"ReservationsRevenue", Kind::Money, "ActualRevenue"},
    {"OutstandingRevenue", Kind::Money, "OutstandingRevenue"},
    {"DonationsRevenue", Kind::Money, "DonationsTotal"},
    {"CurrentRevenue", Kind::Money, nullptr, "ActualRevenue", "DonationsTotal"},
    {"TotalExpenses", Kind::Money, "ExpenseTotal"},
    {"NetRevenue", Kind::Money, "NetAmount"},
    {"NumberSponsorshipsReserved", Kind::Count, "SponsorshipsOrdered"},
    {"SponsorshipsRevenue", Kind::Money, "SponsorshipsRevenue"},
    {"NumberReservations", Kind::Count, "NumberReservations"},
    {"NumberActivities", Kind::Count, "NumberActivities"},
    {"NumberSponsorships", Kind::Count, "NumberSponsorshipActivities"},
    {"NumberParticipants", Kind::Count, "NumberParticipants"},
    {"NumberInvited", Kind::Count, "NumberInvited"},
    {"NumberAccepted", Kind::Count, "NumberAccepted"},
    {"NumberDeclined", Kind::Count, "NumberDeclined"},
    {"NumberAttended", Kind::Count, "NumberAttended"},
    {"NumberReservationActivities", Kind::Count, nullptr},
};
constexpr std::size_t kAggregateCount = std::size(kAggregates);

// The view's three derived columns (ActualRevenue, OutstandingRevenue, NetAmount) are worked out
// here from the columns they add up: the embedded engine expands each use of a column of the
// view's inner query into its correlated sum again, so reading the derived columns ran the
// reservations' sums four times over.
constexpr const char* kViewQuery =
    "SELECT PotentialRevenue, ExpectedRevenue, ReservationPaymentsTotal, OtherPayments, ExpenseTotal, "
    "SponsorshipsOrdered, SponsorshipsRevenue, NumberReservations, NumberActivities, NumberSponsorshipActivities, "
    "NumberParticipants, NumberInvited, NumberAccepted, NumberDeclined, NumberAttended, DonationsTotal, "
    "PledgesExpectedTotal, PledgesReceivedTotal FROM vw_events_events WHERE Id=";

enum SummaryIndex : int {
  kHasDonations,
  kReceivedAmount,
  kNumberDonations,
  kAverageDonation,
  kLargestDonation,
  kTotalPledged,
  kNumberPledges,
  kAveragePledge,
  kLargestPledge,
  kDonationRecordSet,
  kSummaryCount
};

Variant Zero(Kind k) { return k == Kind::Money ? Variant(com::Currency{0}) : Variant(std::int32_t{0}); }

Variant Converted(Kind k, const Variant& v) {
  return k == Kind::Money ? Variant(v.ToCurrency()) : Variant(v.ToInt32());
}

com::Currency AsMoney(const Variant& v) { return v.ToCurrency(); }
com::Currency Sum(com::Currency a, com::Currency b) { return com::VarAdd(Variant(a), Variant(b)).ToCurrency(); }
com::Currency Difference(com::Currency a, com::Currency b) { return com::VarSub(Variant(a), Variant(b)).ToCurrency(); }
// A quotient rounded to currency's four decimals.
com::Currency Average(com::Currency total, std::int32_t count) {
  return count > 0 ? com::VarDiv(Variant(total), Variant(count)).ToCurrency() : com::Currency{0};
}

// A column of the figures' row; the three derived columns from what they add up (as the view
// defines them).
Variant ViewValue(ado::RowReader& rows, std::string_view column) {
  const auto money = [&](const char* c) { return AsMoney(rows.Value(c)); };
  const auto actual = [&] { return Sum(money("ReservationPaymentsTotal"), money("OtherPayments")); };
  if (column == "ActualRevenue") return Variant(actual());
  if (column == "OutstandingRevenue") return Variant(Difference(money("ExpectedRevenue"), actual()));
  if (column == "NetAmount") return Variant(Difference(Sum(actual(), money("DonationsTotal")), money("ExpenseTotal")));
  return rows.Value(column);
}

bool Received(const Variant& flag) { return !flag.IsEmpty() && !flag.IsNull() && flag.ToDouble() != 0; }

}  // namespace

std::string EventsManage::EventDonationsSql(std::int32_t eventId, bool sqlServer) {
  return kit::GiftPaymentRowsSql("FKEventId", eventId, sqlServer);
}

void cEvent::LoadAggregates() {
  aggregatesLoaded_ = true;
  if (aggregates_.empty())
    for (const AggregateDef& d : kAggregates) aggregates_.push_back(Zero(d.kind));
  ado::RowReader rows(
      com::Call(data::Document(), "GetDataSet", kViewQuery + kit::VToSQL(Field("Id"), benivo::icFOREIGN_KEY)));
  if (rows.AtEnd()) return;  // an unstored event, or none in the view: the figures stay
  for (std::size_t i = 0; i + 1 < kAggregateCount; ++i) {
    const AggregateDef& d = kAggregates[i];
    if (d.column) {
      aggregates_[i] = Converted(d.kind, ViewValue(rows, d.column));
      continue;
    }
    const com::Currency a = AsMoney(ViewValue(rows, d.first)), b = AsMoney(ViewValue(rows, d.second));
    aggregates_[i] = Variant(d.sign < 0 ? Difference(a, b) : Sum(a, b));
  }
  const Variant manage = com::Get(kit::GetEventsServices(), "EventsManage");
  aggregates_[kAggregateCount - 1] =
      Variant(com::Call(manage, "GetEventReservationActivitiesCount", Int("Id")).ToInt32());
}

void cEvent::LoadDonationSummary() {
  summaryLoaded_ = true;
  summary_ = {Variant(false),
              Variant(com::Currency{0}),
              Variant(std::int32_t{0}),
              Variant(com::Currency{0}),
              Variant(com::Currency{0}),
              Variant(com::Currency{0}),
              Variant(std::int32_t{0}),
              Variant(com::Currency{0}),
              Variant(com::Currency{0}),
              Variant::Nothing()};
  const std::int32_t id = Int("Id");
  if (id <= 0) return;
  const Variant rs = com::Call(data::Document(), "GetDataSet",
                               EventsManage::EventDonationsSql(id, benivo::modCommon::IsSqlServerDocument()));
  ado::RowReader rows(rs, false);
  if (rows.AtEnd()) {
    if (rows.HasRecordset()) com::Call(rs, "Close");
    return;
  }
  const std::size_t gift = rows.Column("giftId"), received = rows.Column("PaymentReceived"),
                    credit = rows.Column("creditamount"), pledge = rows.Column("pledge"),
                    expected = rows.Column("expectedAmount");
  com::Currency receivedAmount{0}, largestDonation{0}, totalPledged{0}, largestPledge{0}, pledgeTotal{0};
  std::int32_t donations = 0, pledges = 0, previousGift = 0;
  bool first = true, previousPledge = false;
  // The payment rows of one gift follow each other: a gift's pledge is closed at the next gift.
  const auto closeGift = [&] {
    if (previousPledge) {
      totalPledged = Sum(totalPledged, pledgeTotal);
      if (pledgeTotal.scaled > largestPledge.scaled) largestPledge = pledgeTotal;
      ++pledges;
    }
    pledgeTotal = com::Currency{0};
  };
  // The summary holds what the pass counted so far, also when a row fails to convert.
  const auto hold = [&] {
    summary_[kHasDonations] = Variant(!first);
    summary_[kReceivedAmount] = Variant(receivedAmount);
    summary_[kNumberDonations] = Variant(donations);
    summary_[kLargestDonation] = Variant(largestDonation);
    summary_[kTotalPledged] = Variant(totalPledged);
    summary_[kNumberPledges] = Variant(pledges);
    summary_[kLargestPledge] = Variant(largestPledge);
  };
  try {
    for (; !rows.AtEnd(); rows.MoveNext()) {
      const std::int32_t giftId = rows.Value(gift).ToInt32();
      if (!first && giftId != previousGift) closeGift();
      first = false;
      previousGift = giftId;
      if (Received(rows.Value(received))) {
        const com::Currency c = AsMoney(rows.Value(credit));
        receivedAmount = Sum(receivedAmount, c);
        ++donations;
        if (c.scaled > largestDonation.scaled) largestDonation = c;
      }
      const Variant isPledge = rows.Value(pledge);
      previousPledge = !isPledge.IsNull() && isPledge.ToBool();
      if (previousPledge) {
        pledgeTotal = Sum(pledgeTotal, AsMoney(rows.Value(expected)));
      }
    }
    closeGift();
    com::Call(rs, "MoveFirst");
  } catch (...) {
    hold();
    throw;
  }
  hold();
  summary_[kAverageDonation] = Variant(Average(receivedAmount, donations));
  summary_[kAveragePledge] = Variant(Average(totalPledged, pledges));
  summary_[kDonationRecordSet] = rs;
}

template <int F>
Variant cEvent::AggregateFigure() {
  if (!aggregatesLoaded_) LoadAggregates();
  return aggregates_.empty() ? Zero(kAggregates[F].kind) : aggregates_[F];  // "loaded" by assignment
}

template <int F>
Variant cEvent::SummaryFigure() {
  if (!summaryLoaded_) LoadDonationSummary();
  return summary_[F];
}

namespace {

template <std::size_t... I>
void AddAggregates(com::DispatchTable::Builder<cEvent>& b, std::index_sequence<I...>) {
  (b.Get(kAggregates[I].name, &cEvent::AggregateFigure<static_cast<int>(I)>, cEvent::SlotOf(kAggregates[I].name)), ...);
}

}  // namespace

const com::DispatchTable& cEvent::FigureMembers() {
  static const auto t = [] {
    auto b = com::DispatchTable::Build<cEvent>("cEvent");
    b.Property("AggregatesLoaded", &cEvent::AggregatesLoaded, &cEvent::SetAggregatesLoaded, cEvent::SlotOf("AggregatesLoaded"));
    AddAggregates(b, std::make_index_sequence<kAggregateCount>());
    b.Get("hasDonations", &cEvent::SummaryFigure<kHasDonations>, cEvent::SlotOf("hasDonations"))
        .Get("receivedAmount", &cEvent::SummaryFigure<kReceivedAmount>, cEvent::SlotOf("receivedAmount"))
        .Get("numberDonations", &cEvent::SummaryFigure<kNumberDonations>, cEvent::SlotOf("numberDonations"))
        .Get("averageDonation", &cEvent::SummaryFigure<kAverageDonation>, cEvent::SlotOf("averageDonation"))
        .Get("largestDonation", &cEvent::SummaryFigure<kLargestDonation>, cEvent::SlotOf("largestDonation"))
        .Get("totalPledged", &cEvent::SummaryFigure<kTotalPledged>, cEvent::SlotOf("totalPledged"))
        .Get("numberPledges", &cEvent::SummaryFigure<kNumberPledges>, cEvent::SlotOf("numberPledges"))
        .Get("averagePledge", &cEvent::SummaryFigure<kAveragePledge>, cEvent::SlotOf("averagePledge"))
        .Get("largestPledge", &cEvent::SummaryFigure<kLargestPledge>, cEvent::SlotOf("largestPledge"))
        .Get("donationRecordSet", &cEvent::SummaryFigure<kDonationRecordSet>, cEvent::SlotOf("donationRecordSet"));
    return b.Done();
  }();
  return t;
}

}  // namespace events
