// The forms merge values take in a letter (see MergeKeys.h).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "com/convert.h"
#include "mailing/MailingProcess.h"
#include "merge/MergeKeys.h"
#include "procedures/money_text.h"

namespace donors::merge {

namespace {

// Turns a raw merge value into the text shown in a letter, judging only by the key whether it is
// money, a date or plain text. MergeText asks FormOf for the form, parses the value accordingly
// and returns it unchanged when it does not parse. InstallMergeText hands this to the mailing
// process. Keys are compared without regard to case, so one entry, ExpectedDate, also covers the
// gift kinds' expectedDate.
bool SameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool Among(std::string_view key, std::initializer_list<std::string_view> keys) {
  return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return SameKey(k, key); });
}

// The fields of a payment row that hold money and dates: 2 date, 3 amount, 7 expected amount,
// 8 expected date, 9 receipted amount, 13 non-receipted amount, 18 check date, 23 receipt date,
// 28 soft-credit amount.
Form PaymentField(int field) {
  switch (field) {
    case 3: case 7: case 9: case 13: case 28: return Form::Money;
    case 2: case 8: case 18: case 23: return Form::Date;
    default: return Form::Text;
  }
}

}  // namespace

Form FormOf(std::string_view key) {
  constexpr std::string_view table = "PaymentTable:";
  // The size must exceed the prefix's, so a bare "PaymentTable:" is text. "PaymentTable:3" leaves
  // "3", which is money; a suffix that is no number becomes 0 and so text. The copy to a string
  // gives atoi the terminator a view lacks.
  if (key.size() > table.size() && SameKey(key.substr(0, table.size()), table))
    return PaymentField(std::atoi(std::string(key.substr(table.size())).c_str()));
  // A new money key must be added here as well as to the key table, or its raw value is printed.
  // Counts such as DonationTotalCount are left out on purpose of their form: they stay plain
  // numbers.
  if (Among(key, {"firstPaymentAmountAll", "lastPaymentAmountAll", "DonationTotalSum", "DonationLastYearSum",
                  "DonationCurrYearSum", "DonationLastFiscalYearSum", "DonationCurrFiscalYearSum", "DonationTotalAvg",
                  "DonationTotalMax", "DonationLastYearAvg", "DonationLastYearMax", "DonationCurrYearAvg",
                  "DonationCurrYearMax", "DonationLastFiscalYearAvg", "DonationLastFiscalYearMax",
                  "DonationCurrFiscalYearAvg", "DonationCurrFiscalYearMax", "donorOverdueAmount",
                  "firstSoftCreditAmountAll", "lastSoftCreditAmountAll", "SoftCreditTotalSum", "SoftCreditTotalAvg",
                  "SoftCreditTotalMax", "firstOverallAmountAll", "lastOverallAmountAll", "OverallTotalSum",
                  "OverallTotalAvg", "OverallTotalMax", "ExpectedAmount", "actualAmount", "receiptedAmount",
                  "nonreceiptedAmount", "DonationTotal", "DonationReceiptedTotal", "DonationNonReceiptedTotal",
                  "SoftCreditAmount", "SoftCreditTotal", "PledgeActual", "PledgeTotal", "PledgeBalance",
                  "nextPaymentAmount"}))
    return Form::Money;
  if (Among(key, {"firstPaymentDateAll", "lastPaymentDateAll", "firstSoftCreditDateAll", "lastSoftCreditDateAll",
                  "firstOverallDateAll", "lastOverallDateAll", "membersince", "renewaldate", "DonationCreateDate",
                  "ExpectedDate", "actualDate", "CheckDate", "receiptdate", "acknowledgeddate", "pledgeacknowledgeddate",
                  "SoftCreditAcknowledgedDate", "nextPaymentDue", "dateEntered", "dateLastAction"}))
    return Form::Date;
  return Form::Text;
}

std::string MergeText(std::string_view key, const std::string& value) {
  // Empty values and those of spaces alone skip parsing, so a blank never turns into a zero amount
  // or a date.
  if (value.find_first_not_of(' ') == std::string::npos) return value;
  switch (FormOf(key)) {
    case Form::Money: {
      double n = 0;
      if (!com::ParseNumber(value, n)) return value;
      // Currency counts ten-thousandths: 12.5 becomes 125000. Rounding keeps a product that falls
      // just short of a whole number from losing a unit.
      return benivo::MoneyText(com::Currency{static_cast<std::int64_t>(std::llround(n * 10000.0))});
    }
    case Form::Date: {
      double days = 0;
      if (!com::ParseDate(value, days)) return value;
      return benivo::ShortDateText(com::Date{days});
    }
    case Form::Text: break;
  }
  return value;
}

// The hook is set on the class, not on one mailing, so it applies throughout the process.
void InstallMergeText() {
  mailing::MailingProcess::SetMergeText([](const std::string& key, const std::string& value) { return MergeText(key, value); });
}

}  // namespace donors::merge
