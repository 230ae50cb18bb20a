// The report request: query texts per family as golden texts, the date macros at a fixed day,
// a saved query read back, and the two indentation passes over tables of rows.
#include <gtest/gtest.h>

#include "com/error.h"
#include "tandrel/LibraryState.h"
#include "tandrel/reports/Report.h"
#include "xml/document.h"

namespace tandrel {
namespace {

class ReportRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    BuildEnumerations();
    State().session.versionNumber = 130000;
  }
  void TearDown() override { ResetLibraryState(); }
};

TEST_F(ReportRequest, QueryTextsOfTheFamilies) {
  struct Case {
    std::int32_t report;
    const char* text;
  };
  const Case cases[] = {
      {38, "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>BalanceSheetPrevYearComp</GeneralSummaryReportType>"
           "<ReportPeriod><FromReportDate>2026-01-01</FromReportDate><ToReportDate>2026-12-31</ToReportDate></ReportPeriod>"
           "<ReportAccountFilter><FullName>Checking</FullName></ReportAccountFilter><ReturnRows>NonZero</ReturnRows>"
           "<ReportBasis>Cash</ReportBasis></GeneralSummaryReportQueryRq>"},
      {28, "<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnListByDate</GeneralDetailReportType>"
           "<ReportPeriod><FromReportDate>2026-01-01</FromReportDate><ToReportDate>2026-12-31</ToReportDate></ReportPeriod>"
           "<ReportAccountFilter><FullName>Checking</FullName></ReportAccountFilter><ReportBasis>Cash</ReportBasis>"
           "</GeneralDetailReportQueryRq>"},
      {36, "<AgingReportQueryRq><AgingReportType>ARAgingSummary</AgingReportType>"
           "<ReportPeriod><FromReportDate>2026-01-01</FromReportDate><ToReportDate>2026-12-31</ToReportDate></ReportPeriod>"
           "<ReportAccountFilter><FullName>Checking</FullName></ReportAccountFilter></AgingReportQueryRq>"},
      {73, "<BudgetSummaryReportQueryRq><BudgetSummaryReportType>BalanceSheetBudgetOverview</BudgetSummaryReportType>"
           "<FiscalYear>2026</FiscalYear></BudgetSummaryReportQueryRq>"},
      {48, "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>PhysicalInventoryWorksheet</GeneralSummaryReportType>"
           "<ReportAccountFilter><FullName>Checking</FullName></ReportAccountFilter><ReturnRows>NonZero</ReturnRows>"
           "<ReportBasis>Cash</ReportBasis></GeneralSummaryReportQueryRq>"},
      {63, "<JobReportQueryRq><JobReportType>JobEstimatesVsActualsDetail</JobReportType>"
           "<ReportPeriod><FromReportDate>2026-01-01</FromReportDate><ToReportDate>2026-12-31</ToReportDate></ReportPeriod>"
           "<ReportAccountFilter><FullName>Checking</FullName></ReportAccountFilter></JobReportQueryRq>"},
      {69, "<TimeReportQueryRq><TimeReportType>TimeByItem</TimeReportType>"
           "<ReportPeriod><FromReportDate>2026-01-01</FromReportDate><ToReportDate>2026-12-31</ToReportDate></ReportPeriod>"
           "<ReturnRows>NonZero</ReturnRows></TimeReportQueryRq>"},
      {78, "<PayrollDetailReportQueryRq><PayrollDetailReportType>EmployeeStateTaxesDetail</PayrollDetailReportType>"
           "<ReportPeriod><FromReportDate>2026-01-01</FromReportDate><ToReportDate>2026-12-31</ToReportDate></ReportPeriod>"
           "<ReportAccountFilter><FullName>Checking</FullName></ReportAccountFilter></PayrollDetailReportQueryRq>"},
      {83, "<PayrollSummaryReportQueryRq><PayrollSummaryReportType>EmployeeEarningsSummary</PayrollSummaryReportType>"
           "<ReportPeriod><FromReportDate>2026-01-01</FromReportDate><ToReportDate>2026-12-31</ToReportDate></ReportPeriod>"
           "<ReportAccountFilter><FullName>Checking</FullName></ReportAccountFilter><ReturnRows>NonZero</ReturnRows></PayrollSummaryReportQueryRq>"},
      {89, "<CustomSummaryReportQueryRq><CustomSummaryReportType>CustomSummary</CustomSummaryReportType>"
           "<ReportPeriod><FromReportDate>2026-01-01</FromReportDate><ToReportDate>2026-12-31</ToReportDate></ReportPeriod>"
           "<ReportAccountFilter><FullName>Checking</FullName></ReportAccountFilter>"
           "<SummarizeColumnsBy>TotalOnly</SummarizeColumnsBy><SummarizeRowsBy>IncomeStatement</SummarizeRowsBy>"
           "<ReturnRows>NonZero</ReturnRows><ReportBasis>Cash</ReportBasis></CustomSummaryReportQueryRq>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    auto r = com::MakeObject<Report>();
    r->BaseReport = c.report;
    r->StartDate = com::Date{46023};  // 2026-01-01
    r->EndDate = com::Date{46387};    // 2026-12-31
    r->SetDateMacro(25);
    r->Filters()->AccountFilter()->FullNames()->Add("Checking");
    r->SetBasis("cash");
    r->ReturnRows = 2;
    r->BudgetFiscalYear = 2026;
    EXPECT_EQ(r->SaveToXml(), c.text);
  }
}

TEST_F(ReportRequest, CustomDetailGetsItsTwelveColumnsOnce) {
  auto r = com::MakeObject<Report>();
  r->BaseReport = 88;
  const std::string first = r->SaveToXml();
  EXPECT_EQ(r->SaveToXml(), first);
  EXPECT_EQ(r->ColumnHeaders()->Count(), 12);
  EXPECT_NE(first.find("<SummarizeRowsBy>TotalOnly</SummarizeRowsBy><IncludeColumn>TxnType</IncludeColumn>"
                       "<IncludeColumn>Date</IncludeColumn>"),
            std::string::npos);
}

TEST_F(ReportRequest, RefusedSettings) {
  struct Case {
    std::function<void(Report&)> set;
    std::int32_t number;
  };
  for (const Case& c : {Case{[](Report& r) { r.SaveToXml(); }, kErrInvalidBaseReport},
                        Case{[](Report& r) { r.SetBasis("none"); }, kErrInvalidBasis},
                        Case{[](Report& r) {
                               r.BaseReport = 28;
                               r.Filters()->EntityFilter()->SetWithChildren(true);
                               r.Filters()->EntityFilter()->FullNames()->Add("A");
                               r.Filters()->EntityFilter()->FullNames()->Add("B");
                               r.SaveToXml();
                             },
                             kErrWithChildren}}) {
    auto r = com::MakeObject<Report>();
    try {
      c.set(*r);
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number);
    }
  }
}

TEST_F(ReportRequest, DateMacrosOnAFixedDay) {
  // Wednesday 2026-05-13 at 15:00.
  const double now = 46155 + 0.625;
  struct Case {
    std::int32_t macro;
    double start, end;
  };
  for (const Case& c : {Case{3, 46152 + 0.625, 46158 + 0.625}, Case{5, 46143, 46173}, Case{7, 46113, 46203},
                        Case{14, 46113, 46142}, Case{16, 46023, 46112}, Case{18, 45658, 46022},
                        Case{21, 46156 + 0.625, 46184 + 0.625}, Case{23, 46204, 46295}}) {
    SCOPED_TRACE(c.macro);
    auto r = com::MakeObject<Report>();
    r->SetDateMacroAt(c.macro, now);
    EXPECT_DOUBLE_EQ(r->StartDate.days, c.start);
    EXPECT_DOUBLE_EQ(r->EndDate.days, c.end);
  }
}

TEST_F(ReportRequest, ASavedQueryReadsBack) {
  auto saved = com::MakeObject<Report>();
  saved->BaseReport = 28;
  saved->StartDate = com::Date{46023};
  saved->EndDate = com::Date{46387};
  saved->SetDateMacro(25);
  saved->Filters()->ClassFilter()->FullNames()->Add("Unrestricted");
  saved->Filters()->TxnTypes()->Add(10);
  saved->SummarizeRowsBy = 23;
  saved->InUseAccountsOnly = true;
  saved->SetBasis("Accrual");
  const std::string text = saved->SaveToXml();
  auto loaded = com::MakeObject<Report>();
  loaded->LoadFromXml(text);
  EXPECT_EQ(loaded->BaseReport, 28);
  EXPECT_EQ(loaded->DateMacro(), 25);
  EXPECT_EQ(loaded->StartDate.days, 46023);
  EXPECT_EQ(loaded->Filters()->ClassFilter()->FullNames()->Item(com::Variant(std::int32_t{1})), "Unrestricted");
  EXPECT_EQ(loaded->Filters()->TxnTypes()->Count(), 1);
  EXPECT_EQ(loaded->SummarizeRowsBy, 23);
  EXPECT_TRUE(loaded->InUseAccountsOnly);
  EXPECT_EQ(loaded->Basis(), "Accrual");
  EXPECT_EQ(loaded->SaveToXml(), text);
}

// Rows as "kind:first column text" (or the row data value for list-style reports); the
// expected levels and full names.
struct RowCase {
  const char* kind;  // T text, D data, S subtotal, O total
  const char* text;
};

void Load(Report& r, const std::vector<RowCase>& rows, bool rowData) {
  for (const auto& c : rows) {
    auto row = r.ReportRows()->Add();
    row->RowType = *c.kind == 'T' ? 1 : *c.kind == 'D' ? 2 : *c.kind == 'O' ? 3 : 4;
    if (row->RowType == 1) row->Text = c.text;
    else if (rowData) row->RowDataValue = c.text;
    if (row->RowType != 1 && !rowData) {
      auto col = com::MakeObject<rptColumn>();
      col->Text = c.text;
      row->columns.push_back(col);
    }
  }
}

TEST_F(ReportRequest, IndentationByTotals) {
  struct Case {
    std::vector<RowCase> rows;
    std::vector<int> levels;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{{"T", "Income"}, {"D", "Sales"}, {"O", "Total Income"}}, {0, 1, 0}, {"INCOME", "INCOME:SALES", "INCOME"}},
      {{{"T", "Income"}, {"D", "Gifts"}, {"O", "Total Income"}, {"S", "Gross Profit"}, {"T", "Expense"},
        {"D", "Rent"}, {"O", "Total Expense"}, {"O", "Net Income"}},
       // The closing net total is a group of its own; the gross profit ends the second pass.
       {1, 2, 1, 0, 1, 2, 1, 0},
       {"INCOME", "INCOME:GIFTS", "INCOME", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    auto r = com::MakeObject<Report>();
    r->BaseReport = 38;
    Load(*r, c.rows, false);
    r->ComputeIndentLevels();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r->ReportRows()->rows()[i]->IndentLevel, c.levels[i]);
      EXPECT_EQ(r->ReportRows()->rows()[i]->FullName, c.names[i]);
    }
  }
}

TEST_F(ReportRequest, IndentationByRowData) {
  auto r = com::MakeObject<Report>();
  r->BaseReport = 28;
  Load(*r, {{"T", "Checking"}, {"T", "Payroll"}, {"D", "Checking:Payroll"}, {"T", "Other"}, {"D", "Savings"}, {"O", "x"}},
       true);
  r->ComputeIndentLevels();
  std::vector<int> levels;
  for (const auto& row : r->ReportRows()->rows()) levels.push_back(row->IndentLevel);
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 0, 1, 0}));
}

}  // namespace
}  // namespace tandrel
