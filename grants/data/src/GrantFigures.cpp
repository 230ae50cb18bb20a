// The figures of a grant's gifts and its next task (see grantsdata/Grant.h).
//
// The figures are folded (kit/GiftFigures.h) over the payment rows of the grant's gifts that the
// pages list, read once and kept standing on their first row. They are set, and counted as
// loaded, only when their statement succeeded: a failing query reaches the reader and the next
// read tries again. A Null amount counts as 0 and a Null date as no date.
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/late.h"
#include "com/strings.h"
#include "grantsdata/Grant.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "kit/GiftFigures.h"
#include "kit/GiftRows.h"
#include "procedures/common.h"

namespace grants {

using com::Variant;

void cGrant::LoadDonationStats() {
  if (!figuresLoaded_) ReadDonations();
}

Variant cGrant::DonationRecordSet() {
  if (!recordSetLoaded_) ReadDonations();
  return figures_[kRecordSet];
}

// One statement gives the rows the pages list and, folded over them, the figures, so both show
// the gifts as they stood at the first read. Figures a donor's read handed over already stay.
void cGrant::ReadDonations() {
  kit::GiftFigures f;
  Variant recordSet = Variant::Nothing();
  if (const std::int32_t id = Int("Id"); id > 0) {
    const Variant rs = com::Call(kit::Document(), "GetDataSet",
                                 kit::GiftPaymentRowsSql("FKGrantId", id, benivo::modCommon::IsSqlServerDocument(), false));
    ado::RowReader rows(rs, false);
    if (rows.HasRecordset() && !rows.AtEnd()) {
      if (!figuresLoaded_) {
        const std::size_t actual = rows.Column("actualDate"), amount = rows.Column("creditamount"),
                          expected = rows.Column("expectedDate"), expectedAmount = rows.Column("expectedAmount"),
                          pledge = rows.Column("pledge");
        for (; !rows.AtEnd(); rows.MoveNext())
          kit::AddPayment(f, rows.Value(actual), rows.Value(amount), rows.Value(expected), rows.Value(expectedAmount),
                          rows.Value(pledge));
      }
      com::Call(rs, "MoveFirst");
      recordSet = rs;
    }
  }
  if (!figuresLoaded_) SetFigures(f);
  figures_[kRecordSet] = recordSet;
  recordSetLoaded_ = true;
}

void cGrant::SetFigures(const kit::GiftFigures& f) {
  // A received payment without an amount counts as a gift of 0.
  const std::int32_t number = f.receivedRows;
  figures_[kHasDonations] = Variant(f.any);
  figures_[kReceived] = Variant(f.received);
  figures_[kNumber] = Variant(number);
  figures_[kAverage] =
      Variant(number > 0 ? com::VarDiv(Variant(f.received), Variant(number)).ToCurrency() : com::Currency{0});
  figures_[kLargest] = Variant(f.largest);
  figures_[kPledged] = Variant(f.pledged);
  figures_[kFirst] = Variant(f.firstPledgePayment);
  figures_[kLast] = Variant(f.lastPledgePayment);
  figures_[kNext] = Variant(f.nextPaymentDue);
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
