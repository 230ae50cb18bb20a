// Resetting receipt numbers: the payments received in a range of days lose their receipt number
// and date, so the next receipt mailing numbers them again after the highest number left, and
// may be marked to be receipted again. It runs under the receipts lock the receipt mailings
// take (only one user manages receipts at a time), as one transaction.
#include "records/DonationManage.h"

#include <regex>

#include "Host.h"
#include "Sql.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"

namespace donations {

namespace {

// A "yyyy-mm-dd" day that exists, or raises naming the field.
com::Date Day(const com::Variant& value, const char* what) {
  static const std::regex form(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})\s*$)");
  const std::string text = value.Deref().IsEmpty() || value.Deref().IsNull() ? std::string() : value.Deref().ToString();
  std::smatch m;
  com::DateParts p;
  double days = 0;
  if (std::regex_match(text, m, form)) {
    p.year = std::stoi(m[1]), p.month = std::stoi(m[2]), p.day = std::stoi(m[3]);
    if (p.year > 1900 && com::DateFromParts(p, days)) {
      const com::DateParts back = com::PartsFromDate(days);
      if (back.year == p.year && back.month == p.month && back.day == p.day) return com::Date{days};
    }
  }
  com::Raise(5, "DonationManage.ResetReceipts", std::string("The ") + what + " is not a day of the calendar.");
}

}  // namespace

std::int32_t DonationManage::ResetReceipts(const com::Variant& fromDay, const com::Variant& toDay, const com::Variant& receiptAgain) {
  const com::Date from = Day(fromDay, "first day"), to = Day(toDay, "last day");
  if (from.days > to.days) com::Raise(5, "DonationManage.ResetReceipts", "The first day comes after the last day.");
  if (!host::IsAllowed("settings/accounting"))
    com::Raise(70, "DonationManage.ResetReceipts", "You are not allowed to reset receipt numbers.");
  com::Variant message(std::string("Receipts may only be managed by one user at a time.  <<LOCKUSER>> is currently managing receipts."));
  const com::Variant lock = com::Call(host::Document(), "GetLock", std::string("mailing"), std::int32_t{3}, com::Ref(message), false);
  if (!com::Get(lock, "Locked").ToBool()) com::Raise(1000, "DonationManage.ResetReceipts", message.ToDisplayString());
  const std::string which =
      "(receiptNumber <> 0 OR NOT receiptDate IS NULL) AND actualDate >= " + sql::Lit(com::Variant(from), benivo::icDATE) +
      " AND actualDate < " + sql::Lit(com::Variant(com::Date{to.days + 1}), benivo::icDATE) +
      " AND giftId IN (SELECT Id FROM donor_gifts WHERE deleted = 0)";
  const bool again = !receiptAgain.Deref().IsEmpty() && !receiptAgain.Deref().IsMissing() && receiptAgain.Deref().ToBool();
  sql::Transaction transaction;
  ado::RowReader rows(sql::Query("SELECT COUNT(*) FROM donor_gifts_payments WHERE " + which));
  const std::int32_t count = rows.AtEnd() ? 0 : rows.Value(std::size_t{0}).ToInt32();
  sql::Execute("UPDATE donor_gifts_payments SET receiptNumber = 0, receiptDate = NULL" +
               (again ? ", receipt = " + sql::Lit(com::Variant(true), benivo::icBOOLEAN) : std::string()) + " WHERE " + which);
  transaction.Commit();
  return count;
}

}  // namespace donations
