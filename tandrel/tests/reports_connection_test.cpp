// Reports against the private responder: one report of each family over the same postings,
// its totals matching them; budget reports from the company's budgets; a 3151 answer retried
// once without the refused setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "com/error.h"
#include "com/late.h"
#include "schema_check.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/reports/Report.h"
#include "package_fixture.h"

namespace tandrel {
namespace {

class ReportsAgainstThePackage : public AgainstThePackage<> {
 protected:
  void SetUp() override {
    AgainstThePackage::SetUp();
    auto* entries = dynamic_cast<JournalEntries*>(company->Collection("JournalEntries").get());
    for (std::int64_t amount : {250000, 100000}) {  // 25.00 and 10.00 into the bank
      auto entry = entries->Add();
      entry->SetTxnDate(com::Date{46357});
      for (bool debit : {true, false}) {
        auto line = entry->Lines()->Add();
        line->SetAccount(debit ? "Checking" : "Contributions:Individual Gifts");
        line->SetAmount(com::Currency{amount});
        line->SetIsDebit(debit);
      }
    }
    ASSERT_EQ(entries->Commit(), 0);
  }
  // The amount of the report's last total row.
  static std::string Total(Report& r) {
    const auto& rows = r.ReportRows()->rows();
    if (rows.empty() || rows.back()->RowType != qbRptRowTypeTotal) return "no total";
    return rows.back()->columns().back()->Text;
  }
};

TEST_F(ReportsAgainstThePackage, EachFamilysTotalsMatchThePostings) {
  struct Case {
    std::int32_t report;
    const char* total;
  };
  // Aging, budget (no budgets kept: nothing), custom summary and detail, general summary and
  // detail, job, time (whose request takes no account filter: every posting, netting to
  // nothing), payroll detail and summary.
  for (const Case c : {Case{36, "35.00"}, Case{73, "0.00"}, Case{89, "35.00"}, Case{88, "35.00"}, Case{38, "35.00"},
                       Case{28, "35.00"}, Case{63, "35.00"}, Case{69, "0.00"}, Case{78, "35.00"}, Case{83, "35.00"}}) {
    SCOPED_TRACE(c.report);
    auto r = com::MakeObject<Report>();
    r->BaseReport = c.report;
    r->Filters()->AccountFilter()->FullNames()->Add("Checking");
    ASSERT_EQ(r->Refresh(), 0);
    EXPECT_EQ(Total(*r), c.total);
    EXPECT_GT(r->ColumnHeaders()->Count(), 0);
    EXPECT_EQ(r->MaxRows, r->ReportRows()->Count());
  }
}

// Budget reports answer the amounts kept for the fiscal year asked: the company's budget by
// account, by month, a class's budget by class, and the budget against the year's postings.
TEST_F(ReportsAgainstThePackage, BudgetReportsAnswerTheCompanysBudgets) {
  const std::string gifts = "Contributions:Individual Gifts";
  for (const std::vector<std::string>& b : {std::vector<std::string>{gifts, "2026", "1", "100.00"},
                                            {gifts, "2026", "12", "50.00"},
                                            {"Program Expenses", "2026", "3", "20.00"},
                                            {"Checking", "2026", "1", "500.00"},
                                            {gifts, "2025", "1", "999.00"},
                                            {gifts, "2026", "1", "70.00", "Unrestricted"},
                                            {"Program Expenses", "2026", "2", "30.00", "Temporarily Restricted"}}) {
    std::vector<std::string> control{"budget"};
    control.insert(control.end(), b.begin(), b.end());
    peer->Control(control);
  }
  struct Case {
    std::int32_t report, criterion, columnsBy, rowsBy;
    std::vector<std::string> rows;  // each row: its label and amounts
  };
  const Case cases[] = {
      // Profit and loss budget overview: income and expense accounts under their types.
      {75, 0, 0, 0,
       {"Expense", "Program Expenses 20.00", "Total Expense 20.00", "Income", "Contributions:Individual Gifts 150.00",
        "Total Income 150.00", "TOTAL 170.00"}},
      // The balance-sheet overview takes the balance-sheet accounts.
      {73, 0, 0, 0, {"Bank", "Checking 500.00", "Total Bank 500.00", "TOTAL 500.00"}},
      // By month: January to December, then the year.
      {75, 0, 1, 0,
       {"Expense", "Program Expenses 0.00 0.00 20.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 20.00",
        "Total Expense 0.00 0.00 20.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 20.00", "Income",
        "Contributions:Individual Gifts 100.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 50.00 150.00",
        "Total Income 100.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 50.00 150.00",
        "TOTAL 100.00 0.00 20.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 50.00 170.00"}},
      // The classes' budget, a row per class, or a column per class.
      {75, 2, 0, 2, {"Temporarily Restricted 30.00", "Unrestricted 70.00", "TOTAL 100.00"}},
      {75, 2, 2, 0,
       {"Expense", "Program Expenses 30.00 0.00 30.00", "Total Expense 30.00 0.00 30.00", "Income",
        "Contributions:Individual Gifts 0.00 70.00 70.00", "Total Income 0.00 70.00 70.00", "TOTAL 30.00 70.00 100.00"}},
      // Against the year's postings (the 35.00 of gifts): actual, budget, over budget.
      {77, 0, 0, 0,
       {"Expense", "Program Expenses 0.00 20.00 -20.00", "Total Expense 0.00 20.00 -20.00", "Income",
        "Contributions:Individual Gifts -35.00 150.00 -185.00", "Total Income -35.00 150.00 -185.00",
        "TOTAL -35.00 170.00 -205.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.report) + "/" + std::to_string(c.criterion) + "/" + std::to_string(c.columnsBy));
    auto r = com::MakeObject<Report>();
    r->BaseReport = c.report;
    r->BudgetFiscalYear = 2026;
    r->BudgetCriterion = c.criterion;
    r->BudgetSummarizeColumnsBy = c.columnsBy;
    r->BudgetSummarizeRowsBy = c.rowsBy;
    ASSERT_EQ(r->Refresh(), 0);
    std::vector<std::string> seen;
    for (const auto& row : r->ReportRows()->rows()) {
      std::string text = row->RowType == qbRptRowTypeText ? row->Text : "";
      for (const auto& col : row->columns()) text += (text.empty() ? "" : " ") + col->Text;
      seen.push_back(text);
    }
    EXPECT_EQ(seen, c.rows);
    EXPECT_EQ(r->ColumnHeaders()->Count(), std::int32_t(c.rows.back().empty() ? 0 : std::count(c.rows.back().begin(),
                                                                                               c.rows.back().end(), ' ') + 1));
  }
}

TEST_F(ReportsAgainstThePackage, TheSummaryRowsAreIndentedUnderTheirAccountType) {
  auto r = com::MakeObject<Report>();
  r->BaseReport = 38;
  ASSERT_EQ(r->Refresh(), 0);
  std::vector<std::string> seen;
  for (const auto& row : r->ReportRows()->rows())
    seen.push_back(std::to_string(row->RowType) + ":" + std::to_string(row->IndentLevel) + ":" + row->FullName);
  EXPECT_EQ(seen, (std::vector<std::string>{"1:1:BANK", "2:2:BANK:CHECKING", "3:1:BANK", "1:1:INCOME",
                                            "2:2:INCOME:CONTRIBUTIONS:INDIVIDUAL GIFTS", "3:1:INCOME", "3:0:"}));
}

// By member name: Refresh2 hands back the whole reply through its argument and reads the rows.
TEST_F(ReportsAgainstThePackage, Refresh2HandsBackTheReplyByReference) {
  auto r = com::MakeObject<Report>();
  com::ComPtr<com::IDispatch> late(r.get());
  com::Put(late, "BaseReport", com::Variant(38));
  com::Variant reply("");
  EXPECT_EQ(com::Call(late, "Refresh2", com::Ref(reply)).ToInt32(), 0);
  EXPECT_NE(reply.ToString().find("<GeneralSummaryReportQueryRs"), std::string::npos);
  EXPECT_EQ(com::Get(com::Get(late, "ReportRows"), "Count").ToInt32(), r->ReportRows()->Count());
  EXPECT_GT(r->ReportRows()->Count(), 0);
}

// A report the package is asked to show is not read: no rows, and the title stays as it was.
TEST_F(ReportsAgainstThePackage, AShownReportIsNotRead) {
  auto r = com::MakeObject<Report>();
  r->BaseReport = 38;
  ASSERT_EQ(r->Refresh(), 0);
  ASSERT_GT(r->ReportRows()->Count(), 0);
  const std::string title = r->Title;
  r->DisplayReport = true;
  std::string reply;
  EXPECT_EQ(r->Refresh2(reply), 0);
  EXPECT_NE(reply.find("<GeneralSummaryReportQueryRs"), std::string::npos);
  EXPECT_EQ(r->ReportRows()->Count(), 0);
  EXPECT_EQ(r->MaxRows, 0);
  EXPECT_EQ(r->Title, title);
}

TEST_F(ReportsAgainstThePackage, A3151IsRetriedOnceWithoutTheRefusedSetting) {
  auto r = com::MakeObject<Report>();
  r->BaseReport = 38;
  r->ReturnRows = 2;
  peer->Control({"status", "GeneralSummaryReportQueryRq", "3151", "ReturnRows is not valid here"});
  ASSERT_EQ(r->Refresh(), 0);
  EXPECT_EQ(r->ReturnRows, 0);
  EXPECT_EQ(Total(*r), "0.00");
  // Refused twice: the second refusal is raised, and the first one's change stays.
  r->SetBasis("Cash");
  peer->Control({"canned", "GeneralSummaryReportQueryRq",
                 "<GeneralSummaryReportQueryRs statusCode=\"3151\" statusSeverity=\"Error\" "
                 "statusMessage=\"Basis refused\"/>"});
  peer->Control({"status", "GeneralSummaryReportQueryRq", "3151", "Basis refused again"});
  try {
    r->Refresh();
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 3151);
    EXPECT_EQ(e.description(), "Basis refused again");
  }
  EXPECT_EQ(r->Basis(), "");
}

// An element of the other style does not fit the report kind: 3151 naming it.
TEST_F(ReportsAgainstThePackage, AnElementOfTheOtherStyleIsRefused) {
  struct Case {
    const char* query;
    const char* element;
  };
  for (const Case& c : {Case{"<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnListByDate</GeneralDetailReportType>"
                             "<ReturnRows>All</ReturnRows></GeneralDetailReportQueryRq>",
                             "ReturnRows"},
                        Case{"<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard"
                             "</GeneralSummaryReportType><IncludeColumn>Amount</IncludeColumn></GeneralSummaryReportQueryRq>",
                             "IncludeColumn"},
                        Case{"<AgingReportQueryRq><AgingReportType>ARAgingSummary</AgingReportType>"
                             "<ReportBasis>Cash</ReportBasis></AgingReportQueryRq>",
                             "ReportBasis"}}) {
    SCOPED_TRACE(c.element);
    const schema_check::Paused refusedOnPurpose;
    xmlBldr b;
    b.NewClear();
    b.InsertRawXML(c.query);
    // The package refuses the whole message as one it cannot parse, naming the element.
    try {
      b.NewSendRequest();
      ADD_FAILURE() << "the package took " << c.query;
    } catch (const com::ComError& e) {
      EXPECT_NE(e.description().find(c.element), std::string::npos) << e.description();
    }
  }
}

}  // namespace
}  // namespace tandrel
