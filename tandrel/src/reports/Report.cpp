/*
 * Builds a report request from the properties of a Report, sends it and turns the reply into
 * headers and indented rows. RunReportQuery drives this: SaveToXml writes the text and empties the
 * earlier rows, the builder sends it, FromDom reads the answer and ComputeIndentLevels then works
 * over the complete rows. The report's family, taken from its descriptor, selects the element
 * names and the options written. FromDomString goes the other way and restores properties from the
 * text of a request. Headers, rows and filters are created on first use, so the code here reaches
 * them through their getters.
 */
#include "tandrel/reports/Report.h"

#include <array>
#include <cmath>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/rptDescriptor.h"
#include "xml/document.h"
#include "xml/node.h"

namespace tandrel {
namespace {

// The values index the names in Prefix, so both must keep the same order, starting at 1.
enum Family { kAging = 1, kBudget, kCustomSummary, kCustomDetail, kGeneralSummary, kGeneralDetail, kJob, kTime,
              kPayrollDetail, kPayrollSummary };

const char* Prefix(std::int32_t family) {
  static const char* const names[] = {"",          "Aging", "BudgetSummary", "CustomSummary", "CustomDetail",
                                      "GeneralSummary", "GeneralDetail", "Job", "Time", "PayrollDetail",
                                      "PayrollSummary"};
  return family >= 1 && family <= 10 ? names[family] : "";
}
// The options each family's request takes: a detail-style report (aging, custom detail and
// summary, general detail, payroll detail) the posting status, summaries, columns, accounts in
// use and the open balance; a summary-style one the columns summary, sub-columns, calendar and
// the rows and columns returned. An option set on a report whose request has no such element is
// left out too, as the package refuses the whole request for it.
enum Option : std::uint32_t {
  kAccountFilter = 1u << 0,
  kTxnTypeFilter = 1u << 1,
  kDetailLevel = 1u << 2,
  kPostingStatus = 1u << 3,
  kColumnsBy = 1u << 4,
  kRowsBy = 1u << 5,
  kIncludeColumn = 1u << 6,
  kSubcolumns = 1u << 7,
  kSummaryCriteria = 1u << 8,  // calendar, rows and columns returned
  kIncludeAccounts = 1u << 9,
  kOpenBalanceAsOf = 1u << 10,
  kBasis = 1u << 11,
};
constexpr std::uint32_t kCoreFilters = kAccountFilter | kTxnTypeFilter | kDetailLevel | kPostingStatus;

// Budget reports have no case and get 0, as SaveToXml finishes their request before it asks for
// options.
std::uint32_t OptionsOf(std::int32_t family) {
  switch (family) {
    case kAging: return kCoreFilters | kIncludeColumn | kIncludeAccounts;
    case kCustomSummary: return kCoreFilters | kColumnsBy | kRowsBy | kBasis;
    case kCustomDetail: return kCoreFilters | kRowsBy | kIncludeColumn | kIncludeAccounts | kOpenBalanceAsOf | kBasis;
    case kGeneralSummary: return kCoreFilters | kColumnsBy | kSubcolumns | kSummaryCriteria | kBasis;
    case kGeneralDetail: return kCoreFilters | kRowsBy | kIncludeColumn | kIncludeAccounts | kOpenBalanceAsOf | kBasis;
    case kJob: return kCoreFilters | kColumnsBy | kSubcolumns;
    case kTime: return kColumnsBy | kSubcolumns | kSummaryCriteria;
    case kPayrollDetail:
      return kAccountFilter | kDetailLevel | kPostingStatus | kRowsBy | kIncludeColumn | kIncludeAccounts |
             kOpenBalanceAsOf;
    case kPayrollSummary: return kAccountFilter | kDetailLevel | kPostingStatus | kColumnsBy | kSubcolumns | kSummaryCriteria;
    default: return 0;
  }
}

// The report kind's element of one of the ten families, such as "GeneralDetailReportType".
bool IsFamilyReportType(const std::string& name) {
  // The loop ends at the last enumerator, so a family added after it is not recognised on loading
  // until this bound moves too.
  for (std::int32_t family = kAging; family <= kPayrollSummary; ++family)
    if (name == std::string(Prefix(family)) + "ReportType") return true;
  return false;
}

com::ComPtr<rptDescriptor> Descriptor(std::int32_t baseReport) {
  auto value = Enum(qoeReport).Item(static_cast<std::size_t>(baseReport));
  // The cast gives null both for a null item and for one of another class, so either ends in the
  // same raise.
  auto* d = dynamic_cast<rptDescriptor*>(value.get());
  if (!d) com::Raise(kErrInvalidEnumValue, "Tandrel", "An invalid enumeration value was supplied.");
  return d;
}

// The query text: elements with escaped values, aggregates; no declaration, no line breaks.
struct Text {
  std::string out;
  // The value is escaped but the name is not, so callers must pass a valid element name.
  void Element(const std::string& name, const std::string& value) {
    out += "<" + name + ">" + EscapeXml(value) + "</" + name + ">";
  }
  void Open(const std::string& name) { out += "<" + name + ">"; }
  void Close(const std::string& name) { out += "</" + name + ">"; }
};

void WriteNameFilter(Text& t, rptNameFilter& f, const char* aggregate, const char* typeElement) {
  // A type filter wins over names and ids, which are then not written at all. The class filter
  // passes a null typeElement and goes straight to its names.
  if (typeElement && f.TypeFilter() != 0) {
    t.Open(aggregate);
    t.Element(typeElement, EnumToXml(f.TypeFilter(), f.EnumType()));
    t.Close(aggregate);
    return;
  }
  auto names = f.FullNames();
  auto ids = f.ListIds();
  // An empty filter writes nothing, not even an empty aggregate.
  if (names->Count() == 0 && ids->Count() == 0) return;
  if (f.WithChildren() && (names->Count() > 1 || ids->Count() > 1))
    com::Raise(kErrWithChildren, "Tandrel", "If WithChildren is specified only one name is allowed");
  t.Open(aggregate);
  for (const auto& n : names->items()) t.Element(f.WithChildren() ? "FullNameWithChildren" : "FullName", n);
  for (const auto& id : ids->items()) t.Element(f.WithChildren() ? "ListIDWithChildren" : "ListID", id);
  t.Close(aggregate);
}

// A month outside 1 to 12 moves the year.
void NormalizeMonth(int& y, int& m) {
  // Month 14 of 2003 becomes month 2 of 2004, and month -2 of 2003 becomes month 10 of 2002. The
  // callers' month and quarter offsets rely on this to cross a year.
  while (m > 12) {
    m -= 12;
    ++y;
  }
  while (m < 1) {
    m += 12;
    --y;
  }
}

double MidnightOf(int y, int m, int d) {
  // A day beyond the month's length runs on into the next month.
  NormalizeMonth(y, m);
  com::DateParts p;
  p.year = y;
  p.month = m;
  p.day = 1;
  double days = 0;
  com::DateFromParts(p, days);
  // Counting from the 1st lets the day overflow: 30 February 2003 is 1 February plus 29 days,
  // which is 2 March.
  return days + (d - 1);
}
double AddMonths(double date, int months) {
  auto p = com::PartsFromDate(date);
  int y = p.year, m = p.month + months;
  NormalizeMonth(y, m);
  const double first = MidnightOf(y, m, 1);
  // The month's length is the distance between two firsts. In December m + 1 is 13, which
  // MidnightOf turns into January of the next year.
  const int lastDay = static_cast<int>(MidnightOf(y, m + 1, 1) - first);
  // The day is held to the month's last one and the time of day is kept: 31 January 2003 at 18:00
  // plus one month is 28 February at 18:00.
  return first + (std::min(p.day, lastDay) - 1) + (date - std::floor(date));
}

std::string AttributeOf(const xml::Node& n, const char* name) { return n.Attribute(name).value_or(""); }

}  // namespace

com::ComPtr<rptColumnHeaders> Report::ColumnHeaders() {
  if (!headers_) headers_ = com::MakeObject<rptColumnHeaders>();
  return headers_;
}
com::ComPtr<rptRows> Report::ReportRows() {
  if (!rows_) rows_ = com::MakeObject<rptRows>();
  return rows_;
}
com::ComPtr<rptFilters> Report::Filters() {
  if (!filters_) filters_ = com::MakeObject<rptFilters>();
  return filters_;
}

void Report::SetDetailLevelFilter(std::int32_t v) {
  // The version check comes before the store, so a raise there leaves the earlier filter in place.
  RequireVersion(30000);
  detailLevel_ = v;
}
void Report::SetPostingStatusFilter(std::int32_t v) {
  RequireVersion(30000);
  postingStatus_ = v;
}

void Report::SetBasis(const std::string& v) {
  // Case is ignored for the two bases, and the stored spelling is the one the request carries:
  // "CASH" is kept as "Cash". "None" must match exactly. FromDom passes the reply's basis through
  // here too, so a text outside this list raises in the middle of a read.
  const std::string upper = com::ToUpper(v);
  if (upper == "CASH") basis_ = "Cash";
  else if (upper == "ACCRUAL") basis_ = "Accrual";
  else if (v.empty() || v == "None") basis_.clear();
  else com::Raise(kErrInvalidBasis, "tandrel", "Basis must be Cash or Accural");
}

void Report::SetDateMacro(std::int32_t v) { SetDateMacroAt(v, com::Now()); }

void Report::SetDateMacroAt(std::int32_t v, double now) {
  // The number is kept even when no case below knows it. The dates worked out here are for the
  // object's own StartDate and EndDate; SaveToXml sends the macro by name and writes the dates
  // themselves for macro 25.
  dateMacro_ = v;
  const auto p = com::PartsFromDate(now);
  const double today = std::floor(now);
  // Day 37622, 1 January 2003, gives 37621 mod 7 = 3 and so weekday 4, a Wednesday; sunday is then
  // three days back.
  const int weekday = static_cast<int>(std::fmod(today - 1.0, 7.0)) + 1;  // Sunday is 1 (day 1 was a Sunday)
  // Counted from now rather than today, so week ranges carry the time of day, while those built by
  // MidnightOf start at midnight.
  const double sunday = now - (weekday - 1);
  // First month of the current quarter by integer division: August gives 7 / 3 * 3 + 1 = 7.
  const int quarter = (p.month - 1) / 3 * 3 + 1;
  double s = StartDate.days, e = EndDate.days;
  switch (v) {
    case 2: s = e = now; break;
    case 3: s = sunday; e = s + 6; break;
    case 4: s = sunday; e = now; break;
    // One month on and one day back finds the last day of the month: 1 February 2003 goes to 1
    // March and then to 28 February.
    case 5: s = MidnightOf(p.year, p.month, 1); e = AddMonths(s, 1) - 1; break;
    case 6: s = MidnightOf(p.year, p.month, 1); e = now; break;
    case 7: s = MidnightOf(p.year, quarter, 1); e = AddMonths(s, 3) - 1; break;
    case 8: s = MidnightOf(p.year, quarter, 1); e = now; break;
    case 9: s = MidnightOf(p.year, 1, 1); e = MidnightOf(p.year, 12, 31); break;
    case 10: s = MidnightOf(p.year, 1, 1); e = now; break;
    case 11: s = e = now - 1; break;
    case 12: s = sunday - 7; e = s + 6; break;
    case 13: s = sunday - 7; e = now; break;
    // Last month's first and last days are counted back from now and keep its time of day.
    case 14: s = AddMonths(now - (p.day - 1), -1); e = now - p.day; break;
    case 15: s = AddMonths(now - (p.day - 1), -1); e = now; break;
    // The month may fall below 1 here: in February 2003 quarter is 1, so month -2 becomes October
    // 2002 and the range ends on 31 December 2002.
    case 16: s = MidnightOf(p.year, quarter - 3, 1); e = AddMonths(s, 3) - 1; break;
    case 17: s = MidnightOf(p.year, quarter - 3, 1); e = now; break;
    case 18: s = MidnightOf(p.year - 1, 1, 1); e = MidnightOf(p.year - 1, 12, 31); break;
    case 19: s = MidnightOf(p.year - 1, 1, 1); e = now; break;
    case 20: s = sunday + 7; e = s + 6; break;
    case 21: s = now + 1; e = s + 28; break;
    case 22: s = MidnightOf(p.year, p.month + 1, 1); e = AddMonths(s, 1) - 1; break;
    case 23: s = MidnightOf(p.year, quarter + 3, 1); e = AddMonths(s, 3) - 1; break;
    case 24: s = MidnightOf(p.year + 1, 1, 1); e = MidnightOf(p.year + 1, 12, 31); break;
    default: break;  // All, Custom and unknown values keep the dates
  }
  StartDate = com::Date{s};
  EndDate = com::Date{e};
}

std::string Report::SaveToXml() {
  // Writing a request also drops the last result. This happens ahead of the checks, so a call that
  // raises below has already emptied the rows and counts.
  MaxRows = MaxColumns = ColumnTitleRows = 0;
  ReportRows()->Clear();
  if (BaseReport == 0) com::Raise(kErrInvalidBaseReport, "tandrel:Report", "Invalid BaseReport property.");
  auto d = Descriptor(BaseReport);
  const std::int32_t family = d->ReportType();
  // A general detail report gives "GeneralDetailReportQueryRq". The qbXML schema fixes the order
  // of the elements inside a request, so a new option has to be written at its place in that
  // sequence.
  const std::string rq = std::string(Prefix(family)) + "ReportQueryRq";
  Text t;
  t.Open(rq);
  t.Element(std::string(Prefix(family)) + "ReportType", d->GetXMLTag());
  // The package's requests take DisplayReport from qbXML 3.0 on; an earlier message holding it
  // is refused whole.
  if (DisplayReport && VersionAtLeast(30000)) t.Element("DisplayReport", "1");
  // A budget request is closed and returned within this branch, so the dates, filters and column
  // options further down do not apply to it.
  if (family == kBudget) {
    // A budget year left at 0 asks for the library's standing default year.
    t.Element("FiscalYear", BudgetFiscalYear == 0 ? std::string("2003") : std::to_string(BudgetFiscalYear));
    if (BudgetCriterion) t.Element("BudgetCriterion", EnumToDescription(BudgetCriterion, qoeReportBudgetCriterion));
    if (BudgetSummarizeColumnsBy)
      t.Element("SummarizeBudgetColumnsBy", EnumToDescription(BudgetSummarizeColumnsBy, qoeReportBudgetSumColsByEnum));
    if (BudgetSummarizeRowsBy)
      t.Element("SummarizeBudgetRowsBy", EnumToDescription(BudgetSummarizeRowsBy, qoeReportBudgetSumRowsByEnum));
    t.Close(rq);
    return t.out;
  }
  // Without a macro no period is written, whatever StartDate and EndDate hold. A caller who sets
  // the dates directly must also choose macro 25 to have them sent.
  if (!d->NoDateAllowed() && dateMacro_ > 0) {
    if (dateMacro_ == 25) {
      t.Open("ReportPeriod");
      t.Element("FromReportDate", DateToXml(StartDate));
      t.Element("ToReportDate", DateToXml(EndDate));
      t.Close("ReportPeriod");
    } else {
      t.Element("ReportDateMacro", EnumToXml(dateMacro_, qoeReportDateMacro));
    }
  }
  const std::uint32_t takes = OptionsOf(family);
  auto f = Filters();
  // The account filter depends on the family; the entity, item and class filters are offered to
  // each family that gets this far.
  if (takes & kAccountFilter) WriteNameFilter(t, *f->AccountFilter(), "ReportAccountFilter", "AccountTypeFilter");
  WriteNameFilter(t, *f->EntityFilter(), "ReportEntityFilter", "EntityTypeFilter");
  WriteNameFilter(t, *f->ItemFilter(), "ReportItemFilter", "ItemTypeFilter");
  WriteNameFilter(t, *f->ClassFilter(), "ReportClassFilter", nullptr);
  if ((takes & kTxnTypeFilter) && f->TxnTypes()->Count() > 0) {
    t.Open("ReportTxnTypeFilter");
    for (std::int32_t type : f->TxnTypes()->types()) t.Element("TxnTypeFilter", EnumToXml(type, qoeTxnType));
    t.Close("ReportTxnTypeFilter");
  }
  if ((takes & kDetailLevel) && VersionAtLeast(30000) && detailLevel_ != 0)
    t.Element("ReportDetailLevelFilter", EnumToXml(detailLevel_, qoeReportDetailLevelFilterEnum));
  if ((takes & kPostingStatus) && family != kGeneralSummary && family != kJob && family != kPayrollSummary &&
      VersionAtLeast(30000) && postingStatus_ != 0)
    t.Element("ReportPostingStatusFilter", EnumToXml(postingStatus_, qoeReportPostingStatusFilter));
  // A custom summary report carries the caller's columns summary, else the total only; a
  // custom report's rows summary is the caller's, else the total only (detail) or
  // "IncomeStatement" (summary).
  if (family == kCustomSummary && SummarizeColumnsBy == 0) SummarizeColumnsBy = 23;
  // The defaults are stored in the properties, not just written out, so they outlast the call. A
  // later call finds them nonzero and treats them like a value the caller chose.
  if (SummarizeRowsBy == 0 && family == kCustomDetail) SummarizeRowsBy = 23;
  if (SummarizeRowsBy == 0 && family == kCustomSummary) SummarizeRowsBy = 10;
  if ((takes & kColumnsBy) && SummarizeColumnsBy != 0)
    t.Element("SummarizeColumnsBy", EnumToXml(SummarizeColumnsBy, qoeReportColSortFields));
  if ((takes & kRowsBy) && SummarizeRowsBy != 0)
    t.Element("SummarizeRowsBy", EnumToXml(SummarizeRowsBy, qoeReportColSortFields));
  if (takes & kIncludeColumn) {
    auto headers = ColumnHeaders();
    // A custom detail report with no columns chosen by the caller gets this fixed set. UserSet is
    // read again afterwards, so the columns are written if it holds by then.
    if (!headers->UserSet && family == kCustomDetail)
      for (std::int32_t field : {58, 16, 57, 27, 24, 1, 12, 62, 51, 17, 14, 28}) headers->Add(field);
    if (headers->UserSet)
      for (const auto& h : headers->headers())
        if (h->Field != 11) t.Element("IncludeColumn", EnumToXml(h->Field, qoeReportField));
  }
  if ((takes & kSubcolumns) && IncludeSubColumns) t.Element("IncludeSubcolumns", "true");
  if (takes & kSummaryCriteria) {
    if (ReportCalendar != 0) t.Element("ReportCalendar", EnumToXml(ReportCalendar, qoeReportCalendar));
    // ReturnRows and ReturnColumns index this table. A 0 writes no element, which is how the retry
    // in RunReportQuery gets rid of ReturnRows.
    static const char* const rowCol[] = {"", "ActiveOnly", "NonZero", "All"};
    if (ReturnRows >= 1 && ReturnRows <= 3) t.Element("ReturnRows", rowCol[ReturnRows]);
    // The package's element for the columns returned is "ReturnColumns" (no "ReturnCols").
    if (ReturnColumns >= 1 && ReturnColumns <= 3) t.Element("ReturnColumns", rowCol[ReturnColumns]);
  }
  if ((takes & kIncludeAccounts) && InUseAccountsOnly) t.Element("IncludeAccounts", "InUse");
  if ((takes & kOpenBalanceAsOf) && BalanceAsOfReportEndDate) t.Element("ReportOpenBalanceAsOf", "ReportEndDate");
  // On a session below this version the basis is left out silently instead of raising, and basis_
  // keeps its value.
  if ((takes & kBasis) && VersionAtLeast(21000) && !basis_.empty()) t.Element("ReportBasis", basis_);
  t.Close(rq);
  return t.out;
}

std::int32_t Report::RunReportQuery(std::string* replyText) {
  // Each pass builds the request afresh from the properties, so an option cleared by the retry
  // below is gone from the second request. Failures leave by Raise; a normal return is 0.
  for (int attempt = 1;; ++attempt) {
    builder_.NewClear();
    // Sent at whatever version the session speaks: a package whose message set lacks the
    // report's request (before qbXML 2.0, 3.0 for budget and payroll reports) refuses it, and
    // its refusal is what the caller gets.
    builder_.InsertRawXML(SaveToXml());
    auto reply = builder_.NewSendRequest();
    // Filled before the status is examined. After a retry it holds the second reply, not the
    // first.
    if (replyText) *replyText = reply ? reply->xml() : std::string();
    // When the package displays the report itself, the reply is not examined: its status raises
    // nothing and no rows are read.
    if (DisplayReport) return 0;
    auto root = reply ? reply->documentElement() : nullptr;
    com::ComPtr<xml::Node> list, response;
    // Two steps down from the root: its first element is the message set, and that one's first
    // element is the response. Text nodes between the tags are skipped.
    for (auto c = root ? root->firstChild() : nullptr; c && !list; c = c->nextSibling())
      if (c->Type() == xml::NodeType::Element) list = c;
    for (auto c = list ? list->firstChild() : nullptr; c && !response; c = c->nextSibling())
      if (c->Type() == xml::NodeType::Element) response = c;
    // A missing reply or response is no error here: the call returns 0 and the rows stay empty, as
    // SaveToXml left them.
    if (!response) return 0;
    const std::string status = AttributeOf(*response, "statusCode");
    const std::string message = AttributeOf(*response, "statusMessage");
    if (status == "0") {
      FromDom(*response);
      // Levels are worked out from the last row upward, so all the rows must be in first.
      ComputeIndentLevels();
      return 0;
    }
    // One retry is allowed. If the message names ReturnRows that option is dropped, otherwise the
    // basis is, and the change stays on the object after the call. A second 3151 goes on to the
    // raise.
    if (status == "3151" && attempt == 1) {
      if (message.find("ReturnRows") != std::string::npos) ReturnRows = 0;
      else basis_.clear();
      continue;
    }
    com::Raise(std::atoi(status.c_str()), "Tandrel:Reports", message);
  }
}

std::int32_t Report::Refresh() { return RunReportQuery(nullptr); }
std::int32_t Report::Refresh2(std::string& sXmlRet) { return RunReportQuery(&sXmlRet); }

void Report::FromDom(const xml::Node& obj) {
  // The headers are reset but the rows are not. Within a query SaveToXml has just emptied them; a
  // direct call adds to the rows already there.
  ColumnHeaders()->ResetHeaders();
  com::ComPtr<xml::Node> report;
  for (auto c = obj.firstChild(); c && !report; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) report = c;
  if (!report) return;
  for (auto c = report->firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName(), text = c->text();
    if (name == "ReportTitle") Title = text;
    else if (name == "ReportSubtitle") Subtitle = text;
    else if (name == "ReportBasis") SetBasis(text);
    else if (name == "NumRows") MaxRows = com::Variant(text).ToInt32();
    else if (name == "NumColumns") MaxColumns = com::Variant(text).ToInt32();
    else if (name == "NumColTitleRows") ColumnTitleRows = com::Variant(text).ToInt32();
    else if (name == "ColDesc") ColumnHeaders()->AddHeader(0)->LoadFromDom(*c);
    else if (name == "ReportData") {
      for (auto r = c->firstChild(); r; r = r->nextSibling()) {
        if (r->Type() != xml::NodeType::Element) continue;
        auto row = ReportRows()->Add();
        row->LoadFromDom(*r);
        // Taken after the Add, so the first row gets index 1.
        row->CollectionIndex = ReportRows()->Count();
      }
    }
  }
}

void Report::FromDomString(const xml::Node& obj) {
  // This return comes before the Clear, so a node without children leaves the headers as they
  // were.
  if (!obj.hasChildNodes()) return;
  ColumnHeaders()->Clear();
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName(), text = c->text();
    // The range is worked out against the clock at loading time, so the same text loaded a month
    // later can give other dates.
    if (name == "ReportDateMacro") SetDateMacro(XmlToEnum(text, qoeReportDateMacro));
    else if (IsFamilyReportType(name))
      BaseReport = XmlToEnumIndex(text, qoeReport);
    else if (name == "ReportPeriod") {
      // The dates are taken by position: the first element is the start and the second the end.
      // Macro 25 then makes SaveToXml write them out again as a period.
      std::vector<std::string> dates;
      for (auto p = c->firstChild(); p; p = p->nextSibling())
        if (p->Type() == xml::NodeType::Element) dates.push_back(p->text());
      if (dates.size() >= 1) StartDate = XmlToDate(dates[0]);
      if (dates.size() >= 2) EndDate = XmlToDate(dates[1]);
      dateMacro_ = 25;
    } else if (name == "ReportAccountFilter") Filters()->AccountFilter()->FromDom(*c);
    else if (name == "ReportEntityFilter") Filters()->EntityFilter()->FromDom(*c);
    else if (name == "ReportItemFilter") Filters()->ItemFilter()->FromDom(*c);
    else if (name == "ReportClassFilter") Filters()->ClassFilter()->FromDom(*c);
    else if (name == "ReportTxnTypeFilter") Filters()->TxnTypes()->FromDom(*c);
    else if (name == "SummarizeRowsBy") SummarizeRowsBy = XmlToEnum(text, qoeReportColSortFields);
    else if (name == "SummarizeColumnsBy") SummarizeColumnsBy = XmlToEnum(text, qoeReportColSortFields);
    else if (name == "IncludeColumn") ColumnHeaders()->Add(XmlToEnum(text, qoeReportField));
    else if (name == "IncludeAccounts") InUseAccountsOnly = text != "All";
    else if (name == "ReportOpenBalanceAsOf") BalanceAsOfReportEndDate = text != "Today";
    else if (name == "ReturnRows") ReturnRows = XmlToEnum(text, qoeReportRowColReturn);
    else if (name == "ReportBasis") basis_ = text;
    else if (name == "ReportPostingStatusFilter") postingStatus_ = XmlToEnum(text, qoeReportPostingStatusFilter);
  }
}

com::Variant Report::LoadFromXml(const std::string& XMLString) {
  auto doc = com::MakeObject<xml::Document>();
  doc->LoadXml(XMLString);
  // The filters are emptied before the parse result is checked, so they are lost even when the
  // text turns out to be unreadable.
  Filters()->Clear();
  // A text that did not parse leaves no first node to read. A declaration is the document's
  // first node (the parser keeps it apart from the nodes), and it has no children.
  auto first = doc->firstChild();
  if (!first) com::Raise(91, "Report", "Object variable or With block variable not set");
  const auto start = XMLString.find_first_not_of(" \t\r\n");
  // The character after "<?xml" must be a blank or a question mark, so an xml-stylesheet
  // instruction does not count as a declaration. A text with a declaration has no properties read
  // from it; the text SaveToXml writes has none and is read.
  const bool declared = start != std::string::npos && XMLString.compare(start, 5, "<?xml") == 0 &&
                        start + 5 < XMLString.size() && std::string_view(" \t\r\n?").find(XMLString[start + 5]) != std::string_view::npos;
  if (!declared && first->hasChildNodes()) FromDomString(*first);
  return {};
}

// ---- indentation ----

void Report::ComputeIndentLevels() {
  try {
    // These reports carry the full path of a row in its data value, which IndentByRowData splits;
    // the others are indented by matching total rows to their headers.
    if (BaseReport == 4 || BaseReport == 14 || BaseReport == 27 || BaseReport == 28 || BaseReport == 29 ||
        BaseReport == 81)
      IndentByRowData();
    else
      IndentByTotals();
  } catch (...) {
    // A failure ends the pass: the rows keep what was set so far.
  }
}

void Report::IndentByRowData() {
  auto& rows = ReportRows()->rows();
  std::int16_t level = 0;
  std::vector<std::string> parts;
  bool sawData = false;
  // Goes from the last row up, as a header's level comes from the data row below it. A data value
  // "A:B:C" gives that row level 3; a text row "B" above it then matches the second part and gets
  // level 1. A text row matching no part gets 0.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    rptRow& row = **it;
    if (row.RowType == qbrptRowTypeData) {
      parts.clear();
      if (!row.RowDataValue.empty()) {
        std::size_t start = 0;
        for (std::size_t at; (at = row.RowDataValue.find(':', start)) != std::string::npos; start = at + 1)
          parts.push_back(row.RowDataValue.substr(start, at - start));
        parts.push_back(row.RowDataValue.substr(start));
      }
      level = static_cast<std::int16_t>(parts.size());
      sawData = true;
    } else if (row.RowType == qbRptRowTypeText) {
      // A text row with no data row below it has no path to be matched against, so the pass ends
      // there.
      if (!sawData) return;
      level = 0;
      for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i] == row.Text) {
          level = static_cast<std::int16_t>(i);
          break;
        }
    }
    // Rows of other types change nothing above and so take the level of the row below them.
    row.IndentLevel = level;
  }
}

void Report::IndentByTotals() {
  auto& rows = ReportRows()->rows();
  // Names are in upper case so that headers and totals match whatever their case. Rows of type 0
  // and non-text rows without columns have no name, and both passes skip them.
  auto nameOf = [](const rptRow& r) -> std::optional<std::string> {
    if (r.RowType == qbRptRowTypeText) return com::ToUpper(r.Text);
    if (r.RowType == 0 || r.columns().empty()) return std::nullopt;
    return com::ToUpper(r.columns().front()->Text);
  };
  // Pass 1, from the last row up: totals open groups, the rows above them close them.
  std::array<std::string, 31> stack;
  int level = 0;
  auto open = [&](rptRow& row, const std::string& name) {
    // With 31 groups open there is no slot left; the false return makes the caller leave the whole
    // method, so the second pass does not run either.
    if (level >= 31) return false;
    stack[static_cast<std::size_t>(level)] = name;
    row.IndentLevel = static_cast<std::int16_t>(level);
    ++level;
    return true;
  };
  // Take the rows "Income", "Sales", "Total Income". From below, the total opens group "INCOME" at
  // level 0, the data row "Sales" gets level 1, and the header "Income" matches the top of the
  // stack, closes the group and gets level 0 like its total.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    rptRow& row = **it;
    auto name = nameOf(row);
    if (!name) continue;
    const std::string top = level > 0 ? stack[static_cast<std::size_t>(level - 1)] : std::string();
    if (row.RowType == qbRptRowTypeTotal) {
      if (!open(row, name->rfind("TOTAL ", 0) == 0 ? name->substr(6) : *name)) return;
    } else if (row.RowType == qbRptRowTypeSubTotal) {
      // Opens no group: pushing this name would leave an entry on the stack that a row above would
      // have to close.
      if (name->rfind("GROSS PROFIT", 0) == 0) row.IndentLevel = static_cast<std::int16_t>(level - 1);
      else if (!open(row, name->rfind("TOTAL ", 0) == 0 ? name->substr(6)
                          : name->rfind("NET ", 0) == 0  ? name->substr(4)
                                                         : *name))
        return;
    } else if (row.RowType == qbrptRowTypeData) {
      // A data row can close a group as well, when its name equals the one the total below it
      // opened; it then sits at the total's own level.
      if (level > 0 && *name == top) --level;
      row.IndentLevel = static_cast<std::int16_t>(level);
    } else if (row.RowType == qbRptRowTypeText) {
      // An empty stack is handled first because top is then empty, and every name begins with an
      // empty string: the next test would match and take level below 0.
      if (level == 0) row.IndentLevel = 0;
      else if (name->rfind(top, 0) == 0) row.IndentLevel = static_cast<std::int16_t>(--level);
      else if (*name == "COST OF GOODS SOLD") {
        // The total may be labelled with the short form while the header has the full one, so the
        // prefix test cannot pair them.
        if (top == "COGS") row.IndentLevel = static_cast<std::int16_t>(--level);
      } else row.IndentLevel = static_cast<std::int16_t>(level);
    }
  }
  // Pass 2, from the first row down: the full names.
  std::vector<std::string> parts{""};
  int i = 0;
  auto join = [&] {
    std::string out;
    for (int k = 0; k <= i; ++k) out += (k ? ":" : "") + parts[static_cast<std::size_t>(k)];
    return out;
  };
  for (const auto& rowPtr : rows) {
    rptRow& row = *rowPtr;
    auto name = nameOf(row);
    if (!name) continue;
    if (row.RowType == qbRptRowTypeText) {
      parts[static_cast<std::size_t>(i)] = *name;
      row.FullName = join();
      parts.emplace_back();
      ++i;
    } else if (row.RowType == qbrptRowTypeData) {
      parts[static_cast<std::size_t>(i)] = *name;
      row.FullName = join();
    } else {
      // A total with no open header above it ends the pass, leaving the full names of the
      // remaining rows as they are.
      if (i - 1 < 0) return;
      --i;
      parts.resize(static_cast<std::size_t>(i + 1));
      row.FullName = join();
    }
  }
}

void Report::Assign(std::int16_t& to, const com::Variant& v) { AssignInt16(to, v); }

// Replaces the whole object instead of copying into the old one. If a null pointer ends up stored,
// the getter creates an empty object at the next read.
void Report::PutColumnHeaders(const com::Variant& v) { headers_ = ReportObjectOf<rptColumnHeaders>(v, "Report"); }
void Report::PutReportRows(const com::Variant& v) { rows_ = ReportObjectOf<rptRows>(v, "Report"); }
void Report::PutFilters(const com::Variant& v) { filters_ = ReportObjectOf<rptFilters>(v, "Report"); }

// Dispatch wrapper: gets the node out of the variant and returns an empty variant, as FromDom has
// no result.
com::Variant Report::FromDomMember(const com::Variant& obj) {
  FromDom(ReportNodeOf(obj));
  return {};
}

com::Variant Report::FromDomStringMember(const com::Variant& obj) {
  FromDomString(ReportNodeOf(obj));
  return {};
}

const com::DispatchTable& Report::Table() const {
  using R = Report;
  // Built once, on the first call, and shared by all reports. Members listed with COM_FIELD name a
  // data field directly, while those such as Basis and DateMacro go through setters that check the
  // value or work out dates.
  static const auto t = [] {
    auto b = com::DispatchTable::Build<R>("Report");
    COM_FIELD(b, R, "Title", Title);
    COM_FIELD(b, R, "Subtitle", Subtitle);
    COM_FIELD(b, R, "MaxRows", MaxRows);
    COM_FIELD(b, R, "MaxColumns", MaxColumns);
    COM_FIELD(b, R, "ColumnTitleRows", ColumnTitleRows);
    b.Get("ColumnHeaders", &R::ColumnHeaders).PutRef("ColumnHeaders", &R::PutColumnHeaders);
    b.Get("ReportRows", &R::ReportRows).PutRef("ReportRows", &R::PutReportRows);
    COM_FIELD(b, R, "DisplayReport", DisplayReport);
    COM_FIELD(b, R, "BudgetFiscalYear", BudgetFiscalYear);
    COM_FIELD(b, R, "BudgetCriterion", BudgetCriterion);
    COM_FIELD(b, R, "BudgetSummarizeColumnsBy", BudgetSummarizeColumnsBy);
    COM_FIELD(b, R, "BudgetSummarizeRowsBy", BudgetSummarizeRowsBy);
    COM_FIELD(b, R, "BaseReport", BaseReport);
    COM_FIELD(b, R, "StartDate", StartDate);
    COM_FIELD(b, R, "EndDate", EndDate);
    b.Get("Filters", &R::Filters).PutRef("Filters", &R::PutFilters);
    COM_FIELD(b, R, "SummarizeRowsBy", SummarizeRowsBy);
    COM_FIELD(b, R, "InUseAccountsOnly", InUseAccountsOnly);
    COM_FIELD(b, R, "BalanceAsOfReportEndDate", BalanceAsOfReportEndDate);
    COM_FIELD(b, R, "SummarizeColumnsBy", SummarizeColumnsBy);
    COM_FIELD(b, R, "IncludeSubColumns", IncludeSubColumns);
    COM_FIELD(b, R, "ReportCalendar", ReportCalendar);
    COM_FIELD(b, R, "ReturnRows", ReturnRows);
    COM_FIELD(b, R, "ReturnColumns", ReturnColumns);
    COM_FIELD(b, R, "UserData", UserData);
    b.Property("DetailLevelFilter", &R::DetailLevelFilter, &R::SetDetailLevelFilter)
        .Property("PostingStatusFilter", &R::PostingStatusFilter, &R::SetPostingStatusFilter)
        .Property("Basis", &R::Basis, &R::SetBasis)
        .Property("DateMacro", &R::DateMacro, &R::SetDateMacro)
        .Method("SaveToXml", &R::SaveToXml)
        .Method("Refresh2", &R::Refresh2)
        .Method("Refresh", &R::Refresh)
        .Method("FromDom", &R::FromDomMember)
        .Method("FromDomString", &R::FromDomStringMember)
        .Method("LoadFromXml", &R::LoadFromXml);
    return b.Done();
  }();
  return t;
}

}  // namespace tandrel
