// The engine's figures of records' linked gifts (see kit/GiftFigures.h).
#include "kit/GiftFigures.h"

#include "ado/row_reader.h"
#include "com/late.h"
#include "kit/DataAccess.h"
#include "procedures/common.h"

namespace events::kit {

namespace {

com::Currency Money(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? com::Currency{0} : v.ToCurrency(); }
com::Date Day(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? com::Date{0} : v.ToDate(); }

}  // namespace

std::string GiftFiguresSql(std::string_view linkColumn, const std::string& ids, bool sqlServer) {
  const std::string link = "g." + std::string(linkColumn);
  // The dialect's "when … then … else …": Jet's IIf, the server's CASE; a missing `otherwise`
  // is Null, which the aggregates skip.
  const auto when = [sqlServer](const std::string& test, const std::string& then, const std::string& otherwise) {
    return sqlServer ? "CASE WHEN " + test + " THEN " + then + " ELSE " + otherwise + " END"
                     : "IIf(" + test + ", " + then + ", " + otherwise + ")";
  };
  const std::string received = "p.actualDate IS NOT NULL", pledge = "g.pledge <> 0";
  const std::string placed = when(received, "p.actualDate", "p.expectedDate");
  // The columns are read by position and named shortly, so the statement the engine parses stays short.
  return "SELECT " + link + " AS c0, COUNT(*) AS c1, COUNT(p.actualDate) AS c2, COUNT(" +
         when(received, "p.actualAmount", "NULL") + ") AS c3, SUM(" + when(received, "p.actualAmount", "0") +
         ") AS c4, MAX(" + when(received, "p.actualAmount", "0") + ") AS c5, SUM(" + when(pledge, "p.expectedAmount", "0") +
         ") AS c6, MIN(" + when(pledge, placed, "NULL") + ") AS c7, MAX(" + when(pledge, placed, "NULL") + ") AS c8, MIN(" +
         when(pledge + " AND p.actualDate IS NULL", "p.expectedDate", "NULL") +
         ") AS c9 FROM donor_gifts g INNER JOIN donor_gifts_payments p ON g.Id = p.giftId WHERE " + link + " IN (" + ids +
         ") AND g.deleted = 0 GROUP BY " + link;
}

std::string GiftPaymentFactsSql(std::string_view linkColumn, std::int32_t id) {
  return "SELECT p.actualDate, p.actualAmount, p.expectedDate, p.expectedAmount, g.pledge FROM donor_gifts g INNER JOIN "
         "donor_gifts_payments p ON g.Id = p.giftId WHERE g." +
         std::string(linkColumn) + " = " + std::to_string(id) + " AND g.deleted = 0";
}

namespace {

// One record's figures folded from its payment rows, by the rules of the grouped statement.
GiftFigures FoldPaymentFacts(ado::RowReader& rows) {
  GiftFigures f;
  const auto earlier = [](com::Date& kept, com::Date day) {
    if (kept.days == 0 || day.days < kept.days) kept = day;
  };
  const auto later = [](com::Date& kept, com::Date day) {
    if (kept.days == 0 || day.days > kept.days) kept = day;
  };
  for (; !rows.AtEnd(); rows.MoveNext()) {
    f.any = true;
    const com::Variant actualDate = rows.Value(std::size_t{0}), amount = rows.Value(std::size_t{1}),
                       expectedDate = rows.Value(std::size_t{2}), pledgeFlag = rows.Value(std::size_t{4});
    const bool received = !actualDate.IsNull() && !actualDate.IsEmpty();
    if (received) {
      ++f.receivedRows;
      if (!amount.IsNull() && !amount.IsEmpty()) {
        ++f.receivedAmounts;
        const com::Currency a = amount.ToCurrency();
        f.received.scaled += a.scaled;
        if (a.scaled > f.largest.scaled) f.largest = a;
      }
    }
    if (pledgeFlag.IsNull() || pledgeFlag.IsEmpty() || pledgeFlag.ToDouble() == 0) continue;
    f.pledged.scaled += Money(rows.Value(std::size_t{3})).scaled;
    const com::Variant placed = received ? actualDate : expectedDate;
    if (!placed.IsNull() && !placed.IsEmpty()) {
      earlier(f.firstPledgePayment, placed.ToDate());
      later(f.lastPledgePayment, placed.ToDate());
    }
    if (!received && !expectedDate.IsNull() && !expectedDate.IsEmpty()) earlier(f.nextPaymentDue, expectedDate.ToDate());
  }
  return f;
}

}  // namespace

std::map<std::int32_t, GiftFigures> ReadGiftFigures(std::string_view linkColumn, std::span<const std::int32_t> ids) {
  std::map<std::int32_t, GiftFigures> out;
  if (ids.size() == 1) {
    // One record's payments are few: its narrow rows cost the engine less than the aggregate's
    // ten columns, whose typing is most of a statement's cost.
    if (ids[0] <= 0) return out;
    ado::RowReader rows(com::Call(Document(), "GetDataSet", GiftPaymentFactsSql(linkColumn, ids[0])));
    if (!rows.HasRecordset()) return out;
    if (GiftFigures f = FoldPaymentFacts(rows); f.any) out[ids[0]] = f;
    return out;
  }
  std::string list;
  for (std::int32_t id : ids)
    if (id > 0) list += (list.empty() ? "" : ",") + std::to_string(id);
  if (list.empty()) return out;
  ado::RowReader rows(com::Call(Document(), "GetDataSet",
                                GiftFiguresSql(linkColumn, list, benivo::modCommon::IsSqlServerDocument())));
  if (!rows.HasRecordset()) return out;
  for (; !rows.AtEnd(); rows.MoveNext()) {
    GiftFigures f;
    const com::Variant count = rows.Value(std::size_t{1});
    f.any = !count.IsNull() && count.ToInt32() > 0;
    f.receivedRows = rows.Value(std::size_t{2}).IsNull() ? 0 : rows.Value(std::size_t{2}).ToInt32();
    f.receivedAmounts = rows.Value(std::size_t{3}).IsNull() ? 0 : rows.Value(std::size_t{3}).ToInt32();
    f.received = Money(rows.Value(std::size_t{4}));
    f.largest = Money(rows.Value(std::size_t{5}));
    if (f.largest.scaled < 0) f.largest = com::Currency{0};
    f.pledged = Money(rows.Value(std::size_t{6}));
    f.firstPledgePayment = Day(rows.Value(std::size_t{7}));
    f.lastPledgePayment = Day(rows.Value(std::size_t{8}));
    f.nextPaymentDue = Day(rows.Value(std::size_t{9}));
    out[rows.Value(std::size_t{0}).ToInt32()] = f;
  }
  return out;
}

}  // namespace events::kit
