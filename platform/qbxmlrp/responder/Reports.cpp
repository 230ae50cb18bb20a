// The report queries of the ten families: the answer is computed from the company's postings
// for the period, account, entity and class asked, as a summary by account (summary families)
// or one data row per posting (detail families), with the column descriptions and totals;
// the budget family from the company's budgets.
// Each family's request takes the elements the package's schema gives it, in its order; an
// element the family does not take makes the message a parse error.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Budgets.h"
#include "CompanyFile.h"
#include "Kinds.h"
#include "Request.h"
#include "Sql.h"
#include "xml/node.h"

namespace qbxmlrp {
namespace {

struct Family {
  const char* prefix;
  bool summary;  // rows by account; otherwise a row per posting
  bool budget;
  const char* options;  // what follows the family's filters in its request
};

// The filters every family but the budget and time ones takes, in the request's order;
// `withTxnTypes` for the families that filter by transaction type.
std::string Filters(bool withTxnTypes) {
  return std::string(" ReportPeriod:any|ReportDateMacro ReportAccountFilter:any ReportEntityFilter:any ReportItemFilter:any "
                     "ReportClassFilter:any") +
         (withTxnTypes ? " ReportTxnTypeFilter:any" : "") +
         " ReportModifiedDateRangeFilter:any|ReportModifiedDateRangeMacro ReportDetailLevelFilter@3.0 "
         "ReportPostingStatusFilter@3.0 ";
}

const Family kFamilies[] = {
    {"Aging", false, false, "IncludeColumn* IncludeAccounts ReportAgingAsOf"},
    {"BudgetSummary", true, true, ""},
    {"CustomSummary", true, false,
     "SummarizeColumnsBy! SummarizeRowsBy! IncludeSubcolumns ReportCalendar ReturnRows ReturnColumns ReportBasis"},
    {"CustomDetail", false, false, "SummarizeRowsBy! IncludeColumn!* IncludeAccounts ReportOpenBalanceAsOf ReportBasis"},
    {"GeneralSummary", true, false, "SummarizeColumnsBy IncludeSubcolumns ReportCalendar ReturnRows ReturnColumns ReportBasis"},
    {"GeneralDetail", false, false, "SummarizeRowsBy IncludeColumn* IncludeAccounts ReportOpenBalanceAsOf ReportBasis"},
    {"Job", true, false, "SummarizeColumnsBy IncludeSubcolumns"},
    {"Time", true, false, ""},
    {"PayrollDetail", false, false, "SummarizeRowsBy IncludeColumn* IncludeAccounts ReportOpenBalanceAsOf"},
    {"PayrollSummary", true, false, "SummarizeColumnsBy IncludeSubcolumns ReportCalendar ReturnRows ReturnColumns"},
};

std::string Money(std::int64_t cents) { return AmountText(cents); }

std::string Esc(const std::string& value) {
  std::string escaped;
  for (char c : value) escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
  return escaped;
}

void Cell(Reply& out, int col, const std::string& value) {
  out.Raw("<ColData colID=\"" + std::to_string(col) + "\" value=\"" + Esc(value) + "\"/>");
}

void ColDesc(Reply& out, int col, const std::string& dataType, const std::string& title, const std::string& colType) {
  out.Raw("<ColDesc colID=\"" + std::to_string(col) + "\" dataType=\"" + dataType + "\"><ColTitle titleRow=\"1\" value=\"" +
          Esc(title) + "\"/><ColType>" + colType + "</ColType></ColDesc>");
}

// A budget report of the fiscal year asked (the clock's year when none is): the budget
// amounts of the criterion asked (the company's, by class or by customer), a data row per
// account (under a text row and a total per account type), class or customer; a column per
// month, class or customer and a total when the columns are summarised so; the against-actual kinds (VsActual,
// Performance) show the year's actual postings of the same row beside the budget and the
// difference. Fiscal year Y runs from the company's first fiscal month of Y for twelve months.
// The balance-sheet kinds show the balance-sheet accounts, the profit-and-loss ones the others.
Status BudgetReport(RequestContext& ctx, const std::string& type) {
  const xml::Node& rq = ctx.rq;
  CompanyFile& c = ctx.company;
  int year = std::atoi(ChildText(rq, "FiscalYear").value_or("0").c_str());
  if (year <= 0) year = std::atoi(IsoDate(c.clock().Now()).substr(0, 4).c_str());
  const std::string criterion = ChildText(rq, "BudgetCriterion").value_or("Accounts");
  const std::string rowsBy = ChildText(rq, "SummarizeBudgetRowsBy").value_or("Account");
  const bool againstActual = type.find("VsActual") != std::string::npos || type.find("Performance") != std::string::npos;
  const int first = FirstMonthOfFiscalYear(c);
  char from[16], to[16];
  std::snprintf(from, sizeof from, "%04d-%02d-01", year, first);
  std::snprintf(to, sizeof to, "%04d-%02d-31", first == 1 ? year : year + 1, first == 1 ? 12 : first - 1);

  // One budget's rows: the company's, a class's or a customer's.
  const char* which = criterion == "AccountsAndClasses"     ? "b.class_id <> ''"
                      : criterion == "AccountsAndCustomers" ? "b.customer_id <> ''"
                                                            : "b.class_id = '' AND b.customer_id = ''";
  auto& s = c.db().Prepare(
      std::string("SELECT a.account_type, a.full_name, COALESCE(cl.full_name, ''), COALESCE(cu.full_name, ''), b.month, "
                  "b.amount, b.account_id, b.class_id, b.customer_id FROM budgets b "
                  "JOIN accounts a ON a.list_id = b.account_id LEFT JOIN classes cl ON cl.list_id = b.class_id "
                  "LEFT JOIN customers cu ON cu.list_id = b.customer_id WHERE b.fiscal_year = ? AND ") +
      which + " ORDER BY a.account_type, a.full_name, cl.full_name, cu.full_name, b.month");
  s.Bind(1, std::int64_t(year));
  // The balance-sheet kinds take the balance-sheet accounts' budgets, the others the income and expense ones.
  const bool balanceSheet = type.rfind("BalanceSheet", 0) == 0;
  static const std::set<std::string> kProfitAndLoss = {"Income", "CostOfGoodsSold", "Expense", "OtherIncome",
                                                       "OtherExpense"};
  struct Entry {
    std::string accountType, account, className, customer;
    int month;
    std::int64_t amount;
    std::string accountId, classId, customerId;
  };
  std::vector<Entry> entries;
  while (s.Step()) {
    if (kProfitAndLoss.count(s.Text(0)) == balanceSheet) continue;
    entries.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3), int(s.Int(4)), s.Int(5), s.Text(6), s.Text(7), s.Text(8)});
  }
  s.Reset();

  // The columns: actual, budget and over budget; or a month, class or customer each (the
  // classes and customers in name order) and the total; or the budget alone.
  const std::string columnsBy = againstActual ? "" : ChildText(rq, "SummarizeBudgetColumnsBy").value_or("");
  auto columnKey = [&](const Entry& e) {
    return columnsBy == "Class" ? e.className : columnsBy == "Customer" ? e.customer : std::to_string(e.month);
  };
  std::vector<std::string> titles;
  std::map<std::string, std::size_t> columnOf;
  if (againstActual) {
    titles = {"Actual", "Budget", "$ Over Budget"};
  } else if (columnsBy == "Date") {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
      const int month = (first - 1 + i) % 12 + 1;
      columnOf[std::to_string(month)] = titles.size();
      titles.push_back(std::string(kMonths[month - 1]) + " " + std::to_string(month >= first ? year : year + 1));
    }
    titles.push_back("TOTAL");
  } else if (columnsBy == "Class" || columnsBy == "Customer") {
    std::set<std::string> names;
    for (const auto& e : entries) names.insert(columnKey(e));
    for (const auto& name : names) {
      columnOf[name] = titles.size();
      titles.push_back(name);
    }
    titles.push_back("TOTAL");
  } else {
    titles = {"Budget"};
  }
  const std::size_t columns = titles.size();

  struct Row {
    std::string group, label;
    std::vector<std::int64_t> values;
  };
  std::vector<Row> rows;
  std::map<std::string, std::size_t> index;
  auto& actual = c.db().Prepare(
      "SELECT COALESCE(SUM(amount), 0) FROM postings WHERE is_voided = 0 AND account_id = ?1 AND txn_date >= ?2 AND "
      "txn_date <= ?3 AND (?4 = '' OR class_id = ?4) AND (?5 = '' OR entity_id = ?5)");
  std::set<std::string> counted;  // the budgets whose actual amounts are in their row
  for (const Entry& e : entries) {
    const std::string& label = rowsBy == "Class" ? e.className : rowsBy == "Customer" ? e.customer : e.account;
    const std::string group = rowsBy == "Account" ? e.accountType : std::string();
    auto [at, added] = index.emplace(group + "\n" + label, rows.size());
    if (added) rows.push_back({group, label, std::vector<std::int64_t>(columns, 0)});
    Row& row = rows[at->second];
    if (againstActual) {
      row.values[1] += e.amount;
      if (counted.insert(e.accountId + "\n" + e.classId + "\n" + e.customerId).second) {
        actual.Bind(1, std::string_view(e.accountId)).Bind(2, std::string_view(from)).Bind(3, std::string_view(to));
        actual.Bind(4, std::string_view(e.classId)).Bind(5, std::string_view(e.customerId));
        if (actual.Step()) row.values[0] += actual.Int(0);
        actual.Reset();
      }
    } else {
      if (!columnOf.empty()) row.values[columnOf[columnKey(e)]] += e.amount;
      row.values[columns - 1] += e.amount;
    }
  }
  if (againstActual)
    for (auto& row : rows) row.values[2] = row.values[0] - row.values[1];  // over budget
  if (rowsBy != "Account")
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.label < b.label; });

  Reply& out = ctx.out;
  out.Open("ReportRet");
  out.Leaf("ReportTitle", type);
  out.Leaf("ReportSubtitle", std::string(from) + " through " + to);
  std::string body;
  Reply data(body);
  int n = 0;
  auto cells = [&](const std::string& label, const std::vector<std::int64_t>& values) {
    Cell(data, 1, label);
    for (std::size_t i = 0; i < values.size(); ++i) Cell(data, int(i + 2), Money(values[i]));
  };
  auto add = [](std::vector<std::int64_t>& into, const std::vector<std::int64_t>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) into[i] += values[i];
  };
  std::vector<std::int64_t> total(columns, 0), sub(columns, 0);
  const char* rowType = rowsBy == "Class" ? "class" : rowsBy == "Customer" ? "customer" : "account";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (!row.group.empty() && (i == 0 || rows[i - 1].group != row.group))
      data.Raw("<TextRow rowNumber=\"" + std::to_string(++n) + "\" value=\"" + Esc(row.group) + "\"/>");
    data.Raw("<DataRow rowNumber=\"" + std::to_string(++n) + "\"><RowData rowType=\"" + rowType + "\" value=\"" +
             Esc(row.label) + "\"/>");
    cells(row.label, row.values);
    data.Raw("</DataRow>");
    add(sub, row.values);
    add(total, row.values);
    if (!row.group.empty() && (i + 1 == rows.size() || rows[i + 1].group != row.group)) {
      data.Raw("<TotalRow rowNumber=\"" + std::to_string(++n) + "\">");
      cells("Total " + row.group, sub);
      data.Raw("</TotalRow>");
      sub.assign(columns, 0);
    }
  }
  data.Raw("<TotalRow rowNumber=\"" + std::to_string(++n) + "\">");
  cells("TOTAL", total);
  data.Raw("</TotalRow>");
  out.Leaf("NumRows", std::to_string(n));
  out.Leaf("NumColumns", std::to_string(columns + 1));
  out.Leaf("NumColTitleRows", "1");
  ColDesc(out, 1, "STRTYPE", "", "Label");
  for (std::size_t i = 0; i < columns; ++i) ColDesc(out, int(i + 2), "AMTTYPE", titles[i], "Amount");
  out.Open("ReportData");
  out.Raw(body);
  out.Close("ReportData");
  out.Close("ReportRet");
  return Ok();
}

Status ReportQuery(RequestContext& ctx, const Family& f) {
  const xml::Node& rq = ctx.rq;
  const std::string type = ChildText(rq, std::string(f.prefix) + "ReportType").value_or("");
  const std::string basis = ChildText(rq, "ReportBasis").value_or("Accrual");
  if (ChildText(rq, "DisplayReport")) return Ok();  // shown on the package's screen, nothing answered
  if (f.budget) return BudgetReport(ctx, type);
  // The postings asked for.
  std::string from, to;
  if (auto period = Child(rq, "ReportPeriod")) {
    from = ChildText(*period, "FromReportDate").value_or("");
    to = ChildText(*period, "ToReportDate").value_or("");
  }
  std::vector<std::string> accounts, entities, classes;
  auto names = [&](const char* filter, std::vector<std::string>& into) {
    if (auto n = Child(rq, filter))
      for (const char* e : {"FullName", "FullNameWithChildren"})
        for (const auto& t : ChildTexts(*n, e)) into.push_back(t);
  };
  names("ReportAccountFilter", accounts);
  names("ReportEntityFilter", entities);
  names("ReportClassFilter", classes);
  auto inList = [](const std::vector<std::string>& list, const std::string& v) {
    if (list.empty()) return true;
    for (const auto& l : list)
      if (v == l || v.rfind(l + ":", 0) == 0) return true;
    return false;
  };
  auto& s = ctx.company.db().Prepare(
      "SELECT a.account_type, a.full_name, p.txn_type, p.txn_date, p.amount, COALESCE(n.full_name, ''), "
      "COALESCE(c.full_name, '') FROM postings p JOIN accounts a ON a.list_id = p.account_id "
      "LEFT JOIN names n ON n.list_id = p.entity_id LEFT JOIN classes c ON c.list_id = p.class_id "
      "WHERE p.is_voided = 0 AND (?1 = '' OR p.txn_date >= ?1) AND (?2 = '' OR p.txn_date <= ?2) "
      "ORDER BY a.account_type, a.full_name, p.txn_date, p.id");
  s.Bind(1, std::string_view(from)).Bind(2, std::string_view(to));
  struct Posting {
    std::string accountType, account, txnType, date, entity;
    std::int64_t amount;
  };
  std::vector<Posting> postings;
  while (s.Step()) {
    Posting p{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(5), s.Int(4)};
    if (!inList(accounts, p.account) || !inList(entities, p.entity) || !inList(classes, s.Text(6))) continue;
    postings.push_back(std::move(p));
  }
  s.Reset();

  Reply& out = ctx.out;
  out.Open("ReportRet");
  out.Leaf("ReportTitle", type);
  out.Leaf("ReportSubtitle", from.empty() ? "All Transactions" : from + " through " + to);
  out.Leaf("ReportBasis", basis);
  std::string rows;
  Reply body(rows);
  int n = 0;
  std::int64_t total = 0;
  if (f.summary) {
    // A text row per account type, a data row per account, a total per type.
    std::string currentType;
    std::map<std::string, std::int64_t> byAccount;
    std::vector<std::string> order;
    auto flush = [&] {
      if (currentType.empty()) return;
      std::int64_t sub = 0;
      for (const auto& a : order) {
        body.Raw("<DataRow rowNumber=\"" + std::to_string(++n) + "\"><RowData rowType=\"account\" value=\"" + Esc(a) + "\"/>");
        Cell(body, 1, a);
        Cell(body, 2, Money(byAccount[a]));
        body.Raw("</DataRow>");
        sub += byAccount[a];
      }
      body.Raw("<TotalRow rowNumber=\"" + std::to_string(++n) + "\">");
      Cell(body, 1, "Total " + currentType);
      Cell(body, 2, Money(sub));
      body.Raw("</TotalRow>");
      byAccount.clear();
      order.clear();
    };
    for (const auto& p : postings) {
      if (p.accountType != currentType) {
        flush();
        currentType = p.accountType;
        body.Raw("<TextRow rowNumber=\"" + std::to_string(++n) + "\" value=\"" + Esc(currentType) + "\"/>");
      }
      if (!byAccount.count(p.account)) order.push_back(p.account);
      byAccount[p.account] += p.amount;
      total += p.amount;
    }
    flush();
  } else {
    for (const auto& p : postings) {
      body.Raw("<DataRow rowNumber=\"" + std::to_string(++n) + "\"><RowData rowType=\"account\" value=\"" + Esc(p.account) + "\"/>");
      Cell(body, 1, p.txnType);
      Cell(body, 2, p.date);
      Cell(body, 3, p.account);
      Cell(body, 4, Money(p.amount));
      body.Raw("</DataRow>");
      total += p.amount;
    }
  }
  body.Raw("<TotalRow rowNumber=\"" + std::to_string(++n) + "\">");
  Cell(body, 1, "TOTAL");
  Cell(body, f.summary ? 2 : 4, Money(total));
  body.Raw("</TotalRow>");
  const int columns = f.summary ? 2 : 4;
  out.Leaf("NumRows", std::to_string(n));
  out.Leaf("NumColumns", std::to_string(columns));
  out.Leaf("NumColTitleRows", "1");
  const char* titles[] = {"", "Type", "Date", "Account", "Amount"};
  const char* kinds[] = {"", "TxnType", "Date", "Account", "Amount"};
  const char* dataTypes[] = {"", "STRTYPE", "DATETYPE", "STRTYPE", "AMTTYPE"};
  for (int c = 1; c <= columns; ++c) {
    const int k = f.summary ? (c == 1 ? 3 : 4) : c;
    out.Raw("<ColDesc colID=\"" + std::to_string(c) + "\" dataType=\"" + dataTypes[k] + "\"><ColTitle titleRow=\"1\" value=\"" +
            titles[k] + "\"/><ColType>" + kinds[k] + "</ColType></ColDesc>");
  }
  out.Open("ReportData");
  out.Raw(rows);
  out.Close("ReportData");
  out.Close("ReportRet");
  return Ok();
}

}  // namespace

void AddReportKinds(Kinds& k) {
  for (const Family& f : kFamilies) {
    const std::string p = f.prefix;
    std::string line = p + "ReportType! DisplayReport";
    if (f.budget) {
      line += " FiscalYear:int BudgetCriterion:enum(Accounts,AccountsAndClasses,AccountsAndCustomers) "
              "SummarizeBudgetColumnsBy:enum(Date,Class,Customer) SummarizeBudgetRowsBy:enum(Account,Class,Customer)";
    } else if (p == "Time") {
      line += " ReportPeriod:any|ReportDateMacro ReportEntityFilter:any ReportItemFilter:any ReportClassFilter:any "
              "SummarizeColumnsBy IncludeColumn*@7.0 IncludeSubcolumns ReportCalendar ReturnRows ReturnColumns";
    } else {
      line += Filters(p != "PayrollDetail" && p != "PayrollSummary") + f.options;
    }
    k.Add(p + "ReportQueryRq", line, [&f](RequestContext& ctx) { return ReportQuery(ctx, f); });
  }
}

}  // namespace qbxmlrp
