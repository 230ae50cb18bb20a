// The budgets table and its writer.
#include "Budgets.h"

#include "CompanyFile.h"
#include "Sql.h"

namespace qbxmlrp {
namespace {

// The ListID of the record of `table` named `fullName`, or "".
std::string IdOf(Database& db, const std::string& table, const std::string& fullName) {
  // A placeholder can bind a value but not a table name, so `table` is joined into the text;
  // SetBudget passes literals. NOCASE lets "rent" find "Rent".
  auto& s = db.Prepare("SELECT list_id FROM " + table + " WHERE full_name = ? COLLATE NOCASE");
  s.Bind(1, std::string_view(fullName));
  std::string id = s.Step() ? s.Text(0) : std::string();
  s.Reset();
  return id;
}

}  // namespace

void EnsureBudgetTable(Database& db) {
  // class_id and customer_id are '' for the company-wide budget, so that one month of one
  // budget is one row.
  db.Exec(
      "CREATE TABLE IF NOT EXISTS budgets(fiscal_year INTEGER NOT NULL, month INTEGER NOT NULL, "
      "account_id TEXT NOT NULL, class_id TEXT NOT NULL DEFAULT '', customer_id TEXT NOT NULL DEFAULT '', "
      "amount INTEGER NOT NULL, PRIMARY KEY(fiscal_year, account_id, class_id, customer_id, month));");
}

// Each check returns its message before anything is written, so a refused entry leaves the budgets
// as they were.
std::string SetBudget(CompanyFile& company, const BudgetEntry& e) {
  Database& db = company.db();
  if (e.month < 1 || e.month > 12) return "The month " + std::to_string(e.month) + " is not 1 to 12.";
  const std::string account = IdOf(db, "accounts", e.account);
  if (account.empty()) return "There is no account \"" + e.account + "\".";
  std::string classId, customerId;
  // The assignment inside the condition runs only when a class was given; without one classId
  // stays "", which is the key of the company-wide row. The customer below works alike.
  if (e.className && (classId = IdOf(db, "classes", *e.className)).empty())
    return "There is no class \"" + *e.className + "\".";
  if (e.customer && (customerId = IdOf(db, "customers", *e.customer)).empty())
    return "There is no customer \"" + *e.customer + "\".";
  EnsureBudgetTable(db);
  // The primary key covers year, month, account, class and customer, so a second amount for the
  // same five replaces the first instead of adding to it.
  db.Prepare("INSERT OR REPLACE INTO budgets(fiscal_year, month, account_id, class_id, customer_id, amount) "
             "VALUES(?, ?, ?, ?, ?, ?)")
      .Bind(1, std::int64_t(e.fiscalYear)).Bind(2, std::int64_t(e.month)).Bind(3, std::string_view(account))
      .Bind(4, std::string_view(classId)).Bind(5, std::string_view(customerId)).Bind(6, e.cents).Run();
  return {};
}

// Turns the stored month name into its number: "April" matches at m = 3 and gives 4. The match is
// exact, and a missing or unknown name counts as January.
int FirstMonthOfFiscalYear(CompanyFile& company) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  auto& s = company.db().Prepare("SELECT value FROM company_info WHERE path = 'FirstMonthFiscalYear'");
  const std::string month = s.Step() ? s.Text(0) : std::string();
  s.Reset();
  for (int m = 0; m < 12; ++m)
    if (month == kMonths[m]) return m + 1;
  return 1;
}

}  // namespace qbxmlrp
