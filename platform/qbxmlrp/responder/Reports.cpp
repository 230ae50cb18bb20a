// The report queries of the ten families: the answer is computed from the company's postings
// for the period, account, entity and class asked, as a summary by account (summary families)
// or one data row per posting (detail families), with the column descriptions and totals.
// An element the report kind does not take is refused with 3151.
#include <map>
#include <vector>

#include "CompanyFile.h"
#include "Kinds.h"
#include "Request.h"
#include "Sql.h"
#include "xml/node.h"

namespace qbxmlrp {
namespace {

struct Family {
  const char* prefix;
  bool summary;      // rows by account; otherwise a row per posting
  bool detailStyle;  // takes the detail elements (columns, rows summary); otherwise the summary ones
  bool basis;        // takes ReportBasis
  bool budget;
};

const Family kFamilies[] = {
    {"Aging", false, true, false, false},          {"BudgetSummary", true, false, false, true},
    {"CustomSummary", true, true, true, false},    {"CustomDetail", false, true, true, false},
    {"GeneralSummary", true, false, true, false},  {"GeneralDetail", false, true, true, false},
    {"Job", true, false, false, false},            {"Time", true, false, true, false},
    {"PayrollDetail", false, true, false, false},  {"PayrollSummary", true, false, false, false},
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

Status ReportQuery(RequestContext& ctx, const Family& f) {
  const xml::Node& rq = ctx.rq;
  const std::string type = ChildText(rq, std::string(f.prefix) + "ReportType").value_or("");
  if (Child(rq, "ReportBasis") && !f.basis)
    return Error(3151, "The ReportBasis element is not valid for a " + std::string(f.prefix) + " report.");
  // The elements of the other style do not fit the report kind.
  static const std::vector<const char*> detailOnly = {"ReportPostingStatusFilter", "SummarizeRowsBy",
                                                      "IncludeColumn", "IncludeAccounts", "ReportOpenBalanceAsOf"};
  static const std::vector<const char*> summaryOnly = {"IncludeSubcolumns", "ReportCalendar", "ReturnRows",
                                                       "ReturnCols"};
  if (!f.budget)
    for (const char* e : f.detailStyle ? summaryOnly : detailOnly)
      if (Child(rq, e)) return Error(3151, "The " + std::string(e) + " element is not valid for a " + f.prefix + " report.");
  const std::string basis = ChildText(rq, "ReportBasis").value_or("Accrual");
  if (ChildText(rq, "DisplayReport")) return Ok();  // shown on the package's screen, nothing answered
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
    if (f.budget) continue;  // the company keeps no budgets: a budget report has no amounts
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
      line += " FiscalYear:int BudgetCriterion SummarizeBudgetColumnsBy SummarizeBudgetRowsBy";
    } else {
      line += " ReportPeriod:any|ReportDateMacro ReportAccountFilter:any ReportEntityFilter:any ReportItemFilter:any "
              "ReportClassFilter:any ReportTxnTypeFilter:any ReportDetailLevelFilter@3.0 ReportPostingStatusFilter@3.0 "
              "SummarizeColumnsBy SummarizeRowsBy IncludeColumn* IncludeAccounts ReportOpenBalanceAsOf IncludeSubcolumns "
              "ReportCalendar ReturnRows ReturnCols ReportBasis";
    }
    k.Add(p + "ReportQueryRq", line, [&f](RequestContext& ctx) { return ReportQuery(ctx, f); });
  }
}

}  // namespace qbxmlrp
