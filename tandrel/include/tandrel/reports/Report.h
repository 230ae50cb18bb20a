// One of the package's reports: the request properties, the report query text (which is also
// a saved report's form), sending it with one retry, and the answer read into rows and
// columns with each row's indentation and full name.
#pragma once

#include <cstdint>
#include <string>

#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"
#include "tandrel/reports/ReportResults.h"
#include "tandrel/xmlBldr.h"

namespace xml {
class Node;
}

namespace tandrel {

inline constexpr std::int32_t kErrInvalidBaseReport = static_cast<std::int32_t>(0x80040A29u);
inline constexpr std::int32_t kErrInvalidBasis = static_cast<std::int32_t>(0x80040A2Au);
inline constexpr std::int32_t kErrWithChildren = static_cast<std::int32_t>(0x80040640u);

class Report : public com::FieldObject<Report> {
 public:
  // Results.
  std::string Title, Subtitle;
  std::int32_t MaxRows = 0, MaxColumns = 0, ColumnTitleRows = 0;
  // Request.
  bool DisplayReport = false;
  std::int16_t BudgetFiscalYear = 0;  // 0: the year 2003
  std::int32_t BudgetCriterion = 0, BudgetSummarizeColumnsBy = 0, BudgetSummarizeRowsBy = 0;
  std::int32_t BaseReport = 0;
  com::Date StartDate{}, EndDate{};
  std::int32_t SummarizeRowsBy = 0, SummarizeColumnsBy = 0;
  bool InUseAccountsOnly = false, BalanceAsOfReportEndDate = false, IncludeSubColumns = false;
  std::int32_t ReportCalendar = 0, ReturnRows = 0, ReturnColumns = 0;
  com::Variant UserData;  // the caller's own value or object; never read here
  using FieldObject::Assign;
  static void Assign(std::int16_t& to, const com::Variant& v);

  com::ComPtr<rptColumnHeaders> ColumnHeaders();
  com::ComPtr<rptRows> ReportRows();
  com::ComPtr<rptFilters> Filters();
  std::int32_t DetailLevelFilter() const { return detailLevel_; }
  void SetDetailLevelFilter(std::int32_t v);  // from qbXML 3.0
  std::int32_t PostingStatusFilter() const { return postingStatus_; }
  void SetPostingStatusFilter(std::int32_t v);  // from qbXML 3.0
  std::string Basis() const { return basis_; }
  void SetBasis(const std::string& v);  // "Cash", "Accrual", "" or "None"
  std::int32_t DateMacro() const { return dateMacro_; }
  void SetDateMacro(std::int32_t v);  // also works out StartDate and EndDate from today
  // The date macro's dates as of `now` (an OLE day number with its time of day).
  void SetDateMacroAt(std::int32_t v, double now);

  std::string SaveToXml();
  std::int32_t Refresh();
  std::int32_t Refresh2(std::string& sXmlRet);
  void FromDom(const xml::Node& obj);
  void FromDomString(const xml::Node& obj);
  com::Variant LoadFromXml(const std::string& XMLString);
  void ComputeIndentLevels();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.Report"; }

 private:
  // The members as a caller reaches them.
  void PutColumnHeaders(const com::Variant& v);
  void PutReportRows(const com::Variant& v);
  void PutFilters(const com::Variant& v);
  com::Variant FromDomMember(const com::Variant& obj);
  com::Variant FromDomStringMember(const com::Variant& obj);

  std::int32_t RunReportQuery(std::string* replyText);
  void IndentByRowData();
  void IndentByTotals();
  std::int32_t detailLevel_ = 0, postingStatus_ = 0, dateMacro_ = 0;
  std::string basis_;
  com::ComPtr<rptColumnHeaders> headers_;
  com::ComPtr<rptRows> rows_;
  com::ComPtr<rptFilters> filters_;
  xmlBldr builder_;
};

}  // namespace tandrel
