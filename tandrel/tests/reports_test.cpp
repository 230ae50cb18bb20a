// The report request: query texts per family as golden texts, the date macros at a fixed day,
// a saved query read back, and the two indentation passes over tables of rows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "fake_processor.h"
#include "member_names.h"
#include "schema_check.h"
#include "test_list.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/export/DBInterface.h"
#include "tandrel/reports/ReportResults.h"
#include "tandrel/reports/Report.h"
#include "xml/document.h"

namespace tandrel {
namespace {

// Drives a report object both ways: settings go in by direct call or by member name and come out
// of SaveToXml as query text, while answers and saved queries go in as XML and come out as
// settings, headers and rows. SetUp empties the library state, builds the enumeration tables and
// sets the session's version, in that order, because the texts depend on the tables and the
// version. Tests that change the version or install a processor write to that same shared state,
// which TearDown empties again. The indentation tests skip the XML: they build rows by hand, call
// ComputeIndentLevels, and read back levels and full names.
class ReportRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    BuildEnumerations();
    State().session.versionNumber = 130000;
  }
  void TearDown() override { ResetLibraryState(); }
};


// Late binders that cache member numbers rely on each interface's order.
TEST(ReportInterfaces, ListTheirMembersInSlotOrder) {
  // Each string holds one interface's member names in slot order, separated by spaces, so adding,
  // removing or moving a member of an interface means changing its string too. The pairs hold the
  // objects by ComPtr, which keeps them alive until the loop has read their tables.
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<Report>(),
       "Title Subtitle MaxRows MaxColumns ColumnTitleRows ColumnHeaders ReportRows DisplayReport "
       "BudgetFiscalYear BudgetCriterion BudgetSummarizeColumnsBy BudgetSummarizeRowsBy BaseReport "
       "StartDate EndDate Filters SummarizeRowsBy InUseAccountsOnly BalanceAsOfReportEndDate "
       "SummarizeColumnsBy IncludeSubColumns ReportCalendar ReturnRows ReturnColumns UserData "
       "DetailLevelFilter PostingStatusFilter Basis DateMacro SaveToXml Refresh2 Refresh FromDom "
       "FromDomString LoadFromXml"},
      {com::MakeObject<rptColumnHeaders>(),
       "UserSet Clear Add Item Count NewEnum AddObject Remove"},
      {com::MakeObject<rptColumnHeader>(),
       "ID DataType TitleRow Title Field TitleLines TitleText"},
      {com::MakeObject<rptRows>(),
       "Clear Add AddWithKey Item Count NewEnum AddObject Remove"},
      {com::MakeObject<rptRow>(),
       "RowType RowNumber Text Name RowDataType RowDataValue CollectionIndex IndentLevel UserData FullName "
       "Columns"},
      {com::MakeObject<rptColumns>(),
       "Clear Add Item Count NewEnum AddObject Remove"},
      {com::MakeObject<rptColumn>(),
       "ID Text DataType"},
      {com::MakeObject<rptFilters>(),
       "AccountFilter EntityFilter ItemFilter TxnTypes ClassFilter Clear"},
      {com::MakeObject<rptAccountFilter>(),
       "TypeFilter ListIds FullNames WithChildren FromDom"},
      {com::MakeObject<rptItemFilter>(),
       "TypeFilter ListIds FullNames WithChildren FromDom"},
      {com::MakeObject<rptEntityFilter>(),
       "TypeFilter ListIds FullNames WithChildren FromDom"},
      {com::MakeObject<qcIdList>(),
       "Clear Add Item Count Remove"},
      {com::MakeObject<rptTxnTypeFilter>(),
       "Clear Add Item Count Remove FromDom"},
      {com::MakeObject<rptClassFilter>(),
       "ListIds FullNames WithChildren FromDom"},
      {com::MakeObject<DBInterface>(),
       "DynUpdateInit DynProcessUpdates DatabaseRecursiveUpdates SendOutputToDB"},
  };
  for (const auto& [object, order] : cases) testing::ExpectOnlySlotOrder(object->Table(), order);
}

// A report kind and the query text it writes.
struct QueryCase {
  // Goes into BaseReport, and decides both the request element and the report type: 38 gives
  // GeneralSummaryReportQueryRq with BalanceSheetPrevYearComp.
  std::int32_t report;
  // The whole text is compared, so the order of the elements counts as much as their values.
  const char* text;
};

// Each report kind, set up alike by `set`, writes its query text.
template <std::size_t N, class Set>
void ExpectQueryTexts(const QueryCase (&cases)[N], Set set) {
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.report);
    // A fresh report for each case, since saving can itself add to a report, as report 88 does
    // with its columns. BaseReport is already set when `set` runs.
    auto r = com::MakeObject<Report>();
    r->BaseReport = c.report;
    set(*r);
    EXPECT_EQ(r->SaveToXml(), c.text);
  }
}

// One set of settings goes to ten report kinds, and what is absent from a text is the point of its
// case. The budget report 73 keeps nothing but the fiscal year, which no other text has; 48 drops
// the period, 69 the account filter, and 36, 63, 69, 78 and 83 the basis. Report 89 writes two
// summarize elements that nobody set: those are its defaults.
TEST_F(ReportRequest, QueryTextsOfTheFamilies) {
  const QueryCase cases[] = {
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
           "<ReportBasis>Cash</ReportBasis></CustomSummaryReportQueryRq>"},
  };
  ExpectQueryTexts(cases, [](Report& r) {
    r.StartDate = com::Date{46023};  // 2026-01-01
    r.EndDate = com::Date{46387};    // 2026-12-31
    // Macro 25 is the custom period, which leaves the two dates above as they are. Without a macro
    // no ReportPeriod is written, even with dates set.
    r.SetDateMacro(25);
    r.Filters()->AccountFilter()->FullNames()->Add("Checking");
    // Any spelling by case will do here: "cash" goes out as Cash. The 2 on the next line goes out
    // as NonZero.
    r.SetBasis("cash");
    r.ReturnRows = 2;
    r.BudgetFiscalYear = 2026;
  });
}

// Chosen columns go only into detail-style queries, and the summary style's sub-columns,
// calendar and returned rows and columns only into summary-style ones: the custom summary
// report is of the detail style.
TEST_F(ReportRequest, EachStyleCarriesOnlyItsOwnOptions) {
  const QueryCase cases[] = {
      {38, "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>BalanceSheetPrevYearComp</GeneralSummaryReportType>"
           "<IncludeSubcolumns>true</IncludeSubcolumns><ReportCalendar>FiscalYear</ReportCalendar>"
           "<ReturnColumns>All</ReturnColumns></GeneralSummaryReportQueryRq>"},
      {69, "<TimeReportQueryRq><TimeReportType>TimeByItem</TimeReportType><IncludeSubcolumns>true</IncludeSubcolumns>"
           "<ReportCalendar>FiscalYear</ReportCalendar><ReturnColumns>All</ReturnColumns></TimeReportQueryRq>"},
      {89, "<CustomSummaryReportQueryRq><CustomSummaryReportType>CustomSummary</CustomSummaryReportType>"
           "<SummarizeColumnsBy>TotalOnly</SummarizeColumnsBy><SummarizeRowsBy>IncomeStatement</SummarizeRowsBy>"
           "</CustomSummaryReportQueryRq>"},
      {28, "<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnListByDate</GeneralDetailReportType>"
           "<IncludeColumn>Amount</IncludeColumn></GeneralDetailReportQueryRq>"},
  };
  // The settings are the same for the four reports, and each text shows which of them got through.
  // Reports 38 and 69 write the sub-columns, the calendar (1 is FiscalYear) and the returned
  // columns (3 is All) but not the chosen column; 28 writes the chosen column alone; 89 writes
  // none of the four, just its two default summarize elements.
  ExpectQueryTexts(cases, [](Report& r) {
    r.ColumnHeaders()->Add(8);  // Amount
    r.IncludeSubColumns = true;
    r.ReportCalendar = 1;
    r.ReturnColumns = 3;
  });
}

TEST_F(ReportRequest, ABudgetLeftWithoutAYearAsksFor2003AndNothingElse) {
  // The date macro, the account filter and the returned rows are set only to show that a budget
  // query ignores them. A fiscal year of 0 counts as not given, and 2003 is written in its place.
  auto r = com::MakeObject<Report>();
  r->BaseReport = 74;
  r->SetDateMacro(9);
  r->Filters()->AccountFilter()->FullNames()->Add("Checking");
  r->ReturnRows = 2;
  EXPECT_EQ(r->SaveToXml(),
            "<BudgetSummaryReportQueryRq><BudgetSummaryReportType>BalanceSheetBudgetVsActual</BudgetSummaryReportType>"
            "<FiscalYear>2003</FiscalYear></BudgetSummaryReportQueryRq>");
  EXPECT_EQ(r->BudgetFiscalYear, 0);  // the default is sent, not kept
}

TEST_F(ReportRequest, CustomDetailGetsItsTwelveColumnsOnce) {
  auto r = com::MakeObject<Report>();
  r->BaseReport = 88;
  // Saving is not free of effects for report 88: with no columns chosen, it puts its default ones
  // into the report's own ColumnHeaders. The second save has to find them there and add none;
  // otherwise the count would be 24 and the two texts would differ.
  const std::string first = r->SaveToXml();
  EXPECT_EQ(r->SaveToXml(), first);
  EXPECT_EQ(r->ColumnHeaders()->Count(), 12);
  // Only the start of the column list is pinned, together with the default SummarizeRowsBy, which
  // stands directly before it.
  EXPECT_NE(first.find("<SummarizeRowsBy>TotalOnly</SummarizeRowsBy><IncludeColumn>TxnType</IncludeColumn>"
                       "<IncludeColumn>Date</IncludeColumn>"),
            std::string::npos);
}

// The query text at its edges: no macro, no period; a custom period without a start; one name
// and one id under WithChildren (each list counted by itself); a return value outside 1 to 3;
// the basis below qbXML 2.1; DisplayReport only where the package's request has it (3.0 on).
TEST_F(ReportRequest, TheQueryTextAtItsEdges) {
  struct Case {
    const char* what;
    // Written to the session before the report is made; 21000 stands for 2.1 and 30000 for 3.0.
    std::int64_t version;
    std::function<void(Report&)> set;
    const char* body;  // between the report type and the closing tag
  };
  const Case cases[] = {
      {"no macro", 130000, [](Report& r) { r.StartDate = com::Date{46023}; }, ""},
      {"a custom period from no date", 130000,
       [](Report& r) {
         // The start date stays unset here. A custom period still writes both of its ends, with
         // None for the missing one.
         r.EndDate = com::Date{46387};
         r.SetDateMacro(25);
       },
       "<ReportPeriod><FromReportDate>None</FromReportDate><ToReportDate>2026-12-31</ToReportDate></ReportPeriod>"},
      {"one name and one id with their children", 130000,
       [](Report& r) {
         auto f = r.Filters()->EntityFilter();
         // The limit of one entry under WithChildren holds for names and for ids separately, so
         // one of each passes although the filter has two entries. Two names raise
         // kErrWithChildren, as RefusedSettings shows.
         f->SetWithChildren(true);
         f->FullNames()->Add("Ann");
         f->ListIds()->Add("C1");
       },
       "<ReportEntityFilter><FullNameWithChildren>Ann</FullNameWithChildren><ListIDWithChildren>C1"
       "</ListIDWithChildren></ReportEntityFilter>"},
      {"rows and columns returned outside 1 to 3", 130000,
       [](Report& r) {
         // Values out of range are left out of the text without an error, unlike a bad basis,
         // which is refused.
         r.ReturnRows = 4;
         r.ReturnColumns = -1;
       },
       ""},
      {"the basis below 2.1", 20000, [](Report& r) { r.SetBasis("Accrual"); }, ""},
      {"the basis from 2.1", 21000, [](Report& r) { r.SetBasis("Accrual"); }, "<ReportBasis>Accrual</ReportBasis>"},
      {"shown from 3.0", 30000, [](Report& r) { r.DisplayReport = true; }, "<DisplayReport>1</DisplayReport>"},
      {"not shown below 3.0", 21000, [](Report& r) { r.DisplayReport = true; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State().session.versionNumber = c.version;
    auto r = com::MakeObject<Report>();
    r->BaseReport = 38;
    c.set(*r);
    EXPECT_EQ(r->SaveToXml(), std::string("<GeneralSummaryReportQueryRq><GeneralSummaryReportType>BalanceSheetPrevYearComp"
                                          "</GeneralSummaryReportType>") +
                                  c.body + "</GeneralSummaryReportQueryRq>");
  }
  // A chosen column the answer marked unsupported (no field) cannot be asked for.
  auto r = com::MakeObject<Report>();
  // The session is still at 21000 from the last case of the loop.
  r->BaseReport = 28;
  // Add accepts field 0. The error comes only when SaveToXml has to turn the field into a name, so
  // a report can hold such a header as long as it is not asked for.
  r->ColumnHeaders()->Add(0);
  EXPECT_EQ(testing::RaisedNumber([&] { r->SaveToXml(); }), static_cast<std::uint32_t>(kErrInvalidEnumValue));
}

TEST_F(ReportRequest, RefusedSettings) {
  struct Case {
    // Holds all the calls of a case, so the test pins the error number but not which of the calls
    // raises it.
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
    // The error is caught by hand so that its number can be compared; a case that raises nothing
    // is reported by the ADD_FAILURE.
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
  // Macros 3, 14, 15 and 21 keep the time of day, while 5, 7, 16, 18 and 23 give whole days. Seen
  // from 13 May 2026: 3 is Sunday 10 to Saturday 16 May, 5 is all of May, 7 is April to June, 14
  // is April, 15 runs from 1 April to now, 16 is January to March, 18 is the year 2025, 21 is 14
  // May to 11 June, and 23 is July to September.
  for (const Case& c : {Case{3, 46152 + 0.625, 46158 + 0.625}, Case{5, 46143, 46173}, Case{7, 46113, 46203},
                        Case{14, 46113 + 0.625, 46142 + 0.625}, Case{15, 46113 + 0.625, now},
                        Case{16, 46023, 46112}, Case{18, 45658, 46022},
                        Case{21, 46156 + 0.625, 46184 + 0.625}, Case{23, 46204, 46295}}) {
    SCOPED_TRACE(c.macro);
    auto r = com::MakeObject<Report>();
    // The moment is handed in, so the expected dates do not depend on the clock of the machine
    // that runs the test.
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
  // Set by number and written as a name, so the reading has to map the name back to the same 23.
  saved->SummarizeRowsBy = 23;
  saved->InUseAccountsOnly = true;
  saved->SetBasis("Accrual");
  const std::string text = saved->SaveToXml();
  auto loaded = com::MakeObject<Report>();
  loaded->LoadFromXml(text);
  EXPECT_EQ(loaded->BaseReport, 28);
  EXPECT_EQ(loaded->DateMacro(), 25);
  EXPECT_EQ(loaded->StartDate.days, 46023);
  // Positions in the lists start at 1.
  EXPECT_EQ(loaded->Filters()->ClassFilter()->FullNames()->Item(com::Variant(std::int32_t{1})), "Unrestricted");
  EXPECT_EQ(loaded->Filters()->TxnTypes()->Count(), 1);
  EXPECT_EQ(loaded->SummarizeRowsBy, 23);
  EXPECT_TRUE(loaded->InUseAccountsOnly);
  EXPECT_EQ(loaded->Basis(), "Accrual");
  // Saving the loaded report again covers what is not checked one by one above, such as the end
  // date: a written setting lost or changed in reading would alter the text.
  EXPECT_EQ(loaded->SaveToXml(), text);
}

// A query text is written whatever the session's version (it is also a saved definition), and
// sent at it: where the package's message set lacks the report's request, the package's
// refusal of the message is what the caller gets, not an error of the library's own.
TEST_F(ReportRequest, AQueryIsWrittenAndSentWhateverTheVersion) {
  // Has to exist before the first request goes out, and lasts until the end of the test.
  const schema_check::Paused olderSetsLackTheseRequests;
  auto processor = com::MakeObject<testing::FakeProcessor>();
  // The fake processor answers with this failure, so an error seen by the caller can be told apart
  // from one raised by the library.
  processor->fail = true;
  processor->failure = static_cast<std::int32_t>(0x80040400u);
  processor->failureText = "QuickBooks found an error when parsing the provided XML text stream.";
  State().session.processor = processor;
  struct Case {
    std::int32_t report;
    const char* versionText;
    std::int64_t version;
  };
  for (const Case& c : {Case{38, "1.0", 10000}, Case{73, "2.0", 20000}, Case{83, "2.1", 21000}}) {
    SCOPED_TRACE(c.report);
    // The session keeps its version twice, as text and as a number, and the two have to agree:
    // "2.1" goes with 21000.
    State().session.qbxmlVersion = c.versionText;
    State().session.versionNumber = c.version;
    // One processor serves the three cases. Without this, the count of one sent message below
    // would fail from the second case on.
    processor->sent.clear();
    auto r = com::MakeObject<Report>();
    r->BaseReport = c.report;
    // Must not raise, although the version set above may have no such request.
    const std::string query = r->SaveToXml();
    EXPECT_NE(query.find("ReportQueryRq>"), std::string::npos);
    // The expected text is the failure number in hex, a fixed prefix, and the processor's own
    // words unchanged.
    EXPECT_EQ(testing::RaisedText([&] { r->Refresh(); }), "80040400 XMLBldr: " + processor->failureText);
    // An assertion rather than an expectation, because the next line indexes the first message.
    ASSERT_EQ(processor->sent.size(), 1u);
    // The saved text has to appear whole within the message sent, so saving and sending share one
    // form of the query.
    EXPECT_NE(processor->sent[0].find(query), std::string::npos);
  }
}

// A saved query that begins with a declaration reads nothing, nor does a kind element of no
// report family; one that does not parse fails. Either way the filters were emptied first.
TEST_F(ReportRequest, LoadFromXmlEmptiesTheFiltersFirst) {
  struct Case {
    const char* text;
    std::int32_t number;  // 0: no error
  };
  for (const Case& c : {Case{"<?xml version=\"1.0\"?><GeneralDetailReportQueryRq><GeneralDetailReportType>"
                             "TxnListByDate</GeneralDetailReportType></GeneralDetailReportQueryRq>",
                             0},
                        Case{"<GeneralDetailReportQueryRq><OtherReportType>TxnListByDate</OtherReportType>"
                             "</GeneralDetailReportQueryRq>",
                             0},
                        Case{"<GeneralDetailReportQueryRq>", 91}}) {
    SCOPED_TRACE(c.text);
    auto r = com::MakeObject<Report>();
    // Two marks for the checks below: the report kind has to survive the load, and the class name
    // must not. TxnListByDate in the first two texts belongs to report 28, so a BaseReport of 38
    // afterwards shows that nothing was read from them.
    r->BaseReport = 38;
    r->Filters()->ClassFilter()->FullNames()->Add("Unrestricted");
    std::int32_t number = 0;
    try {
      r->LoadFromXml(c.text);
    } catch (const com::ComError& e) {
      number = e.number();
    }
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(r->BaseReport, 38);
    // Holds for the failing text too. A caller whose load fails has therefore already lost the
    // filters set before it.
    EXPECT_EQ(r->Filters()->ClassFilter()->FullNames()->Count(), 0);
  }
}

// A count or a column number that is no number fails the reading; what came before it stays.
TEST_F(ReportRequest, AnAnswerWithANumberThatIsNoneFails) {
  for (const char* answer :
       {"<R><ReportRet><ReportTitle>Profit</ReportTitle><NumRows>many</NumRows></ReportRet></R>",
        "<R><ReportRet><ReportTitle>Profit</ReportTitle><ColDesc colID=\"x\"/></ReportRet></R>"}) {
    SCOPED_TRACE(answer);
    xml::Document doc;
    // Both answers are well-formed XML, so the failure has to come from FromDom and not from the
    // parser.
    ASSERT_TRUE(doc.LoadXml(answer));
    auto r = com::MakeObject<Report>();
    EXPECT_THROW(r->FromDom(*doc.documentElement()), com::ComError);
    // Reading fills the report as it goes and undoes nothing when it fails, so after an error the
    // report may hold part of the answer.
    EXPECT_EQ(r->Title, "Profit");
  }
}

// Each column description's data type name as its variant type (an unknown one leaves the type
// as it was), a column type marked unsupported as no field; the headers an earlier answer left go,
// the caller's choice of columns stays, and a second answer's rows follow the first's.
TEST_F(ReportRequest, AnAnswersHeadersAndRowsAsTheyCame) {
  // The codes are the Automation variant types: 8 string, 7 date, 6 currency, 3 long, 11 boolean
  // and 4 single. A new header starts at 0, which is what the unknown MYSTERYTYPE leaves in place.
  const std::pair<const char*, std::int32_t> types[] = {
      {"STRTYPE", 8}, {"DATETYPE", 7},  {"AMTTYPE", 6},     {"INTTYPE", 3},          {"BOOLTYPE", 11},
      {"QUANTYPE", 6}, {"PERCENTTYPE", 4}, {"TIMEINTERVALTYPE", 4}, {"ENUMTYPE", 8}, {"MYSTERYTYPE", 0}};
  std::string answer = "<R statusCode=\"0\"><ReportRet>";
  for (const auto& [name, code] : types)
    answer += std::string("<ColDesc colID=\"1\" dataType=\"") + name + "\"><ColType>Unsupported Column</ColType></ColDesc>";
  // One column with a real type follows the ten unsupported ones, and then three kinds of row, the
  // last of them unknown.
  answer += "<ColDesc colID=\"2\"><ColType>Amount</ColType></ColDesc>"
            "<ReportData><TextRow rowNumber=\"1\" value=\"Income\"/><DataRow rowNumber=\"2\"/><NoteRow/></ReportData>"
            "</ReportRet></R>";
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(answer));
  auto r = com::MakeObject<Report>();
  // The caller's choice before the answer arrives. This header is dropped with the other old ones,
  // so the count below is 11 and not 12, but the UserSet mark it caused stays true.
  r->ColumnHeaders()->Add(7);
  r->FromDom(*doc.documentElement());
  const auto& headers = r->ColumnHeaders()->headers();
  // Asserted because the loop below indexes the headers by the table's positions.
  ASSERT_EQ(headers.size(), std::size(types) + 1);
  for (std::size_t i = 0; i < std::size(types); ++i) {
    SCOPED_TRACE(types[i].first);
    EXPECT_EQ(headers[i]->DataType, types[i].second);
    EXPECT_EQ(headers[i]->Field, 0);
  }
  // The field is compared with what the enumeration itself gives for the name. Both could be 0 if
  // the name were unknown, which the next check rules out.
  EXPECT_EQ(headers.back()->Field, XmlToEnum("Amount", qoeReportField));
  EXPECT_NE(headers.back()->Field, 0);
  EXPECT_TRUE(r->ColumnHeaders()->UserSet);

  // Rows keep the answer's order and their places; a row element of no known kind has none.
  r->FromDom(*doc.documentElement());
  const auto& rows = r->ReportRows()->rows();
  // Three rows read twice. Indexes 3 to 5 are those of the second reading, and CollectionIndex
  // runs on from 1 to 6 instead of starting again.
  ASSERT_EQ(rows.size(), 6u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->CollectionIndex, static_cast<std::int32_t>(i + 1));
  EXPECT_EQ(rows[3]->RowType, 1);
  EXPECT_EQ(rows[3]->Text, "Income");
  EXPECT_EQ(rows[4]->RowType, 2);
  EXPECT_EQ(rows[5]->RowType, 0);
  // Headers are replaced where rows are appended: still 11 after the second answer, not 22.
  EXPECT_EQ(r->ColumnHeaders()->Count(), static_cast<std::int32_t>(std::size(types) + 1));

  // A reply without its report reads nothing and leaves no headers.
  xml::Document bare;
  ASSERT_TRUE(bare.LoadXml("<R statusCode=\"0\"/>"));
  auto empty = com::MakeObject<Report>();
  empty->FromDom(*bare.documentElement());
  EXPECT_EQ(empty->ColumnHeaders()->Count(), 0);
  EXPECT_EQ(empty->ReportRows()->Count(), 0);
  EXPECT_EQ(empty->MaxRows + empty->MaxColumns + empty->ColumnTitleRows, 0);
  EXPECT_FALSE(empty->ColumnHeaders()->UserSet);

  // A column type of no field and a basis other than cash or accrual end the reading.
  const std::pair<const char*, std::uint32_t> refused[] = {
      {"<ColDesc colID=\"1\"><ColType>NoSuchColumn</ColType></ColDesc>", 0x800403F0u},
      {"<ReportBasis>Weekly</ReportBasis>", 0x80040A2Au},
  };
  for (const auto& [element, number] : refused) {
    SCOPED_TRACE(element);
    xml::Document bad;
    ASSERT_TRUE(bad.LoadXml(std::string("<R><ReportRet><ReportTitle>Profit</ReportTitle>") + element + "</ReportRet></R>"));
    auto report = com::MakeObject<Report>();
    try {
      report->FromDom(*bad.documentElement());
      ADD_FAILURE() << "read";
    } catch (const com::ComError& e) {
      // Error numbers are signed, and values from 0x80000000 up are negative in 32 bits; the cast
      // lets them be compared with the hex numbers of the table.
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), number);
    }
    EXPECT_EQ(report->Title, "Profit");
  }
}

// A report set up and read back by member name: its query text is the one the same settings
// give directly, a saved query reads back through FromDomString, and wrong values are refused.
TEST_F(ReportRequest, TheReportAnswersByMemberName) {
  auto r = com::MakeObject<Report>();
  // A second reference to the same object, so what is put by name can be checked directly through
  // `r` and the other way round.
  com::ComPtr<com::IDispatch> late(r.get());
  const std::pair<const char*, com::Variant> settings[] = {
      {"BaseReport", com::Variant(38)},         {"StartDate", com::Variant(com::Date{46023})},
      {"EndDate", com::Variant(com::Date{46387})}, {"DateMacro", com::Variant(25)},
      {"Basis", com::Variant("cash")},          {"ReturnRows", com::Variant(2)},
      {"BudgetFiscalYear", com::Variant(2026)}, {"InUseAccountsOnly", com::Variant(true)},
  };
  for (const auto& [name, value] : settings) com::Put(late, name, value);
  com::Call(com::Get(com::Get(com::Get(late, "Filters"), "AccountFilter"), "FullNames"), "Add", com::Variant("Checking"));
  // The basis reads back in its standard spelling, not as it was put.
  EXPECT_EQ(com::Get(late, "Basis").ToString(), "Cash");
  EXPECT_EQ(com::Get(late, "BudgetFiscalYear").ToInt32(), 2026);
  EXPECT_EQ(com::Get(late, "StartDate").ToDate().days, 46023);
  const std::string text = com::Call(late, "SaveToXml").ToString();
  EXPECT_NE(text.find("<GeneralSummaryReportType>BalanceSheetPrevYearComp</GeneralSummaryReportType>"), std::string::npos);
  EXPECT_NE(text.find("<ReturnRows>NonZero</ReturnRows>"), std::string::npos);

  xml::Document doc;
  doc.LoadXml(text);
  auto copy = com::MakeObject<Report>();
  // Despite its name the member is handed the document's element here, not a string.
  com::Call(com::ComPtr<com::IDispatch>(copy.get()), "FromDomString", com::Variant(doc.documentElement()));
  EXPECT_EQ(copy->BaseReport, 38);
  EXPECT_EQ(copy->SaveToXml(), text);

  com::Put(late, "UserData", com::Variant("mine"));
  EXPECT_EQ(com::Get(late, "UserData").ToString(), "mine");
  EXPECT_THROW(com::Put(late, "BudgetFiscalYear", com::Variant(70000)), com::ComError);
  // A refused value leaves the earlier one in place.
  EXPECT_EQ(r->BudgetFiscalYear, 2026);
  EXPECT_THROW(com::PutRef(late, "Filters", com::Get(late, "ReportRows")), com::ComError);
  // The row collection can be replaced as a whole, provided the new object is of the right kind:
  // the same PutRef with a row collection for Filters was refused above.
  auto rows = com::MakeObject<rptRows>();
  rows->Add();
  com::PutRef(late, "ReportRows", com::Variant(rows));
  EXPECT_EQ(r->ReportRows()->Count(), 1);
  // FromDom takes an element; XML given as text is an error and is not parsed.
  EXPECT_THROW(com::Call(late, "FromDom", com::Variant("<x/>")), com::ComError);
}

// An answer read into the result objects, then walked by member name as a caller would.
TEST_F(ReportRequest, TheResultObjectsAnswerByMemberName) {
  // The answer has two columns and two rows. Column 1 has an empty title in row 1, column 2 has
  // one title in each of two rows, and the data row carries both a row value and two cells, so
  // each level of the result objects has something to read.
  xml::Document doc;
  doc.LoadXml(
      "<GeneralSummaryReportQueryRs statusCode=\"0\"><ReportRet><ReportTitle>Profit</ReportTitle>"
      "<NumRows>2</NumRows><NumColumns>2</NumColumns><NumColTitleRows>2</NumColTitleRows>"
      "<ColDesc colID=\"1\" dataType=\"STRTYPE\"><ColTitle titleRow=\"1\"/><ColType>Label</ColType></ColDesc>"
      "<ColDesc colID=\"2\" dataType=\"AMTTYPE\"><ColTitle titleRow=\"1\" value=\"Jan\"/>"
      "<ColTitle titleRow=\"2\" value=\"Total\"/><ColType>Amount</ColType></ColDesc>"
      "<ReportData><TextRow rowNumber=\"1\" value=\"Income\"/>"
      "<DataRow rowNumber=\"2\"><RowData rowType=\"account\" value=\"Sales\"/>"
      "<ColData colID=\"1\" value=\"Sales\"/><ColData colID=\"2\" value=\"12.50\" dataType=\"AMTTYPE\"/></DataRow>"
      "</ReportData></ReportRet></GeneralSummaryReportQueryRs>");
  auto report = com::MakeObject<Report>();
  report->FromDom(*doc.documentElement());
  com::ComPtr<com::IDispatch> late(report.get());

  auto headers = com::Get(late, "ColumnHeaders");
  EXPECT_EQ(com::Get(headers, "Count").ToInt32(), 2);
  EXPECT_FALSE(com::Get(headers, "UserSet").ToBool());
  auto amount = com::Call(headers, "Item", com::Variant(2));
  EXPECT_EQ(com::Get(amount, "ID").ToInt32(), 2);
  EXPECT_EQ(com::Get(amount, "DataType").ToInt32(), 6);
  // With Jan in title row 1 and Total in row 2, Title gives Total, while Jan is reached only
  // through TitleText with its row number.
  EXPECT_EQ(com::Get(amount, "Title").ToString(), "Total");
  EXPECT_EQ(com::Get(amount, "TitleLines").ToInt32(), 2);
  EXPECT_EQ(com::Get(amount, "TitleText", com::Variant(1)).ToString(), "Jan");
  com::Put(amount, "TitleText", com::Variant(1), com::Variant("February"));
  EXPECT_EQ(com::Get(amount, "TitleText", com::Variant(1)).ToString(), "February");
  // The column has two title lines, so a third is an error and not an empty text.
  EXPECT_THROW(com::Get(amount, "TitleText", com::Variant(3)), com::ComError);
  com::Put(amount, "TitleLines", com::Variant(std::int16_t{1}));
  EXPECT_EQ(com::Get(amount, "TitleText", com::Variant(1)).ToString(), "");
  com::Call(headers, "Add", com::Variant(3));
  // Reading an answer left UserSet false; adding one column by hand turns it true.
  EXPECT_TRUE(com::Get(headers, "UserSet").ToBool());
  com::Call(headers, "Remove", com::Variant(1));
  // Two headers from the answer, one added and one removed.
  EXPECT_EQ(com::Get(headers, "Count").ToInt32(), 2);

  auto rows = com::Get(late, "ReportRows");
  int walked = 0;
  com::ForEach(rows, [&](const com::Variant& row) {
    ++walked;
    EXPECT_EQ(com::Get(row, "CollectionIndex").ToInt32(), walked);
  });
  // The checks inside the walk would pass unnoticed if no row were visited, so the number of
  // visits is checked as well.
  EXPECT_EQ(walked, 2);
  auto data = com::Call(rows, "Item", com::Variant(2));
  EXPECT_EQ(com::Get(data, "RowType").ToInt32(), 2);
  EXPECT_EQ(com::Get(data, "RowDataValue").ToString(), "Sales");
  auto columns = com::Get(data, "Columns");
  EXPECT_EQ(com::Get(columns, "Count").ToInt32(), 2);
  auto value = com::Call(columns, "Item", com::Variant(2));
  EXPECT_EQ(com::Get(value, "Text").ToString(), "12.50");
  // A cell keeps the type name from the answer as text, whereas the column's header has turned the
  // same AMTTYPE into the number 6.
  EXPECT_EQ(com::Get(value, "DataType").ToString(), "AMTTYPE");
  com::Put(data, "UserData", com::Variant(7));
  EXPECT_EQ(com::Get(data, "UserData").ToInt32(), 7);
  // UserData takes an object by reference as well as a plain value, and the object replaces the 7
  // put before.
  com::PutRef(data, "UserData", value);
  EXPECT_EQ(com::Get(com::Get(data, "UserData"), "Text").ToString(), "12.50");

  // Keys ignore case: the row added as MINE is found as mine, and a second key Mine counts as a
  // duplicate and is refused.
  auto keyed = com::Call(rows, "AddWithKey", com::Variant("MINE"));
  com::Put(keyed, "Name", com::Variant("own"));
  EXPECT_EQ(com::Get(rows, "Count").ToInt32(), 3);
  EXPECT_EQ(com::Get(com::Call(rows, "Item", com::Variant("mine")), "Name").ToString(), "own");
  EXPECT_THROW(com::Call(rows, "AddWithKey", com::Variant("Mine")), com::ComError);
  // Returns the position of the new entry. Row 1 goes in a second time, so the same row may appear
  // more than once in the collection.
  EXPECT_EQ(com::Call(rows, "AddObject", com::Call(rows, "Item", com::Variant(1))).ToInt32(), 4);
  // `value` is a column, and the row collection accepts only rows.
  EXPECT_THROW(com::Call(rows, "AddObject", value), com::ComError);
  com::Call(rows, "Remove", com::Variant("mine"));
  // Four entries less the one removed by key. The key goes with its row, so looking it up again is
  // an error.
  EXPECT_EQ(com::Get(rows, "Count").ToInt32(), 3);
  EXPECT_THROW(com::Call(rows, "Item", com::Variant("mine")), com::ComError);
}

// The filters by member name: each kind under its own name, read back from a saved filter,
// settable as a whole, and the transaction types with Remove.
TEST_F(ReportRequest, TheFiltersAnswerByMemberName) {
  auto report = com::MakeObject<Report>();
  auto filters = com::Get(com::ComPtr<com::IDispatch>(report.get()), "Filters");
  xml::Document doc;
  doc.LoadXml(
      "<ReportAccountFilter><AccountTypeFilter>Bank</AccountTypeFilter>"
      "<FullNameWithChildren>Checking</FullNameWithChildren></ReportAccountFilter>");
  auto accounts = com::Get(filters, "AccountFilter");
  com::Call(accounts, "FromDom", com::Variant(doc.documentElement()));
  EXPECT_EQ(com::Get(accounts, "TypeFilter").ToInt32(), report->Filters()->AccountFilter()->TypeFilter());
  // Equality alone would also hold if Bank had not been recognised and both sides were 0.
  EXPECT_NE(com::Get(accounts, "TypeFilter").ToInt32(), 0);
  // There is no separate flag in the XML; the element name FullNameWithChildren is what sets
  // WithChildren.
  EXPECT_TRUE(com::Get(accounts, "WithChildren").ToBool());
  EXPECT_EQ(com::Call(com::Get(accounts, "FullNames"), "Item", com::Variant(1)).ToString(), "Checking");

  // The class filter has no type; each filter kind takes only its own kind.
  auto classes = com::Get(filters, "ClassFilter");
  EXPECT_FALSE(com::HasMember(classes, "TypeFilter"));
  EXPECT_TRUE(com::HasMember(com::Get(filters, "ItemFilter"), "TypeFilter"));
  EXPECT_THROW(com::PutRef(filters, "ClassFilter", accounts), com::ComError);
  auto own = com::MakeObject<rptEntityFilter>();
  own->FullNames()->Add("Ada");
  com::PutRef(filters, "EntityFilter", com::Variant(own));
  // Read through the report and not through `own`, which shows that the new filter has taken the
  // old one's place.
  EXPECT_EQ(report->Filters()->EntityFilter()->FullNames()->Count(), 1);
  auto ids = com::MakeObject<qcIdList>();
  ids->Add("80000001-1");
  // `classes` was fetched earlier and is still the report's own class filter, so the list put into
  // it is seen through the report below.
  com::PutRef(classes, "ListIds", com::Variant(ids));
  EXPECT_EQ(report->Filters()->ClassFilter()->ListIds()->Item(com::Variant(1)), "80000001-1");

  auto types = com::Get(filters, "TxnTypes");
  com::Call(types, "Add", com::Variant(3));
  com::Call(types, "Add", com::Variant(10));
  // Removing position 1 moves the later entries down: 10, added second, is now at 1, and position
  // 2 no longer exists.
  com::Call(types, "Remove", com::Variant(1));
  EXPECT_EQ(com::Get(types, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Call(types, "Item", com::Variant(1)).ToInt32(), 10);
  EXPECT_THROW(com::Call(types, "Remove", com::Variant(2)), com::ComError);

  com::Call(filters, "Clear");
  // Clear empties the filters but keeps the objects: the names list is still the very one `own`
  // holds. Anyone holding a filter or list from before therefore sees it emptied, as the account
  // filter fetched at the start also shows.
  EXPECT_EQ(com::Get(com::Get(filters, "EntityFilter"), "FullNames").ToDispatch().get(),
            static_cast<com::IDispatch*>(own->FullNames().get()));
  EXPECT_EQ(own->FullNames()->Count(), 0);
  EXPECT_EQ(com::Get(accounts, "TypeFilter").ToInt32(), 0);
}

// A key none was added with is the collections' not-found error (5), and so is a position
// outside the transaction types or the ids, or any text for the types (added without keys).
TEST_F(ReportRequest, MissingEntriesAreNotFound) {
  auto types = com::MakeObject<rptTxnTypeFilter>();
  types->Add(10);
  auto ids = com::MakeObject<qcIdList>();
  ids->Add("80000001-1");
  auto rows = com::MakeObject<rptRows>();
  // The row stays reachable only by this key or by position; the cases below use a different key.
  rows->AddWithKey("mine");
  struct Case {
    const char* what;
    std::function<void()> look;
  };
  // The text "1" is not taken as position 1, although an entry stands there: text is always a key,
  // and types have none. Positions start at 1, so 0 is outside the list just as 2 is in a list of
  // one.
  const Case cases[] = {
      {"type by text", [&] { types->Item(com::Variant("1")); }},
      {"type past the end", [&] { types->Item(com::Variant(2)); }},
      {"type removed by text", [&] { types->Remove(com::Variant("1")); }},
      {"id by another text", [&] { ids->Item(com::Variant("80000002-1")); }},
      {"id at 0", [&] { ids->Item(com::Variant(0)); }},
      {"row by another key", [&] { rows->Item(com::Variant("yours")); }},
      {"row removed by another key", [&] { rows->Remove(com::Variant("yours")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.look();
      ADD_FAILURE() << "found";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
  // The failed removals have taken nothing away.
  EXPECT_EQ(types->Count(), 1);
  EXPECT_EQ(rows->Count(), 1);
}

// Rows as "kind:first column text" (or the row data value for list-style reports); the
// expected levels and full names.
struct RowCase {
  const char* kind;  // T text, D data, S subtotal, O total, X a row of no kind
  const char* text;
};

// Fills the report's rows straight from the table. With rowData false, {"D", "Sales"} becomes a
// row of type 2 with one column reading Sales; with rowData true the text goes into RowDataValue
// and the row has no columns. Text rows carry theirs in Text either way.
void Load(Report& r, const std::vector<RowCase>& rows, bool rowData) {
  for (const auto& c : rows) {
    auto row = r.ReportRows()->Add();
    // Any letter other than T, D, O and X becomes type 4, a subtotal.
    row->RowType = *c.kind == 'T' ? 1 : *c.kind == 'D' ? 2 : *c.kind == 'O' ? 3 : *c.kind == 'X' ? 0 : 4;
    if (row->RowType == 1) row->Text = c.text;
    else if (rowData) row->RowDataValue = c.text;
    if (row->RowType != 1 && !rowData) {
      row->Columns()->Add()->Text = c.text;
    }
  }
}

TEST_F(ReportRequest, IndentationByTotals) {
  struct Case {
    std::vector<RowCase> rows;
    std::vector<int> levels;
    std::vector<std::string> names;
  };
  // Groups are opened from the bottom up. In the first case Total Income opens a group at level 0,
  // Sales above it gets level 1, and the heading Income closes the group at level 0. Full names
  // are then given from the top down, in capitals and joined by colons, and a total carries the
  // name of its group. In the second case Net Income stays open, which moves the groups above it
  // one level in, and no row from Gross Profit on gets a name.
  const Case cases[] = {
      {{{"T", "Income"}, {"D", "Sales"}, {"O", "Total Income"}}, {0, 1, 0}, {"INCOME", "INCOME:SALES", "INCOME"}},
      {{{"T", "Income"}, {"D", "Gifts"}, {"O", "Total Income"}, {"S", "Gross Profit"}, {"T", "Expense"},
        {"D", "Rent"}, {"O", "Total Expense"}, {"O", "Net Income"}},
       // The closing net total is a group of its own; the gross profit ends the second pass.
       {1, 2, 1, 0, 1, 2, 1, 0},
       {"INCOME", "INCOME:GIFTS", "INCOME", "", "", "", "", ""}},
      // Cost of goods sold closes the group its COGS total opened.
      {{{"T", "Cost of Goods Sold"}, {"D", "Parts"}, {"O", "Total COGS"}},
       {0, 1, 0},
       {"COST OF GOODS SOLD", "COST OF GOODS SOLD:PARTS", "COST OF GOODS SOLD"}},
      // A row of no kind is passed over by both passes.
      {{{"T", "Income"}, {"X", "note"}, {"D", "Sales"}, {"O", "Total Income"}},
       {0, 0, 1, 0},
       {"INCOME", "", "INCOME:SALES", "INCOME"}},
  };
  for (const Case& c : cases) {
    auto r = com::MakeObject<Report>();
    // The report kind chooses the way of indenting: 38 goes by totals, 28 by the row data values.
    // It has to be set before ComputeIndentLevels.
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

// A row of no kind takes the level of the rows below it, as a total does.
TEST_F(ReportRequest, IndentationByRowData) {
  auto r = com::MakeObject<Report>();
  r->BaseReport = 28;
  // The value Checking:Payroll names its two headings, so Checking gets level 0, Payroll 1 and the
  // data row 2. Savings stands under one heading and gets 1, the note above it shares that level,
  // and the last total has nothing below it and gets 0.
  Load(*r, {{"T", "Checking"}, {"T", "Payroll"}, {"D", "Checking:Payroll"}, {"T", "Other"}, {"X", "note"}, {"D", "Savings"},
            {"O", "x"}},
       true);
  r->ComputeIndentLevels();
  std::vector<int> levels;
  for (const auto& row : r->ReportRows()->rows()) levels.push_back(row->IndentLevel);
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 0, 1, 1, 0}));
}

// Thirty-one open groups fit; a thirty-second total ends the first pass at its row.
TEST_F(ReportRequest, IndentationByTotalsHoldsThirtyOneGroups) {
  for (const int totals : {31, 32}) {
    SCOPED_TRACE(totals);
    auto r = com::MakeObject<Report>();
    r->BaseReport = 38;
    std::vector<std::string> names;
    // No heading closes any of these totals, so each group stays open while the rows above it are
    // read. The names count down, which puts G1 at the bottom at level 0 and makes each row above
    // it one level deeper.
    for (int i = totals; i >= 1; --i) names.push_back("Total G" + std::to_string(i));
    std::vector<RowCase> rows;
    // The rows keep only pointers into `names`, so the list of names has to be complete first: a
    // later push_back could move the strings and leave the pointers dangling.
    for (const auto& name : names) rows.push_back({"O", name.c_str()});
    Load(*r, rows, false);
    r->ComputeIndentLevels();
    const auto& loaded = r->ReportRows()->rows();
    EXPECT_EQ(loaded.back()->IndentLevel, 0);
    // The thirty-first total from the bottom is at index 0 when there are 31 and at index 1 when
    // there are 32; in both cases it is the deepest, at level 30.
    EXPECT_EQ(loaded[static_cast<std::size_t>(totals - 31)]->IndentLevel, 30);
    if (totals == 32) EXPECT_EQ(loaded.front()->IndentLevel, 0) << "the thirty-second group is not opened";
  }
}

}  // namespace
}  // namespace tandrel
