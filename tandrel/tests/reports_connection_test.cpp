// Reports against the private responder: one report of each family over the same postings,
// its totals matching them; a 3151 answer retried once without the refused setting.
#include <gtest/gtest.h>

#include <memory>

#include "com/error.h"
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
    return rows.back()->columns.back()->Text;
  }
};

TEST_F(ReportsAgainstThePackage, EachFamilysTotalsMatchThePostings) {
  struct Case {
    std::int32_t report;
    const char* total;
  };
  // Aging, budget (no budgets kept: nothing), custom summary and detail, general summary and
  // detail, job, time, payroll detail and summary.
  for (const Case c : {Case{36, "35.00"}, Case{73, "0.00"}, Case{89, "35.00"}, Case{88, "35.00"}, Case{38, "35.00"},
                       Case{28, "35.00"}, Case{63, "35.00"}, Case{69, "35.00"}, Case{78, "35.00"}, Case{83, "35.00"}}) {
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
    xmlBldr b;
    b.NewClear();
    b.InsertRawXML(c.query);
    b.NewSendRequest();
    EXPECT_EQ(b.ErrNumber(), 3151);
    EXPECT_NE(b.ErrMsg().find(c.element), std::string::npos) << b.ErrMsg();
  }
}

}  // namespace
}  // namespace tandrel
