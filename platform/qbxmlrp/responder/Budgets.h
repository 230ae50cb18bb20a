// The company's budgets: an amount per account and month of a fiscal year, for the whole
// company or for one class or one customer (the package's three budget criteria). The budget
// reports read them; the control channel writes them for tests, the package's requests having
// no way to add a budget.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qbxmlrp {

class CompanyFile;
class Database;

struct BudgetEntry {
  std::string account;                  // the account's full name
  int fiscalYear = 0;
  int month = 0;                        // 1-12, the calendar month
  std::int64_t cents = 0;
  std::optional<std::string> className;  // a class's full name: the accounts-and-classes budget
  std::optional<std::string> customer;   // a customer's full name: the accounts-and-customers budget
};

// Makes the budgets table where a company file lacks it.
void EnsureBudgetTable(Database& db);

// Sets one month's amount (replacing what was set for the same account, month and criterion);
// "" when done, else why not (an unknown account, class or customer, a month outside 1-12).
std::string SetBudget(CompanyFile& company, const BudgetEntry& entry);

// The calendar month (1-12) the company's fiscal year starts in.
int FirstMonthOfFiscalYear(CompanyFile& company);

}  // namespace qbxmlrp
