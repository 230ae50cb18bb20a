// The figures of records' linked gifts, folded from their payment rows (see kit/GiftFigures.h).
#include "kit/GiftFigures.h"

#include "ado/row_reader.h"
#include "com/late.h"
#include "kit/DataAccess.h"

namespace events::kit {

namespace {

com::Currency Money(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? com::Currency{0} : v.ToCurrency(); }
bool Absent(const com::Variant& v) { return v.IsNull() || v.IsEmpty(); }

}  // namespace

void AddPayment(GiftFigures& f, const com::Variant& actualDate, const com::Variant& amount,
                const com::Variant& expectedDate, const com::Variant& expectedAmount, const com::Variant& pledge) {
  const auto earlier = [](com::Date& kept, com::Date day) {
    if (kept.days == 0 || day.days < kept.days) kept = day;
  };
  // Only the first and the next due take the zero date as "none yet": the last is the latest
  // date after the zero date, so a day before it never becomes the last.
  const auto later = [](com::Date& kept, com::Date day) {
    if (day.days > kept.days) kept = day;
  };
  f.any = true;
  const bool received = !Absent(actualDate);
  if (received) {
    ++f.receivedRows;
    if (!Absent(amount)) {
      ++f.receivedAmounts;
      const com::Currency a = amount.ToCurrency();
      f.received.scaled += a.scaled;
      if (a.scaled > f.largest.scaled) f.largest = a;
    }
  }
  if (Absent(pledge) || pledge.ToDouble() == 0) return;
  f.pledged.scaled += Money(expectedAmount).scaled;
  // A pledge's payment is placed by its actual date when received, else by its expected date.
  const com::Variant& placed = received ? actualDate : expectedDate;
  if (!Absent(placed)) {
    earlier(f.firstPledgePayment, placed.ToDate());
    later(f.lastPledgePayment, placed.ToDate());
  }
  if (!received && !Absent(expectedDate)) earlier(f.nextPaymentDue, expectedDate.ToDate());
}

std::string GiftPaymentFactsSql(std::string_view linkColumn, const std::string& ids) {
  const std::string link = "g." + std::string(linkColumn);
  return "SELECT " + link + ", p.actualDate, p.actualAmount, p.expectedDate, p.expectedAmount, g.pledge FROM donor_gifts g "
         "INNER JOIN donor_gifts_payments p ON g.Id = p.giftId WHERE " + link + " IN (" + ids + ") AND g.deleted = 0";
}

std::map<std::int32_t, GiftFigures> ReadGiftFigures(std::string_view linkColumn, std::span<const std::int32_t> ids) {
  std::map<std::int32_t, GiftFigures> out;
  std::string list;
  for (std::int32_t id : ids)
    if (id > 0) list += (list.empty() ? "" : ",") + std::to_string(id);
  if (list.empty()) return out;
  ado::RowReader rows(com::Call(Document(), "GetDataSet", GiftPaymentFactsSql(linkColumn, list)));
  if (!rows.HasRecordset()) return out;
  // Each row: the record id, then the payment's actual date and amount, expected date and
  // amount, and the gift's pledge flag.
  for (; !rows.AtEnd(); rows.MoveNext())
    AddPayment(out[rows.Value(std::size_t{0}).ToInt32()], rows.Value(std::size_t{1}), rows.Value(std::size_t{2}),
               rows.Value(std::size_t{3}), rows.Value(std::size_t{4}), rows.Value(std::size_t{5}));
  return out;
}

}  // namespace events::kit
