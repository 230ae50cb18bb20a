// ReportRows: what a report page reads beside the engine, which renders only the rows it is
// handed. The page creates one (BenivoReports.ReportRows), names the records the report is
// limited to (SourceValue, SourceType, SourceList) and hands them to its engine (Limit); it opens
// the rows of a view under a filter (Open), which it hands to the engine as Recordset or as an
// item list's Recordset, and the rows of the list view, read by windows as the grid shows them
// (OpenList); it draws a chart view from the rows' totals (Chart) and sends the report
// by e-mail (Send). After a render it says how many records the engine showed of those it was
// handed (RowCount, RecordCount) and whether the user stopped it (Stopped).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/variant.h"
#include "reports/FieldObject.h"

namespace reports {

class ReportEngine;

class ReportRows final : public FieldObject<ReportRows> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ReportRows"; }

  // The id of the record a report on one record shows (the page's `sourcevalue`), the kind of
  // record it names (`sourcetype`), and the id of a smart list whose records the report is
  // limited to (`sourcelist`); see ReportEngine.
  com::Variant SourceValue;
  std::string SourceType;
  com::Variant SourceList;

  // Hands the records above to `engine`, which reads only those from then on.
  void Limit(const com::Variant& engine);
  // The definition's rows under a filter in a view's order (the current ones when omitted), as
  // an open record set, limited as the engine was.
  com::Variant Open(const com::Variant& engine, const std::optional<std::int32_t>& viewId,
                    const std::optional<std::int32_t>& filterId);
  // The rows of the list view under a filter (the current one when omitted), as a record set
  // that holds every row's key in the list's order and reads the rows a window of 100 at a
  // time when they are asked for; grouped, the keys come group by group.
  com::Variant OpenList(const com::Variant& engine, const std::optional<std::int32_t>& viewId,
                        const std::optional<std::int32_t>& filterId);
  // A chart view (bar, line or pie) drawn as SVG from its label's totals; the view and the
  // filter become the current ones.
  std::string Chart(const com::Variant& engine, const std::optional<std::int32_t>& viewId,
                    const std::optional<std::int32_t>& filterId);
  // Sends the report through the user's stored account: format 2 with an HTML view in the
  // message, anything else as a CSV attachment of the engine's List (see ReportEngine::WriteCsv).
  bool Send(const com::Variant& engine, const std::string& from, const std::string& to, const std::string& subject,
            const std::string& body, std::int32_t format);
  // The records `engine`'s last render showed, the records its rows hold (-1 when they cannot
  // count them) and whether the user closed its progress window before the end, which leaves
  // RowCount below RecordCount.
  std::int32_t RowCount(const com::Variant& engine);
  std::int32_t RecordCount(const com::Variant& engine);
  bool Stopped(const com::Variant& engine);

  // The same on the engine's object, for the program's own callers.
  static com::Variant Open(ReportEngine& e, const std::optional<std::int32_t>& viewId,
                           const std::optional<std::int32_t>& filterId);
  static com::Variant OpenList(ReportEngine& e, const std::optional<std::int32_t>& viewId,
                               const std::optional<std::int32_t>& filterId);
  static std::string Chart(ReportEngine& e, const std::optional<std::int32_t>& viewId,
                           const std::optional<std::int32_t>& filterId);
  static bool Send(ReportEngine& e, const std::string& from, const std::string& to, const std::string& subject,
                   const std::string& body, std::int32_t format);

 private:
  static ReportEngine& EngineOf(const com::Variant& engine);
  // The view and filter Open reads: the current ones when omitted (a filter of 0 is the default).
  static void ViewAndFilter(ReportEngine& e, const std::optional<std::int32_t>& viewId,
                            const std::optional<std::int32_t>& filterId, std::int32_t& view, std::int32_t& filter);
};

}  // namespace reports
