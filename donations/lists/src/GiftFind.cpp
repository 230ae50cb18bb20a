// The donation list page's find (see GiftFind.h): the typed text becomes a name pattern and,
// when it reads as an amount, an amount, both through the SQL literal helper.
#include "lists/GiftFind.h"

#include <regex>

#include "ListHost.h"
#include "com/late.h"
#include "procedures/common.h"
#include "procedures/text.h"

namespace donations {

using namespace listhost;

namespace {
// The gift list's days, latest first: the first payment received, then (a pledge with nothing
// received yet has none; the file sorts it after the others) the payment due next, then the
// latest entered. An item list sorts by its columns only.
constexpr const char* kByDay = "startDate DESC, nextPaymentDue DESC, giftId DESC";
}  // namespace

com::Variant GiftFind::FindGifts(const com::Variant& findText, const com::Variant& donorId) {
  std::string filter;
  const std::int32_t donor = Text(donorId).empty() ? 0 : donorId.Deref().ChangeType(com::VT_I4).ToInt32();
  if (donor > 0) filter = "donorId = " + std::to_string(donor);
  // The typed text, without the user's wildcards, anywhere in the donor's name; blanks between
  // words match anything.
  std::string pattern;
  for (char c : benivo::TrimBlanks(Text(findText)))
    if (c != '%' && c != '_' && c != '[' && c != '*' && c != '?') pattern += c == ' ' ? '%' : c;
  if (!pattern.empty()) {
    std::string found = "donorName LIKE " + benivo::modCommon::VToSQL(com::Variant("%" + pattern + "%"), benivo::icSTRING);
    // A text that reads as an amount ("1,250.00", "$20") finds the gifts of that amount too.
    std::string digits;
    for (char c : pattern)
      if (c != '$' && c != ',') digits += c;
    static const std::regex kAmount(R"((\d{1,12})(?:\.(\d{1,2}))?)");
    std::smatch m;
    if (std::regex_match(digits, m, kAmount)) {
      const std::string cents = m[2].matched ? (m[2].str() + "0").substr(0, 2) : "00";
      const com::Currency amount{(std::stoll(m[1].str()) * 100 + std::stoll(cents)) * (com::Currency::kScale / 100)};
      found += " OR actualAmount = " + benivo::modCommon::VToSQL(com::Variant(amount), benivo::icNUMBER);
    }
    filter += (filter.empty() ? "(" : " AND (") + found + ")";
  }
  return com::Call(Donations(), "ItemList", com::Missing(), filter, std::string(kByDay), false);
}

const com::DispatchTable& GiftFind::Table() const {
  static const auto table =
      com::DispatchTable::Build<GiftFind>("GiftFind").Method("FindGifts", &GiftFind::FindGifts).Done();
  return table;
}

}  // namespace donations
