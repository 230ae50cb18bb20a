// The figures of a grant's gifts and its next task (see grantsdata/Grant.h).
//
// The figures come from one pass over the payment rows of the grant's gifts, whose record set the
// grant keeps (standing on its first row) for the pages that list them. They are set, and the
// grant counts them as loaded, only when the pass succeeded: a failing query reaches the reader
// and the next read tries again. A Null amount counts as 0 and a Null date as no date.
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/late.h"
#include "com/strings.h"
#include "grantsdata/Grant.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "kit/GiftRows.h"
#include "procedures/common.h"

namespace grants {

using com::Variant;

namespace {

com::Currency AmountOf(const Variant& v) { return v.IsNull() || v.IsEmpty() ? com::Currency{0} : v.ToCurrency(); }
com::Currency Sum(com::Currency a, com::Currency b) { return com::VarAdd(Variant(a), Variant(b)).ToCurrency(); }

// The earliest (or latest) dated payment so far, ties going to the smaller (larger) payment id.
struct DatedPayment {
  double day = 0;
  std::int32_t id = 0;
  bool set = false;
  void Offer(double d, std::int32_t p, bool earliest) {
    const bool better = !set || (earliest ? d < day : d > day) || (d == day && (earliest ? p < id : p > id));
    if (better) day = d, id = p, set = true;
  }
  Variant Value() const { return Variant(com::Date{set ? day : 0}); }
};

}  // namespace

void cGrant::LoadDonationStats() {
  if (figuresLoaded_) return;
  com::Currency received{0}, largest{0}, pledged{0};
  std::int32_t number = 0;
  bool any = false;
  DatedPayment first, last, next;
  Variant recordSet = Variant::Nothing();
  if (const std::int32_t id = Int("Id"); id > 0) {
    const Variant rs = com::Call(kit::Document(), "GetDataSet",
                                 kit::GiftPaymentRowsSql("FKGrantId", id, benivo::modCommon::IsSqlServerDocument()));
    ado::RowReader rows(rs, false);
    if (rows.HasRecordset() && !rows.AtEnd()) {
      const std::size_t flag = rows.Column("PaymentReceived"), credit = rows.Column("creditamount"),
                        pledge = rows.Column("pledge"), expectedAmount = rows.Column("expectedAmount"),
                        actualDate = rows.Column("actualDate"), expectedDate = rows.Column("expectedDate"),
                        payment = rows.Column("creditPaymentId");
      for (; !rows.AtEnd(); rows.MoveNext()) {
        any = true;
        const Variant r = rows.Value(flag);
        const bool isReceived = !r.IsNull() && r.ToDouble() != 0;
        if (isReceived) {
          const com::Currency c = AmountOf(rows.Value(credit));
          received = Sum(received, c);
          ++number;
          if (c.scaled > largest.scaled) largest = c;
        }
        const Variant p = rows.Value(pledge);
        if (p.IsNull() || !p.ToBool()) continue;
        pledged = Sum(pledged, AmountOf(rows.Value(expectedAmount)));
        const Variant d = rows.Value(isReceived ? actualDate : expectedDate);
        if (d.IsNull() || d.IsEmpty()) continue;  // an undated payment takes no date figure
        const double day = d.ToDate().days;
        const std::int32_t pid = rows.Value(payment).ToInt32();
        first.Offer(day, pid, true);
        last.Offer(day, pid, false);
        if (!isReceived) next.Offer(day, pid, true);
      }
      com::Call(rs, "MoveFirst");
      recordSet = rs;
    }
  }
  figures_[kHasDonations] = Variant(any);
  figures_[kReceived] = Variant(received);
  figures_[kNumber] = Variant(number);
  figures_[kAverage] =
      Variant(number > 0 ? com::VarDiv(Variant(received), Variant(number)).ToCurrency() : com::Currency{0});
  figures_[kLargest] = Variant(largest);
  figures_[kPledged] = Variant(pledged);
  figures_[kFirst] = first.Value();
  figures_[kLast] = last.Value();
  figures_[kNext] = next.Value();
  figures_[kRecordSet] = recordSet;
  figuresLoaded_ = true;
}

std::string cGrant::NextTaskString() const {
  const Variant manage = com::Get(com::Get(com::Get(kit::RequireApplication(), "Modules"), "Grants"), "GrantsManage");
  Variant task;
  if (!com::Call(manage, "GetNextTaskForGrant", Int("Id"), com::Ref(task)).ToBool()) return {};
  const Variant title = com::Get(task, "Title"), when = com::Get(task, "PrimaryDateTime");
  const std::string text = com::EscapeMarkup(title.IsNull() ? std::string() : title.ToDisplayString()) + " by " +
                           com::EscapeMarkup(when.IsNull() ? std::string() : when.ToDisplayString());
  if (!when.IsNull() && !when.IsEmpty() && when.ToDate().days < kit::Now().days)
    return "<font color='red'>" + text + "</font>";
  return text;
}

}  // namespace grants
