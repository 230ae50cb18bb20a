// The batch updates whose change is more than one SET over the list's records (BatchUpdate.cpp
// holds the table of every kind): donors and affiliates, primary e-mail, country and address
// of the donors' contact sets, names by the donors module's naming rules, funds and amounts
// through the ledger, and receipts. Each runs inside the caller's transaction with statements
// over the whole list (the list's records are `ids`, a subquery), and says how many records
// it changed and how many of the list it left, and why.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sievra::batch {

struct Run {
  std::string ids;                                  // the records of the list, as a subquery
  std::function<std::string(const char*)> value;    // a value the page gave, trimmed
  std::int32_t total = 0;                           // how many records the list holds
  std::int32_t skipped = 0;                         // records of the list left as they were
  std::string reason;                               // why they were left
};

// The literal helpers every statement of a run goes through.
std::string Number(double n);
std::string Text(const std::string& s);
std::string Bool(bool b);
std::string NowLiteral();
std::int32_t Count(const std::string& sql);
// The last-action columns of a changed donor ("Edited" by the signed-in user, now).
std::string DonorStamp();

std::int32_t ChangeAffiliate(Run& run);
std::int32_t PrimaryEmail(Run& run);
std::int32_t ChangeCountry(Run& run);
std::int32_t ChangeAddress(Run& run);
std::int32_t ChangeDisplayName(Run& run);
std::int32_t ChangeSalutationAddressee(Run& run);
std::int32_t ChangeOrganizationName(Run& run);
std::int32_t ChangeFund(Run& run);
std::int32_t ChangeDonationAmount(Run& run);
std::int32_t ResetReceipts(Run& run);

// A US amount of money: digits with at most two decimals, above 0 and below a billion.
bool ParseAmount(const std::string& s, double& out);

}  // namespace sievra::batch
